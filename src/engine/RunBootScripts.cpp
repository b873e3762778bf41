// Boot-script sections: editing the user's boot scripts, the start-up folder's text, and
// the run's steps that make the start-up folder and add the package's own sections.
#include "RunBootScripts.h"

#include "BootScript.h"
#include "ScriptSection.h"

#include "BootHooks.h"
#include "Configuration.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "LibFile.h"
#include "Path.h"
#include "RunDestination.h"
#include "RunJournal.h"
#include "RunOutput.h"
#include "RunState.h"
#include "SystemFailure.h"
#include "TreeOps.h"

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

void RunBootScripts::MakeStartupFolder()
{
    if (!fConfig.GetBool(config::kOptCreateStartup))
        return;
    std::string startup;
    fDestination.Resolve(config::kStartUpFolder, &startup);
    fOutput.Log("\tCreating StartUp folder in %s.\n", startup.c_str());
    std::string text = StartupText(startup.c_str());
    EditScript("UserBootscript", "StartUpFolder", text.c_str());
}

void RunBootScripts::EditBootScripts()
{
    if (fConfig.GetBool(config::kEditBootscript)) {
        std::string scriptTag = fConfig.GetString(config::kEditBootscriptTag);
        fOutput.Log("\tAdded script tab %s to %s\n", scriptTag.c_str(),
                    BootScriptPath("UserBootscript").c_str());
        EditScript("UserBootscript", scriptTag.c_str(),
                   fConfig.GetString(config::kEditBootscriptContents).c_str());
    }
    if (fConfig.GetBool(config::kEditSetupEnv)) {
        std::string scriptTag = fConfig.GetString(config::kEditSetupEnvTag);
        fOutput.Log("\tAdded script tab %s to %s\n", scriptTag.c_str(),
                    BootScriptPath("UserSetupEnvironment").c_str());
        EditScript("UserSetupEnvironment", scriptTag.c_str(),
                   fConfig.GetString(config::kEditSetupEnvContents).c_str());
    }
}

std::string RunBootScripts::StartupText(const char* folder)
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

void RunBootScripts::EditScript(const char* fileName, const char* tag, const char* contents)
{
    std::string script = fileName != nullptr ? BootScriptPath(fileName) : std::string();
    if (script.empty())
        return;
    // A script is edited only once the journal holds a complete copy of it, flushed to the
    // disk, so that undoing always has the script as it was (on a full disk it stays
    // unedited, and that is a failure the completion names).
    const std::string leaf = script.substr(script.find_last_of('/') + 1);
    InstallJournal& journal = fJournal.Journal();
    if (!journal.IsOpen()) {
        Refuse(script, "the installation has no journal");
        return;
    }
    if (!NoteMissingFolders(script))
        return;
    bool existed = TreeOps::Exists(script);
    std::string copy = existed ? journal.KeepScriptCopy(script) : std::string();
    if (existed && copy.empty()) {
        Refuse(script, "no copy of it could be kept");
        return;
    }
    int32 record =
        journal.Note({"script", script, tag != nullptr ? tag : "", existed ? "1" : "0", copy});
    if (record < 0) {
        Refuse(script, "its journal could not be written");
        return;
    }
    std::vector<int32> hooks;
    if (!KeepLoginFiles(script, contents, &hooks)) {
        journal.Confirm(record);
        return;
    }
    SystemFailure::Forget();
    if (!EditScriptFile(fileName, tag, contents, &fState.created)) {
        // The failed call and its path say what to mend ("could not write '…': …").
        const status_t status = SystemFailure::LastStatus();
        const std::string why = status != B_OK ? ": " + SystemFailure::Describe(status) : "";
        fOutput.Log("\tCould not complete the edit of %s%s\n", script.c_str(), why.c_str());
        fState.NoteFailure(leaf + " (its edit could not be completed" + why + ")");
    }
    journal.Confirm(record);
    for (int32 hook : hooks)
        journal.Confirm(hook);
}

bool RunBootScripts::NoteMissingFolders(const std::string& script)
{
    // The folders the edit may make, for the script and for its login hook, are
    // journalled before they are made, outermost first.
    for (std::string folder : {script, BootHooks::HookPath(script)}) {
        std::vector<std::string> missing;
        for (folder = folder.substr(0, folder.find_last_of('/'));
             !folder.empty() && !TreeOps::Exists(folder);
             folder = folder.substr(0, folder.find_last_of('/')))
            missing.push_back(folder);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (fJournal.Journal().Note({"folder", *it}) < 0) {
                Refuse(script, "its journal could not be written");
                return false;
            }
        }
    }
    return true;
}

bool RunBootScripts::KeepLoginFiles(const std::string& script, const char* contents,
                                    std::vector<int32>* hooks)
{
    // The user's login files that get the script's hook are kept the same way, so that
    // undoing gives them back byte for byte (they carry no section tag of their own).
    InstallJournal& journal = fJournal.Journal();
    for (const std::string& file :
         contents != nullptr ? BootHooks::EditedFiles(script) : std::vector<std::string>()) {
        bool there = TreeOps::Exists(file);
        std::string kept = there ? journal.KeepScriptCopy(file) : std::string();
        int32 noted = there && kept.empty()
                          ? -1
                          : journal.Note({"script", file, "", there ? "1" : "0", kept});
        if (noted < 0) {
            Refuse(script, "no copy of the login files could be kept");
            return false;
        }
        hooks->push_back(noted);
    }
    return true;
}

void RunBootScripts::Refuse(const std::string& script, const char* why)
{
    const std::string leaf = script.substr(script.find_last_of('/') + 1);
    fOutput.Log("\tCould not edit %s: %s\n", script.c_str(), why);
    fState.NoteFailure(leaf + " (not edited: " + why + ")");
}
