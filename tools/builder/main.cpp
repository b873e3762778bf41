// velquor-build: makes an installer from a manifest, or lists an installer's contents.
//
//   velquor-build [--stub PATH] [--deinstaller PATH] MANIFEST.json OUTPUT
//   velquor-build --sign KEYFILE [--publisher NAME] [...] MANIFEST.json OUTPUT
//   velquor-build --generate-key KEYFILE
//   velquor-build --export-signature INSTALLER FILE.minisig
//   velquor-build --dump [--json] INSTALLER
//   velquor-build --help | --version
//
// Exit status: 0 done, 1 the installer could not be written or read, 2 a bad command
// line, manifest, stub or deinstaller (one line on standard error naming the key and the
// problem; nothing is written). Warnings go to standard error and change nothing.
#include "BuildPaths.h"
#include "Configuration.h"
#include "Environment.h"
#include "InstallerDump.h"
#include "InstallerWriter.h"
#include "ManifestReader.h"
#include "ProcessFacts.h"
#include "Resources.h"
#include "SecretKey.h"
#include "SystemCalls.h"
#include "Terminal.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The program's name in every message, and the names FindBuilt looks for when --stub or
// --deinstaller is not given.
constexpr const char* kProgram = "velquor-build";
constexpr const char* kStubName = "velquor";
constexpr const char* kDeinstallerName = "Unvelquor";
constexpr const char* kBuilderVersion = VELQUOR_VERSION;

void PrintUsage(FILE* out)
{
    fprintf(out,
            "usage: %s [--stub PATH] [--deinstaller PATH] [--sign KEYFILE [--publisher NAME]]\n"
            "                     [--no-digests] MANIFEST.json OUTPUT\n"
            "       %s --generate-key KEYFILE\n"
            "       %s --export-signature INSTALLER FILE.minisig\n"
            "       %s --dump [--json] INSTALLER\n"
            "       %s --help | --version\n",
            kProgram, kProgram, kProgram, kProgram, kProgram);
}

// Exit status 2, a bad command line, with the usage on standard error; --help prints it to
// standard output instead and succeeds.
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
           "  --sign KEYFILE      sign the installer with the secret key in KEYFILE\n"
           "  --publisher NAME    the publisher the signature names (default: the manifest's\n"
           "                      company)\n"
           "  --no-digests        leave out the digest manifest, as builds before it did (for\n"
           "                      comparisons; such an installer is not signed)\n"
           "  --generate-key KEYFILE\n"
           "                      make a key pair: KEYFILE (secret, mode 0600) and KEYFILE.pub\n"
           "  --export-signature INSTALLER FILE.minisig\n"
           "                      write the installer's signed digest manifest to FILE and\n"
           "                      its signature to FILE.minisig\n"
           "  --dump INSTALLER    list an installer's resources and configuration (names,\n"
           "                      types, values; bitmaps as their size)\n"
           "  --json              with --dump: the same as one JSON object\n"
           "  --help, --version   this text, the version\n"
           "\n"
           "SOURCE_DATE_EPOCH, when set, is the latest date the installer records.\n"
           "The key's password is asked on the terminal, or read from the file named by\n"
           "VELQUOR_SIGN_PASSWORD_FILE (its first line; empty: a key without password).\n"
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

// The folder holding this executable, or empty when its path cannot be found; then no default stub
// or deinstaller is found.
std::string BuilderFolder()
{
    std::string path;
    if (GetExecutablePath(&path) != B_OK)
        return std::string();
    return BuildPaths::Parent(path);
}

// A program built beside this one: in its folder, where an installation puts it
// (lib/velquor beside the bin folder), in a sibling folder of the build tree
// (tools/unvelquor beside tools/builder), one level up, or at its place in the build
// tree (src/app).
std::string FindBuilt(const char* name, const char* buildTreeFolder)
{
    // For a builder in build/tools/builder, the candidates are build/tools/builder/NAME,
    // build/tools/lib/velquor/NAME, build/tools/S/NAME for each entry S of build/tools, build/NAME
    // and build/buildTreeFolder/NAME, tried in that order.
    const std::string folder = BuilderFolder();
    if (folder.empty())
        return std::string();
    const std::string parent = BuildPaths::Parent(folder);
    const std::string grandparent = BuildPaths::Parent(parent);
    std::vector<std::string> candidates = {folder + "/" + name, parent + "/lib/velquor/" + name};
    std::vector<std::string> siblings;
    // A listing that fails leaves siblings empty and only skips those candidates; sorting makes
    // the first match the same on every run.
    SystemCalls::ListFolder(parent.c_str(), &siblings);
    std::sort(siblings.begin(), siblings.end());
    for (const std::string& sibling : siblings)
        candidates.push_back(parent + "/" + sibling + "/" + name);
    candidates.push_back(grandparent + "/" + name);
    candidates.push_back(grandparent + "/" + buildTreeFolder + "/" + name);
    for (const std::string& candidate : candidates) {
        // The first candidate that is a file wins.
        if (BuildPaths::IsFile(candidate))
            return candidate;
    }
    return std::string();
}

int Dump(const char* path, bool json)
{
    std::string problem;
    // Any failure to read or print the installer is exit status 1, with the problem after the
    // path.
    if (InstallerDump::Print(path, stdout, &problem, json) != B_OK) {
        fprintf(stderr, "%s: %s: %s\n", kProgram, path, problem.c_str());
        return 1;
    }
    return 0;
}

// The signing password: the first line of $VELQUOR_SIGN_PASSWORD_FILE, else typed on the
// terminal (twice for a new key).
status_t ReadPassword(bool confirm, std::string* password)
{
    std::string file;
    // The password file, when named, wins over the terminal and is never confirmed, even for a new
    // key.
    if (Environment::Get("VELQUOR_SIGN_PASSWORD_FILE", &file)) {
        std::string text;
        // Only the first 64 KiB are read. The password ends at the first newline, and a trailing
        // carriage return is dropped so that a file saved with CRLF endings gives the same
        // password.
        if (WholeFile::ReadStart(file, 64 * 1024, &text) != B_OK) {
            fprintf(stderr, "%s: cannot read VELQUOR_SIGN_PASSWORD_FILE \"%s\"\n", kProgram,
                    file.c_str());
            return B_ENTRY_NOT_FOUND;
        }
        *password = text.substr(0, text.find('\n'));
        if (!password->empty() && password->back() == '\r')
            password->pop_back();
        return B_OK;
    }
    // With no terminal the reason is printed here, and the callers print nothing more.
    status_t status = ReadSecretLine("Password: ", password);
    if (status != B_OK) {
        fprintf(stderr, "%s: no terminal to ask the password on (set VELQUOR_SIGN_PASSWORD_FILE)\n",
                kProgram);
        return status;
    }
    if (confirm) {
        std::string again;
        status = ReadSecretLine("Password (one more time): ", &again);
        // A second entry that cannot be read counts as a mismatch.
        if (status != B_OK || again != *password) {
            fprintf(stderr, "%s: the passwords do not match\n", kProgram);
            return B_BAD_VALUE;
        }
    }
    return B_OK;
}

bool WriteTextFile(const std::string& path, const std::string& text, bool secret)
{
    // The secret key's file is private before its first byte is written.
    return WholeFile::Write(path, text, secret ? 0600 : 0666) == B_OK;
}

// Refuses to overwrite either file, so an existing key is not replaced; both names are checked
// before a key is made or a password asked.
int GenerateKey(const std::string& keyFile)
{
    const std::string publicFile = keyFile + ".pub";
    for (const std::string& path : {keyFile, publicFile}) {
        if (BuildPaths::Exists(path)) {
            fprintf(stderr, "%s: \"%s\" exists; it is not replaced\n", kProgram, path.c_str());
            return 1;
        }
    }
    SecretKey key;
    if (SecretKey::Generate(&key) != B_OK) {
        fprintf(stderr, "%s: cannot make a key\n", kProgram);
        return 1;
    }
    std::string password;
    if (ReadPassword(true, &password) != B_OK)
        return 1;
    // An empty text from FileText counts as a failure to write.
    const std::string secretText = key.FileText(password);
    if (secretText.empty() || !WriteTextFile(keyFile, secretText, true) ||
        !WriteTextFile(publicFile, key.Public().FileText(), false)) {
        fprintf(stderr, "%s: cannot write the key files \"%s\" and \"%s\"\n", kProgram,
                keyFile.c_str(), publicFile.c_str());
        // On any failure both names are removed, so a retry does not find one of them and refuse.
        SystemCalls::Unlink(keyFile.c_str());
        SystemCalls::Unlink(publicFile.c_str());
        return 1;
    }
    printf("The secret key was saved as %s - keep it secret!\n"
           "The public key was saved as %s - it can be shared.\n"
           "Key ID %s; the public key:\n%s\n",
           keyFile.c_str(), publicFile.c_str(), key.Public().Id().c_str(),
           key.Public().Base64().c_str());
    return 0;
}

// Splits the argument into the manifest file and the signature file: out.minisig gives out and
// out.minisig, and out also gives out and out.minisig. A name that is only .minisig keeps it and
// gets a second suffix.
int ExportSignature(const std::string& installer, const std::string& signatureFile)
{
    const std::string suffix = ".minisig";
    std::string manifestFile = signatureFile;
    std::string signaturePath = signatureFile;
    if (manifestFile.size() > suffix.size() &&
        manifestFile.compare(manifestFile.size() - suffix.size(), suffix.size(), suffix) == 0)
        manifestFile.resize(manifestFile.size() - suffix.size());
    else
        signaturePath = signatureFile + suffix;
    BResources resources;
    if (resources.SetTo(installer.c_str(), false) != B_OK) {
        fprintf(stderr, "%s: %s: cannot read the installer's resources\n", kProgram,
                installer.c_str());
        return 1;
    }
    // status is shared by both lookups and never read; an empty result from either lookup means
    // the installer is not signed.
    status_t status = B_OK;
    const std::vector<uint8> manifest = resources.FindResource(
        config::kArchiveResourceType, config::kDigestsResourceId, nullptr, &status);
    const std::vector<uint8> signature = resources.FindResource(
        config::kArchiveResourceType, config::kSignatureResourceId, nullptr, &status);
    if (manifest.empty() || signature.empty()) {
        fprintf(stderr, "%s: %s: the installer is not signed\n", kProgram, installer.c_str());
        return 1;
    }
    // Both are written as their raw resource bytes, with ordinary file permissions.
    if (!WriteTextFile(manifestFile, std::string(manifest.begin(), manifest.end()), false) ||
        !WriteTextFile(signaturePath, std::string(signature.begin(), signature.end()), false)) {
        fprintf(stderr, "%s: cannot write \"%s\" and \"%s\"\n", kProgram, manifestFile.c_str(),
                signaturePath.c_str());
        return 1;
    }
    printf("%s\n%s\n", manifestFile.c_str(), signaturePath.c_str());
    return 0;
}

// Finds the stub and the default deinstaller when not given, and checks them; 0, or the
// exit status of a bad command line.
int FindPrograms(std::string* stub, std::string* deinstaller)
{
    std::string problem;
    if (stub->empty()) {
        *stub = FindBuilt(kStubName, "src/app");
        if (stub->empty()) {
            fprintf(stderr,
                    "%s: no installer stub \"%s\" beside this program or in its build tree "
                    "(give --stub PATH)\n",
                    kProgram, kStubName);
            return 2;
        }
    }
    // A stub is checked with IsStub whether it was given or found.
    if (!InstallerWriter::IsStub(*stub, &problem)) {
        fprintf(stderr, "%s: --stub: %s\n", kProgram, problem.c_str());
        return 2;
    }
    // A deinstaller named on the command line must be valid, while one only found by searching is
    // dropped if it is not.
    if (!deinstaller->empty()) {
        if (!InstallerWriter::IsDeinstaller(*deinstaller, &problem)) {
            fprintf(stderr, "%s: --deinstaller: %s\n", kProgram, problem.c_str());
            return 2;
        }
    } else {
        // A program of that name that is not ours is simply not the default.
        *deinstaller = FindBuilt(kDeinstallerName, "tools/unvelquor");
        if (!deinstaller->empty() && !InstallerWriter::IsDeinstaller(*deinstaller, &problem))
            deinstaller->clear();
    }
    return 0;
}

// Reads the secret key of keyFile into key and names the publisher in signing; 0, or the
// exit status of a bad command line.
int LoadSigning(const std::string& keyFile, std::string publisher, const BuildPlan& plan,
                SecretKey* key, InstallerWriter::Signing* signing)
{
    std::string problem;
    // The password callback reads from the file or the terminal without confirming, since the key
    // already exists.
    status_t status = SecretKey::ReadFile(
        keyFile, [](std::string* password) { return ReadPassword(false, password); }, key,
        &problem);
    if (status != B_OK) {
        fprintf(stderr, "%s: --sign %s: %s\n", kProgram, keyFile.c_str(), problem.c_str());
        return 2;
    }
    // publisher is a copy, so falling back to the manifest's company does not reach the caller.
    if (publisher.empty())
        publisher = plan.configuration.GetString(config::kCompany);
    if (publisher.empty()) {
        fprintf(stderr, "%s: --sign: the manifest names no company; give --publisher NAME\n",
                kProgram);
        return 2;
    }
    // signing keeps a pointer to key, which the caller owns and must keep alive until the
    // installer is written.
    signing->key = key;
    signing->publisher = publisher;
    return 0;
}

int Build(const std::string& manifest, const std::string& output, std::string stub,
          std::string deinstaller, const std::string& keyFile, std::string publisher, bool digests)
{
    // The stub and deinstaller are found and checked before the manifest is read, and the
    // deinstaller found is handed to ManifestReader.
    if (int result = FindPrograms(&stub, &deinstaller))
        return result;
    BuildPlan plan;
    try {
        ManifestReader reader(deinstaller);
        // Only ManifestError is caught here as a bad manifest (status 2); other standard
        // exceptions reach main's handler and give status 1.
        plan = reader.Read(manifest);
    } catch (const ManifestError& fault) {
        fprintf(stderr, "%s: %s: %s\n", kProgram, manifest.c_str(), fault.what());
        return 2;
    }
    // Warnings are printed but do not stop the build.
    for (const std::string& warning : plan.warnings)
        fprintf(stderr, "%s: %s: warning: %s\n", kProgram, manifest.c_str(), warning.c_str());
    std::string problem;
    // The plan's deinstaller, which may differ from the one found, is checked again; having none
    // at all is only a note.
    if (plan.deinstaller.empty()) {
        fprintf(stderr, "%s: note: no deinstaller is carried\n", kProgram);
    } else if (!InstallerWriter::IsDeinstaller(plan.deinstaller, &problem)) {
        fprintf(stderr, "%s: %s: deinstaller: %s\n", kProgram, manifest.c_str(), problem.c_str());
        return 2;
    }
    SecretKey key;
    InstallerWriter::Signing signing;
    // The key is loaded after the manifest because the publisher defaults to the manifest's
    // company.
    if (!keyFile.empty()) {
        if (int result = LoadSigning(keyFile, publisher, plan, &key, &signing))
            return result;
    }
    // Without --sign no signing is passed; digests still decides whether the digest manifest is
    // written.
    if (InstallerWriter::Write(plan, stub, output, &problem, keyFile.empty() ? nullptr : &signing,
                               digests) != B_OK) {
        fprintf(stderr, "%s: %s: %s\n", kProgram, output.c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

// The commands that build nothing (--dump, --generate-key, --export-signature, --help,
// --version): their exit status, or -1 when argv is none of them.
int OtherCommand(int argc, char** argv)
{
    // Each command must match its exact argument count; --dump and --json may come in either
    // order.
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return Dump(argv[2], false);
    if (argc == 4 && std::strcmp(argv[1], "--dump") == 0 && std::strcmp(argv[2], "--json") == 0)
        return Dump(argv[3], true);
    if (argc == 4 && std::strcmp(argv[1], "--json") == 0 && std::strcmp(argv[2], "--dump") == 0)
        return Dump(argv[3], true);
    if (argc == 3 && std::strcmp(argv[1], "--generate-key") == 0)
        return GenerateKey(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--export-signature") == 0)
        return ExportSignature(argv[2], argv[3]);
    // --help, -h or --version anywhere in the remaining command lines wins, and nothing is built;
    // the first of them found is the one run.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Help();
        if (std::strcmp(argv[i], "--version") == 0)
            return Version();
    }
    // -1 cannot be an exit status, so main knows to build.
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    RememberProgramName(argc > 0 ? argv[0] : nullptr);
    const int other = OtherCommand(argc, argv);
    if (other >= 0)
        return other;
    std::string stub;
    std::string deinstaller;
    std::string keyFile;
    std::string publisher;
    // Digests are on unless --no-digests is given.
    bool digests = true;
    std::string files[2];
    int fileCount = 0;
    for (int i = 1; i < argc; i++) {
        const std::string argument = argv[i];
        // An option that takes a value must have one after it; when it is the last argument it
        // falls to the unknown-option branch below. A repeated option keeps its last value.
        if ((argument == "--stub" || argument == "--deinstaller") && i + 1 < argc) {
            (argument == "--stub" ? stub : deinstaller) = argv[++i];
        } else if (argument == "--no-digests") {
            digests = false;
        } else if ((argument == "--sign" || argument == "--publisher") && i + 1 < argc) {
            (argument == "--sign" ? keyFile : publisher) = argv[++i];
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
        // Option combinations are checked before anything is read or written.
        if (!publisher.empty() && keyFile.empty()) {
            fprintf(stderr, "%s: --publisher is given only with --sign\n", kProgram);
            return Usage();
        }
        if (!digests && !keyFile.empty()) {
            fprintf(stderr,
                    "%s: --sign signs the digest manifest; it cannot go with --no-digests\n",
                    kProgram);
            return Usage();
        }
        return Build(files[0], files[1], stub, deinstaller, keyFile, publisher, digests);
    } catch (const std::exception& error) {
        fprintf(stderr, "%s: %s\n", kProgram, error.what());
        return 1;
    }
}
