// ScriptSection: the fenced sections that packages keep in shell scripts. A section is
// the line "#BEGIN_<tag>", the contents and the line "#END_<tag>"; a marker line is a
// line that is exactly the marker (a carriage return before its line end aside), so the
// tag "A" never matches the section "AB" and a marker inside a command is no marker.
// Stateless; any thread.
#pragma once

#include <string>
#include <vector>

class ScriptSection
{
public:
    // text with every finished section of tag removed (a begin line through the next end
    // line, when no other begin line comes first; an unfinished section stays as it is)
    // and, when contents is not null, the new section appended at the end, after a line
    // end added to a last line that lacked one. removed tells whether a section went.
    static std::string Edit(const std::string& text, const std::string& tag, const char* contents,
                            bool* removed = nullptr);

    // Whether text holds a finished section of tag.
    static bool Has(const std::string& text, const std::string& tag);
    // Whether text holds a finished section of any tag.
    static bool HasAny(const std::string& text);

    // Reads a whole script of at most kMaxBytes; false when it cannot be read.
    static bool Read(const std::string& path, std::string* text);

    // Writes text to path through path + temporarySuffix renamed over it, so a reader never
    // sees half a script; an existing file keeps its mode and attributes. False (path
    // untouched, no temporary left) when that fails.
    static bool Write(const std::string& path, const std::string& text,
                      const char* temporarySuffix = ".tmp");

    // path for a shell: as it is when it is one plain word, else in single quotes.
    static std::string Quoted(const std::string& path);

    // Scripts are small; a larger file is left as it is rather than read whole.
    static constexpr long kMaxBytes = 16L << 20;

private:
    static std::vector<std::string> SplitLines(const std::string& text);
};
