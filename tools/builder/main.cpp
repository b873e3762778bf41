// velquor-build: makes an installer from a manifest, or lists an installer's contents.
//
//   velquor-build [--stub PATH] [--deinstaller PATH] MANIFEST.json OUTPUT
//   velquor-build --dump [--json] INSTALLER
//   velquor-build --help | --version
//
// Exit status: 0 done, 1 the installer could not be written or read, 2 a bad command
// line, manifest, stub or deinstaller (one line on standard error naming the key and the
// problem; nothing is written). Warnings go to standard error and change nothing.
#include "InstallerDump.h"
#include "InstallerWriter.h"
#include "ManifestReader.h"
#include "ProcessFacts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr const char* kProgram = "velquor-build";
constexpr const char* kStubName = "velquor";
constexpr const char* kDeinstallerName = "Unvelquor";
constexpr const char* kBuilderVersion = VELQUOR_VERSION;

void PrintUsage(FILE* out)
{
    fprintf(out,
            "usage: %s [--stub PATH] [--deinstaller PATH] MANIFEST.json OUTPUT\n"
            "       %s --dump [--json] INSTALLER\n"
            "       %s --help | --version\n",
            kProgram, kProgram, kProgram);
}

int Usage()
{
    PrintUsage(stderr);
    return 2;
}

int Help()
{
    PrintUsage(stdout);
    printf("\n"
           "Makes an installer from a JSON manifest: a copy of the installer stub carrying the\n"
           "configuration and one zip archive per item.\n"
           "\n"
           "  --stub PATH         the installer stub (default: velquor beside this program\n"
           "                      or in its build tree)\n"
           "  --deinstaller PATH  the deinstaller carried when the manifest names none\n"
           "                      (default: Unvelquor beside this program or in its build tree)\n"
           "  --dump INSTALLER    list an installer's resources and configuration (names,\n"
           "                      types, values; bitmaps as their size)\n"
           "  --json              with --dump: the same as one JSON object\n"
           "  --help, --version   this text, the version\n"
           "\n"
           "SOURCE_DATE_EPOCH, when set, is the latest date the installer records.\n"
           "Exit status: 0 done, 1 the installer could not be written, 2 a bad command line,\n"
           "manifest, stub or deinstaller. The manifest's keys are described in\n"
           "docs/manifest.md.\n");
    return 0;
}

int Version()
{
    printf("%s %s\n", kProgram, kBuilderVersion);
    return 0;
}

fs::path BuilderFolder()
{
    std::string path;
    if (GetExecutablePath(&path) != B_OK)
        return fs::path();
    return fs::path(path).parent_path();
}

// A program built beside this one: in its folder, where an installation puts it
// (lib/velquor beside the bin folder), in a sibling folder of the build tree
// (tools/unvelquor beside tools/builder), one level up, or at its place in the build
// tree (src/app).
std::string FindBuilt(const char* name, const char* buildTreeFolder)
{
    const fs::path folder = BuilderFolder();
    if (folder.empty())
        return std::string();
    std::error_code error;
    std::vector<fs::path> candidates = {folder / name,
                                        folder.parent_path() / "lib" / "velquor" / name};
    std::vector<fs::path> siblings;
    for (fs::directory_iterator it(folder.parent_path(), error);
         !error && it != fs::directory_iterator(); it.increment(error))
        siblings.push_back(it->path() / name);
    std::sort(siblings.begin(), siblings.end());
    candidates.insert(candidates.end(), siblings.begin(), siblings.end());
    candidates.push_back(folder.parent_path().parent_path() / name);
    candidates.push_back(folder.parent_path().parent_path() / buildTreeFolder / name);
    for (const fs::path& candidate : candidates) {
        if (fs::is_regular_file(candidate, error))
            return candidate.string();
    }
    return std::string();
}

int Dump(const char* path, bool json)
{
    std::string problem;
    if (InstallerDump::Print(path, stdout, &problem, json) != B_OK) {
        fprintf(stderr, "%s: %s: %s\n", kProgram, path, problem.c_str());
        return 1;
    }
    return 0;
}

int Build(const std::string& manifest, const std::string& output, std::string stub,
          std::string deinstaller)
{
    std::string problem;
    if (stub.empty()) {
        stub = FindBuilt(kStubName, "src/app");
        if (stub.empty()) {
            fprintf(stderr,
                    "%s: no installer stub \"%s\" beside this program or in its build tree "
                    "(give --stub PATH)\n",
                    kProgram, kStubName);
            return 2;
        }
    }
    if (!InstallerWriter::IsStub(stub, &problem)) {
        fprintf(stderr, "%s: --stub: %s\n", kProgram, problem.c_str());
        return 2;
    }
    if (!deinstaller.empty()) {
        if (!InstallerWriter::IsDeinstaller(deinstaller, &problem)) {
            fprintf(stderr, "%s: --deinstaller: %s\n", kProgram, problem.c_str());
            return 2;
        }
    } else {
        // A program of that name that is not ours is simply not the default.
        deinstaller = FindBuilt(kDeinstallerName, "tools/unvelquor");
        if (!deinstaller.empty() && !InstallerWriter::IsDeinstaller(deinstaller, &problem))
            deinstaller.clear();
    }
    BuildPlan plan;
    try {
        ManifestReader reader(deinstaller);
        plan = reader.Read(manifest);
    } catch (const ManifestError& fault) {
        fprintf(stderr, "%s: %s: %s\n", kProgram, manifest.c_str(), fault.what());
        return 2;
    }
    for (const std::string& warning : plan.warnings)
        fprintf(stderr, "%s: %s: warning: %s\n", kProgram, manifest.c_str(), warning.c_str());
    if (plan.deinstaller.empty()) {
        fprintf(stderr, "%s: note: no deinstaller is carried\n", kProgram);
    } else if (!InstallerWriter::IsDeinstaller(plan.deinstaller, &problem)) {
        fprintf(stderr, "%s: %s: deinstaller: %s\n", kProgram, manifest.c_str(), problem.c_str());
        return 2;
    }

    if (InstallerWriter::Write(plan, stub, output, &problem) != B_OK) {
        fprintf(stderr, "%s: %s: %s\n", kProgram, output.c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    RememberProgramName(argc > 0 ? argv[0] : nullptr);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return Dump(argv[2], false);
    if (argc == 4 && std::strcmp(argv[1], "--dump") == 0 && std::strcmp(argv[2], "--json") == 0)
        return Dump(argv[3], true);
    if (argc == 4 && std::strcmp(argv[1], "--json") == 0 && std::strcmp(argv[2], "--dump") == 0)
        return Dump(argv[3], true);
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Help();
        if (std::strcmp(argv[i], "--version") == 0)
            return Version();
    }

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
