// Signed installers: built by velquor-build --sign, checked by the installer's --verify
// and by every installation before anything is written; damage of any kind refuses the
// run with nothing changed.
#include "BuilderFixtures.h"

#include "Configuration.h"
#include "PackageSignature.h"
#include "Resources.h"
#include "SecretKey.h"
#include "TypeConstants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;
using builder_fixtures::RunBuilder;
using builder_fixtures::RunResult;
using builder_fixtures::ShellQuoted;

// Runs an installer or deinstaller through the shell with DISPLAY removed from its environment,
// sends stdout and stderr to two files in the work folder and reads both back. Every call reuses
// the same two files, so each result is complete before the next run starts.
RunResult RunInstaller(const std::string& installer, const std::string& arguments,
                       const scratch::Dir& work)
{
    const std::string out = work / ".installer-out";
    const std::string err = work / ".installer-err";
    // The arguments are pasted in as given, so callers must quote any path inside them with
    // ShellQuoted, as every caller here does.
    const std::string command = "env -u DISPLAY " + ShellQuoted(installer) + " " + arguments +
                                " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    RunResult result;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status rather than the exit code; anything other than a normal
    // exit, such as death by a signal, becomes -1, which matches no status any test expects.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = scratch::ReadFile(out);
    result.err = scratch::ReadFile(err);
    return result;
}

std::string ReadAll(const std::string& path)
{
    return scratch::ReadFile(path);
}

// Rewrites the installer's resources through the resource kit.
void EditResources(const std::string& path, const std::function<void(BResources&)>& edit)
{
    // An ASSERT inside this void helper returns only from the helper; the calling test goes on,
    // and the failure is still recorded.
    BResources resources(path.c_str());
    ASSERT_EQ(resources.InitCheck(), B_OK);
    edit(resources);
    // A Sync that is not B_OK fails the case here, so a refusal later is never credited to an edit
    // that was not stored.
    ASSERT_EQ(resources.Sync(), B_OK);
}

// Flips one bit in the middle of a resource's stored bytes.
void FlipByte(const std::string& path, type_code type, int32 id)
{
    // Locates the resource's bytes by searching the whole file for them, which relies on the
    // resource being stored verbatim; find takes the first match. For a 10-byte resource found at
    // offset 1000, byte 1005 has its lowest bit inverted.
    std::vector<uint8> data;
    {
        // Opened in its own block so that this object is gone before the file is rewritten below.
        BResources resources(path.c_str(), false);
        data = resources.FindResource(type, id);
    }
    // An empty result means the type and id named no resource; the id is printed so the failing
    // table row can be found.
    ASSERT_FALSE(data.empty()) << id;
    std::string file = ReadAll(path);
    const std::string needle(data.begin(), data.end());
    const size_t at = file.find(needle);
    ASSERT_NE(at, std::string::npos);
    file[at + needle.size() / 2] ^= 0x01;
    ASSERT_TRUE(scratch::WriteFile(path, file));
}

// Each test gets a fresh "signed" work folder holding the staged example, a password file, a newly
// generated key pair and an installer signed with it at fWork/Signed.
class SignedInstaller : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fManifest = builder_fixtures::StageExample(fWork / "stage");
        ASSERT_TRUE(scratch::WriteFile(fWork / "no-password", "\n"));
        // Key generation and signing read their password from the file named by this variable;
        // here it holds only a newline. The variable stays set for the rest of the process, and
        // overwrite 1 replaces whatever an earlier test left.
        setenv("VELQUOR_SIGN_PASSWORD_FILE", (fWork / "no-password").c_str(), 1);
        fKey = fWork / "publisher.key";
        // Generation also writes the public half at fKey + ".pub", which later tests read for the
        // key id and pass to --trusted-key.
        ASSERT_EQ(RunBuilder({"--generate-key", fKey}, fWork).status, 0);
        fInstaller = fWork / "Signed";
        RunResult built = RunBuilder({"--sign", fKey, fManifest, fInstaller}, fWork);
        ASSERT_EQ(built.status, 0) << built.err;
    }

    // A copy of the signed installer to damage.
    std::string Copy(const std::string& leaf)
    {
        // overwrite_existing lets a loop reuse one leaf name, so every case starts again from the
        // untouched signed installer instead of piling damage on damage.
        const std::string copy = fWork / leaf;
        fs::copy_file(fInstaller, copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    // Refused by --verify and by an installation, with exit 2 and nothing on disk; by
    // --status too unless the damage is in an item's archive, checked when unpacked.
    void ExpectRefusedUnchanged(const std::string& installer, const std::string& what,
                                bool statusRefuses = true)
    {
        // Exit 2 is the status every form of damage must give, for --verify, --status and an
        // unattended installation alike.
        RunResult verify = RunInstaller(installer, "--verify", fWork);
        EXPECT_EQ(verify.status, 2) << what << "\n" << verify.out << verify.err;
        if (statusRefuses) {
            RunResult status = RunInstaller(installer, "--status", fWork);
            EXPECT_EQ(status.status, 2) << what << "\n" << status.out << status.err;
            EXPECT_EQ(status.out, "") << what;
            EXPECT_NE(status.err.find("the installer is damaged"), std::string::npos)
                << what << "\n" << status.err;
        }
        // A fresh, empty destination per call, so emptiness afterwards shows that this run wrote
        // nothing.
        scratch::Dir destination("destination");
        // The home tree is captured before the installation so any file the refused run writes or
        // removes under home makes the comparison fail.
        const auto home = builder_fixtures::Tree(scratch::Home());
        RunResult run = RunInstaller(
            installer, "--unattended --destination " + ShellQuoted(destination.Path()), fWork);
        EXPECT_EQ(run.status, 2) << what << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find("damaged"), std::string::npos) << what << "\n" << run.err;
        EXPECT_TRUE(fs::is_empty(destination.Path())) << what;
        EXPECT_TRUE(builder_fixtures::Tree(scratch::Home()) == home) << what;
    }

    // Initialised when the fixture is constructed, which happens before SetUp, so SetUp can
    // already build paths under it.
    scratch::Dir fWork{"signed"};
    std::string fManifest;
    std::string fKey;
    std::string fInstaller;
};

TEST_F(SignedInstaller, VerifiesSaysWhoSignedAndInstalls)
{
    RunResult verify = RunInstaller(fInstaller, "--verify", fWork);
    ASSERT_EQ(verify.status, 0) << verify.out << verify.err;
    // The 16 characters taken from the public key file are what the installer must print as the
    // key id in its first line.
    const std::string id = scratch::ReadFile(fKey + ".pub").substr(39, 16);
    EXPECT_EQ(verify.out.substr(0, verify.out.find('\n')),
              "signed by Example Software, key " + id);
    // Besides the signer, --verify reports each item on its own tab-separated line.
    EXPECT_NE(verify.out.find("intact\titem \"Example\""), std::string::npos) << verify.out;
    EXPECT_EQ(verify.out.find("damaged"), std::string::npos) << verify.out;

    scratch::Dir destination("destination");
    RunResult run = RunInstaller(
        fInstaller, "--unattended --destination " + ShellQuoted(destination.Path()), fWork);
    EXPECT_EQ(run.status, 0) << run.err;
    // An installation prints the same signer line as --verify before installing.
    EXPECT_NE(run.out.find("signed by Example Software, key " + id), std::string::npos);
    EXPECT_TRUE(fs::exists(destination / "Example/Example"));
}

TEST_F(SignedInstaller, ExportedSignatureVerifiesWithTheSigningTool)
{
    // The test is skipped, not failed, on machines without the external tool.
    if (!fs::exists("/usr/bin/minisign"))
        GTEST_SKIP() << "minisign is not installed";
    ASSERT_EQ(RunBuilder({"--export-signature", fInstaller, fWork / "digests.minisig"}, fWork)
                  .status,
              0);
    // minisign -V looks for the signature at the message path plus ".minisig" by default, so this
    // pairs fWork/digests with the exported digests.minisig; the export is relied on to have
    // written the digests file beside it. Output is discarded and only the status counts, 0
    // meaning verified.
    const std::string command = "minisign -V -q -p " + ShellQuoted(fKey + ".pub") + " -m " +
                                ShellQuoted(fWork / "digests") + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(SignedInstaller, AFlippedByteInAnyResourceRefusesWithNothingChanged)
{
    // One row per resource the installer carries; each is damaged alone, on its own copy.
    const struct {
        type_code type;
        int32 id;
        const char* what;
    } kResources[] = {
        {config::kConfigResourceType, config::kConfigResourceId, "configuration"},
        {config::kArchiveResourceType, config::kItemResourceBase, "first item"},
        {config::kArchiveResourceType, config::kItemResourceBase + 4, "last item"},
        {config::kArchiveResourceType, config::kDeinstallerResourceId, "deinstaller"},
        {config::kArchiveResourceType, config::kHelpResourceId, "help"},
        {B_APP_VERSION_TYPE, 1, "version resource"},
        {config::kArchiveResourceType, config::kDigestsResourceId, "digest manifest"},
        {config::kArchiveResourceType, config::kSignatureResourceId, "signature"},
    };
    for (const auto& resource : kResources) {
        const std::string copy = Copy("flipped");
        FlipByte(copy, resource.type, resource.id);
        // statusRefuses is false only for an archive-type resource whose id is at or above
        // kItemResourceBase, the item archives that the helper's comment says are checked when
        // unpacked. For the configuration row the type differs, so --status must refuse; for
        // kItemResourceBase + 4 it is exempt.
        ExpectRefusedUnchanged(copy, resource.what,
                               resource.type != config::kArchiveResourceType ||
                                   resource.id < config::kItemResourceBase);
    }
}

TEST_F(SignedInstaller, ForeignTruncatedReplayedSignaturesAndChangedResourceListsAreRefused)
{
    // Another product, signed with the same key: its manifest and signature are genuine.
    const std::string otherManifest = fWork / "stage/other.json";
    // The other product differs from Example only in its first quoted "Example"; 9 is the length
    // of that quoted word including both quotes.
    std::string text = ReadAll(fManifest);
    const size_t name = text.find("\"Example\"");
    ASSERT_NE(name, std::string::npos);
    text.replace(name, 9, "\"Other Product\"");
    ASSERT_TRUE(scratch::WriteFile(otherManifest, text));
    const std::string other = fWork / "Other";
    // Signed with the same key as the fixture, so its digests and signature are a genuine pair,
    // just not for this installer.
    ASSERT_EQ(RunBuilder({"--sign", fKey, otherManifest, other}, fWork).status, 0);
    std::vector<uint8> otherDigests, otherSignature;
    {
        BResources resources(other.c_str(), false);
        otherDigests = resources.FindResource(config::kArchiveResourceType,
                                              config::kDigestsResourceId);
        otherSignature = resources.FindResource(config::kArchiveResourceType,
                                                config::kSignatureResourceId);
    }
    // A key made in-process that the installer was never signed with.
    SecretKey stranger;
    ASSERT_EQ(SecretKey::Generate(&stranger), B_OK);

    const struct {
        const char* what;
        std::function<void(BResources&)> edit;
    } kCases[] = {
        {"signature by another key",
         [&](BResources& resources) {
             // Signs this installer's own digests with the same comment fields, so the key is the
             // only thing that differs from the real signature.
             const std::vector<uint8> digests = resources.FindResource(
                 config::kArchiveResourceType, config::kDigestsResourceId);
             const std::string signature =
                 PackageSignature::Create(stranger, digests.data(), digests.size(),
                                          PackageSignature::PackageComment(
                                              {"Example", "1.0", "Example Software"}))
                     .Text();
             resources.AddResource(config::kArchiveResourceType, config::kSignatureResourceId,
                                   signature.data(), signature.size(),
                                   config::kSignatureResourceName);
         }},
        {"truncated signature",
         [](BResources& resources) {
             std::vector<uint8> signature = resources.FindResource(
                 config::kArchiveResourceType, config::kSignatureResourceId);
             // Halving keeps a prefix of the real signature text, which must still be refused
             // rather than read as far as it goes.
             signature.resize(signature.size() / 2);
             resources.AddResource(config::kArchiveResourceType, config::kSignatureResourceId,
                                   signature.data(), signature.size(),
                                   config::kSignatureResourceName);
         }},
        {"signature removed",
         [](BResources& resources) {
             resources.RemoveResource(config::kArchiveResourceType, config::kSignatureResourceId);
         }},
        {"manifest and signature replayed from another product",
         [&](BResources& resources) {
             // Both resources are replaced together, so the signature matches the digests it
             // arrives with; refusal has to come from comparing those digests with this
             // installer's own resources.
             resources.AddResource(config::kArchiveResourceType, config::kDigestsResourceId,
                                   otherDigests.data(), otherDigests.size(),
                                   config::kDigestsResourceName);
             resources.AddResource(config::kArchiveResourceType, config::kSignatureResourceId,
                                   otherSignature.data(), otherSignature.size(),
                                   config::kSignatureResourceName);
         }},
        {"resource added",
         [](BResources& resources) {
             // A two-byte extra archive placed after the last item; an added resource counts as
             // damage.
             resources.AddResource(config::kArchiveResourceType, config::kItemResourceBase + 5,
                                   "PK", 2, "Extra");
         }},
        {"resource removed",
         [](BResources& resources) {
             // Removes the last item, so a shortened resource list is also refused.
             resources.RemoveResource(config::kArchiveResourceType,
                                      config::kItemResourceBase + 4);
         }},
    };
    for (const auto& each : kCases) {
        const std::string copy = Copy("edited");
        EditResources(copy, each.edit);
        ExpectRefusedUnchanged(copy, each.what);
    }
}

TEST_F(SignedInstaller, TrustedKeysRefuseWhatNoneOfThemSigned)
{
    const std::string unsignedInstaller = fWork / "Unsigned";
    // Built without --sign, so it carries digests but no signature.
    ASSERT_EQ(RunBuilder({fManifest, unsignedInstaller}, fWork).status, 0);
    const std::string otherKey = fWork / "other.key";
    ASSERT_EQ(RunBuilder({"--generate-key", otherKey}, fWork).status, 0);

    // Without trusted keys an unsigned installer still checks its digests.
    RunResult plain = RunInstaller(unsignedInstaller, "--verify", fWork);
    EXPECT_EQ(plain.status, 0) << plain.out;
    // 11 characters cover "not signed" and its newline, so the whole first line must be exactly
    // that.
    EXPECT_EQ(plain.out.substr(0, 11), "not signed\n");

    // An installer built before digest manifests installs as it did.
    const std::string older = fWork / "Older";
    ASSERT_EQ(RunBuilder({"--no-digests", fManifest, older}, fWork).status, 0);
    RunResult olderVerify = RunInstaller(older, "--verify", fWork);
    EXPECT_EQ(olderVerify.status, 0) << olderVerify.out;
    EXPECT_NE(olderVerify.out.find("no digest manifest"), std::string::npos);
    {
        scratch::Dir destination("destination");
        // With no trusted keys configured, an installer without a digest manifest still installs.
        EXPECT_EQ(RunInstaller(older, "--unattended --destination " +
                                          ShellQuoted(destination.Path()),
                               fWork)
                      .status,
                  0);
    }

    const std::string trust = "--trusted-key " + ShellQuoted(fKey + ".pub");
    EXPECT_EQ(RunInstaller(fInstaller, "--verify " + trust, fWork).status, 0);
    RunResult foreign =
        RunInstaller(fInstaller, "--verify --trusted-key " + ShellQuoted(otherKey + ".pub"), fWork);
    // 7 is the status for a signature that none of the trusted keys made, distinct from the 2 of
    // damage.
    EXPECT_EQ(foreign.status, 7);
    EXPECT_NE(foreign.out.find("not signed by a trusted key"), std::string::npos);
    // --status refuses as an installation would, and answers for a trusted signer.
    RunResult foreignStatus =
        RunInstaller(fInstaller, "--status --trusted-key " + ShellQuoted(otherKey + ".pub"), fWork);
    // --status gives the same 7, with nothing on stdout.
    EXPECT_EQ(foreignStatus.status, 7);
    EXPECT_EQ(foreignStatus.out, "");
    EXPECT_NE(foreignStatus.err.find("not signed by a trusted key"), std::string::npos);
    RunResult trustedStatus = RunInstaller(fInstaller, "--status " + trust, fWork);
    EXPECT_EQ(trustedStatus.status, 0) << trustedStatus.err;
    // With the signer trusted, --status answers with its JSON, reporting nothing installed yet.
    EXPECT_NE(trustedStatus.out.find("\"installed\":false"), std::string::npos)
        << trustedStatus.out;
    // A trusted-key path that does not exist ends with 64, neither success nor the 7 of a foreign
    // signer.
    EXPECT_EQ(RunInstaller(fInstaller, "--verify --trusted-key " + ShellQuoted(fWork / "none.pub"),
                           fWork)
                  .status,
              64);

    // A key in the user's trusted-keys folder applies to every run.
    const std::string folder = scratch::Home() + "/.config/velquor/trusted-keys";
    fs::create_directories(folder);
    // From here every run sees this key as trusted without being told on its command line.
    fs::copy_file(otherKey + ".pub", folder + "/fleet.pub");
    scratch::Dir destination("destination");
    RunResult refused = RunInstaller(
        unsignedInstaller, "--unattended --destination " + ShellQuoted(destination.Path()),
        fWork);
    // An unsigned installer is now refused with 7 before it writes anything to the destination.
    EXPECT_EQ(refused.status, 7) << refused.err;
    EXPECT_NE(refused.err.find("not signed by a trusted key"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(destination.Path()));
    // An installer without a digest manifest is refused too once a trusted key exists.
    EXPECT_EQ(RunInstaller(older, "--verify", fWork).status, 7);
    // Removed so the folder key stops applying to runs that share this home.
    fs::remove_all(scratch::Home() + "/.config/velquor");
}

TEST_F(SignedInstaller, DeinstallerVerifyNamesFilesChangedOrMissingSinceInstallation)
{
    scratch::Dir destination("destination");
    ASSERT_EQ(RunInstaller(fInstaller,
                           "--unattended --destination " + ShellQuoted(destination.Path()), fWork)
                  .status,
              0);
    const std::string folder = destination / "Example";
    // The installation places its deinstaller inside the installed folder under this name.
    const std::string deinstaller = folder + "/Example 1.0 Deinstaller";
    RunResult intact = RunInstaller(deinstaller, "--verify", fWork);
    EXPECT_EQ(intact.status, 0) << intact.out << intact.err;
    EXPECT_NE(intact.out.find("are as installed"), std::string::npos) << intact.out;

    std::string text = scratch::ReadFile(folder + "/README.txt");
    // XOR with 0x20 swaps an ASCII letter's case and keeps the size, so detection cannot rest on
    // file length.
    text[0] ^= 0x20; // same size, one letter's case
    ASSERT_TRUE(scratch::WriteFile(folder + "/README.txt", text));
    // directory_iterator has no fixed order, so which extra is removed is not fixed; the check
    // below matches only the folder prefix.
    fs::remove(folder + "/Example Extras/" + fs::directory_iterator(folder + "/Example Extras")
                                                ->path()
                                                .filename()
                                                .string());
    RunResult changed = RunInstaller(deinstaller, "--verify", fWork);
    // Exit 1 means the check ran and found differences, one tab-separated line per changed or
    // missing file.
    EXPECT_EQ(changed.status, 1);
    EXPECT_NE(changed.out.find("changed\t" + folder + "/README.txt\n"), std::string::npos)
        << changed.out;
    EXPECT_NE(changed.out.find("missing\t" + folder + "/Example Extras/"), std::string::npos)
        << changed.out;
    // An untouched file must not be listed.
    EXPECT_EQ(changed.out.find("Example/Example\n"), std::string::npos) << changed.out;

    // A renamed installation folder is checked where it stands now, as removal would find it.
    const std::string renamed = destination / "Renamed";
    fs::rename(folder, renamed);
    RunResult moved = RunInstaller(renamed + "/Example 1.0 Deinstaller", "--verify", fWork);
    EXPECT_EQ(moved.status, 1);
    EXPECT_NE(moved.out.find("changed\t" + renamed + "/README.txt\n"), std::string::npos)
        << moved.out;
    EXPECT_EQ(moved.out.find(folder + "/"), std::string::npos) << moved.out;
    // Two problems are expected in the count, the changed README and the removed extra.
    EXPECT_NE(moved.out.find("2 of "), std::string::npos) << moved.out;
}

TEST_F(SignedInstaller, StoringAHelpFileKeepsAnUnsignedInstallerIntactAndSparesASignedOne)
{
    const std::string unsignedInstaller = fWork / "Unsigned";
    ASSERT_EQ(RunBuilder({fManifest, unsignedInstaller}, fWork).status, 0);
    ASSERT_TRUE(scratch::WriteFile(fWork / "other.help", "<help>other</help>\n"));
    // Stores another help file into the unsigned installer; the exit status is not checked, only
    // that --verify still finds the help intact afterwards.
    RunInstaller(unsignedInstaller, "-help " + ShellQuoted(fWork / "other.help"), fWork);
    RunResult verify = RunInstaller(unsignedInstaller, "--verify", fWork);
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("intact\tthe help"), std::string::npos) << verify.out;

    // The signed installer's bytes are captured first, so any write by the refused -help run shows
    // in the comparison.
    const std::string before = scratch::ReadFile(fInstaller);
    RunResult refused = RunInstaller(fInstaller, "-help " + ShellQuoted(fWork / "other.help"), fWork);
    EXPECT_NE(refused.err.find("the installer is signed"), std::string::npos) << refused.err;
    EXPECT_TRUE(scratch::ReadFile(fInstaller) == before);
}

TEST(SigningKey, GeneratedKeyIsPrivateAndAPasswordKeyNeedsItsPassword)
{
    scratch::Dir work("keys");
    const std::string manifest = builder_fixtures::StageExample(work / "stage");
    ASSERT_TRUE(scratch::WriteFile(work / "empty", "\n"));
    ASSERT_TRUE(scratch::WriteFile(work / "password", "right horse\n"));
    ASSERT_TRUE(scratch::WriteFile(work / "wrong", "wrong horse\n"));
    // Generation reads the password file holding only a newline, as in the fixture.
    setenv("VELQUOR_SIGN_PASSWORD_FILE", (work / "empty").c_str(), 1);
    const std::string key = work / "k";
    RunResult made = RunBuilder({"--generate-key", key}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    struct stat facts {};
    ASSERT_EQ(stat(key.c_str(), &facts), 0);
    // Only the permission bits are compared: the private key must be readable and writable by its
    // owner alone.
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
    // The key id printed at generation is the same 16 characters read from the public key file.
    EXPECT_NE(made.out.find(scratch::ReadFile(key + ".pub").substr(39, 16)), std::string::npos);
    // An existing key is never replaced.
    EXPECT_EQ(RunBuilder({"--generate-key", key}, work).status, 1);

    // A password key, with cheap derivation costs so that the test stays quick.
    SecretKey secret;
    ASSERT_EQ(SecretKey::Generate(&secret), B_OK);
    const std::string locked = work / "locked.key";
    // The two numbers, 1024 and 1048576, are the cheap derivation costs the comment above
    // mentions.
    ASSERT_TRUE(scratch::WriteFile(locked, secret.FileText("right horse", 1 << 10, 1 << 20)));
    setenv("VELQUOR_SIGN_PASSWORD_FILE", (work / "wrong").c_str(), 1);
    RunResult wrong = RunBuilder({"--sign", locked, manifest, work / "out"}, work);
    // A wrong password ends with 2 and must leave no installer at the output path.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("wrong password"), std::string::npos) << wrong.err;
    EXPECT_FALSE(fs::exists(work / "out"));
    setenv("VELQUOR_SIGN_PASSWORD_FILE", (work / "password").c_str(), 1);
    // --publisher replaces the name the signer line reports.
    EXPECT_EQ(
        RunBuilder({"--sign", locked, "--publisher", "Someone Else", manifest, work / "out"}, work)
            .status,
        0);
    // Unset so no later test in this process reads a password file left by this one.
    unsetenv("VELQUOR_SIGN_PASSWORD_FILE");
    RunResult verify = RunInstaller(work / "out", "--verify", work);
    // The id printed by --verify must match the one the in-process key reports for its public
    // half.
    EXPECT_EQ(verify.out.substr(0, verify.out.find('\n')),
              "signed by Someone Else, key " + secret.Public().Id());
}

} // namespace
