/*
 * Turns a removal plan into lines for people. Summary files each path under its highest ancestor
 * that is also removed, counts what lies below it, names it with Shown and shortens the name with
 * MiddleEllipsis.
 */
#include "RemovalTexts.h"

#include "Environment.h"
#include "Path.h"

#include <algorithm>
#include <map>
#include <set>

std::string RemovalTexts::MiddleEllipsis(const std::string& text, size_t width)
{
    static const std::string kEllipsis = "...";
    if (text.size() <= width)
        return text;
    if (width <= kEllipsis.size())
        return kEllipsis.substr(0, width);
    // A UTF-8 continuation byte has the top bits 10; no cut is made on one, so no character is
    // split.
    auto isContinuation = [&text](size_t at) {
        return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    size_t keep = width - kEllipsis.size();
    // The head gets the odd byte: width 10 leaves keep 7, head 4 and tail 3.
    size_t head = (keep + 1) / 2;
    size_t tail = keep - head;
    // The head cut moves left and the tail start moves right, so the result can be shorter than
    // width but never longer.
    while (head > 0 && isContinuation(head))
        head--;
    size_t tailStart = text.size() - tail;
    while (tailStart < text.size() && isContinuation(tailStart))
        tailStart++;
    return text.substr(0, head) + kEllipsis + text.substr(tailStart);
}

std::vector<std::string> RemovalTexts::Summary(const std::vector<std::string>& remove,
                                               const std::string& installFolder, size_t width)
{
    std::set<std::string> removing(remove.begin(), remove.end());
    std::map<std::string, size_t> inside; // top-level entry -> entries below it
    for (const std::string& path : remove) {
        std::string top = path;
        // Climbs while the parent is removed too: /a, /a/b and /a/b/c all file under /a, giving
        // the line "/a (2 items)".
        while (removing.count(std::string(BPath::ParentText(top))) != 0)
            top = std::string(BPath::ParentText(top));
        if (top == path)
            inside.emplace(top, 0);
        else
            inside[top]++;
    }
    std::vector<std::string> lines;
    for (const auto& [path, count] : inside) {
        std::string suffix;
        if (count > 0)
            suffix = " (" + std::to_string(count) + (count == 1 ? " item)" : " items)");
        // The name keeps at least 8 bytes, however much the suffix takes.
        size_t room = width > suffix.size() + 8 ? width - suffix.size() : 8;
        lines.push_back(MiddleEllipsis(Shown(path, installFolder), room) + suffix);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string RemovalTexts::Shown(const std::string& path, const std::string& installFolder)
{
    // The trailing slash in the prefix keeps "/opt/App2" from counting as inside "/opt/App".
    if (!installFolder.empty() &&
        path.compare(0, installFolder.size() + 1, installFolder + "/") == 0)
        return path.substr(installFolder.size() + 1);
    std::string home = Environment::Value("HOME");
    // Trailing slashes are dropped; a home that is empty or just "/" is never shown as "~".
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (home.size() > 1 && path.compare(0, home.size() + 1, home + "/") == 0)
        return "~" + path.substr(home.size());
    return path;
}
