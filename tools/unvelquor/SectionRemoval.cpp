#include "SectionRemoval.h"

#include "BootHooks.h"
#include "BootScript.h"
#include "Configuration.h"
#include "InstallJournal.h"
#include "ScriptSection.h"

#include <cstdio>

namespace
{

constexpr const char* kBootScript = "UserBootscript";
constexpr const char* kSetupEnvironment = "UserSetupEnvironment";

bool ScriptHasSection(const std::string& path, const std::string& tag)
{
    std::string text;
    return ScriptSection::Read(path, &text) && ScriptSection::Has(text, tag);
}

// The boot folder whose scripts the installation edited (the user's or the system's).
std::string BootFolder()
{
    const std::string script = BootScriptPath(kBootScript);
    return script.empty() ? script : script.substr(0, script.find_last_of('/'));
}

void Fail(const std::string& message, std::vector<std::string>* failures)
{
    fprintf(stderr, "%s\n", message.c_str());
    failures->push_back(message);
}

// The product's name and version, for messages.
std::string ProductOf(const BMessage& configuration)
{
    std::string name = configuration.GetString(config::kAppName);
    std::string version = configuration.GetString(config::kVersion);
    return version.empty() ? name : name + " " + version;
}

} // namespace

void SectionRemoval::_RemoveSection(const char* script, const std::string& sectionTag,
                                    std::vector<std::string>* failures)
{
    if (sectionTag.empty() || sectionTag.find('\n') != std::string::npos)
        return;
    std::string folder = BootFolder();
    if (folder.empty())
        return;
    std::string path = folder + "/" + script;
    if (!ScriptHasSection(path, sectionTag))
        return;
    EditScriptFile(script, sectionTag.c_str(), nullptr);
    if (ScriptHasSection(path, sectionTag))
        Fail("Could not remove the section \"" + sectionTag + "\" of \"" + path + "\"", failures);
}

void SectionRemoval::Remove(const BMessage& configuration, const std::string& movedFrom,
                            const std::string& tag, const std::string& installationId,
                            std::vector<std::string>* failures)
{
    // A newer installation of the same product under the folder's old name wrote the
    // same sections again, and its login hooks run them: they are its, not ours.
    if (!movedFrom.empty()) {
        InstallJournal::State newer = InstallJournal::Read(movedFrom);
        if (newer.exists && newer.tag == tag && newer.id != installationId) {
            printf("Left the login script sections of %s in place: the installation in \"%s\" "
                   "uses them\n",
                   ProductOf(configuration).c_str(), movedFrom.c_str());
            return;
        }
    }
    if (configuration.GetBool(config::kEditBootscript))
        _RemoveSection(kBootScript, configuration.GetString(config::kEditBootscriptTag), failures);
    // The start-up folder's section serves every package that uses the folder, so it
    // stays; only this installation's own sections go.
    if (configuration.GetBool(config::kEditSetupEnv))
        _RemoveSection(kSetupEnvironment, configuration.GetString(config::kEditSetupEnvTag),
                       failures);
    // A script without sections needs no hook that runs it at login any more.
    std::string folder = BootFolder();
    if (folder.empty())
        return;
    for (const char* script : {kBootScript, kSetupEnvironment}) {
        std::string path = folder + "/" + script;
        if (!BootHooks::RemoveUnused(path))
            Fail("Could not remove what runs \"" + path + "\" at login", failures);
    }
}
