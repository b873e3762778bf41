/*
 * Checks how ManifestReader turns manifest JSON into a BuildPlan: a configuration BMessage holding
 * the install instructions, the list of items, the deinstaller and help paths, and non-fatal
 * warnings. Relative names are resolved against a scratch package folder that SetUp fills with
 * item.txt, folder/inner.txt and licence.txt. Read adds members to a minimal valid manifest. The
 * FaultKey helpers catch ManifestError and return its Key, so tests can assert which key was
 * rejected. Meta digs the per-item meta message out of the nested instructions.
 */
#include "ManifestReader.h"

#include "Bitmap.h"
#include "BuilderFixtures.h"
#include "Configuration.h"
#include "GraphicsDefs.h"
#include "SystemPalette.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// A package folder with two small items, and manifests read against it.
class ManifestReading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These files are the sources and text files the manifests point to. Their names are
        // relative to fDir.Path(), which ReadText gets as its base.
        scratch::WriteFile(fDir / "item.txt", "item\n");
        scratch::WriteFile(fDir / "folder/inner.txt", "inner\n");
        scratch::WriteFile(fDir / "licence.txt", "Terms\n");
    }

    // The manifest with the given top-level members added to a minimal valid one.
    BuildPlan Read(const std::string& members, std::string defaultDeinstaller = std::string())
    {
        std::string text = R"({"app_name": "App", "install_file": [{"source": "item.txt"}])";
        // Members go after the install list, separated by a comma. For example, Read(R"("opt_log":
        // true)") reads {"app_name": "App", "install_file": [...], "opt_log": true}.
        text += members.empty() ? "}" : ", " + members + "}";
        // The default deinstaller is used only when the manifest names none. An empty string means
        // there is no default.
        ManifestReader reader(std::move(defaultDeinstaller));
        return reader.ReadText(text, fDir.Path());
    }

    // The key named by the fault the manifest text causes; empty when it is accepted.
    std::string FaultKey(const std::string& text)
    {
        try {
            ManifestReader().ReadText(text, fDir.Path());
        } catch (const ManifestError& fault) {
            // An empty result is ambiguous: it means either the manifest was accepted or the fault
            // had no key. The non-object manifest below hits the second case, which is why it also
            // needs EXPECT_THROW.
            return fault.Key();
        }
        return std::string();
    }
    std::string FaultKeyWith(const std::string& members)
    {
        return FaultKey(R"({"app_name": "App", "install_file": [{"source": "item.txt"}], )" +
                        members + "}");
    }
    std::string ItemFaultKey(const std::string& itemMembers)
    {
        // The members go inside the first item, so faults are reported under install_file[0].
        return FaultKey(R"({"app_name": "App", "install_file": [{"source": "item.txt", )" +
                        itemMembers + "}]}");
    }

    BuildPlan ReadText(const std::string& text)
    {
        return ManifestReader().ReadText(text, fDir.Path());
    }

    static BMessage Meta(const BuildPlan& plan, int32 index = 0)
    {
        BMessage instructions, item, meta;
        // The lookup goes through instructions, then the indexed install_file entry, then its
        // meta. When a step is missing, the message stays empty.
        plan.configuration.FindMessage(config::kInstallInstructions, &instructions);
        instructions.FindMessage(config::kInstallFile, index, &item);
        item.FindMessage(config::kInstallMeta, &meta);
        return meta;
    }

    scratch::Dir fDir{"manifest"};
};

} // namespace

TEST_F(ManifestReading, MinimalManifestGetsTheDefaults)
{
    BuildPlan plan = Read("");
    const BMessage& config = plan.configuration;
    // Without explicit values, both the install folder name and the created folder take app_name.
    EXPECT_EQ(config.GetString("install_folder_name"), "App");
    EXPECT_EQ(config.GetString("opt_created_folder"), "App");
    EXPECT_TRUE(config.HasString("license"));
    // The licence key is present even with no licence, holding an empty string.
    EXPECT_EQ(config.GetString("license"), "");
    EXPECT_FALSE(config.HasString("opt_default_folder"));
    EXPECT_FALSE(config.HasMessage("about_image"));
    EXPECT_FALSE(config.GetBool("req_disk_space_needed"));
    EXPECT_FALSE(config.HasMessage("req_disk_space_amount"));
    EXPECT_FALSE(config.GetBool("edit_bootscript"));
    EXPECT_FALSE(config.HasString("edit_bootscript_tag"));
    EXPECT_FALSE(config.HasInt32("VQC:deinstaller_size"));
    // No deinstaller was named and no default was given, so there is none.
    EXPECT_TRUE(plan.deinstaller.empty());
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].name, "item.txt");
    EXPECT_EQ(plan.items[0].source, fDir / "item.txt");

    BMessage meta = Meta(plan);
    // The item flags are stored as the strings "True" and "False", and every item gets these
    // defaults.
    EXPECT_EQ(meta.GetString("optional"), "False");
    EXPECT_EQ(meta.GetString("destination"), "User Selected");
    EXPECT_EQ(meta.GetString("link"), "None");
    EXPECT_EQ(meta.GetString("destination_exists"), "Prompt");
    EXPECT_EQ(meta.GetString("deinstallable"), "True");
}

TEST_F(ManifestReading, ItemFlagsTakeBooleansOrTheirStoredStrings)
{
    // Flags accept JSON booleans or the exact stored strings, and either way the stored string
    // results.
    BuildPlan plan = ReadText(R"({"app_name": "App", "install_file": [
        {"source": "item.txt", "optional": true, "deinstallable": "False", "auto_launch": "True"},
        {"source": "folder/", "optional": "True"}]})");
    EXPECT_EQ(Meta(plan, 0).GetString("optional"), "True");
    EXPECT_EQ(Meta(plan, 0).GetString("deinstallable"), "False");
    EXPECT_EQ(Meta(plan, 0).GetString("auto_launch"), "True");
    EXPECT_EQ(Meta(plan, 1).GetString("optional"), "True");
    // A trailing separator does not hide the folder's name.
    EXPECT_EQ(plan.items[1].name, "folder");
    // Only the exact capitalised strings are accepted: "true" and the number 1 are faults, keyed
    // by item index and member.
    EXPECT_EQ(ItemFaultKey(R"("optional": "true")"), "install_file[0].optional");
    EXPECT_EQ(ItemFaultKey(R"("deinstallable": 1)"), "install_file[0].deinstallable");
}

TEST_F(ManifestReading, TextsComeFromFilesOrInline)
{
    // For license, a plain string is a file path. An object takes either "file" or "text".
    EXPECT_EQ(Read(R"("license": "licence.txt")").configuration.GetString("license"), "Terms\n");
    EXPECT_EQ(Read(R"("license": {"file": "licence.txt"})").configuration.GetString("license"),
              "Terms\n");
    EXPECT_EQ(Read(R"("license": {"text": "Inline"})").configuration.GetString("license"),
              "Inline");
    // For complete_comments, a plain string is the text itself; a file needs the object form.
    EXPECT_EQ(Read(R"("complete_comments": "Done.")").configuration.GetString("complete_comments"),
              "Done.");
    EXPECT_EQ(Read(R"("complete_comments": {"file": "licence.txt"})")
                  .configuration.GetString("complete_comments"),
              "Terms\n");
    EXPECT_EQ(FaultKeyWith(R"("license": "missing.txt")"), "license");
    // An object naming both text and file is rejected. An unknown member is reported under its own
    // key, license.words.
    EXPECT_EQ(FaultKeyWith(R"("license": {"text": "a", "file": "licence.txt"})"), "license");
    EXPECT_EQ(FaultKeyWith(R"("license": {"words": "a"})"), "license.words");
    // A folder cannot serve as a text file.
    EXPECT_EQ(FaultKeyWith(R"("license": "folder")"), "license");
}

TEST_F(ManifestReading, DiskAndMemoryAmountsTakeUnits)
{
    auto disk = [this](const std::string& amount) {
        BMessage value;
        Read(R"("req_disk_space_amount": )" + amount)
            .configuration.FindMessage("req_disk_space_amount", &value);
        // Returns -1 when the amount message has no value, so a missing value cannot pass as 0.
        return value.GetDouble("value", -1);
    };
    EXPECT_EQ(disk("4096"), 4096.0);
    // Units are powers of 1024 and case-insensitive. 512 KB is 512 x 1024 = 524288, and "1.5 mb"
    // is 1572864.
    EXPECT_EQ(disk(R"("512 KB")"), 524288.0);
    EXPECT_EQ(disk(R"("1.5 mb")"), 1.5 * 1024 * 1024);
    EXPECT_EQ(disk(R"("2G")"), 2.0 * 1024 * 1024 * 1024);
    EXPECT_EQ(disk(R"("100 bytes")"), 100.0);
    // Giving an amount turns the requirement on, unless the manifest sets it false explicitly.
    EXPECT_TRUE(
        Read(R"("req_disk_space_amount": 1)").configuration.GetBool("req_disk_space_needed"));
    EXPECT_FALSE(Read(R"("req_disk_space_amount": 1, "req_disk_space_needed": false)")
                     .configuration.GetBool("req_disk_space_needed"));

    EXPECT_EQ(Read(R"("req_ram_amount": 64)").configuration.GetInt32("req_ram_amount"), 64);
    EXPECT_EQ(Read(R"("req_ram_amount": "1 GB")").configuration.GetInt32("req_ram_amount"), 1024);
    // Memory is stored in megabytes rounded up. "1 GB" gives 1024, and 1500 KB (about 1.46 MB)
    // gives 2.
    EXPECT_EQ(Read(R"("req_ram_amount": "1500 KB")").configuration.GetInt32("req_ram_amount"), 2);

    EXPECT_EQ(FaultKeyWith(R"("req_disk_space_amount": "10 XB")"), "req_disk_space_amount");
    EXPECT_EQ(FaultKeyWith(R"("req_disk_space_amount": -1)"), "req_disk_space_amount");
    EXPECT_EQ(FaultKeyWith(R"("req_disk_space_amount": "lots")"), "req_disk_space_amount");
    // Setting the requirement to true without an amount is a fault.
    EXPECT_EQ(FaultKeyWith(R"("req_disk_space_needed": true)"), "req_disk_space_needed");
    // The amount must still fit once converted to megabytes.
    EXPECT_EQ(FaultKeyWith(R"("req_ram_amount": "9999999 GB")"), "req_ram_amount");
    EXPECT_EQ(FaultKeyWith(R"("req_ram_amount": true)"), "req_ram_amount");
}

TEST_F(ManifestReading, LibraryAndApplicationListsAreChecked)
{
    BuildPlan plan = Read(R"j("req_shared_library": {"required": false, "names": ["libz.so.1"]},
        "req_apps": {"names": ["Editor (application/x-vnd.Example-Editor)"]})j");
    BMessage libraries, apps;
    ASSERT_EQ(plan.configuration.FindMessage("req_shared_library", &libraries), B_OK);
    // The key name is kept exactly as the configuration stores it. The explicit false is recorded,
    // not dropped.
    EXPECT_TRUE(libraries.HasBool("req_shared_librry_req"));
    EXPECT_FALSE(libraries.GetBool("req_shared_librry_req"));
    EXPECT_EQ(libraries.GetString("req_shared_library_name", 0, ""), "libz.so.1");
    ASSERT_EQ(plan.configuration.FindMessage("req_apps", &apps), B_OK);
    // When the manifest does not say, required applications default to being required.
    EXPECT_TRUE(apps.GetBool("req_app_req"));
    EXPECT_EQ(apps.GetString("req_app_name", 0, ""), "Editor (application/x-vnd.Example-Editor)");

    // An application entry needs both a name and a parenthesised signature, so a bare name or a
    // bare signature is rejected at its index.
    EXPECT_EQ(FaultKeyWith(R"("req_apps": {"names": ["Editor"]})"), "req_apps.names[0]");
    EXPECT_EQ(FaultKeyWith(R"j("req_apps": {"names": ["(sig)"]})j"), "req_apps.names[0]");
    // Libraries are given by file name, not by path.
    EXPECT_EQ(FaultKeyWith(R"("req_shared_library": {"names": ["/lib/libc.so.6"]})"),
              "req_shared_library.names[0]");
    EXPECT_EQ(FaultKeyWith(R"("req_shared_library": {"names": "libc.so.6"})"),
              "req_shared_library.names");
    // The section must be an object holding a names array.
    EXPECT_EQ(FaultKeyWith(R"("req_shared_library": ["libc.so.6"])"), "req_shared_library");
    // An unknown member such as "optional" is a fault.
    EXPECT_EQ(FaultKeyWith(R"("req_apps": {"names": [], "optional": true})"), "req_apps.optional");
}

TEST_F(ManifestReading, CustomFoldersBecomeDestinationKeywords)
{
    BuildPlan plan = ReadText(R"({"app_name": "App",
        "custom_folder": [{"custom_folder_name": "Prefs", "custom_root_dir": "User Settings",
                           "custom_sub_dir": "App/Deep", "custom_replace_existing": true},
                          {"custom_folder_name": "StartUp", "custom_root_dir": 3003}],
        "opt_create_startup": true,
        "install_file": [{"source": "item.txt", "destination": "Prefs", "link": "StartUp"}]})");
    BMessage folders, first;
    ASSERT_EQ(plan.configuration.FindMessage("custom_folder", &folders), B_OK);
    ASSERT_EQ(folders.FindMessage("custom_folder", 0, &first), B_OK);
    // A root folder given by name is stored as its number, here 3006 for "User Settings". A number
    // is accepted as given.
    EXPECT_EQ(first.GetInt32("custom_root_dir"), 3006);
    EXPECT_EQ(first.GetString("custom_sub_dir"), "App/Deep");
    EXPECT_TRUE(first.GetBool("custom_replace_existing"));
    EXPECT_TRUE(folders.HasMessage("custom_folder", 1));
    // Items may use custom folder names as their destination or link keyword.
    EXPECT_EQ(Meta(plan).GetString("destination"), "Prefs");
    EXPECT_EQ(Meta(plan).GetString("link"), "StartUp");
    // opt_create_startup is accepted here because a custom folder named StartUp exists. Without
    // one, the last check shows it is a fault.
    EXPECT_TRUE(plan.configuration.GetBool("opt_create_startup"));

    auto folder = [this](const std::string& entry) {
        return FaultKeyWith(R"("custom_folder": [)" + entry + "]");
    };
    EXPECT_EQ(folder(R"({"custom_folder_name": "X", "custom_root_dir": "Nowhere"})"),
              "custom_folder[0].custom_root_dir");
    EXPECT_EQ(folder(R"({"custom_folder_name": "X", "custom_root_dir": 12345})"),
              "custom_folder[0].custom_root_dir");
    EXPECT_EQ(folder(R"({"custom_folder_name": "X"})"), "custom_folder[0].custom_root_dir");
    // A sub folder must stay inside its root, so "../out" and "/etc" are both rejected.
    EXPECT_EQ(folder(R"({"custom_folder_name": "X", "custom_root_dir": 3000,
                         "custom_sub_dir": "../out"})"),
              "custom_folder[0].custom_sub_dir");
    EXPECT_EQ(folder(R"({"custom_folder_name": "X", "custom_root_dir": 3000,
                         "custom_sub_dir": "/etc"})"),
              "custom_folder[0].custom_sub_dir");
    // A custom name may not reuse a built-in keyword such as Applications.
    EXPECT_EQ(folder(R"({"custom_folder_name": "Applications", "custom_root_dir": 3000})"),
              "custom_folder[0].custom_folder_name");
    // When two custom folders share a name, the second one is the one reported.
    EXPECT_EQ(folder(R"({"custom_folder_name": "X", "custom_root_dir": 3000},
                        {"custom_folder_name": "X", "custom_root_dir": 3001})"),
              "custom_folder[1].custom_folder_name");
    EXPECT_EQ(FaultKeyWith(R"("opt_create_startup": true)"), "opt_create_startup");
}

TEST_F(ManifestReading, FolderKeywordsAndPoliciesMustBeKnown)
{
    EXPECT_EQ(Meta(ReadText(R"({"app_name": "App", "install_file": [{"source": "item.txt",
        "destination": "User Deskbar", "link": "Applications", "link_exists": "Rename"}]})"))
                  .GetString("link_exists"),
              "Rename");
    // Policy values are case-sensitive: "replace" fails where "Rename" passes.
    EXPECT_EQ(ItemFaultKey(R"("link_exists": "replace")"), "install_file[0].link_exists");
    EXPECT_EQ(ItemFaultKey(R"("destination": 3)"), "install_file[0].destination");
    // size is not an item key, so naming it is a fault.
    EXPECT_EQ(ItemFaultKey(R"("size": 3)"), "install_file[0].size");
    EXPECT_EQ(FaultKeyWith(R"("opt_default_folder": "Downloads")"), "opt_default_folder");
    // The created folder must be one plain name, so a path or ".." is refused.
    EXPECT_EQ(FaultKeyWith(R"("opt_created_folder": "a/b")"), "opt_created_folder");
    EXPECT_EQ(FaultKeyWith(R"("opt_created_folder": "..")"), "opt_created_folder");
    EXPECT_EQ(FaultKeyWith(R"("opt_log": "yes")"), "opt_log");
}

TEST_F(ManifestReading, UnknownFolderNamesAreWarningsListingTheValidNames)
{
    const std::string text = R"({"app_name": "App",
        "custom_folder": [{"custom_folder_name": "Plugins", "custom_root_dir": "User",
                           "custom_sub_dir": "plugins"}],
        "install_file": [{"source": "item.txt", "destination": "applications"},
                         {"source": "folder", "destination": "Plugins", "link": "Somewhere"},
                         {"source": "licence.txt", "destination": "None"}]})";
    const BuildPlan plan = ReadText(text);
    // Unknown folder names are warnings, not faults, given in item order. The minimal manifest
    // produces none.
    ASSERT_EQ(plan.warnings.size(), 3u);
    EXPECT_EQ(plan.warnings[0].rfind("install_file[0].destination: unknown folder "
                                     "\"applications\"",
                                     0),
              0u)
        << plan.warnings[0];
    EXPECT_EQ(plan.warnings[1].rfind("install_file[1].link: unknown folder \"Somewhere\"", 0), 0u);
    EXPECT_EQ(plan.warnings[2].rfind("install_file[2].destination: unknown folder \"None\"", 0),
              0u);
    // Every name that would have been understood is listed, custom folders included;
    // "None" only where it means something.
    for (const char* name : {"\"User Selected\"", "\"Applications\"", "\"Desktop\"",
                             "\"User Deskbar\"", "\"Common Bin\"", "\"Plugins\" (custom)"})
        EXPECT_NE(plan.warnings[0].find(name), std::string::npos) << name;
    // "None" is listed for links but not for destinations. That is why a destination of "None" is
    // warned about.
    EXPECT_EQ(plan.warnings[0].find("\"None\""), std::string::npos);
    EXPECT_NE(plan.warnings[1].find("\"None\""), std::string::npos);
    // The names are kept as written; the installer reports such items as not placed.
    EXPECT_EQ(Meta(plan, 0).GetString("destination"), "applications");
    EXPECT_EQ(Meta(plan, 1).GetString("link"), "Somewhere");
    EXPECT_TRUE(Read("").warnings.empty());
}

TEST_F(ManifestReading, ItemsNeedDistinctExistingSources)
{
    scratch::WriteFile(fDir / "other/item.txt", "second\n");
    // Both sources are called item.txt, so they clash even though they are in different folders.
    // The second one is reported.
    EXPECT_EQ(FaultKey(R"({"app_name": "App", "install_file": [{"source": "item.txt"},
        {"source": "other/item.txt"}]})"),
              "install_file[1].source");
    EXPECT_EQ(FaultKey(R"({"app_name": "App", "install_file": [{"optional": true}]})"),
              "install_file[0].source");
    EXPECT_EQ(FaultKey(R"({"app_name": "App", "install_file": [{"source": ""}]})"),
              "install_file[0].source");
    // Each entry must be an object with a non-empty source, and the list itself must be an array.
    EXPECT_EQ(FaultKey(R"({"app_name": "App", "install_file": ["item.txt"]})"), "install_file[0]");
    EXPECT_EQ(FaultKey(R"({"app_name": "App", "install_file": {"source": "item.txt"}})"),
              "install_file");
    EXPECT_EQ(FaultKey(R"({"app_name": "App"})"), "install_file");
    EXPECT_EQ(FaultKey(R"({"install_file": [{"source": "item.txt"}]})"), "app_name");
    // app_name must not contain a path separator.
    EXPECT_EQ(FaultKey(R"({"app_name": "A/B", "install_file": [{"source": "item.txt"}]})"),
              "app_name");
    // A manifest that is not an object throws a fault whose key is empty.
    EXPECT_EQ(FaultKey(R"([1, 2])"), "");
    EXPECT_THROW(ManifestReader().ReadText("[1, 2]", fDir.Path()), ManifestError);
}

TEST_F(ManifestReading, ScriptSectionsNeedAOneLineTagAndContents)
{
    scratch::WriteFile(fDir / "env.sh", "export A=1\n");
    BuildPlan plan = Read(R"("edit_bootscript": {"tag": "APP_BOOT", "contents": "# boot"},
        "edit_setup_env": {"tag": "APP_ENV", "contents_file": "env.sh"})");
    // A section is enabled by an object holding a one-line tag and either inline contents or a
    // contents_file.
    EXPECT_TRUE(plan.configuration.GetBool("edit_bootscript"));
    EXPECT_EQ(plan.configuration.GetString("edit_bootscript_tag"), "APP_BOOT");
    EXPECT_EQ(plan.configuration.GetString("edit_bootscript_contents"), "# boot");
    EXPECT_EQ(plan.configuration.GetString("edit_setup_env_contents"), "export A=1\n");
    // false turns the section off.
    EXPECT_FALSE(Read(R"("edit_bootscript": false)").configuration.GetBool("edit_bootscript"));

    EXPECT_EQ(FaultKeyWith(R"("edit_bootscript": {"tag": "A\nB", "contents": ""})"),
              "edit_bootscript.tag");
    EXPECT_EQ(FaultKeyWith(R"("edit_bootscript": {"contents": "x"})"), "edit_bootscript.tag");
    // A tag without any contents is reported at the section's own key.
    EXPECT_EQ(FaultKeyWith(R"("edit_bootscript": {"tag": "T"})"), "edit_bootscript");
    // true is not a valid section.
    EXPECT_EQ(FaultKeyWith(R"("edit_setup_env": true)"), "edit_setup_env");
    EXPECT_EQ(FaultKeyWith(R"("edit_setup_env": {"tag": "T", "contents_file": "none.sh"})"),
              "edit_setup_env.contents_file");
}

TEST_F(ManifestReading, DeinstallerComesFromTheManifestOrTheDefault)
{
    scratch::WriteFile(fDir / "Unvelquor", "12345");
    scratch::WriteFile(fDir / "mine", "1234567");
    BuildPlan fallback = Read("", fDir / "Unvelquor");
    EXPECT_EQ(fallback.deinstaller, fDir / "Unvelquor");
    // The size is the deinstaller file's length: "12345" is 5 bytes, and "mine" at 7 bytes gives 7
    // below.
    EXPECT_EQ(fallback.configuration.GetInt32("VQC:deinstaller_size"), 5);

    BuildPlan named = Read(R"("deinstaller": "mine")", fDir / "Unvelquor");
    EXPECT_EQ(named.deinstaller, fDir / "mine");
    EXPECT_EQ(named.configuration.GetInt32("VQC:deinstaller_size"), 7);

    // An explicit null turns off even the default deinstaller, and no size is recorded.
    BuildPlan none = Read(R"("deinstaller": null)", fDir / "Unvelquor");
    EXPECT_TRUE(none.deinstaller.empty());
    EXPECT_FALSE(none.configuration.HasInt32("VQC:deinstaller_size"));

    // A default that does not exist is simply skipped, but a named deinstaller or help file that
    // does not exist is a fault.
    EXPECT_TRUE(Read("", fDir / "absent").deinstaller.empty());
    EXPECT_EQ(FaultKeyWith(R"("deinstaller": "absent")"), "deinstaller");
    EXPECT_EQ(FaultKeyWith(R"("help": "absent.help")"), "help");
    EXPECT_EQ(Read(R"("help": "licence.txt")").help, fDir / "licence.txt");
}

TEST_F(ManifestReading, AboutImageMustBeAReadableImage)
{
    // A text file fails as a picture just as a missing file does.
    EXPECT_EQ(FaultKeyWith(R"("about_image": "licence.txt")"), "about_image");
    EXPECT_EQ(FaultKeyWith(R"("about_image": "absent.png")"), "about_image");
    scratch::WriteFile(fDir / "dot.ppm", std::string("P6 1 1 255\n\xff\x80\x00", 14));
    BMessage archive;
    ASSERT_EQ(
        Read(R"("about_image": "dot.ppm")").configuration.FindMessage("about_image", &archive),
        B_OK);
    // The image is stored as an archived BBitmap in B_RGB32.
    EXPECT_EQ(archive.GetString("class"), "BBitmap");
    EXPECT_EQ(archive.GetInt32("_cspace"), int32(B_RGB32));
}

TEST_F(ManifestReading, ErrorsNameTheKeyInTheirMessage)
{
    try {
        ManifestReader().ReadText(R"({"app_name": "App", "install_file": [{"source": "item.txt",
            "destination_exists": "Sometimes"}]})",
                                  fDir.Path());
        FAIL() << "accepted";
    } catch (const ManifestError& fault) {
        // The message starts with the key path and a colon, then lists the allowed values and the
        // rejected one.
        EXPECT_STREQ(fault.what(), "install_file[0].destination_exists: must be \"Prompt\", "
                                   "\"Rename\" or \"Replace\", not \"Sometimes\"");
    }
}

TEST_F(ManifestReading, MenuIconsCategoriesAndTerminalAreReadForDesktopEntries)
{
    // A 16 x 16 picture is an icon size the themes know; 3 x 2 is not.
    std::string pixels(16 * 16 * 3, '\x40');
    // 16 x 16 is an accepted icon size; the 3 x 2 picture is rejected.
    scratch::WriteFile(fDir / "icon.ppm", "P6 16 16 255\n" + pixels);
    scratch::WriteFile(fDir / "odd.ppm", "P6 3 2 255\n" + std::string(18, '\x40'));
    EXPECT_EQ(ItemFaultKey(R"("icon": "odd.ppm")"), "install_file[0].icon");
    EXPECT_EQ(ItemFaultKey(R"("icon": "licence.txt")"), "install_file[0].icon");
    EXPECT_EQ(ItemFaultKey(R"("categories": 3)"), "install_file[0].categories");
    EXPECT_EQ(ItemFaultKey(R"("categories": ["A", 1])"), "install_file[0].categories");
    EXPECT_EQ(ItemFaultKey(R"("categories": "A\nB")"), "install_file[0].categories");
    EXPECT_EQ(ItemFaultKey(R"("terminal": "yes")"), "install_file[0].terminal");

    BuildPlan plan = ReadText(R"({"app_name": "App", "install_file": [{"source": "item.txt",
        "icon": "icon.ppm", "categories": ["Utility", "Development"], "terminal": true},
        {"source": "folder", "categories": "Office"}]})");
    // A category array is joined with ";" and given a trailing ";". A single string is stored as
    // written.
    EXPECT_EQ(Meta(plan, 0).GetString("categories"), "Utility;Development;");
    EXPECT_EQ(Meta(plan, 0).GetString("terminal"), "True");
    EXPECT_EQ(Meta(plan, 1).GetString("categories"), "Office");
    // terminal is recorded only when the item sets it.
    EXPECT_FALSE(Meta(plan, 1).HasString("terminal"));
    BMessage instructions, item, icon;
    plan.configuration.FindMessage(config::kInstallInstructions, &instructions);
    instructions.FindMessage(config::kInstallFile, 0, &item);
    // The menu icon is stored on the item message itself, not in its meta, and only for items that
    // name one.
    ASSERT_EQ(item.FindMessage(config::kMenuIcon, &icon), B_OK);
    EXPECT_EQ(icon.GetString("class"), "BBitmap");
    instructions.FindMessage(config::kInstallFile, 1, &item);
    EXPECT_FALSE(item.HasMessage(config::kMenuIcon));
}

TEST_F(ManifestReading, LicenceMustBeAcceptedIsRecordedOnlyWhenSet)
{
    struct Case {
        std::string members;
        bool recorded;
    };
    const Case cases[] = {
        {"", false},
        {R"("license_must_be_accepted": false)", false},
        {R"("license_must_be_accepted": true)", true},
    };
    for (const Case& item : cases) {
        BuildPlan plan = Read(item.members);
        EXPECT_EQ(plan.configuration.HasBool(config::kLicenseMustBeAccepted), item.recorded)
            << item.members;
        // When the key is absent, GetBool reads false, which matches not recording it.
        EXPECT_EQ(plan.configuration.GetBool(config::kLicenseMustBeAccepted), item.recorded);
    }
    EXPECT_EQ(FaultKeyWith(R"("license_must_be_accepted": "yes")"), "license_must_be_accepted");
}

TEST_F(ManifestReading, EveryUnknownKeyIsNamedAtOnceWithTheClosestKnownOne)
{
    try {
        ReadText(R"({"app_name": "App", "opt_lgo": true, "zzzz": 1, "install_file":
            [{"source": "item.txt", "destinaton": "User Selected"}]})");
        FAIL() << "accepted";
    } catch (const ManifestError& fault) {
        const std::string text = fault.what();
        // Every unknown key, nested ones included, is gathered into one fault. Key() names the
        // first, and each close match gets a suggestion.
        EXPECT_EQ(fault.Key(), "opt_lgo");
        EXPECT_EQ(text.rfind("opt_lgo: unknown key (did you mean \"opt_log\"?); more unknown "
                             "keys: ",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("install_file[0].destinaton (did you mean \"destination\"?)"),
                  std::string::npos)
            << text;
        // A key like no known one gets no guess.
        EXPECT_NE(text.find("more unknown keys: zzzz, "), std::string::npos) << text;
        // A key with no close match is listed without a suggestion.
        EXPECT_EQ(text.find("zzzz (did you mean"), std::string::npos) << text;
    }
}

TEST_F(ManifestReading, MenuCategoriesAreRegisteredNamesSeparatedBySemicolons)
{
    struct Case {
        const char* categories;
        const char* says; // empty: accepted
    };
    const Case cases[] = {
        {R"("Utility;Development")", ""},
        {R"(["Utility", "X-Mine"])", ""},
        {R"("Utility Development")", "separate categories with \";\""},
        {R"("Utilty")", "(did you mean \"Utility\"?)"},
        {R"(["Utility", "Utility"])", "named twice"},
        {R"(["Utility;Office"])", "one category per entry"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.categories);
        std::string said;
        try {
            ReadText(std::string(R"({"app_name": "App", "install_file": [{"source": "item.txt",
                "categories": )") +
                     one.categories + "}]}");
        } catch (const ManifestError& fault) {
            said = fault.what();
            // Every rejected case is reported under the item's categories key. The expected words
            // pick out which rule failed.
            EXPECT_EQ(fault.Key(), "install_file[0].categories");
        }
        if (one.says[0] == '\0')
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find(one.says), std::string::npos) << said;
    }
}

TEST_F(ManifestReading, UnknownDefaultFolderListsTheValidNames)
{
    try {
        Read(R"("opt_default_folder": "Aplications")");
        FAIL() << "accepted";
    } catch (const ManifestError& fault) {
        const std::string text = fault.what();
        EXPECT_NE(text.find("(did you mean \"Applications\"?)"), std::string::npos) << text;
        // Besides the suggestion, the message lists the valid folder names.
        EXPECT_NE(text.find("valid names: \"Desktop\", \"Trash\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"User Deskbar\""), std::string::npos) << text;
    }
}

TEST_F(ManifestReading, StartUpOrderAndScalableIconsAreReadForItems)
{
    std::string pixels(48 * 48 * 3, '\x20');
    scratch::WriteFile(fDir / "icon48.ppm", "P6 48 48 255\n" + pixels);
    scratch::WriteFile(fDir / "icon16.ppm", "P6 16 16 255\n" + std::string(16 * 16 * 3, '\x30'));
    scratch::WriteFile(fDir / "icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
    scratch::WriteFile(fDir / "fake.svg", "not a picture\n");
    EXPECT_EQ(ItemFaultKey(R"("run_priority": 1.5)"), "install_file[0].run_priority");
    // run_priority must be a whole number that fits in 32 bits. A fraction, a string or 2^32 is
    // rejected.
    EXPECT_EQ(ItemFaultKey(R"("run_priority": "high")"), "install_file[0].run_priority");
    EXPECT_EQ(ItemFaultKey(R"("run_priority": 4294967296)"), "install_file[0].run_priority");
    // Duplicate icons are rejected at the second entry: two SVGs, or two pictures of the same
    // size. An empty list and an SVG that is not a picture are also rejected.
    EXPECT_EQ(ItemFaultKey(R"("icon": ["icon.svg", "icon.svg"])"), "install_file[0].icon[1]");
    EXPECT_EQ(ItemFaultKey(R"("icon": ["icon16.ppm", "icon16.ppm"])"), "install_file[0].icon[1]");
    EXPECT_EQ(ItemFaultKey(R"("icon": "fake.svg")"), "install_file[0].icon");
    EXPECT_EQ(ItemFaultKey(R"("icon": [])"), "install_file[0].icon");

    BuildPlan plan = ReadText(R"({"app_name": "App", "install_file": [{"source": "item.txt",
        "run_priority": -3, "icon": ["icon16.ppm", "icon.svg", "icon48.ppm"]},
        {"source": "folder"}]})");
    BMessage instructions, item, other, small;
    plan.configuration.FindMessage(config::kInstallInstructions, &instructions);
    instructions.FindMessage(config::kInstallFile, 0, &item);
    instructions.FindMessage(config::kInstallFile, 1, &other);
    // The negative priority is kept. An item that gives none has no key at all.
    EXPECT_EQ(item.GetInt32(config::kRunPriority, 0), -3);
    EXPECT_FALSE(other.HasInt32(config::kRunPriority));
    // The SVG is stored as text under its own key, apart from the bitmaps.
    EXPECT_EQ(item.GetString(config::kMenuIconSvg),
              "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
    type_code type = 0;
    int32 count = 0;
    ASSERT_EQ(item.GetInfo(config::kMenuIcon, &type, &count), B_OK);
    // The two pixel pictures, 16 x 16 and 48 x 48, become two menu icons.
    EXPECT_EQ(count, 2);
    // The item list's icon is the 48 x 48 one scaled down: one colour, no transparency.
    ASSERT_EQ(item.FindMessage(config::kFileIcon, &small), B_OK);
    // This is the small item-list icon taken from the 48 x 48 picture.
    BBitmap bitmap(&small);
    ASSERT_EQ(bitmap.Width(), 16);
    const uint8* bits = bitmap.Bits();
    // Counting 16 x 16 bytes treats the bitmap as one byte per pixel. All 256 bytes match the
    // first one.
    EXPECT_EQ(std::count(bits, bits + 16 * 16, bits[0]), 16 * 16);
    // The one colour is not the transparent index, so no pixel became transparent.
    EXPECT_NE(bits[0], B_TRANSPARENT_MAGIC_CMAP8);
}
