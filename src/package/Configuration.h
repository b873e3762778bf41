// The installer configuration's schema: where it is stored, its keys and their values.
// Every layer names keys through these constants; the strings are the stored format and
// must never change. Readers follow the configuration's rule that a missing key reads as
// false, zero or no text (BMessage::GetBool/GetInt32/GetString).
#pragma once

#include "SupportDefs.h"
#include "TypeConstants.h"

class BMessage;

namespace config
{

// Resources of an installer executable.
constexpr type_code kConfigResourceType = B_STRING_TYPE;
constexpr int32 kConfigResourceId = 2002;
constexpr const char* kConfigResourceName = "VQC:configuration";
constexpr type_code kArchiveResourceType = B_RAW_TYPE;
constexpr int32 kDeinstallerResourceId = 2001;
constexpr const char* kDeinstallerResourceName = "Unvelquor";
constexpr int32 kHelpResourceId = 2002;
constexpr const char* kHelpResourceName = "hv:help";
constexpr int32 kItemResourceBase = 2100;
// The digest manifest (the SHA-256 of every other resource, see DigestManifest) and its
// detached signature, when the installer is signed.
constexpr int32 kDigestsResourceId = 2003;
constexpr const char* kDigestsResourceName = "VQC:digests";
constexpr int32 kSignatureResourceId = 2004;
constexpr const char* kSignatureResourceName = "VQC:signature";
// Application signatures ('MIMS' 1 "BEOS:APP_SIG") stamped into the installer stub and
// the deinstaller when they are built; the builder accepts only programs carrying them.
constexpr const char* kInstallerAppSignature = "application/x-vnd.Harlune.Velq";
constexpr const char* kDeinstallerAppSignature = "application/x-vnd.Velquor-deinstaller";

// Top level.
constexpr const char* kAppName = "app_name";
constexpr const char* kVersion = "version";
constexpr const char* kReleaseDate = "release_date";
constexpr const char* kCompany = "company";
constexpr const char* kSupportEmail = "support_email";
constexpr const char* kInstallFolderName = "install_folder_name";
constexpr const char* kAboutImage = "about_image";
constexpr const char* kLicense = "license";
constexpr const char* kInstallInstructions = "install_instructions";
constexpr const char* kCustomFolder = "custom_folder";
constexpr const char* kOptLog = "opt_log";
constexpr const char* kOptCreateStartup = "opt_create_startup";
constexpr const char* kOptSaveReplaced = "opt_save_replaced";
constexpr const char* kOptShowBeosFolders = "opt_show_beos_folders";
constexpr const char* kOptDefaultFolder = "opt_default_folder";
constexpr const char* kOptCreatedFolder = "opt_created_folder";
constexpr const char* kReqDiskSpaceNeeded = "req_disk_space_needed";
constexpr const char* kReqDiskSpaceRequired = "req_disk_space_required";
constexpr const char* kReqDiskSpaceAmount = "req_disk_space_amount";
constexpr const char* kReqBootVolOnly = "req_boot_vol_only";
constexpr const char* kReqRemovableVolOk = "req_removable_vol_ok";
constexpr const char* kReqSharedVolOk = "req_shared_vol_ok";
constexpr const char* kReqRamNeeded = "req_ram_needed";
constexpr const char* kReqRamRequired = "req_ram_required";
constexpr const char* kReqRamAmount = "req_ram_amount";
constexpr const char* kReqSharedLibrary = "req_shared_library";
constexpr const char* kReqApps = "req_apps";
constexpr const char* kEditBootscript = "edit_bootscript";
constexpr const char* kEditBootscriptTag = "edit_bootscript_tag";
constexpr const char* kEditBootscriptContents = "edit_bootscript_contents";
constexpr const char* kEditSetupEnv = "edit_setup_env";
constexpr const char* kEditSetupEnvTag = "edit_setup_env_tag";
constexpr const char* kEditSetupEnvContents = "edit_setup_env_contents";
constexpr const char* kCompleteComments = "complete_comments";
constexpr const char* kCompleteRestart = "complete_restart";
constexpr const char* kCompleteDisplayFolder = "complete_display_folder";
constexpr const char* kDeinstallerSize = "VQC:deinstaller_size";
// An unattended run must be given --accept-license (bool; absent: false).
constexpr const char* kLicenseMustBeAccepted = "VQC:license_must_be_accepted";

// Inside req_disk_space_amount.
constexpr const char* kAmountValue = "value";
constexpr const char* kAmountValueType = "value_type";
constexpr const char* kAmountValueConversion = "value_conversion";
// Inside req_shared_library (the flag's key is spelled so in stored configurations).
constexpr const char* kSharedLibraryRequired = "req_shared_librry_req";
constexpr const char* kSharedLibraryName = "req_shared_library_name";
// Inside req_apps.
constexpr const char* kAppRequired = "req_app_req";
constexpr const char* kAppEntryName = "req_app_name";

// Inside custom_folder: entries stored under the same name as the container.
constexpr const char* kCustomFolderEntry = "custom_folder";
constexpr const char* kCustomFolderName = "custom_folder_name";
constexpr const char* kCustomRootDir = "custom_root_dir";
constexpr const char* kCustomSubDir = "custom_sub_dir";
constexpr const char* kCustomReplaceExisting = "custom_replace_existing";

// Inside install_instructions.
constexpr const char* kInstallFolder = "install_folder";
constexpr const char* kInstallFile = "install_file";

// Inside each install_file.
constexpr const char* kFileName = "file_name";
constexpr const char* kFileType = "file_type";
constexpr const char* kFileSize = "file_size";
// The item's true size in bytes (int64), written beside file_size, which holds at most
// the largest 32-bit value; every size, check and display prefers it (see ItemSize).
constexpr const char* kFileSize64 = "VQC:file_size";
constexpr const char* kFileCreation = "file_creation";
constexpr const char* kFileModified = "file_modified";
constexpr const char* kFileAccessed = "file_accessed";
constexpr const char* kFileIcon = "file_icon";
constexpr const char* kInstallMeta = "install_meta";
constexpr const char* kInstallToSystem = "install_to_system";

// Inside install_meta: every value is a string.
constexpr const char* kOptional = "optional";
constexpr const char* kDestination = "destination";
constexpr const char* kDestinationExists = "destination_exists";
constexpr const char* kLink = "link";
constexpr const char* kLinkExists = "link_exists";
constexpr const char* kDeinstallable = "deinstallable";
constexpr const char* kAutoLaunch = "auto_launch";
constexpr const char* kAutoLaunchReason = "auto_launch_reason";
constexpr const char* kAppVersion = "app_version";
// Desktop entries made for links in applications folders: the menu categories
// ("Utility;Development;") and whether the program runs in a terminal ("True"/"False").
constexpr const char* kCategories = "categories";
constexpr const char* kTerminal = "terminal";

// Inside each install_file beside file_icon: the item's icon for desktop menus, an
// archived square bitmap of a size the icon themes know (16 to 512 pixels).
constexpr const char* kMenuIcon = "VQC:icon";
// Beside it: the item's scalable icon, the text of an SVG picture, exported into the icon
// theme's scalable size.
constexpr const char* kMenuIconSvg = "VQC:icon_svg";
// Inside each install_file: the start-up order of the item (int32, lower first), written on
// the placed item as its "run_priority" attribute, which the start-up section sorts by.
constexpr const char* kRunPriority = "VQC:run_priority";
constexpr const char* kRunPriorityAttribute = "run_priority";
// Written in a desktop entry that a package provides as an item, this text stands for the
// installation folder's path, escaped for use inside a double-quoted Exec argument.
constexpr const char* kInstallFolderPlaceholder = "@INSTALL_FOLDER@";

// The deinstall tag attribute written on every entry the deinstaller may remove.
constexpr const char* kDeinstallAttribute = "InstallBy";

// What an installation records in its deinstaller's configuration, beside the product's
// facts and boot-script tags: every tagged entry, each saved entry with the place it came
// from (same index), the folders it created, its installation folder and its tag value.
constexpr const char* kRecordInstalled = "VQC:installed";
// Beside each VQC:installed entry (same index): the SHA-256 of the file as it was placed,
// in hexadecimal, or "" for what is not a regular file (folders, links).
constexpr const char* kRecordInstalledDigest = "VQC:installed_sha256";
constexpr const char* kRecordSaved = "VQC:saved";
constexpr const char* kRecordSavedFrom = "VQC:saved_from";
constexpr const char* kRecordCreated = "VQC:created";
// Entries placed that the package marked not removable: the deinstaller keeps them.
constexpr const char* kRecordNotRemovable = "VQC:not_removable";
// Whether the installation edited the system's boot scripts rather than the user's.
constexpr const char* kRecordSystemScripts = "VQC:system_scripts";
constexpr const char* kRecordInstallFolder = "VQC:install_folder";
constexpr const char* kRecordTag = "VQC:tag";
// Beside each installed entry (same index): its size in bytes (-1 for a folder) and its
// modification time in nanoseconds since the epoch (0 for a folder), as the run left them;
// and the installation's time in seconds since the epoch. An installation is intact while
// every entry is still there with its size and time.
constexpr const char* kRecordInstalledSize = "VQC:installed_size";
constexpr const char* kRecordInstalledTime = "VQC:installed_time";
constexpr const char* kRecordInstallTime = "VQC:install_time";
// Set by an installation on an item it could not extract or place; such an item is never
// offered for launch.
constexpr const char* kUnplaced = "VQC:unplaced";

// Values.
constexpr const char* kTrue = "True";
constexpr const char* kFalse = "False";
constexpr const char* kUserSelected = "User Selected";
constexpr const char* kNone = "None";
constexpr const char* kPrompt = "Prompt";
constexpr const char* kRename = "Rename";
constexpr const char* kReplace = "Replace";
constexpr const char* kStandardType = "Standard";
constexpr const char* kMinimumType = "Minimum";
constexpr const char* kStartUpFolder = "StartUp";

// Item kinds (file_type).
constexpr int8 kItemFile = 0;
constexpr int8 kItemApplication = 1;
constexpr int8 kItemFolder = 2;

// The leaf name of a file_name path: its last component.
const char* LeafOf(const char* path);

// An install item's size in bytes: VQC:file_size when present, else file_size; a negative
// size (a damaged configuration) counts as 0.
int64 ItemSize(const BMessage& item);

} // namespace config
