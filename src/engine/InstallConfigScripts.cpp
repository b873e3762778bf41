// Boot-script sections: editing the user's boot scripts, the start-up folder's text, and
// the run's steps that make the start-up folder and add the package's own sections.
#include "InstallConfig.h"

#include "BootScript.h"
#include "ScriptSection.h"

#include "Configuration.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "InstallRun.h"
#include "LibFile.h"
#include "Path.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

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
// The rest of the section, after the folder's path; no final newline (the section's
// writer adds it). The temporary scripts live in a private folder that mktemp makes, so
// no other user can place anything under their names; the run priority is the int32
// attribute as the platform stores it (an extended attribute whose value starts with
// the type code), read with getfattr. Without getfattr every item starts, unordered.
// Scripts run through the shell, so a temporary folder mounted noexec does not matter.
constexpr const char* kStartupEnd = R"VQ(if [ -d "$startup_folder" ] &&
	startup_tmp=$(mktemp -d "${TMPDIR:-/tmp}/startup.XXXXXXXXXX")
then
	#
	# Add items with attributes to file
	#
	run_priority()
	{
		set -- $(getfattr --only-values -n user.haiku.run_priority -- "$1" 2>/dev/null |
			od -An -tu1 -N8)
		[ $# -eq 8 ] && [ "$1 $2 $3 $4" = "71 78 79 76" ] || return 1
		echo $(( ($5 + $6 * 256 + $7 * 65536 + $8 * 16777216 + 2147483648) % 4294967296 - 2147483648 ))
	}
	quoted()
	{
		printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
	}
	echo "#!/bin/sh" > "$startup_tmp/startup_pri"
	for item in "$startup_folder"/*
	do
		[ -e "$item" ] || [ -L "$item" ] || continue
		if priority=$(run_priority "$item")
		then
			printf '%s~%s &\n' "$priority" "$(quoted "$item")"
		else
			printf '%s &\n' "$(quoted "$item")" >&2
		fi
	done 2>| "$startup_tmp/errs" |
	sort -n |
	sed 's/^[^~]*~//' >> "$startup_tmp/startup_pri"
	#
	# get items that dont have the proper attributes
	#
	echo "#!/bin/sh" > "$startup_tmp/startup_no_pri"
	cat "$startup_tmp/errs" >> "$startup_tmp/startup_no_pri"
	#
	# Change permission
	#
	chmod 700 "$startup_tmp/startup_pri"
	chmod 700 "$startup_tmp/startup_no_pri"
	#
	# Execute files in background
	#
	/bin/sh "$startup_tmp/startup_pri"
	sleep 1
	/bin/sh "$startup_tmp/startup_no_pri"
	#
	# Clean up files
	#
	rm -f "$startup_tmp/startup_pri"
	rm -f "$startup_tmp/startup_no_pri"
	rm -f "$startup_tmp/errs"
	rmdir "$startup_tmp"
fi
#)VQ";

} // namespace

void InstallConfig::MakeStartupFolder(InstallRun* run)
{
    if (!GetBool(config::kOptCreateStartup))
        return;
    std::string startup;
    GetNewPath(config::kStartUpFolder, &run->customFolders, run->volume, run->savedFiles, &startup);
    Log("\tCreating StartUp folder in %s.\n", startup.c_str());
    std::string text = BuildStartupString(startup.c_str());
    EditScript("UserBootscript", "StartUpFolder", text.c_str());
}

void InstallConfig::EditBootScripts()
{
    if (GetBool(config::kEditBootscript)) {
        std::string scriptTag = GetString(config::kEditBootscriptTag);
        Log("\tAdded script tab %s to %s\n", scriptTag.c_str(),
            BootScriptPath("UserBootscript").c_str());
        EditScript("UserBootscript", scriptTag.c_str(),
                   GetString(config::kEditBootscriptContents).c_str());
    }
    if (GetBool(config::kEditSetupEnv)) {
        std::string scriptTag = GetString(config::kEditSetupEnvTag);
        Log("\tAdded script tab %s to %s\n", scriptTag.c_str(),
            BootScriptPath("UserSetupEnvironment").c_str());
        EditScript("UserSetupEnvironment", scriptTag.c_str(),
                   GetString(config::kEditSetupEnvContents).c_str());
    }
}

std::string InstallConfig::BuildStartupString(const char* folder) const
{
    std::string path = folder != nullptr ? folder : "";
    std::string text = kStartupHead;
    text += kMakerSupportAddress;
    text += ".\n";
    text += kStartupMiddle;
    text += ScriptSection::Quoted(path);
    text += "\n";
    text += kStartupEnd;
    return text;
}
