/*
 * Fills the bitmap with a generated icon chosen from the entry's stat. Directories become folders,
 * plain files with the owner's execute bit become applications, and the rest become documents.
 * Symbolic links get the link mark drawn over the kind of what they point to.
 */
#include "LibBitmap.h"

#include "Entry.h"
#include "HostTypes.h"
#include "IconArtwork.h"
#include "Node.h"
#include "NodeInfo.h"

#include <cstdio>

namespace
{

// Only the owner's execute bit counts: a plain file of mode 0644 gives a document and 0744 an
// application. Devices, pipes and other special files fall to document.
IconKind KindOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return IconKind::kFolder;
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0)
        return IconKind::kApplication;
    return IconKind::kDocument;
}

} // namespace

LibBitmap::LibBitmap(BMessage* archive) : BBitmap(archive) {}

LibBitmap::LibBitmap(BRect bounds, color_space space, bool, bool) : BBitmap(bounds, space) {}

void LibBitmap::SetTo(BNode& node, icon_size)
{
    BNodeInfo info(&node);
    if (info.InitCheck() != B_OK) {
        fprintf(stderr, "LibBitmap::SetTo: Error initializing BNodeInfo\n");
        return;
    }
    struct stat st {
    };
    // When the stat reports a link, its target is not looked up here, so the document shape stands
    // under the link mark.
    if (node.GetStat(&st) != B_OK ||
        !PaintIcon(*this, S_ISLNK(st.st_mode) ? IconKind::kDocument : KindOf(st),
                   S_ISLNK(st.st_mode)))
        fprintf(stderr, "LibBitmap::SetTo: unable to get icon\n");
}

void LibBitmap::SetTo(const char* path, icon_size size)
{
    BNode node(path);
    BEntry entry(path);
    // Plain entries, and nodes that could not be opened, go to the node overload.
    if (node.InitCheck() != B_OK || !entry.IsSymLink()) {
        SetTo(node, size);
        return;
    }
    // A link shows what it points to, with the link mark.
    struct stat st {
    };
    // Resolves the link with traverse set; a dangling link, whose target cannot be stat'd, draws
    // as a document with the mark.
    BEntry target(path, true);
    IconKind kind = target.GetStat(&st) == B_OK ? KindOf(st) : IconKind::kDocument;
    if (!PaintIcon(*this, kind, true))
        fprintf(stderr, "LibBitmap::SetTo: unable to get icon\n");
}
