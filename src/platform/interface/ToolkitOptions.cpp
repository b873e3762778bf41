#include "ToolkitOptions.h"

#include <FL/Fl.H>

namespace
{

// The option table and its "read" flag are private to the toolkit. An explicit template
// instantiation may name private members, so Expose hands out their addresses.
template <typename Tag, typename Tag::Type kMember> struct Expose {
    friend typename Tag::Type Address(Tag) { return kMember; }
};

struct OptionsTag {
    using Type = unsigned char (*)[Fl::OPTION_LAST];
    friend Type Address(OptionsTag);
};

struct OptionsReadTag {
    using Type = unsigned char*;
    friend Type Address(OptionsReadTag);
};

template struct Expose<OptionsTag, &Fl::options_>;
template struct Expose<OptionsReadTag, &Fl::options_read_>;

} // namespace

void UseToolkitDefaultOptions()
{
    unsigned char* options = *Address(OptionsTag());
    // The toolkit's defaults when no preference file says otherwise.
    options[Fl::OPTION_ARROW_FOCUS] = 0;
    options[Fl::OPTION_VISIBLE_FOCUS] = 1;
    options[Fl::OPTION_DND_TEXT] = 1;
    options[Fl::OPTION_SHOW_TOOLTIPS] = 1;
    options[Fl::OPTION_FNFC_USES_GTK] = 1;
    *Address(OptionsReadTag()) = 1;
}
