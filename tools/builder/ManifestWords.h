// ManifestWords: the words a manifest is checked against beyond its keys' types: the
// closest valid word for a slip of the keyboard, and the menu categories a desktop entry
// may carry (the registered main and additional categories, or an "X-" name of one's
// own). Plain functions of their arguments; any thread.
#pragma once

#include <string>
#include <vector>

class ManifestWords
{
public:
    // The candidate closest to word (ignoring case), or empty when none is close enough to
    // be what was meant.
    static std::string Closest(const std::string& word, const std::vector<std::string>& candidates);

    // Whether name is a registered menu category or an "X-" category of one's own.
    static bool IsCategory(const std::string& name);
    // The problem with a list of menu categories, or empty when a desktop entry may carry
    // them: each a registered category (or "X-..."), named once, without blanks or ";".
    static std::string CategoryProblem(const std::vector<std::string>& names);
};
