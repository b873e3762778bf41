/*
 * Checks the menu category names written in a manifest and suggests the nearest registered word
 * for a misspelt one. CategoryProblem walks the names in order and stops at the first fault. It
 * uses IsCategory to accept a name that is in the fixed kCategories list or starts with "X-", and
 * Closest to pick a suggestion from that same list. Closest compares lower-cased words by an edit
 * distance in which a swap of neighbouring characters counts as one edit, so matching ignores case
 * while the suggestion keeps the list's spelling. Nothing is shared between calls except the
 * constant list.
 */
#include "ManifestWords.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace
{

// The main and additional categories of the desktop menu's registry.
const char* const kCategories[] = {"AudioVideo",
                                   "Audio",
                                   "Video",
                                   "Development",
                                   "Education",
                                   "Game",
                                   "Graphics",
                                   "Network",
                                   "Office",
                                   "Science",
                                   "Settings",
                                   "System",
                                   "Utility",
                                   "Building",
                                   "Debugger",
                                   "IDE",
                                   "GUIDesigner",
                                   "Profiling",
                                   "RevisionControl",
                                   "Translation",
                                   "Calendar",
                                   "ContactManagement",
                                   "Database",
                                   "Dictionary",
                                   "Chart",
                                   "Email",
                                   "Finance",
                                   "FlowChart",
                                   "PDA",
                                   "ProjectManagement",
                                   "Presentation",
                                   "Spreadsheet",
                                   "WordProcessor",
                                   "2DGraphics",
                                   "VectorGraphics",
                                   "RasterGraphics",
                                   "3DGraphics",
                                   "Scanning",
                                   "OCR",
                                   "Photography",
                                   "Publishing",
                                   "Viewer",
                                   "TextTools",
                                   "DesktopSettings",
                                   "HardwareSettings",
                                   "Printing",
                                   "PackageManager",
                                   "Dialup",
                                   "InstantMessaging",
                                   "Chat",
                                   "IRCClient",
                                   "Feed",
                                   "FileTransfer",
                                   "HamRadio",
                                   "News",
                                   "P2P",
                                   "RemoteAccess",
                                   "Telephony",
                                   "TelephonyTools",
                                   "VideoConference",
                                   "WebBrowser",
                                   "WebDevelopment",
                                   "Midi",
                                   "Mixer",
                                   "Sequencer",
                                   "Tuner",
                                   "TV",
                                   "AudioVideoEditing",
                                   "Player",
                                   "Recorder",
                                   "DiscBurning",
                                   "ActionGame",
                                   "AdventureGame",
                                   "ArcadeGame",
                                   "BoardGame",
                                   "BlocksGame",
                                   "CardGame",
                                   "KidsGame",
                                   "LogicGame",
                                   "RolePlaying",
                                   "Shooter",
                                   "Simulation",
                                   "SportsGame",
                                   "StrategyGame",
                                   "Art",
                                   "Construction",
                                   "Music",
                                   "Languages",
                                   "ArtificialIntelligence",
                                   "Astronomy",
                                   "Biology",
                                   "Chemistry",
                                   "ComputerScience",
                                   "DataVisualization",
                                   "Economy",
                                   "Electricity",
                                   "Geography",
                                   "Geology",
                                   "Geoscience",
                                   "History",
                                   "Humanities",
                                   "ImageProcessing",
                                   "Literature",
                                   "Maps",
                                   "Math",
                                   "NumericalAnalysis",
                                   "MedicalSoftware",
                                   "Physics",
                                   "Robotics",
                                   "Spirituality",
                                   "Sports",
                                   "ParallelComputing",
                                   "Amusement",
                                   "Archiving",
                                   "Compression",
                                   "Electronics",
                                   "Emulator",
                                   "Engineering",
                                   "FileTools",
                                   "FileManager",
                                   "TerminalEmulator",
                                   "Filesystem",
                                   "Monitor",
                                   "Security",
                                   "Accessibility",
                                   "Calculator",
                                   "Clock",
                                   "TextEditor",
                                   "Documentation",
                                   "Adult",
                                   "Core",
                                   "KDE",
                                   "GNOME",
                                   "XFCE",
                                   "DDE",
                                   "GTK",
                                   "Qt",
                                   "Motif",
                                   "Java",
                                   "ConsoleOnly"};

std::string Lower(const std::string& text)
{
    std::string lower = text;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127, which a plain char
    // may hold as negative values.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The number of single-character edits (insert, delete, replace, swap of neighbours)
// between a and b.
size_t Distance(const std::string& a, const std::string& b)
{
    // d[i][j] holds the distance between the first i characters of a and the first j of b. Row 0
    // and column 0 are the cost of deleting or inserting everything, so the answer ends in the
    // last cell. The table takes (a.size()+1) times (b.size()+1) entries.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); i++)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); j++)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        for (size_t j = 1; j <= b.size(); j++) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // The swap step looks back two cells, so "ofifce" against "office" costs 1 rather than
            // 2 replacements. Because it builds on the cell two back in both words, each character
            // takes part in at most one swap.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

} // namespace

std::string ManifestWords::Closest(const std::string& word,
                                   const std::vector<std::string>& candidates)
{
    // Both sides are lowered, so "utility" has distance 0 to "Utility" and the list's own casing
    // is what comes back.
    const std::string lower = Lower(word);
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        const std::string other = Lower(candidate);
        size_t distance = Distance(lower, other);
        // A word that holds the other whole (a prefix added or left out) is close too.
        if (lower.size() >= 3 && other.size() >= 3 &&
            (other.find(lower) != std::string::npos || lower.find(other) != std::string::npos))
            distance = std::min(distance, size_t(2));
        // Ties keep the earlier candidate because only a strictly smaller distance replaces it.
        // best.empty() lets the first candidate set the starting value.
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // The allowance grows with the written word's length. "Developmnt" (10 characters) allows 3
    // and is 1 edit from "Development", so that word is returned. Any word of up to 8 characters
    // allows 2. An empty candidate list, or no candidate near enough, gives an empty string.
    const size_t allowed = std::max<size_t>(2, lower.size() / 3);
    return !best.empty() && bestDistance <= allowed ? best : std::string();
}

bool ManifestWords::IsCategory(const std::string& name)
{
    // A name with the "X-" prefix is accepted without a list check, unless it contains a space, a
    // tab or ";". "X-" alone has nothing after the prefix, so it falls through to the list lookup,
    // where it is refused.
    if (name.size() > 2 && name.compare(0, 2, "X-") == 0)
        return name.find_first_of(" \t;") == std::string::npos;
    // Listed names must match exactly, case included. So "utility" is refused here, even though
    // Closest would then suggest "Utility".
    return std::find_if(std::begin(kCategories), std::end(kCategories), [&name](const char* known) {
               return name == known;
           }) != std::end(kCategories);
}

// Returns a message for the first problem found, or an empty string when every name passes, which
// includes an empty list.
std::string ManifestWords::CategoryProblem(const std::vector<std::string>& names)
{
    std::set<std::string> seen;
    // Suggestions are drawn only from the registered list, never from "X-" names.
    const std::vector<std::string> known(std::begin(kCategories), std::end(kCategories));
    for (const std::string& name : names) {
        // A space, tab or comma inside a name means several categories were written as one. This
        // check runs first, so "Utility,Development" gets the separator hint rather than a
        // spelling suggestion.
        if (name.find_first_of(" \t,") != std::string::npos)
            return "\"" + name + "\" is not one category: separate categories with \";\" " +
                   "(\"Utility;Development\") or list them";
        if (!IsCategory(name)) {
            std::string problem = "\"" + name + "\" is not a registered menu category";
            const std::string closest = Closest(name, known);
            if (!closest.empty())
                problem += " (did you mean \"" + closest + "\"?)";
            return problem + "; categories of one's own start with \"X-\"";
        }
        // Duplicates are caught only after a name passes, and only as exact repeats. "Game"
        // written twice is refused here, while "game" would already have failed as unregistered.
        if (!seen.insert(name).second)
            return "\"" + name + "\" is named twice";
    }
    return std::string();
}
