// Boot-script sections: editing the user's boot scripts and the start-up folder's text.
#include "InstallConfig.h"

#include "Entry.h"
#include "FindDirectory.h"
#include "LibFile.h"
#include "Path.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr const char* kSampleSuffix = ".sample";
constexpr const char* kBackupSuffix = ".orig";
constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char* kScriptType = "text/plain";
constexpr const char* kTextEditorSignature = "application/x-vnd.Be-STEE";
// Boot scripts are small; a larger file is left as it is rather than read whole.
constexpr long kMaxScriptBytes = 16L << 20;

// The maker's support address, named in the start-up section.
constexpr const char* kMakerSupportAddress = "support@velquor.org";

constexpr const char* kStartupHead = "#\n"
                                     "# This section was placed by Velquor.\n"
                                     "# If you are having trouble with these commands,\n"
                                     "# please contact ";
// The section's text after the support address line, up to the folder's path.
constexpr const char* kStartupMiddle =
    "#\n"
    "# These commands gathers items in the start-up file at boot time\n"
    "# Applications that have an attribute of 'run_priority' get placed\n"
    "# in the first file, and all others are placed in the second file.\n"
    "# Those with a run_priority are sorted so those with the lowest priority\n"
    "# are run first.\n"
    "#\n"
    "# Special thanks to Quenby ( Be ) for taking the simple\n"
    "# idea of the start-up folder to the next step.\n"
    "#\n"
    "# Any alterations done in this section may be lost\n"
    "# during the next installation of this product.\n"
    "#\n"
    "startup_folder=";
// The line after the folder's path.
constexpr const char* kFolderTest = "if [ -d $startup_folder ]\n";
// The same test for a path that needed quotes (it may hold blanks).
constexpr const char* kFolderTestQuoted = "if [ -d \"$startup_folder\" ]\n";
// The rest of the section; no final newline (the section's writer adds it).
constexpr const char* kStartupEnd =
    "then\n"
    "\t#\n"
    "\t# Add items with attributes to file\n"
    "\t#\n"
    "\techo \"#!/bin/sh\" > /tmp/startup_pri_$$\n"
    "\t/bin/catattr run_priority \"$startup_folder\"/* 2>| /tmp/errs_$$ |\n"
    "\t/bin/awk -F: '{printf(\"%s~\\\"%s\\\"\\n\",$NF,substr($1,0,length($1)-1));}' |\n"
    "\tsort -n |\n"
    "\t/bin/awk -F '~' '{printf(\"%s &\\n\",$2)}' >> /tmp/startup_pri_$$\n"
    "\t#\n"
    "\t# get items that dont have the proper attributes\n"
    "\t#\n"
    "\techo \"#!/bin/sh\" > /tmp/startup_no_pri_$$\n"
    "\tsed -e 's/ file /~/' -e 's/ attribute /~/' /tmp/errs_$$ |\n"
    "\t/bin/awk -F '~' '{printf(\"\\\"\"$2\"\\\" &\\n\")}' >> /tmp/startup_no_pri_$$\n"
    "\t#\n"
    "\t# Change permission\n"
    "\t#\n"
    "\t/bin/chmod a+x /tmp/startup_pri_$$\n"
    "\t/bin/chmod a+x /tmp/startup_no_pri_$$\n"
    "\t#\n"
    "\t# Execute files in background\n"
    "\t#\n"
    "\t/tmp/startup_pri_$$\n"
    "\t/bin/sleep 1\n"
    "\t/tmp/startup_no_pri_$$\n"
    "\t#\n"
    "\t# Clean up files\n"
    "\t#\n"
    "\t/bin/rm -f /tmp/startup_pri_$$\n"
    "\t/bin/rm -f /tmp/startup_no_pri_$$\n"
    "\t/bin/rm -f /tmp/errs_$$\n"
    "fi\n"
    "#";

// Whether the shell would take path as anything but one plain word in an assignment.
bool NeedsQuotes(const std::string& path)
{
    for (char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::strchr("/._-+,:@%=", c) != nullptr;
        if (!plain)
            return true;
    }
    return false;
}

// path in single quotes, each quote in it written as '\''.
std::string ShellQuoted(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Reads the whole file; false when it cannot be read or is too large to edit.
bool ReadScript(const std::string& path, std::string* text)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    text->clear();
    char buffer[4096];
    size_t count;
    bool ok = true;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        if (long(text->size() + count) > kMaxScriptBytes) {
            ok = false;
            break;
        }
        text->append(buffer, count);
    }
    if (ferror(file))
        ok = false;
    fclose(file);
    return ok;
}

// Splits text into lines, each keeping its newline (the last may have none).
std::vector<std::string> SplitLines(const std::string& text)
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

// Where marker ends a line (its line end, or else trailing blanks too, aside), else npos.
// A marker ends its line because sections are written so; one joined to the end of an
// earlier line is still found, while the marker of a tag that merely begins another tag
// is not.
size_t MarkerAtEnd(const std::string& line, const std::string& marker)
{
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        end--;
    for (int pass = 0; pass < 2; pass++) {
        if (end >= marker.size() && line.compare(end - marker.size(), marker.size(), marker) == 0)
            return end - marker.size();
        while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
            end--;
    }
    return std::string::npos;
}

// Writes text to path; false (and nothing left at path) when that fails.
bool WriteScript(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = fclose(file) == 0 && ok;
    if (!ok)
        BEntry(path.c_str()).Remove();
    return ok;
}

} // namespace

void EditScriptFile(const char* fileName, const char* tag, const char* contents)
{
    // The script is a leaf of the boot folder, and a tag must fit on its marker lines.
    if (fileName == nullptr || fileName[0] == '\0' || std::strchr(fileName, '/') != nullptr ||
        std::strcmp(fileName, ".") == 0 || std::strcmp(fileName, "..") == 0 || tag == nullptr ||
        std::strpbrk(tag, "\r\n") != nullptr) {
        fprintf(stderr, "EditScriptFile: unusable script name or tag\n");
        return;
    }
    BPath folder;
    if (find_directory(B_USER_BOOT_DIRECTORY, &folder, true) != B_OK)
        return;
    const std::string script = std::string(folder.Path()) + "/" + fileName;

    if (!LibExists(script.c_str())) {
        std::string sample = script + kSampleSuffix;
        if (LibExists(sample.c_str()))
            LibCopy(sample.c_str(), script.c_str());
        // Without a sample the script starts empty, so that it exists to be backed up.
        if (!LibExists(script.c_str()) && !WriteScript(script, std::string()))
            return;
    }

    std::string text;
    if (!ReadScript(script, &text)) {
        fprintf(stderr, "EditScriptFile: cannot read %s\n", script.c_str());
        return;
    }
    LibCopy(script.c_str(), (script + kBackupSuffix).c_str());

    const std::string begin = std::string("#BEGIN_") + tag;
    const std::string end = std::string("#END_") + tag;
    std::string section;
    if (contents != nullptr)
        section = begin + "\n" + contents + "\n" + end + "\n";

    // Drop every whole section of the tag (a begin line through the next end line); the
    // new section takes the place of the first. A begin line without an end line after
    // it is no section and stays, with everything after it.
    std::vector<std::string> lines = SplitLines(text);
    // nextEnd[i], nextBegin[i]: the first line at or after i that ends with the end or the
    // begin marker. A begin line opens a section only when an end line comes before the
    // next begin line.
    std::vector<size_t> nextEnd(lines.size() + 1, lines.size());
    std::vector<size_t> nextBegin(lines.size() + 1, lines.size());
    std::vector<size_t> beginAt(lines.size(), std::string::npos);
    for (size_t index = lines.size(); index-- > 0;) {
        beginAt[index] = MarkerAtEnd(lines[index], begin);
        bool isEnd = beginAt[index] == std::string::npos &&
                     MarkerAtEnd(lines[index], end) != std::string::npos;
        nextEnd[index] = isEnd ? index : nextEnd[index + 1];
        nextBegin[index] = beginAt[index] != std::string::npos ? index : nextBegin[index + 1];
    }
    std::string result;
    bool removed = false;
    bool placed = false;
    for (size_t index = 0; index < lines.size(); index++) {
        const std::string& line = lines[index];
        size_t marker = beginAt[index];
        size_t last = nextEnd[index + 1];
        if (marker == std::string::npos || last >= lines.size() || nextBegin[index + 1] < last) {
            result += line;
            continue;
        }
        // What an unterminated earlier line left before the begin marker is kept.
        if (marker > 0)
            result += line.substr(0, marker) + "\n";
        if (!placed) {
            result += section;
            placed = true;
        }
        removed = true;
        index = last;
    }
    if (!placed && !section.empty()) {
        if (!result.empty() && result.back() != '\n')
            result += "\n";
        result += section;
    }

    if (removed || !section.empty()) {
        // The copy keeps the script's mode and attributes for the rewritten file.
        const std::string temporary = script + kTemporarySuffix;
        LibCopy(script.c_str(), temporary.c_str());
        if (WriteScript(temporary, result)) {
            BEntry entry(temporary.c_str());
            if (entry.Rename(script.c_str(), true) != B_OK)
                entry.Remove();
        }
    }
    LibSetFileType(script.c_str(), kScriptType, kTextEditorSignature);
}

std::string InstallConfig::BuildStartupString(const char* folder) const
{
    std::string path = folder != nullptr ? folder : "";
    bool quote = NeedsQuotes(path);
    std::string text = kStartupHead;
    text += kMakerSupportAddress;
    text += ".\n";
    text += kStartupMiddle;
    text += quote ? ShellQuoted(path) : path;
    text += "\n";
    text += quote ? kFolderTestQuoted : kFolderTest;
    text += kStartupEnd;
    return text;
}
