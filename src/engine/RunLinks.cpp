// Links of placed items: a symbolic link in most folders; in an applications folder, a
// desktop entry that menus show, with the item's icons exported into the icon theme.
#include "RunLinks.h"

#include "AppFileInfo.h"
#include "Bitmap.h"
#include "Configuration.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "HostTypes.h"
#include "LibDesktopEntry.h"
#include "LibFile.h"
#include "LibPngFile.h"
#include "LibTempFolder.h"
#include "Path.h"
#include "RunConflicts.h"
#include "RunDeinstaller.h"
#include "RunDestination.h"
#include "RunJournal.h"
#include "RunOutput.h"
#include "RunState.h"
#include "ScriptSection.h"
#include "TreeOps.h"

namespace
{

constexpr const char* kDesktopSuffix = ".desktop";
// The sizes the hicolor theme has folders for.
constexpr int32 kThemeSizes[] = {16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512};

std::string JoinPath(const std::string& folder, const std::string& leaf)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + leaf;
    return folder + "/" + leaf;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Lower-case letters and digits, every other run of bytes one "-".
std::string Sanitized(const std::string& name)
{
    std::string result;
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            result += c;
        else if (c >= 'A' && c <= 'Z')
            result += char(c - 'A' + 'a');
        else if (!result.empty() && result.back() != '-')
            result += '-';
    }
    while (!result.empty() && result.back() == '-')
        result.pop_back();
    return result.empty() ? "item" : result;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info;
    BEntry entry(path.c_str(), true);
    return entry.InitCheck() == B_OK && entry.GetStat(&info) == B_OK && S_ISREG(info.st_mode) &&
           (info.st_mode & 0111) != 0;
}

// The folder of path with its leaf and separator dropped.
std::string ParentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? "/" : path.substr(0, slash);
}

// path escaped to stand inside a double-quoted Exec argument of a desktop entry file:
// the argument's escapes, then the file's own escaping of backslashes and line ends.
std::string ForQuotedExec(const std::string& path)
{
    std::string argument;
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument += '\\';
        if (c == '%')
            argument += '%';
        argument += c;
    }
    return LibDesktopEntry::EscapeValue(argument);
}

// text with every placeholder of the installation folder replaced by the folder's path.
std::string WithInstallFolder(std::string text, const std::string& installFolder)
{
    const std::string placeholder = config::kInstallFolderPlaceholder;
    const std::string filled = ForQuotedExec(installFolder);
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + filled.size()))
        text.replace(at, placeholder.size(), filled);
    return text;
}

// An icon of the item at one size.
struct Icon {
    int32 size;
    std::vector<uint8> rgba;
};

// The theme name of the item's icon; the prefix keeps it from replacing other icons.
std::string IconName(const std::string& product, const std::string& leaf)
{
    return "velquor-" + Sanitized(product) + "-" + Sanitized(leaf);
}

// The file name of the desktop entry made for an item: the package's own entry keeps its
// name; a made one carries the product's prefix, so that it never hides another
// program's entry of the item's name.
std::string EntryName(const std::string& product, const std::string& leaf)
{
    if (EndsWith(leaf, kDesktopSuffix))
        return leaf;
    return IconName(product, leaf) + kDesktopSuffix;
}

// Adds the bitmap's pixels as an icon unless it is unusable, not square, of a size the
// theme has no folder for, or of a size already taken.
void AddIcon(const BBitmap& bitmap, std::vector<Icon>* icons)
{
    Icon icon{bitmap.Width(), {}};
    bool themed = false;
    for (int32 size : kThemeSizes)
        themed = themed || size == icon.size;
    for (const Icon& other : *icons)
        themed = themed && other.size != icon.size;
    if (bitmap.IsValid() && bitmap.Height() == icon.size && themed &&
        bitmap.GetRGBA(&icon.rgba) == B_OK)
        icons->push_back(std::move(icon));
}

// The item's icons, best first: the menu icon the package gave, the placed program's own
// standard icons, and the small icon of the item list.
std::vector<Icon> ItemIcons(const BMessage& item, const std::string& placed)
{
    std::vector<Icon> icons;
    BMessage archive;
    for (int32 index = 0; item.FindMessage(config::kMenuIcon, index, &archive) == B_OK; index++)
        AddIcon(BBitmap(&archive), &icons);
    BAppFileInfo program;
    if (program.SetTo(placed.c_str()) == B_OK) {
        for (icon_size which : {B_LARGE_ICON, B_MINI_ICON}) {
            BBitmap bitmap(BRect(0, 0, 0, 0), B_CMAP8);
            if (program.GetIcon(&bitmap, which) == B_OK)
                AddIcon(bitmap, &icons);
        }
    }
    if (item.FindMessage(config::kFileIcon, &archive) == B_OK)
        AddIcon(BBitmap(&archive), &icons);
    return icons;
}

} // namespace

bool RunLinks::IsApplicationsFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string candidate = BPath::Normalize(folder.c_str());
    std::vector<std::string> folders;
    BPath path;
    if (find_directory(B_USER_DESKBAR_DIRECTORY, &path) == B_OK)
        folders.push_back(path.Path());
    if (find_directory(B_BEOS_APPS_DIRECTORY, &path) == B_OK)
        folders.push_back(path.Path());
    if (find_directory(B_COMMON_DIRECTORY, &path) == B_OK)
        folders.push_back(JoinPath(path.Path(), "share/applications"));
    for (const std::string& known : folders) {
        if (BPath::Normalize(known.c_str()) == candidate)
            return true;
    }
    return false;
}

std::vector<std::string> RunLinks::IconPaths(const BMessage& config, const BMessage& item,
                                             const char* leaf, const std::string& applications,
                                             const std::string& placed)
{
    std::vector<std::string> paths;
    std::string iconName = IconName(config.GetString(config::kAppName), leaf);
    std::string theme = JoinPath(ParentOf(applications), "icons/hicolor");
    for (const Icon& icon : ItemIcons(item, placed)) {
        std::string size = std::to_string(icon.size);
        paths.push_back(JoinPath(JoinPath(theme, size + "x" + size + "/apps"), iconName + ".png"));
    }
    return paths;
}

void RunLinks::ExportIcons(const LinkRequest& request, const std::string& applications,
                           std::vector<std::string>* icons)
{
    std::string iconName = IconName(fConfig.GetString(config::kAppName), request.leaf);
    std::string theme = JoinPath(ParentOf(applications), "icons/hicolor");
    for (const Icon& icon : ItemIcons(request.item, request.placed)) {
        std::string size = std::to_string(icon.size);
        std::string iconFolder = JoinPath(theme, size + "x" + size + "/apps");
        if (!LibExists(iconFolder.c_str()))
            fJournal.MakeFolder(iconFolder);
        std::string iconPath = JoinPath(iconFolder, iconName + ".png");
        // Written aside and marked as the run's before it takes its place.
        std::string part = iconPath + ".velquor-part";
        if (!LibPngFile::Write(part, icon.size, icon.size, icon.rgba))
            continue;
        fJournal.MarkOwn(part);
        int32 record = fJournal.Journal().NotePlaced(iconPath);
        if (TreeOps::Move(part, iconPath) == B_OK) {
            fJournal.Journal().ConfirmPlaced(record, iconPath);
            icons->push_back(iconPath);
        }
    }
    ExportPicture(request, theme, iconName, icons);
}

void RunLinks::ExportPicture(const LinkRequest& request, const std::string& theme,
                             const std::string& iconName, std::vector<std::string>* icons)
{
    const std::string picture = request.item.GetString(config::kMenuIconSvg);
    if (!picture.empty()) {
        std::string iconFolder = JoinPath(theme, "scalable/apps");
        if (!LibExists(iconFolder.c_str()))
            fJournal.MakeFolder(iconFolder);
        std::string iconPath = JoinPath(iconFolder, iconName + ".svg");
        int32 record = fJournal.Journal().NotePlaced(iconPath);
        if (ScriptSection::Write(iconPath, picture, ".velquor-tmp")) {
            fJournal.Journal().ConfirmPlaced(record, iconPath);
            icons->push_back(iconPath);
        }
    }
}

bool RunLinks::MakeDesktopEntry(const LinkRequest& request, const std::string& folder)
{
    std::string leaf = request.leaf;
    std::string text;
    if (EndsWith(leaf, kDesktopSuffix)) {
        // The package's own entry, as it is, with the installation folder filled in.
        if (!ScriptSection::Read(request.placed, &text))
            return false;
        return ScriptSection::Write(JoinPath(folder, leaf),
                                    WithInstallFolder(text, fState.installFolder), ".velquor-tmp");
    }

    LibDesktopEntry entry;
    std::string product = fConfig.GetString(config::kAppName);
    bool program = IsExecutableFile(request.placed);
    entry.Set("Type", program ? "Application" : "Link");
    std::string name = LibDesktopEntry::IsDisplayable(leaf) || product.empty() ? leaf : product;
    entry.Set("Name", name);
    // The product the entry belongs to, where the name does not already say it.
    if (!product.empty() && product != name && LibDesktopEntry::IsDisplayable(product))
        entry.Set("Comment", product);
    if (program) {
        // A "%" in the path is written "%%", which launchers undo when they start the
        // program but some never undo when they check that the program exists; a shell
        // that runs its first argument keeps the program's path out of that check.
        if (request.placed.find('%') != std::string::npos)
            entry.SetExec({"/bin/sh", "-c", "exec \"$0\" \"$@\"", request.placed});
        else
            entry.SetExec({request.placed});
        entry.Set("Terminal",
                  request.meta.GetString(config::kTerminal) == config::kTrue ? "true" : "false");
    } else {
        entry.Set("URL", LibDesktopEntry::FileUri(request.placed));
    }

    // The icons themselves are exported once the entry is in place.
    if (!ItemIcons(request.item, request.placed).empty() ||
        request.item.HasString(config::kMenuIconSvg))
        entry.Set("Icon", IconName(product, leaf));

    std::string categories = request.meta.GetString(config::kCategories);
    if (program && !categories.empty()) {
        if (categories.back() != ';')
            categories += ';';
        entry.Set("Categories", categories);
    }
    return ScriptSection::Write(JoinPath(folder, EntryName(product, leaf)), entry.Text(),
                                ".velquor-tmp");
}

void RunLinks::Place(const LinkRequest& request)
{
    std::string linkKeyword = request.meta.GetString(config::kLink);
    if (linkKeyword.empty() || linkKeyword == config::kNone)
        return;
    const char* leaf = request.leaf;
    std::string folder;
    bool userSelected = linkKeyword == config::kUserSelected;
    if (userSelected) {
        folder = fState.installFolder;
    } else if (!fDestination.Resolve(linkKeyword.c_str(), &folder)) {
        fOutput.Log("\t\t\tUnable to place a link in %s\n", linkKeyword.c_str());
        fState.NoteFailure(std::string(leaf) + " (link)");
        return;
    }
    std::string linkPath = JoinPath(folder, leaf);
    if (linkPath == request.placed) {
        // The item itself stands there; a link in its place would replace it.
        fOutput.Log("\t\t\tNo link needed in %s\n", folder.c_str());
        return;
    }
    std::vector<std::string> icons;
    if (!userSelected && IsApplicationsFolder(folder)) {
        if (!PlaceDesktopEntry(request, folder, &linkPath))
            return;
        if (!EndsWith(leaf, kDesktopSuffix))
            ExportIcons(request, folder, &icons);
    } else if (!PlaceSymLink(request, folder, linkPath, userSelected)) {
        return;
    }
    // Only the entry just placed is identified: the folder and the user's other entries in
    // it keep their attributes and change times.
    Libmimeset(linkPath.c_str());
    fOutput.Log("\t\t\tPlaced a link in %s\n", folder.c_str());
    if (request.deinstallable) {
        fDeinstaller.AddTag(linkPath.c_str(), fState.tag.c_str());
        for (const std::string& icon : icons)
            fDeinstaller.AddTag(icon.c_str(), fState.tag.c_str());
    } else {
        fOutput.Log("\t\t\tThis link will not be removed by the de-installer\n");
    }
}

bool RunLinks::PlaceDesktopEntry(const LinkRequest& request, const std::string& folder,
                                 std::string* linkPath)
{
    // The entry is made aside first, so the conflict question is asked about it; aside
    // is a private folder inside the installation folder, so that what a killed run
    // leaves there goes with the installation and nothing stays in a shared folder.
    LibTempFolder aside(fState.installFolder.c_str(), "entry");
    if (aside.InitCheck() != B_OK || !MakeDesktopEntry(request, aside.Path())) {
        NoteLinkFailure(request, folder);
        return false;
    }
    std::string name = EntryName(fConfig.GetString(config::kAppName), request.leaf);
    std::string incoming = JoinPath(aside.Path(), name);
    fJournal.MarkOwn(incoming);
    if (!fConflicts.ReplaceControl(
            folder, incoming, request.meta.GetString(config::kLinkExists).c_str(),
            &fState.linkAnswers.askAgain, &fState.linkAnswers.lastAnswer, fState.savedFiles)) {
        fOutput.Log("\t\t\tUser desired not to place a link in %s\n", folder.c_str());
        return false;
    }
    *linkPath = JoinPath(folder, name);
    int32 record = fJournal.Journal().NotePlaced(*linkPath);
    if (!LibMove(incoming.c_str(), folder.c_str())) {
        NoteLinkFailure(request, folder);
        return false;
    }
    fJournal.Journal().ConfirmPlaced(record, *linkPath);
    return true;
}

bool RunLinks::PlaceSymLink(const LinkRequest& request, const std::string& folder,
                            const std::string& linkPath, bool userSelected)
{
    if (!userSelected &&
        !fConflicts.ReplaceControl(
            folder, request.placed, request.meta.GetString(config::kLinkExists).c_str(),
            &fState.linkAnswers.askAgain, &fState.linkAnswers.lastAnswer, fState.savedFiles)) {
        fOutput.Log("\t\t\tUser desired not to place a link in %s\n", folder.c_str());
        return false;
    }
    int32 record = fJournal.Journal().Note(
        {"link", linkPath, request.placed, TreeOps::Exists(linkPath) ? "1" : "0"});
    if (!LibSymLink(request.placed.c_str(), linkPath.c_str())) {
        NoteLinkFailure(request, folder);
        return false;
    }
    fJournal.Journal().Confirm(record);
    return true;
}

void RunLinks::NoteLinkFailure(const LinkRequest& request, const std::string& folder)
{
    fOutput.Log("\t\t\tUnable to place a link in %s\n", folder.c_str());
    fState.NoteFailure(std::string(request.leaf) + " (link)");
}

void RunLinks::FillDesktopEntry(const std::string& placed, const std::string& installFolder)
{
    if (!EndsWith(placed, kDesktopSuffix) || !BEntry(placed.c_str(), false).IsFile())
        return;
    std::string text;
    if (!ScriptSection::Read(placed, &text))
        return;
    std::string filled = WithInstallFolder(text, installFolder);
    if (filled != text)
        ScriptSection::Write(placed, filled, ".velquor-tmp");
}
