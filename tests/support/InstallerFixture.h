// Installers made in tests: a copy of the installer stub with a package written into its
// resources, and running programs with their output captured. For test programs that link
// the package layer (the command-line and window tests).
#pragma once

#include "Configuration.h"
#include "LibAppResource.h"
#include "Message.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace installers
{

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::string StubPath()
{
    return scratch::BuildDir() + "/src/app/velquor";
}

// Starts the program with its output in files; the caller waits.
inline pid_t Start(const std::vector<std::string>& args, const std::string& outPath,
                   const std::string& errPath)
{
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline Outcome Finish(pid_t pid, const std::string& outPath, const std::string& errPath)
{
    Outcome outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = scratch::ReadFile(outPath);
    outcome.err = scratch::ReadFile(errPath);
    return outcome;
}

inline Outcome RunProgram(const std::vector<std::string>& args)
{
    scratch::Dir logs("run");
    pid_t pid = Start(args, logs / "out", logs / "err");
    return Finish(pid, logs / "out", logs / "err");
}

inline BMessage Meta(const char* optional, const char* destination, const char* link = "None",
                     const char* exists = "Replace")
{
    BMessage meta;
    meta.AddString(config::kOptional, optional);
    meta.AddString(config::kDestination, destination);
    meta.AddString(config::kDestinationExists, exists);
    meta.AddString(config::kLink, link);
    meta.AddString(config::kLinkExists, "Replace");
    meta.AddString(config::kDeinstallable, "True");
    meta.AddString(config::kAutoLaunch, "False");
    return meta;
}

// A package: items are (source path, meta); the configuration gets the usual facts.
class Package
{
public:
    explicit Package(const std::string& folder) : fFolder(folder)
    {
        fConfig.AddString(config::kAppName, "Sample");
        fConfig.AddString(config::kVersion, "1.0");
        fConfig.AddString(config::kReleaseDate, "1/2/2026");
        fConfig.AddString(config::kCompany, "Sample Co");
        fConfig.AddString(config::kSupportEmail, "help@sample.example");
        fConfig.AddString(config::kLicense, "Use it well.");
        fConfig.AddBool(config::kOptLog, true);
        fConfig.AddString(config::kOptCreatedFolder, "Sample");
    }

    void AddItem(const std::string& source, const BMessage& meta) { AddItem(source, 100, &meta); }

    // An item of the given recorded size; without meta it belongs to no install type, and
    // without an archive its resource is missing.
    void AddItem(const std::string& source, int32 size, const BMessage* meta,
                 bool withArchive = true)
    {
        BMessage item;
        item.AddString(config::kFileName, source.c_str());
        item.AddInt32(config::kFileSize, size);
        if (meta != nullptr)
            item.AddMessage(config::kInstallMeta, meta);
        fItems.push_back(item);
        fSources.push_back(withArchive ? source : std::string());
    }

    BMessage& Config() { return fConfig; }
    // The install_file message of the item added last, for fields beyond its meta.
    BMessage& LastItem() { return fItems.back(); }
    void SetDeinstaller(const std::string& path) { fDeinstaller = path; }

    // An installer built wrongly: without its configuration.
    std::string BuildWithoutConfiguration() { return Build("SampleInstaller", false); }

    std::string Build(const std::string& name = "SampleInstaller", bool withConfiguration = true)
    {
        std::string installer = fFolder + "/" + name;
        fs::copy_file(StubPath(), installer, fs::copy_options::overwrite_existing);
        BMessage instructions;
        for (const auto& item : fItems)
            instructions.AddMessage(config::kInstallFile, &item);
        BMessage config = fConfig;
        config.AddMessage(config::kInstallInstructions, &instructions);
        LibAppResource resources(installer.c_str(), B_READ_WRITE);
        if (withConfiguration) {
            std::vector<uint8> bytes = config.Flatten();
            resources.AddResource(config::kConfigResourceType, config::kConfigResourceId,
                                  bytes.data(), bytes.size(), config::kConfigResourceName);
        }
        // Any small program stands in for the deinstaller unless a real one is given; an
        // empty path leaves the package without one.
        if (!fDeinstaller.empty()) {
            std::string deinstaller = fFolder + "/Unvelquor";
            fs::copy_file(fDeinstaller, deinstaller, fs::copy_options::overwrite_existing);
            EXPECT_TRUE(resources.AddEntry(deinstaller.c_str(), config::kDeinstallerResourceId,
                                           config::kDeinstallerResourceName));
        }
        for (size_t index = 0; index < fSources.size(); index++) {
            if (fSources[index].empty())
                continue;
            std::string leaf = fs::path(fSources[index]).filename();
            EXPECT_TRUE(resources.AddEntry(fSources[index].c_str(),
                                           config::kItemResourceBase + int32(index), leaf.c_str()));
        }
        EXPECT_EQ(resources.Sync(), B_OK);
        return installer;
    }

private:
    std::string fFolder;
    std::string fDeinstaller = "/bin/true";
    BMessage fConfig;
    std::vector<BMessage> fItems;
    std::vector<std::string> fSources;
};

// Every entry below root (relative path -> "folder", "link:<target>" or
// "file:<contents>"), leaving out the temporary folder, the platform's own store under
// the user data folder and whatever skip names.
inline std::map<std::string, std::string>
Snapshot(const std::string& root, const std::function<bool(const std::string&)>& skip = {})
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        std::string relative = fs::relative(it->path(), root).string();
        if (relative.rfind("tmp", 0) == 0 ||
            relative.find(".local/share/velquor") != std::string::npos ||
            (skip && skip(relative))) {
            if (it->is_directory() && !it->is_symlink())
                it.disable_recursion_pending();
            continue;
        }
        std::string value;
        if (it->is_symlink())
            value = "link:" + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            value = "folder";
        else
            value = "file:" + scratch::ReadFile(it->path());
        entries[relative] = value;
    }
    return entries;
}

} // namespace installers
