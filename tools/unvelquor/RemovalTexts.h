// RemovalTexts: what a deinstaller's plan removes, put for people. Pure functions of their
// arguments and the home folder.
#pragma once

#include <string>
#include <vector>

class RemovalTexts
{
public:
    // One line per top-level entry of remove, sorted, named as Shown names it, a folder
    // with the count of what inside it goes ("Docs (12 items)"), each line at most width
    // bytes with the middle of a longer one given as "...".
    static std::vector<std::string> Summary(const std::vector<std::string>& remove,
                                            const std::string& installFolder, size_t width);
    // The path relative to the installation folder when inside it, else with the home
    // folder as "~".
    static std::string Shown(const std::string& path, const std::string& installFolder);
    // text cut to at most width bytes by taking out its middle (on character boundaries)
    // for "...".
    static std::string MiddleEllipsis(const std::string& text, size_t width);
};
