/*
 * Turns a JSON manifest into a BuildPlan: the installer configuration message, the items to pack,
 * the deinstaller and help paths, warnings and the clamp time. ManifestReader::Read loads the file
 * and ReadText parses it. A Reader then walks the tree in a fixed order: unknown keys across the
 * whole manifest first, then product facts, custom folders, items, options, requirements, scripts,
 * completion text and programs. The Reader holds the manifest's folder, the custom folder names
 * and the warnings, and shares them between these steps. Custom folders must be read before items
 * and options, because both look names up in the set that step fills. Every fault is thrown as a
 * ManifestError named by its key path, such as "install_file[2].icon[1]", while unknown folder
 * words only add warnings.
 */
#include "ManifestReader.h"

#include "BuildPaths.h"
#include "Configuration.h"
#include "Entry.h"
#include "EntryRef.h"
#include "Environment.h"
#include "ImageReader.h"
#include "ItemFacts.h"
#include "ItemIcon.h"
#include "LibDirNames.h"
#include "ManifestWords.h"
#include "Path.h"
#include "Resources.h"
#include "SystemCalls.h"
#include "SystemFailure.h"
#include "WholeFile.h"
#include "ZipWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <set>

using json = nlohmann::json;

namespace
{

// Turns a JSON type into the words a person would use.
const char* TypeWords(const json& value)
{
    // The default branch covers the integer, unsigned and floating kinds, so any number reads as
    // "a number" in messages.
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "a list";
    case json::value_t::object:
        return "an object";
    case json::value_t::binary:
        return "binary data";
    default:
        return "a number";
    }
}

// The largest SVG menu icon accepted, 1 MiB. IsSvgFile reads one byte more than this, so a longer
// file reaches the caller with more than kMaxSvgSize bytes.
constexpr size_t kMaxSvgSize = 1024 * 1024;

// Whether the file at path is an SVG picture (by its name or its first element); its
// text when it is.
bool IsSvgFile(const std::string& path, std::string* text)
{
    // Only the first 512 bytes are searched for "<svg", so a picture whose tag starts later is
    // recognised only by a .svg name.
    std::string head;
    WholeFile::ReadStart(path, 512, &head);
    std::string extension = BuildPaths::Extension(path);
    // Lower-cased so that ".SVG" and ".Svg" also count as SVG names.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool named = extension == ".svg";
    // With neither the name nor the tag, text is left untouched and the caller reads the file as a
    // bitmap instead.
    if (!named && head.find("<svg") == std::string::npos)
        return false;
    // A picture too large (or unreadable) is passed on as one too large to use.
    if (WholeFile::Read(path, text, kMaxSvgSize + 1) != B_OK)
        text->assign(kMaxSvgSize + 1, ' ');
    // True even when a .svg-named file holds no "<svg" tag; ReadMenuIcons then rejects it as not
    // an SVG picture rather than trying it as a bitmap. The filler of kMaxSvgSize + 1 spaces is
    // what makes the caller's size check fail for an unreadable file.
    return true;
}

std::string Quoted(const std::string& text)
{
    // Inner quotes are not escaped; the result is only used inside error and warning text.
    return "\"" + text + "\"";
}

bool IsPlainLeaf(const std::string& name)
{
    // A single file name: not empty, not "." or "..", and free of '/' and NUL. Used for item
    // names, opt_created_folder and library names.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

using KeyList = std::vector<std::string>;

// Every top-level key a manifest may hold. CheckAllKeys rejects any other key, so a new manifest
// key must be listed here before its reader can ever see it.
const KeyList kTopKeys = {"app_name",
                          "version",
                          "release_date",
                          "company",
                          "support_email",
                          "install_folder_name",
                          "install_folder",
                          "about_image",
                          "license",
                          "install_file",
                          "custom_folder",
                          "opt_log",
                          "opt_create_startup",
                          "opt_save_replaced",
                          "opt_show_beos_folders",
                          "opt_default_folder",
                          "opt_created_folder",
                          "req_disk_space_needed",
                          "req_disk_space_required",
                          "req_disk_space_amount",
                          "req_boot_vol_only",
                          "req_removable_vol_ok",
                          "req_shared_vol_ok",
                          "req_ram_needed",
                          "req_ram_required",
                          "req_ram_amount",
                          "req_shared_library",
                          "req_apps",
                          "edit_bootscript",
                          "edit_setup_env",
                          "complete_comments",
                          "complete_restart",
                          "complete_display_folder",
                          "license_must_be_accepted",
                          "deinstaller",
                          "help"};
// Keys of one install_file entry. CheckAllKeys checks them for every entry, and ReadItems checks
// them again through CheckKeys.
const KeyList kItemKeys = {
    "source",      "optional",      "destination", "destination_exists", "link",
    "link_exists", "deinstallable", "auto_launch", "auto_launch_reason", "app_version",
    "icon",        "categories",    "terminal",    "run_priority"};
// Keys of one custom_folder entry.
const KeyList kCustomFolderKeys = {"custom_folder_name", "custom_root_dir", "custom_sub_dir",
                                   "custom_replace_existing"};
// Keys of a text object. They are used for license and complete_comments, and through Text also
// for a script's "contents" object.
const KeyList kTextKeys = {"text", "file"};
// Keys of the req_shared_library and req_apps objects.
const KeyList kNameListKeys = {"required", "names"};
// Keys of the edit_bootscript and edit_setup_env objects.
const KeyList kScriptKeys = {"tag", "contents", "contents_file"};

// An unknown key: where it is, and " (did you mean ...)" when a known key is close.
struct UnknownKey {
    // Full location of the key, such as "install_file[0].sorce".
    std::string path;
    // Empty when ManifestWords::Closest offers no close known key.
    std::string hint;
};

// The unknown keys of object (when it is one), each with the closest known key.
void CollectUnknown(const json& object, const std::string& where, const KeyList& known,
                    std::vector<UnknownKey>* unknown)
{
    // Values that are not objects are skipped here; the readers later report their wrong type with
    // a more specific message.
    if (!object.is_object())
        return;
    // nlohmann::json keeps object members sorted by key, so the unknown keys of one object are
    // collected in that order.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) != known.end())
            continue;
        // The top level passes an empty where, so its keys carry no leading dot.
        UnknownKey key{where.empty() ? it.key() : where + "." + it.key(), std::string()};
        // The hint only suggests a key; the key still counts as unknown and fails the build.
        const std::string closest = ManifestWords::Closest(it.key(), known);
        if (!closest.empty())
            key.hint = " (did you mean \"" + closest + "\"?)";
        unknown->push_back(std::move(key));
    }
}

// Every unknown key of the manifest at once, so that one run names all slips.
void CheckAllKeys(const json& root)
{
    // Visits the top level, each install_file and custom_folder entry, and the text, name-list and
    // script objects. It does not go deeper, so an object under a script's "contents" is checked
    // later, by Text through CheckKeys.
    std::vector<UnknownKey> unknown;
    CollectUnknown(root, "", kTopKeys, &unknown);
    for (const char* key : {"install_file", "custom_folder"}) {
        auto list = root.find(key);
        // A missing key, or one that is not a list, is skipped here; ReadItems and
        // ReadCustomFolders report it with its own message.
        if (list == root.end() || !list->is_array())
            continue;
        for (size_t index = 0; index < list->size(); index++)
            CollectUnknown((*list)[index], std::string(key) + "[" + std::to_string(index) + "]",
                           std::string(key) == "install_file" ? kItemKeys : kCustomFolderKeys,
                           &unknown);
    }
    for (const char* key : {"license", "complete_comments"}) {
        auto value = root.find(key);
        if (value != root.end())
            CollectUnknown(*value, key, kTextKeys, &unknown);
    }
    for (const char* key : {"req_shared_library", "req_apps"}) {
        auto value = root.find(key);
        if (value != root.end())
            CollectUnknown(*value, key, kNameListKeys, &unknown);
    }
    for (const char* key : {"edit_bootscript", "edit_setup_env"}) {
        auto value = root.find(key);
        if (value != root.end())
            CollectUnknown(*value, key, kScriptKeys, &unknown);
    }
    // Nothing is thrown when every key is known, and reading goes on.
    if (unknown.empty())
        return;
    // Named by the first; the others follow in the same sentence.
    std::string text = "unknown key" + unknown[0].hint;
    // Example: if "apname" and "install_file[0].sorce" are unknown and Closest suggests "app_name"
    // and "source", the text is "unknown key (did you mean "app_name"?); more unknown keys:
    // install_file[0].sorce (did you mean "source"?)". ManifestError then puts "apname: " in
    // front.
    for (size_t index = 1; index < unknown.size(); index++)
        text += (index == 1 ? "; more unknown keys: " : ", ") + unknown[index].path +
                unknown[index].hint;
    // The error's key is the first unknown path, so callers that look at Key() see one location
    // even when several keys are named.
    throw ManifestError(unknown[0].path, text);
}

// The reading of one manifest: the JSON tree, the folder its relative paths start at and
// the custom folder names found so far.
// Object access with key checking: a key's full name, a member or null, and a failure
// for a member not in allowed.
std::string Key(const std::string& where, const char* key)
{
    // Key("install_file[2]", "icon") gives "install_file[2].icon"; an empty where gives just
    // "icon".
    return where.empty() ? std::string(key) : where + "." + key;
}

const json* Find(const json& object, const char* key)
{
    // nlohmann's find returns end() for a value that is not an object, so Find yields null there
    // instead of throwing.
    auto it = object.find(key);
    // The pointer is into object and stays valid only while object does.
    return it == object.end() ? nullptr : &*it;
}

// The standard folder a custom folder is made in, given by name or code.
directory_which RootFolderCode(const json* rootDir, const std::string& rootKey)
{
    // Accepts a name that LibGetStdDirName knows, or an integer code it can name back. The code is
    // range-checked before the cast, so a value such as 4294967296 is not wrapped into a valid
    // code.
    directory_which code{};
    // An absent custom_root_dir is an error; there is no default folder.
    if (rootDir == nullptr) {
        throw ManifestError(rootKey, "missing");
    } else if (rootDir->is_string()) {
        if (!LibGetStdDirName(rootDir->get<std::string>().c_str(), code))
            throw ManifestError(rootKey,
                                "unknown standard folder " + Quoted(rootDir->get<std::string>()));
    } else if (rootDir->is_number_integer()) {
        const int64 number = rootDir->get<int64>();
        LibString known;
        if (number < 0 || number > std::numeric_limits<int32>::max() ||
            !LibGetStdDirName(directory_which(number), known))
            throw ManifestError(rootKey, "unknown standard folder code " + std::to_string(number));
        code = directory_which(number);
    } else {
        throw ManifestError(rootKey, std::string("must be a folder name or code, not ") +
                                         TypeWords(*rootDir));
    }
    return code;
}

// A custom folder's path below its standard folder: relative, staying inside it, and
// made of names a file system allows.
void CheckSubFolder(const std::string& subDir, const std::string& key)
{
    // A leading '/' escapes the folder at once; ".." segments are found in the loop below.
    bool escapes = !subDir.empty() && subDir[0] == '/';
    bool tooLong = false;
    // Walks the slash-separated segments, including the part after the last slash. "a/../b" gives
    // "a", "..", "b" and fails as escaping, while "a..b" passes because only a whole ".." segment
    // counts. An empty subDir is one empty segment and passes, so the folder is the standard
    // folder itself.
    for (size_t start = 0; start <= subDir.size();) {
        // When no slash is left, find returns npos and min clamps end to the string's end.
        const size_t end = std::min(subDir.find('/', start), subDir.size());
        const size_t length = end - start;
        escapes = escapes || subDir.compare(start, length, "..") == 0;
        // The limit applies to each folder name, not to the whole path.
        tooLong = tooLong || length > ZipWriter::kMaxNameLength;
        start = end + 1;
    }
    // Too-long names are reported before escaping when both are present.
    if (tooLong)
        throw ManifestError(key, "holds a folder name longer than the 255 bytes a file system "
                                 "allows");
    if (escapes)
        throw ManifestError(key, "must be a relative path that stays inside its folder");
}

void CheckKeys(const json& object, const std::string& where, const KeyList& allowed);

// One Reader serves one manifest. Its methods throw on the first fault and share the custom folder
// names and warnings gathered along the way. A second Read on the same Reader would find its
// custom folders already defined.
class Reader
{
public:
    Reader(const std::string& baseFolder, const std::string& defaultDeinstaller, int64 clampTime)
        : fBase(baseFolder), fDefaultDeinstaller(defaultDeinstaller), fClampTime(clampTime)
    {
    }

    BuildPlan Read(const json& root);

private:
    std::string String(const json& object, const std::string& where, const char* key,
                       const std::string& fallback = std::string()) const;
    bool Bool(const json& object, const std::string& where, const char* key, bool fallback) const;
    // A yes/no fact that the configuration stores as "True" or "False".
    const char* TrueFalse(const json& object, const std::string& where, const char* key,
                          bool fallback) const;
    // Text given inline ("text") or as a file ("file"); a plain string is a file path
    // when fileByDefault is set, else the text itself.
    std::string Text(const json& value, const std::string& key, bool fileByDefault) const;
    std::string ReadTextFile(const std::string& path, const std::string& key) const;

    // An absolute, normalised path for a manifest path.
    std::string Resolve(const std::string& path) const;
    std::string ExistingPath(const json& value, const std::string& key, bool regularFile) const;

    void ReadProduct(const json& root, BMessage& config, std::string* appName);
    void ReadCustomFolders(const json& root, BMessage* folders);
    void ReadItems(const json& root, BuildPlan& plan, BMessage* instructions);
    // The folder item paths are recorded from; only its name goes into instructions.
    std::string ReadInstallFolder(const json& root, BMessage* instructions);
    // The install_file message of an item whose source and size are known.
    BMessage ReadItemFile(const json& entry, const std::string& where, const BuildItem& item,
                          const std::string& given, const std::string& installFolder);
    BMessage ReadMeta(const json& item, const std::string& where);
    // The archived bitmap of an item's menu icon, a square of a size icon themes know.
    BMessage ReadMenuIcon(const json& value, const std::string& key) const;
    // The item's menu icons (one file or a list: bitmaps and at most one SVG picture) into
    // its install_file message, and its small icon scaled from the largest bitmap.
    void ReadMenuIcons(const json& value, const std::string& key, BMessage* file) const;
    std::string FolderKeyword(const json& object, const std::string& where, const char* key,
                              const char* fallback, const char* noneWord);
    const char* Policy(const json& object, const std::string& where, const char* key) const;
    void ReadOptions(const json& root, BMessage& config, const std::string& appName);
    void ReadRequirements(const json& root, BMessage& config);
    void ReadNameList(const json& root, const char* key, const char* flagKey, const char* nameKey,
                      bool application, BMessage& config);
    void ReadScript(const json& root, const char* key, const char* tagKey, const char* contentsKey,
                    BMessage& config);
    void ReadCompletion(const json& root, BMessage& config);
    void ReadPrograms(const json& root, BuildPlan& plan);

    // The folder that relative manifest paths start from, and the default install folder.
    std::string fBase;
    // Used only when the manifest has no "deinstaller" key at all.
    std::string fDefaultDeinstaller;
    // Filled by ReadCustomFolders; FolderKeyword and ReadOptions look names up in it.
    std::set<std::string> fCustomNames;
    std::vector<std::string> fCustomOrder; // custom names as the manifest gives them
    // Seconds taken from SOURCE_DATE_EPOCH, or -1 when it is unset. It is passed to
    // ItemFacts::Collect and copied into the plan.
    int64 fClampTime;
    // Only FolderKeyword adds to it; Read copies it into the plan at the end.
    std::vector<std::string> fWarnings;
};

// Fails on the first key not in allowed. Objects that CheckAllKeys visited have already passed, so
// this matters for objects reached only here. Callers check that object is an object first.
void CheckKeys(const json& object, const std::string& where, const KeyList& allowed)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const bool known = std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end();
        if (!known)
            throw ManifestError(where.empty() ? it.key() : where + "." + it.key(), "unknown key");
    }
}

std::string Reader::String(const json& object, const std::string& where, const char* key,
                           const std::string& fallback) const
{
    // An absent key gives the fallback, a non-string is an error, and a string holding NUL is an
    // error.
    const json* value = Find(object, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_string())
        throw ManifestError(Key(where, key),
                            std::string("must be a string, not ") + TypeWords(*value));
    std::string text = value->get<std::string>();
    // Configuration strings end at their first NUL: the rest would be lost unseen.
    if (text.find('\0') != std::string::npos)
        throw ManifestError(Key(where, key), "holds a NUL character");
    return text;
}

bool Reader::Bool(const json& object, const std::string& where, const char* key,
                  bool fallback) const
{
    const json* value = Find(object, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_boolean())
        throw ManifestError(Key(where, key),
                            std::string("must be true or false, not ") + TypeWords(*value));
    return value->get<bool>();
}

const char* Reader::TrueFalse(const json& object, const std::string& where, const char* key,
                              bool fallback) const
{
    // Takes either a JSON boolean or exactly the configuration words config::kTrue and
    // config::kFalse. Any other string fails, and other kinds fall through to Bool, which rejects
    // them. The returned pointers are the constants themselves, not the manifest's text.
    const json* value = Find(object, key);
    if (value != nullptr && value->is_string()) {
        const std::string text = value->get<std::string>();
        if (text == config::kTrue || text == config::kFalse)
            return text == config::kTrue ? config::kTrue : config::kFalse;
        throw ManifestError(Key(where, key), "must be true or false, not " + Quoted(text));
    }
    return Bool(object, where, key, fallback) ? config::kTrue : config::kFalse;
}

std::string Reader::Resolve(const std::string& path) const
{
    // path must not be empty, because path[0] is read; ExistingPath, its only caller, checks that
    // first. Relative paths are joined to fBase before they are normalised.
    return BPath::Normalize(path[0] == '/' ? path : fBase + "/" + path);
}

std::string Reader::ExistingPath(const json& value, const std::string& key, bool regularFile) const
{
    // Checks run in order: a string, then not empty, then present, then (for files) a regular
    // file. Each failure names the path as the manifest gave it.
    if (!value.is_string())
        throw ManifestError(key, std::string("must be a path string, not ") + TypeWords(value));
    const std::string given = value.get<std::string>();
    if (given.empty())
        throw ManifestError(key, "empty path");
    const std::string path = Resolve(given);
    struct stat st;
    // With regularFile set, the entry must pass GetStat and be a regular file. Item sources
    // (regularFile false) are checked with GetLinkStat and may be any kind of entry, folders
    // included.
    const status_t found = regularFile ? SystemCalls::GetStat(path.c_str(), &st)
                                       : SystemCalls::GetLinkStat(path.c_str(), &st);
    if (found != B_OK)
        throw ManifestError(key, Quoted(given) + " does not exist");
    if (regularFile && !S_ISREG(st.st_mode))
        throw ManifestError(key, Quoted(given) + " is not a file");
    return path;
}

std::string Reader::ReadTextFile(const std::string& path, const std::string& key) const
{
    std::string text;
    // B_BAD_DATA from WholeFile::Read is reported as the file exceeding the text limit; any other
    // failure is reported as unreadable.
    const status_t status = WholeFile::Read(path, &text, size_t(ManifestReader::kMaxTextSize));
    if (status == B_BAD_DATA)
        throw ManifestError(key, Quoted(path) + " is larger than 16 MB");
    if (status != B_OK)
        throw ManifestError(key, "cannot read " + Quoted(path));
    // Text files may not hold NUL bytes, for the same reason String rejects NUL characters.
    if (text.find('\0') != std::string::npos)
        throw ManifestError(key, Quoted(path) + " holds a NUL byte; text expected");
    return text;
}

std::string Reader::Text(const json& value, const std::string& key, bool fileByDefault) const
{
    // fileByDefault is true only for license, so "license": "LICENSE" reads that file. For
    // complete_comments and script contents, a plain string is the text itself.
    if (value.is_string()) {
        if (fileByDefault)
            return ReadTextFile(ExistingPath(value, key, true), key);
        return value.get<std::string>();
    }
    // Any other kind, such as a number or a list, fails with the forms that are allowed.
    if (!value.is_object())
        throw ManifestError(key, std::string("must be a string or an object with \"text\" or "
                                             "\"file\", not ") +
                                     TypeWords(value));
    CheckKeys(value, key, kTextKeys);
    const json* text = Find(value, "text");
    const json* file = Find(value, "file");
    // Giving both keys and giving neither fail with the same message.
    if ((text == nullptr) == (file == nullptr))
        throw ManifestError(key, "give exactly one of \"text\" and \"file\"");
    // The file branch names its errors ".file" so they point at the inner key.
    if (file != nullptr)
        return ReadTextFile(ExistingPath(*file, key + ".file", true), key + ".file");
    std::string result = String(value, key, "text");
    if (result.find('\0') != std::string::npos)
        throw ManifestError(key + ".text", "holds a NUL character");
    return result;
}

BuildPlan Reader::Read(const json& root)
{
    if (!root.is_object())
        throw ManifestError("", "the manifest must be a JSON object");
    // All unknown keys are reported before any other check, so a misspelt key is not hidden behind
    // a later type error.
    CheckAllKeys(root);

    BuildPlan plan;
    BMessage& config = plan.configuration;
    std::string appName;
    // ReadProduct runs first because ReadOptions defaults opt_created_folder to the app name it
    // returns.
    ReadProduct(root, config, &appName);

    // Custom folders come first: item destinations and links may name them.
    BMessage customFolders;
    ReadCustomFolders(root, &customFolders);
    BMessage instructions;
    // ReadItems adds the install folder and one install_file message per item to instructions, and
    // fills plan.items in the same order.
    ReadItems(root, plan, &instructions);
    config.AddMessage(config::kInstallInstructions, &instructions);
    config.AddMessage(config::kCustomFolder, &customFolders);

    // ReadOptions needs fCustomNames complete, for the StartUp check.
    ReadOptions(root, config, appName);
    ReadRequirements(root, config);
    ReadScript(root, "edit_bootscript", config::kEditBootscriptTag, config::kEditBootscriptContents,
               config);
    ReadScript(root, "edit_setup_env", config::kEditSetupEnvTag, config::kEditSetupEnvContents,
               config);
    ReadCompletion(root, config);
    ReadPrograms(root, plan);
    // Warnings do not stop the build; they travel with the plan.
    plan.warnings = fWarnings;
    plan.clampTime = fClampTime;
    return plan;
}

void Reader::ReadProduct(const json& root, BMessage& config, std::string* appName)
{
    *appName = String(root, "", "app_name");
    // An absent app_name and an empty one both fail, but with different words.
    if (appName->empty())
        throw ManifestError("app_name", Find(root, "app_name") ? "must not be empty" : "missing");
    const std::string version = String(root, "", "version");
    // Both name the deinstaller's file ("<app_name> <version> Deinstaller").
    if (appName->find('/') != std::string::npos)
        throw ManifestError("app_name", "must not hold '/'");
    if (version.find('/') != std::string::npos)
        throw ManifestError("version", "must not hold '/'");
    // "<app_name> <version> Deinstaller" names a file in the installation folder.
    const size_t deinstallerName = appName->size() + 1 + version.size() + strlen(" Deinstaller");
    if (deinstallerName > ZipWriter::kMaxNameLength)
        throw ManifestError(version.size() > appName->size() ? "version" : "app_name",
                            "too long: the deinstaller's name \"" + *appName + " " + version +
                                " Deinstaller\" would have " + std::to_string(deinstallerName) +
                                " bytes, more than the 255 a file system allows");
    // The version may be empty or absent; only the app name is required.
    config.AddString(config::kAppName, *appName);
    config.AddString(config::kVersion, version);
    config.AddString(config::kReleaseDate, String(root, "", "release_date"));
    config.AddString(config::kCompany, String(root, "", "company"));
    config.AddString(config::kSupportEmail, String(root, "", "support_email"));
    // Without install_folder_name, the app name is used.
    config.AddString(config::kInstallFolderName, String(root, "", "install_folder_name", *appName));

    if (const json* image = Find(root, "about_image")) {
        const std::string path = ExistingPath(*image, "about_image", true);
        std::unique_ptr<BBitmap> bitmap;
        std::string problem;
        // The reader's own problem text becomes the message, under the key about_image.
        if (ImageReader::Read(path.c_str(), &bitmap, &problem) != B_OK)
            throw ManifestError("about_image", problem);
        BMessage archive;
        bitmap->Archive(&archive);
        config.AddMessage(config::kAboutImage, &archive);
    }
    const json* license = Find(root, "license");
    // An absent license still adds an empty string, so the configuration always has the field.
    config.AddString(config::kLicense, license ? Text(*license, "license", true) : std::string());
}

void Reader::ReadCustomFolders(const json& root, BMessage* folders)
{
    const json* list = Find(root, "custom_folder");
    if (list == nullptr)
        return;
    if (!list->is_array())
        throw ManifestError("custom_folder",
                            std::string("must be a list, not ") + TypeWords(*list));
    // Entries are read in order; a fault in one stops the whole reading, with its index in the
    // key.
    for (size_t index = 0; index < list->size(); index++) {
        const json& entry = (*list)[index];
        const std::string where = "custom_folder[" + std::to_string(index) + "]";
        if (!entry.is_object())
            throw ManifestError(where, std::string("must be an object, not ") + TypeWords(entry));
        CheckKeys(entry, where, kCustomFolderKeys);
        const std::string name = String(entry, where, "custom_folder_name");
        const std::string nameKey = Key(where, "custom_folder_name");
        if (name.empty())
            throw ManifestError(nameKey, Find(entry, "custom_folder_name") ? "must not be empty"
                                                                           : "missing");
        // A custom name must differ from config::kUserSelected, config::kNone and every standard
        // folder name, so that a folder word in the manifest means only one folder.
        if (name == config::kUserSelected || name == config::kNone ||
            LibStdDirNameExists(name.c_str()))
            throw ManifestError(nameKey, Quoted(name) + " is already a folder keyword");
        // insert returns false in second when the name is already in the set, which marks a second
        // definition.
        if (!fCustomNames.insert(name).second)
            throw ManifestError(nameKey, Quoted(name) + " is defined twice");
        // Kept in manifest order so that warnings list custom names as the packager wrote them.
        fCustomOrder.push_back(name);

        const json* rootDir = Find(entry, "custom_root_dir");
        const std::string rootKey = Key(where, "custom_root_dir");
        // Throws when custom_root_dir is absent or names no standard folder.
        const directory_which code = RootFolderCode(rootDir, rootKey);
        const std::string subDir = String(entry, where, "custom_sub_dir");
        // A missing custom_sub_dir is an empty string and passes.
        CheckSubFolder(subDir, Key(where, "custom_sub_dir"));

        BMessage folder;
        folder.AddString(config::kCustomFolderName, name);
        // The directory_which code is stored as an int32.
        folder.AddInt32(config::kCustomRootDir, int32(code));
        folder.AddString(config::kCustomSubDir, subDir);
        // custom_replace_existing defaults to false.
        folder.AddBool(config::kCustomReplaceExisting,
                       Bool(entry, where, "custom_replace_existing", false));
        folders->AddMessage(config::kCustomFolderEntry, &folder);
    }
}

std::string Reader::FolderKeyword(const json& object, const std::string& where, const char* key,
                                  const char* fallback, const char* noneWord)
{
    // The fallback applies only when the key is absent; an explicit empty string goes through the
    // checks and draws a warning.
    const std::string keyword = String(object, where, key, fallback);
    // noneWord is null for destinations and config::kNone for links, so "none" is a valid link but
    // an unknown destination.
    if (keyword == config::kUserSelected || (noneWord != nullptr && keyword == noneWord) ||
        fCustomNames.count(keyword) != 0 || LibStdDirNameExists(keyword.c_str()))
        return keyword;
    // The installer finds no folder for such a name and reports the item (or its link) as
    // not installed; most likely a typing slip, so the packager hears of it with the
    // names that would be understood.
    std::string valid = Quoted(config::kUserSelected);
    if (noneWord != nullptr)
        valid += ", " + Quoted(noneWord);
    // The warning lists config::kUserSelected, the none word when allowed, every standard folder
    // name, then the custom names marked "(custom)".
    for (int32 row = 0; row < kLibStdDirNameCount; row++)
        valid += ", " + Quoted(lib_be_dir_names[row].name);
    for (const std::string& custom : fCustomOrder)
        valid += ", " + Quoted(custom) + " (custom)";
    fWarnings.push_back(Key(where, key) + ": unknown folder " + Quoted(keyword) +
                        " (not a standard or custom folder name); valid names: " + valid);
    // The unknown keyword is still returned and written into the item's meta.
    return keyword;
}

const char* Reader::Policy(const json& object, const std::string& where, const char* key) const
{
    // An absent key means config::kPrompt. Matching is exact and case-sensitive.
    const std::string policy = String(object, where, key, config::kPrompt);
    for (const char* known : {config::kPrompt, config::kRename, config::kReplace}) {
        if (policy == known)
            return known;
    }
    throw ManifestError(Key(where, key),
                        "must be \"Prompt\", \"Rename\" or \"Replace\", not " + Quoted(policy));
}

BMessage Reader::ReadMenuIcon(const json& value, const std::string& key) const
{
    const std::string path = ExistingPath(value, key, true);
    std::unique_ptr<BBitmap> bitmap;
    std::string problem;
    // ImageReader's problem text is the whole message, under the icon's key.
    if (ImageReader::Read(path.c_str(), &bitmap, &problem) != B_OK)
        throw ManifestError(key, problem);
    // Only square images qualify. A 32 x 48 image fails even though both 32 and 48 are listed
    // sizes.
    static constexpr int32 kSizes[] = {16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512};
    bool known = false;
    for (int32 size : kSizes)
        known = known || (bitmap->Width() == size && bitmap->Height() == size);
    if (!known)
        throw ManifestError(key, "must be a square icon of 16, 22, 24, 32, 36, 48, 64, 72, 96, "
                                 "128, 192, 256 or 512 pixels, not " +
                                     std::to_string(bitmap->Width()) + " x " +
                                     std::to_string(bitmap->Height()));
    BMessage archive;
    bitmap->Archive(&archive);
    return archive;
}

void Reader::ReadMenuIcons(const json& value, const std::string& key, BMessage* file) const
{
    // One file or a list of them: bitmaps of distinct sizes and at most one SVG picture.
    std::vector<const json*> files;
    // An empty list fails. A single string is treated as a one-entry list, and its error keys
    // carry no index.
    if (value.is_array()) {
        for (const json& one : value)
            files.push_back(&one);
        if (files.empty())
            throw ManifestError(key, "lists no icon");
    } else {
        files.push_back(&value);
    }
    std::set<int32> sizes;
    bool scalable = false;
    int32 largest = 0;
    BMessage largestArchive;
    for (size_t index = 0; index < files.size(); index++) {
        // List entries are named "icon[1]" and so on; a single file keeps the plain key.
        const std::string where = value.is_array() ? key + "[" + std::to_string(index) + "]" : key;
        const std::string path = ExistingPath(*files[index], where, true);
        std::string text;
        // An SVG must be the only one in the list, no larger than kMaxSvgSize, free of NUL and
        // contain "<svg". It is stored as text under kMenuIconSvg and takes no part in the size
        // checks.
        if (IsSvgFile(path, &text)) {
            if (scalable)
                throw ManifestError(where, "a second SVG icon: one is enough for every size");
            if (text.size() > kMaxSvgSize)
                throw ManifestError(where, Quoted(path) + " is larger than 1 MB");
            if (text.find('\0') != std::string::npos || text.find("<svg") == std::string::npos)
                throw ManifestError(where, Quoted(path) + " is not an SVG picture");
            file->AddString(config::kMenuIconSvg, text);
            scalable = true;
            continue;
        }
        // Bitmaps are told apart by width. ReadMenuIcon has already required squares, so the width
        // is the whole size.
        const BMessage archive = ReadMenuIcon(*files[index], where);
        // The bitmap is rebuilt from its archive only to learn its width.
        const BBitmap bitmap(&archive);
        if (!sizes.insert(bitmap.Width()).second)
            throw ManifestError(where,
                                "a second icon of " + std::to_string(bitmap.Width()) + " pixels");
        file->AddMessage(config::kMenuIcon, &archive);
        // Ties cannot happen here, since a repeated width has already failed.
        if (bitmap.Width() > largest) {
            largest = bitmap.Width();
            largestArchive = archive;
        }
    }
    // The item list's small icon is the largest icon given, scaled down.
    BMessage small;
    // Skipped when only an SVG was given (largest stays 0) or when scaling fails; kFileIcon is
    // then left as it was.
    if (largest > 0 && ItemIcon::Scaled(BBitmap(&largestArchive), &small))
        file->ReplaceMessage(config::kFileIcon, &small);
}

BMessage Reader::ReadMeta(const json& item, const std::string& where)
{
    BMessage meta;
    // Defaults: not optional, a user-selected destination, no link, "Prompt" for both policies,
    // deinstallable, not launched automatically.
    meta.AddString(config::kOptional, TrueFalse(item, where, "optional", false));
    meta.AddString(config::kDestination,
                   FolderKeyword(item, where, "destination", config::kUserSelected, nullptr));
    meta.AddString(config::kDestinationExists, Policy(item, where, "destination_exists"));
    meta.AddString(config::kLink, FolderKeyword(item, where, "link", config::kNone, config::kNone));
    meta.AddString(config::kLinkExists, Policy(item, where, "link_exists"));
    meta.AddString(config::kDeinstallable, TrueFalse(item, where, "deinstallable", true));
    meta.AddString(config::kAutoLaunch, TrueFalse(item, where, "auto_launch", false));
    meta.AddString(config::kAutoLaunchReason, String(item, where, "auto_launch_reason"));
    meta.AddString(config::kAppVersion, String(item, where, "app_version"));
    // A string form is split only for checking and then stored exactly as given. A list form is
    // joined with a ';' after each name: ["Utility", "Development"] gives "Utility;Development;".
    if (const json* categories = Find(item, "categories")) {
        // Menu categories: "Utility;Development" or ["Utility", "Development"], each one a
        // menu knows, so that the desktop entry made from them is valid.
        std::vector<std::string> names;
        std::string given;
        if (categories->is_string()) {
            const std::string text = categories->get<std::string>();
            given = text;
            size_t start = 0;
            // Empty pieces are dropped, so "Utility;;Development;" checks two names.
            while (start < text.size()) {
                size_t end = text.find(';', start);
                if (end == std::string::npos)
                    end = text.size();
                if (end > start)
                    names.push_back(text.substr(start, end - start));
                start = end + 1;
            }
        } else if (categories->is_array()) {
            // A list entry holding ';' fails, since it would turn into two categories once joined.
            for (const json& category : *categories) {
                if (!category.is_string())
                    throw ManifestError(Key(where, "categories"), "must list strings");
                const std::string name = category.get<std::string>();
                if (name.find(';') != std::string::npos)
                    throw ManifestError(Key(where, "categories"),
                                        "lists " + Quoted(name) + ": one category per entry");
                names.push_back(name);
            }
        } else {
            throw ManifestError(Key(where, "categories"),
                                std::string("must be a string or a list, not ") +
                                    TypeWords(*categories));
        }
        // ManifestWords decides whether the names are acceptable; a non-empty result is the error
        // text.
        const std::string problem = ManifestWords::CategoryProblem(names);
        if (!problem.empty())
            throw ManifestError(Key(where, "categories"), problem);
        std::string joined = given;
        if (categories->is_array()) {
            for (const std::string& name : names)
                joined += name + ";";
        }
        meta.AddString(config::kCategories, joined);
    }
    // The terminal fact is written only when the key is present, so an item without it carries no
    // kTerminal field.
    if (Find(item, "terminal") != nullptr)
        meta.AddString(config::kTerminal, TrueFalse(item, where, "terminal", false));
    return meta;
}

std::string Reader::ReadInstallFolder(const json& root, BMessage* instructions)
{
    // Without install_folder, the manifest's own folder is the install folder.
    std::string installFolder = fBase;
    if (const json* folder = Find(root, "install_folder")) {
        // The folder may be given as a link; GetLinkStat accepts it, and IsFolder then decides.
        installFolder = ExistingPath(*folder, "install_folder", false);
        if (!BuildPaths::IsFolder(installFolder))
            throw ManifestError("install_folder", "must be a folder");
    }
    // Only the folder's name is recorded: its device, inode and path are facts of the
    // build machine that would make every build differ.
    const std::string folderName = BuildPaths::Leaf(installFolder);
    // The entry_ref has device and directory 0 and only the leaf name; a root folder, whose leaf
    // is empty, is named "/".
    const entry_ref folderRef(0, 0, folderName.empty() ? "/" : folderName.c_str());
    instructions->AddRef(config::kInstallFolder, &folderRef);

    return installFolder;
}

void Reader::ReadItems(const json& root, BuildPlan& plan, BMessage* instructions)
{
    // Read first, because each item's recorded path is made relative to this folder.
    const std::string installFolder = ReadInstallFolder(root, instructions);

    const json* list = Find(root, "install_file");
    if (list == nullptr)
        throw ManifestError("install_file", "missing: an installer needs at least one item");
    if (!list->is_array())
        throw ManifestError("install_file", std::string("must be a list, not ") + TypeWords(*list));
    // An empty list fails just like a missing one.
    if (list->empty())
        throw ManifestError("install_file", "an installer needs at least one item");

    for (size_t index = 0; index < list->size(); index++) {
        const json& entry = (*list)[index];
        const std::string where = "install_file[" + std::to_string(index) + "]";
        if (!entry.is_object())
            throw ManifestError(where, std::string("must be an object, not ") + TypeWords(entry));
        CheckKeys(entry, where, kItemKeys);
        const json* source = Find(entry, "source");
        if (source == nullptr)
            throw ManifestError(Key(where, "source"), "missing");
        BuildItem item;
        // Items may be files, folders or links, since ExistingPath is asked for no regular file.
        const std::string given = ExistingPath(*source, Key(where, "source"), false);
        item.source = given;
        item.name = BuildPaths::Leaf(given);
        // A source such as "/" or a path ending in ".." has no usable leaf name.
        if (!IsPlainLeaf(item.name))
            throw ManifestError(Key(where, "source"), "has no usable name");
        if (item.name.size() > ZipWriter::kMaxNameLength)
            throw ManifestError(Key(where, "source"),
                                "name is longer than 255 bytes, more than a file system allows");
        // For a link to a folder, item.source becomes the resolved folder. given keeps the link's
        // path, and the item keeps the link's name, which is also used for the recorded path.
        if (BuildPaths::IsLink(given) && BuildPaths::IsFolder(given)) {
            // A link to a folder stands for the folder: its link text would name a place
            // on the build machine.
            if (SystemCalls::RealPath(given.c_str(), &item.source) != B_OK)
                throw ManifestError(Key(where, "source"), "cannot resolve " + Quoted(given));
        }
        // Names are compared against the items accepted so far; the error gives the earlier item's
        // index.
        for (size_t other = 0; other < plan.items.size(); other++) {
            // Items are told apart by name: a second one of the same name could never be found.
            if (plan.items[other].name == item.name)
                throw ManifestError(Key(where, "source"), "name " + Quoted(item.name) +
                                                              " is already used by install_file[" +
                                                              std::to_string(other) + "]");
        }
        // Measure walks the item's content. A name inside it longer than the limit fails here,
        // before anything is collected.
        const ItemFacts::Content content = ItemFacts::Measure(item.source);
        if (!content.longName.empty())
            throw ManifestError(Key(where, "source"),
                                Quoted(content.longName) +
                                    " has a name longer than 255 bytes, more than a file "
                                    "system allows");
        // The measured size is later given to Collect and stored as kFileSize64.
        item.bytes = content.bytes;

        const BMessage file = ReadItemFile(entry, where, item, given, installFolder);
        instructions->AddMessage(config::kInstallFile, &file);
        // The item joins plan.items only after its message is built, so the duplicate check above
        // never meets the item itself.
        plan.items.push_back(std::move(item));
    }
}

BMessage Reader::ReadItemFile(const json& entry, const std::string& where, const BuildItem& item,
                              const std::string& given, const std::string& installFolder)
{
    BMessage file;
    std::string problem;
    // Collect fills the base message from the source, using the clamp time and the measured size;
    // its problem text becomes the error.
    if (ItemFacts::Collect(item.source, &file, &problem, fClampTime, item.bytes) != B_OK)
        throw ManifestError(Key(where, "source"), problem);
    // The path as seen from the package folder: its leaf names the item, and no
    // absolute path of the build machine travels in the installer.
    std::string recorded = BuildPaths::RelativeTo(given, installFolder);
    // An empty or "." result falls back to the item's own name.
    if (recorded.empty() || recorded == ".")
        recorded = item.name;
    file.ReplaceString(config::kFileName, recorded.c_str());
    const BMessage meta = ReadMeta(entry, where);
    file.AddMessage(config::kInstallMeta, &meta);
    file.AddInt64(config::kFileSize64, item.bytes);
    // run_priority must be an integer from -2147483648 to 2147483647. 3.5 fails and shows "3.5"
    // through dump(); "5" fails as a string.
    if (const json* priority = Find(entry, "run_priority")) {
        // The order of start-up items: lower numbers start first.
        if (!priority->is_number_integer() ||
            priority->get<int64>() < std::numeric_limits<int32>::min() ||
            priority->get<int64>() > std::numeric_limits<int32>::max())
            throw ManifestError(
                Key(where, "run_priority"),
                std::string("must be a whole number of 32 bits, not ") +
                    (priority->is_number() ? priority->dump() : TypeWords(*priority)));
        file.AddInt32(config::kRunPriority, int32(priority->get<int64>()));
    }
    // Icons come last, so ReplaceMessage can overwrite the kFileIcon set by Collect.
    if (const json* icon = Find(entry, "icon"))
        ReadMenuIcons(*icon, Key(where, "icon"), &file);
    return file;
}

void Reader::ReadOptions(const json& root, BMessage& config, const std::string& appName)
{
    // Every option flag defaults to false.
    config.AddBool(config::kOptLog, Bool(root, "", "opt_log", false));
    const bool startup = Bool(root, "", "opt_create_startup", false);
    // This works only because ReadCustomFolders has already filled fCustomNames with the
    // config::kStartUpFolder definition, if there is one.
    if (startup && fCustomNames.count(config::kStartUpFolder) == 0)
        throw ManifestError("opt_create_startup",
                            "needs a custom_folder named \"StartUp\" that says where it goes");
    config.AddBool(config::kOptCreateStartup, startup);
    config.AddBool(config::kOptSaveReplaced, Bool(root, "", "opt_save_replaced", false));
    config.AddBool(config::kOptShowBeosFolders, Bool(root, "", "opt_show_beos_folders", false));
    // Only standard folder names are accepted here, not custom ones. The error adds a near name
    // when Closest finds one, then every valid name.
    if (Find(root, "opt_default_folder") != nullptr) {
        const std::string folder = String(root, "", "opt_default_folder");
        if (!LibStdDirNameExists(folder.c_str())) {
            KeyList names;
            for (int32 row = 0; row < kLibStdDirNameCount; row++)
                names.push_back(lib_be_dir_names[row].name);
            std::string problem = "unknown standard folder " + Quoted(folder);
            const std::string closest = ManifestWords::Closest(folder, names);
            if (!closest.empty())
                problem += " (did you mean " + Quoted(closest) + "?)";
            problem += "; valid names: ";
            for (size_t index = 0; index < names.size(); index++)
                problem += (index == 0 ? "" : ", ") + Quoted(names[index]);
            throw ManifestError("opt_default_folder", problem);
        }
        config.AddString(config::kOptDefaultFolder, folder);
    }
    // Defaults to the app name. When that default is too long, app_name is blamed, since
    // opt_created_folder was never written.
    const std::string created = String(root, "", "opt_created_folder", appName);
    if (!IsPlainLeaf(created))
        throw ManifestError("opt_created_folder",
                            "must be a plain folder name, not " + Quoted(created));
    if (created.size() > ZipWriter::kMaxNameLength)
        throw ManifestError(Find(root, "opt_created_folder") ? "opt_created_folder" : "app_name",
                            "names the installation folder with more than the 255 bytes a "
                            "file system allows");
    config.AddString(config::kOptCreatedFolder, created);
}

// "<number> [unit]" or a number: bytes, with units counted in powers of 1024.
double ParseAmount(const json& value, const std::string& key, const char* plainUnit,
                   double plainFactor)
{
    // A number is taken in the plain unit. A string is a number followed by an optional unit.
    // Example: "1.5 GB" gives 1.5 * 1073741824 = 1610612736 bytes.
    double number = 0;
    double factor = plainFactor;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        size_t end = 0;
        try {
            // std::stod skips leading spaces and reads the longest number prefix. A string with no
            // number at all throws, and that becomes the "not an amount" error.
            number = std::stod(text, &end);
        } catch (const std::exception&) {
            throw ManifestError(key, "not an amount: " + Quoted(text));
        }
        std::string unit;
        // Spaces are dropped and letters upper-cased, so "512 kb" and "512 K B" both give the unit
        // "KB"; "12abc" gives "ABC" and fails as an unknown unit.
        for (size_t i = end; i < text.size(); i++) {
            if (!std::isspace(static_cast<unsigned char>(text[i])))
                unit += char(std::toupper(static_cast<unsigned char>(text[i])));
        }
        // plainUnit is checked first, so for RAM "MB" maps to plainFactor.
        if (unit.empty() || unit == plainUnit)
            factor = plainFactor;
        else if (unit == "B" || unit == "BYTES")
            factor = 1;
        else if (unit == "K" || unit == "KB")
            factor = 1024.0;
        else if (unit == "M" || unit == "MB")
            factor = 1024.0 * 1024.0;
        else if (unit == "G" || unit == "GB")
            factor = 1024.0 * 1024.0 * 1024.0;
        else
            throw ManifestError(key, "unknown unit in " + Quoted(text) + " (B, KB, MB or GB)");
    } else {
        throw ManifestError(key, std::string("must be an amount, not ") + TypeWords(value));
    }
    // Rejects NaN, infinities (stod accepts "inf") and negatives; zero passes.
    if (!std::isfinite(number) || number < 0)
        throw ManifestError(key, "must be a positive amount");
    return number * factor;
}

void Reader::ReadRequirements(const json& root, BMessage& config)
{
    const json* disk = Find(root, "req_disk_space_amount");
    // req_disk_space_needed defaults to whether an amount is given. Setting it true without an
    // amount fails.
    const bool diskNeeded = Bool(root, "", "req_disk_space_needed", disk != nullptr);
    if (diskNeeded && disk == nullptr)
        throw ManifestError("req_disk_space_needed", "needs req_disk_space_amount");
    config.AddBool(config::kReqDiskSpaceNeeded, diskNeeded);
    config.AddBool(config::kReqDiskSpaceRequired, Bool(root, "", "req_disk_space_required", false));
    if (disk != nullptr) {
        // The plain unit is bytes: 2048 and "2 KB" both give 2048.
        const double bytes = ParseAmount(*disk, "req_disk_space_amount", "BYTES", 1);
        // The ceiling is checked on bytes after units are applied, so "1000000 GB" also fails.
        if (bytes > 1e18)
            throw ManifestError("req_disk_space_amount", "is too large");
        BMessage amount;
        // The amount is stored as whole bytes, floored: "1.5 B" gives 1. It is stored with
        // kKilobyteUnit as its value type and a conversion of 1024.
        amount.AddDouble(config::kAmountValue, std::floor(bytes));
        amount.AddInt32(config::kAmountValueType, int32(ManifestReader::kKilobyteUnit));
        amount.AddFloat(config::kAmountValueConversion, 1024.0f);
        config.AddMessage(config::kReqDiskSpaceAmount, &amount);
    }
    config.AddBool(config::kReqBootVolOnly, Bool(root, "", "req_boot_vol_only", false));
    config.AddBool(config::kReqRemovableVolOk, Bool(root, "", "req_removable_vol_ok", false));
    config.AddBool(config::kReqSharedVolOk, Bool(root, "", "req_shared_vol_ok", false));

    const json* ram = Find(root, "req_ram_amount");
    // Same default as for disk space: needed when an amount is given.
    const bool ramNeeded = Bool(root, "", "req_ram_needed", ram != nullptr);
    if (ramNeeded && ram == nullptr)
        throw ManifestError("req_ram_needed", "needs req_ram_amount");
    config.AddBool(config::kReqRamNeeded, ramNeeded);
    config.AddBool(config::kReqRamRequired, Bool(root, "", "req_ram_required", false));
    if (ram != nullptr) {
        // Megabytes: a plain number is taken as megabytes, other units are converted.
        const double megabytes =
            ParseAmount(*ram, "req_ram_amount", "MB", 1024.0 * 1024.0) / (1024.0 * 1024.0);
        if (megabytes > std::numeric_limits<int32>::max())
            throw ManifestError("req_ram_amount", "is too large");
        // Rounded up: "512 KB" is 0.5 MB and is stored as 1.
        config.AddInt32(config::kReqRamAmount, int32(std::ceil(megabytes)));
    }
    ReadNameList(root, "req_shared_library", config::kSharedLibraryRequired,
                 config::kSharedLibraryName, false, config);
    // Library names and application entries share the reader; only the name check differs.
    ReadNameList(root, "req_apps", config::kAppRequired, config::kAppEntryName, true, config);
}

void Reader::ReadNameList(const json& root, const char* key, const char* flagKey,
                          const char* nameKey, bool application, BMessage& config)
{
    const json* object = Find(root, key);
    if (object == nullptr)
        return;
    if (!object->is_object())
        throw ManifestError(key, std::string("must be an object with \"required\" and "
                                             "\"names\", not ") +
                                     TypeWords(*object));
    CheckKeys(*object, key, kNameListKeys);
    BMessage list;
    // "required" defaults to true when the object gives none.
    list.AddBool(flagKey, Bool(*object, key, "required", true));
    const json* names = Find(*object, "names");
    const std::string namesKey = Key(key, "names");
    // A missing names key and a non-list names key fail with different words. An empty list
    // passes.
    if (names == nullptr || !names->is_array())
        throw ManifestError(namesKey, names ? "must be a list of strings" : "missing");
    for (size_t index = 0; index < names->size(); index++) {
        const json& entry = (*names)[index];
        const std::string where = namesKey + "[" + std::to_string(index) + "]";
        if (!entry.is_string())
            throw ManifestError(where, std::string("must be a string, not ") + TypeWords(entry));
        const std::string name = entry.get<std::string>();
        if (application) {
            // "Display Name (application/x-signature)".
            const size_t open = name.rfind(" (");
            // The name needs text before " (", a closing ')' and at least one character between
            // them. "Foo (x)" passes; "Foo ()" fails because open + 3 equals the size, 6.
            if (open == std::string::npos || open == 0 || name.back() != ')' ||
                open + 3 >= name.size())
                throw ManifestError(where, "must read \"Name (signature)\", not " + Quoted(name));
        } else if (!IsPlainLeaf(name)) {
            // Library entries must be bare file names: "libfoo.so" passes, "lib/libfoo.so" fails.
            throw ManifestError(where, "must be a library file name, not " + Quoted(name));
        }
        list.AddString(nameKey, name);
    }
    // The list is stored under the manifest key itself, holding the required flag and the names in
    // order.
    config.AddMessage(key, &list);
}

void Reader::ReadScript(const json& root, const char* key, const char* tagKey,
                        const char* contentsKey, BMessage& config)
{
    const json* section = Find(root, key);
    // An absent section and false both store false and nothing else. true is not an object, so it
    // fails below.
    if (section == nullptr || (section->is_boolean() && !section->get<bool>())) {
        config.AddBool(key, false);
        return;
    }
    if (!section->is_object())
        throw ManifestError(key, std::string("must be an object with \"tag\" and \"contents\" "
                                             "or \"contents_file\", not ") +
                                     TypeWords(*section));
    CheckKeys(*section, key, kScriptKeys);
    const std::string tag = String(*section, key, "tag");
    if (tag.empty())
        throw ManifestError(Key(key, "tag"),
                            Find(*section, "tag") ? "must not be empty" : "missing");
    // The tag is written into marker lines; a line break would split them.
    if (tag.find_first_of("\r\n") != std::string::npos)
        throw ManifestError(Key(key, "tag"), "must be one line");
    // The script's text comes from exactly one of "contents" and "contents_file".
    const json* contents = Find(*section, "contents");
    const json* file = Find(*section, "contents_file");
    if ((contents == nullptr) == (file == nullptr))
        throw ManifestError(key, "give exactly one of \"contents\" and \"contents_file\"");
    // Through Text, "contents" may be a string of text or an object with "text" or "file";
    // "contents_file" is always a path.
    const std::string text =
        contents != nullptr ? Text(*contents, Key(key, "contents"), false)
                            : ReadTextFile(ExistingPath(*file, Key(key, "contents_file"), true),
                                           Key(key, "contents_file"));
    // The on-flag is stored under the manifest key, alongside the tag and contents fields.
    config.AddBool(key, true);
    config.AddString(tagKey, tag);
    config.AddString(contentsKey, text);
}

void Reader::ReadCompletion(const json& root, BMessage& config)
{
    const json* comments = Find(root, "complete_comments");
    // An absent complete_comments still stores an empty string.
    config.AddString(config::kCompleteComments,
                     comments ? Text(*comments, "complete_comments", false) : std::string());
    config.AddBool(config::kCompleteRestart, Bool(root, "", "complete_restart", false));
    config.AddBool(config::kCompleteDisplayFolder,
                   Bool(root, "", "complete_display_folder", false));
    // Written only when set, so that other packages' configurations stay as they were.
    if (Bool(root, "", "license_must_be_accepted", false))
        config.AddBool(config::kLicenseMustBeAccepted, true);
}

void Reader::ReadPrograms(const json& root, BuildPlan& plan)
{
    // An explicit null means no deinstaller; any other value must be an existing file.
    if (const json* deinstaller = Find(root, "deinstaller")) {
        if (!deinstaller->is_null())
            plan.deinstaller = ExistingPath(*deinstaller, "deinstaller", true);
    } else {
        // With the key absent, the default is used only if it is a file; otherwise the plan has no
        // deinstaller, without a warning.
        if (!fDefaultDeinstaller.empty() && BuildPaths::IsFile(fDefaultDeinstaller))
            plan.deinstaller = fDefaultDeinstaller;
    }
    if (!plan.deinstaller.empty()) {
        struct stat st;
        // Whichever way the path was chosen, the file is stat'ed again for its size.
        if (SystemCalls::GetStat(plan.deinstaller.c_str(), &st) != B_OK)
            throw ManifestError("deinstaller", "cannot read " + Quoted(plan.deinstaller));
        // Sizes above the int32 range are clamped: a 3 GiB file is stored as 2147483647.
        const int64 limit = std::numeric_limits<int32>::max();
        plan.configuration.AddInt32(config::kDeinstallerSize,
                                    int32(std::min(int64(st.st_size), limit)));
    }
    // help is optional; when given, it must be an existing regular file.
    if (const json* help = Find(root, "help"))
        plan.help = ExistingPath(*help, "help", true);
}

} // namespace

ManifestReader::ManifestReader(std::string defaultDeinstaller)
    : fDefaultDeinstaller(std::move(defaultDeinstaller))
{
}

BuildPlan ManifestReader::Read(const std::string& manifestPath)
{
    // A missing path and a path that is not a regular file both fail here, before any read.
    if (!BuildPaths::IsFile(manifestPath))
        throw ManifestError("", "the manifest is not a readable file");
    std::string text;
    const status_t status = WholeFile::Read(manifestPath, &text, size_t(kMaxTextSize));
    if (status == B_BAD_DATA)
        throw ManifestError("", "the manifest is unreadable or larger than 16 MB");
    if (status != B_OK)
        throw ManifestError("", "cannot open the manifest: " + SystemFailure::Describe(status));
    // Relative paths inside the manifest resolve against the folder that holds the manifest.
    return ReadText(text, BuildPaths::Parent(BPath::Normalize(manifestPath)));
}

int64 ManifestReader::SourceDateEpoch()
{
    std::string text = Environment::Value("SOURCE_DATE_EPOCH");
    // Unset or empty means no clamp, signalled by -1.
    if (text.empty())
        return -1;
    const char* value = text.c_str();
    int64 seconds = 0;
    for (const char* c = value; *c != '\0'; c++) {
        // Only digits are accepted, so "-1", "+5" and " 5" all fail. The bound is checked before
        // multiplying, which keeps seconds * 10 + 9 within int64.
        if (!std::isdigit(static_cast<unsigned char>(*c)) ||
            seconds > (std::numeric_limits<int64>::max() - 9) / 10)
            throw ManifestError("SOURCE_DATE_EPOCH",
                                "must be a whole number of seconds since 1970, not " +
                                    Quoted(value));
        seconds = seconds * 10 + (*c - '0');
    }
    return seconds;
}

BuildPlan ManifestReader::ReadText(const std::string& text, const std::string& baseFolder)
{
    json root;
    try {
        // The manifest text must be one JSON document; a syntax error stops here, before any
        // manifest check.
        root = json::parse(text);
    } catch (const json::parse_error& error) {
        // The library's message carries a bracketed identifier before the readable part.
        std::string message = error.what();
        const size_t close = message.find("] ");
        if (close != std::string::npos)
            message = message.substr(close + 2);
        throw ManifestError("", "not valid JSON: " + message);
    }
    // SOURCE_DATE_EPOCH is read on each call. A malformed value fails before any manifest check.
    Reader reader(baseFolder, fDefaultDeinstaller, SourceDateEpoch());
    try {
        // A json::exception from any reading step becomes a ManifestError with an empty key.
        return reader.Read(root);
    } catch (const json::exception& error) {
        // Every value is type-checked before use; this guards against what slips through.
        throw ManifestError("", std::string("unreadable value: ") + error.what());
    }
}
