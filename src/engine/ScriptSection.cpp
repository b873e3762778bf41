#include "ScriptSection.h"

#include "Entry.h"
#include "LibFile.h"
#include "WholeFile.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace
{

constexpr const char* kBeginPrefix = "#BEGIN_";
constexpr const char* kEndPrefix = "#END_";

// The line without its line end ("\n", or "\r\n" as editors on other systems write it).
std::string Bare(const std::string& line)
{
    size_t end = line.size();
    if (end > 0 && line[end - 1] == '\n')
        end--;
    if (end > 0 && line[end - 1] == '\r')
        end--;
    return line.substr(0, end);
}

// The tag of a begin (or end) marker line, or false when the line is none.
bool MarkerTag(const std::string& line, const char* prefix, std::string* tag)
{
    std::string bare = Bare(line);
    std::string start = prefix;
    if (bare.compare(0, start.size(), start) != 0)
        return false;
    *tag = bare.substr(start.size());
    return true;
}

// For each line, whether it begins a finished section of tag, and where that ends; tag
// null means any tag (a begin line then needs the end line of its own tag). One pass: a
// begin line waits for its end line until another begin line of its tag takes over.
std::vector<size_t> SectionEnds(const std::vector<std::string>& lines, const std::string* tag)
{
    std::vector<size_t> ends(lines.size(), std::string::npos);
    std::unordered_map<std::string, size_t> open;
    for (size_t index = 0; index < lines.size(); index++) {
        std::string marked;
        if (MarkerTag(lines[index], kBeginPrefix, &marked)) {
            if (tag == nullptr || marked == *tag)
                open[marked] = index;
        } else if (MarkerTag(lines[index], kEndPrefix, &marked)) {
            auto begun = open.find(marked);
            if (begun != open.end()) {
                ends[begun->second] = index;
                open.erase(begun);
            }
        }
    }
    return ends;
}

} // namespace

std::vector<std::string> ScriptSection::SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string ScriptSection::Edit(const std::string& text, const std::string& tag,
                                const char* contents, bool* removed)
{
    std::vector<std::string> lines = SplitLines(text);
    std::vector<size_t> ends = SectionEnds(lines, &tag);
    std::string result;
    bool dropped = false;
    for (size_t index = 0; index < lines.size(); index++) {
        if (ends[index] == std::string::npos) {
            result += lines[index];
            continue;
        }
        dropped = true;
        index = ends[index];
    }
    if (removed != nullptr)
        *removed = dropped;
    if (contents == nullptr)
        return result;
    if (!result.empty() && result.back() != '\n')
        result += '\n';
    result += kBeginPrefix + tag + "\n" + contents + "\n" + kEndPrefix + tag + "\n";
    return result;
}

bool ScriptSection::Has(const std::string& text, const std::string& tag)
{
    for (size_t end : SectionEnds(SplitLines(text), &tag)) {
        if (end != std::string::npos)
            return true;
    }
    return false;
}

bool ScriptSection::HasAny(const std::string& text)
{
    for (size_t end : SectionEnds(SplitLines(text), nullptr)) {
        if (end != std::string::npos)
            return true;
    }
    return false;
}

bool ScriptSection::Read(const std::string& path, std::string* text)
{
    return WholeFile::Read(path, text, size_t(kMaxBytes)) == B_OK;
}

bool ScriptSection::Write(const std::string& path, const std::string& text,
                          const char* temporarySuffix)
{
    // A script kept elsewhere behind a link (a shared profile) is rewritten where it lives.
    std::string target = path;
    BEntry resolved(path.c_str(), true);
    if (resolved.InitCheck() == B_OK && resolved.Exists() && resolved.IsFile())
        target = resolved.PathText();
    const std::string temporary = target + temporarySuffix;
    // The copy carries the file's mode and attributes over to the rewritten file.
    if (LibExists(target.c_str()))
        LibCopy(target.c_str(), temporary.c_str());
    bool ok = WholeFile::Write(temporary, text) == B_OK;
    BEntry entry(temporary.c_str(), false);
    if (ok)
        ok = entry.Rename(target.c_str(), true) == B_OK;
    if (!ok && entry.Exists())
        entry.Remove();
    return ok;
}

std::string ScriptSection::Quoted(const std::string& path)
{
    bool plain = !path.empty();
    for (char c : path) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::strchr("/._-+,:@%=", c) != nullptr))
            plain = false;
    }
    if (plain)
        return path;
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}
