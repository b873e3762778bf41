// velquor-build: makes an installer from a manifest, or lists an installer's contents.
//
//   velquor-build [--stub PATH] [--deinstaller PATH] MANIFEST.json OUTPUT
//   velquor-build --dump INSTALLER
//
// Exit status: 0 done, 1 the installer could not be written or read, 2 a bad command
// line or manifest (one line on standard error naming the key and the problem; nothing
// is written).
#include "InstallerDump.h"
#include "InstallerWriter.h"
#include "ManifestReader.h"
#include "ProcessFacts.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{

constexpr const char* kProgram = "velquor-build";
constexpr const char* kStubName = "velquor";
constexpr const char* kDeinstallerName = "Unvelquor";

int Usage()
{
    fprintf(stderr,
            "usage: %s [--stub PATH] [--deinstaller PATH] MANIFEST.json OUTPUT\n"
            "       %s --dump INSTALLER\n",
            kProgram, kProgram);
    return 2;
}

fs::path BuilderFolder()
{
    std::string path;
    if (GetExecutablePath(&path) != B_OK)
        return fs::path();
    return fs::path(path).parent_path();
}

// The deinstaller built beside this program: in its folder, in a sibling folder of the
// build tree, or one level up.
std::string FindBuiltDeinstaller()
{
    const fs::path folder = BuilderFolder();
    if (folder.empty())
        return std::string();
    std::error_code error;
    if (fs::is_regular_file(folder / kDeinstallerName, error))
        return (folder / kDeinstallerName).string();
    fs::directory_iterator siblings(folder.parent_path(), error);
    for (; !error && siblings != fs::directory_iterator(); siblings.increment(error)) {
        const fs::path candidate = siblings->path() / kDeinstallerName;
        if (fs::is_regular_file(candidate, error))
            return candidate.string();
    }
    const fs::path above = folder.parent_path().parent_path() / kDeinstallerName;
    if (fs::is_regular_file(above, error))
        return above.string();
    return std::string();
}

int Dump(const char* path)
{
    std::string problem;
    if (InstallerDump::Print(path, stdout, &problem) != B_OK) {
        fprintf(stderr, "%s: %s: %s\n", kProgram, path, problem.c_str());
        return 1;
    }
    return 0;
}

int Build(const std::string& manifest, const std::string& output, std::string stub,
          std::string deinstaller)
{
    if (stub.empty()) {
        const fs::path folder = BuilderFolder();
        stub = folder.empty() ? std::string() : (folder / kStubName).string();
    }
    std::error_code error;
    if (stub.empty() || !fs::is_regular_file(stub, error)) {
        fprintf(stderr, "%s: no installer stub at \"%s\" (give --stub PATH)\n", kProgram,
                stub.c_str());
        return 2;
    }
    if (deinstaller.empty())
        deinstaller = FindBuiltDeinstaller();

    BuildPlan plan;
    try {
        ManifestReader reader(deinstaller);
        plan = reader.Read(manifest);
    } catch (const ManifestError& fault) {
        fprintf(stderr, "%s: %s: %s\n", kProgram, manifest.c_str(), fault.what());
        return 2;
    }
    if (plan.deinstaller.empty())
        fprintf(stderr, "%s: note: no deinstaller is carried\n", kProgram);

    std::string problem;
    if (InstallerWriter::Write(plan, stub, output, &problem) != B_OK) {
        fprintf(stderr, "%s: %s: %s\n", kProgram, output.c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return Dump(argv[2]);

    std::string stub;
    std::string deinstaller;
    std::string files[2];
    int fileCount = 0;
    for (int i = 1; i < argc; i++) {
        const std::string argument = argv[i];
        if ((argument == "--stub" || argument == "--deinstaller") && i + 1 < argc) {
            (argument == "--stub" ? stub : deinstaller) = argv[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            fprintf(stderr, "%s: unknown option \"%s\"\n", kProgram, argument.c_str());
            return Usage();
        } else if (fileCount < 2) {
            files[fileCount++] = argument;
        } else {
            return Usage();
        }
    }
    if (fileCount != 2)
        return Usage();
    try {
        return Build(files[0], files[1], stub, deinstaller);
    } catch (const std::exception& error) {
        fprintf(stderr, "%s: %s\n", kProgram, error.what());
        return 1;
    }
}
