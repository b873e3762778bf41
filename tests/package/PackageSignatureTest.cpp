// The digest manifest's text and the signature and key files: what they accept and
// refuse, and that signatures interoperate with the common signing tool.
#include "DigestManifest.h"
#include "PackageSignature.h"
#include "PublicKey.h"
#include "Scratch.h"
#include "SecretKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// 64 lower-case hex characters, the digest length the parser accepts; one character fewer is
// refused below.
const std::string kDigest(64, 'a');

// Prepends the three header lines (format tag with version 1, product, version) to the given
// resource lines.
std::string Manifest(const std::string& resources)
{
    return "velquor-digests 1\nproduct Example\nversion 1.0\n" + resources;
}

TEST(DigestManifest, ReadsBackWhatItWritesAndRefusesMalformedLines)
{
    DigestManifest manifest;
    std::string problem;
    // A resource line holds a type of eight lower-case hex digits, an id, a size, the digest and
    // an escaped name. The second entry has id -1 and an empty name after the last blank.
    const std::string good =
        Manifest("resource 52415754 2100 12 " + kDigest + " name with blanks \\\\ and \\n\n" +
                 "resource 41505056 -1 0 " + kDigest + " \n");
    ASSERT_EQ(DigestManifest::Parse(good, &manifest, &problem), B_OK) << problem;
    ASSERT_EQ(manifest.Entries().size(), 2u);
    EXPECT_EQ(manifest.Entries()[0].name, "name with blanks \\ and \n");
    EXPECT_EQ(manifest.Entries()[1].id, -1);
    // Text reproduces the parsed input byte for byte, escapes included.
    EXPECT_EQ(manifest.Text(), good);

    const struct {
        const char* why;
        std::string text;
    } kBad[] = {
        {"another header", "velquor-digests 2\nproduct a\nversion b\n"},
        {"no line end", Manifest("resource 52415754 2100 12 " + kDigest + " x")},
        {"listed twice", Manifest("resource 52415754 2100 1 " + kDigest + " x\n" +
                                  "resource 52415754 2100 1 " + kDigest + " y\n")},
        {"its own resource", Manifest("resource 52415754 2003 1 " + kDigest + " x\n")},
        {"short digest", Manifest("resource 52415754 2100 1 " + kDigest.substr(1) + " x\n")},
        {"upper-case type", Manifest("resource 5241575A 2100 1 " + kDigest + " x\n")},
        {"id beyond 32 bits", Manifest("resource 52415754 2147483648 1 " + kDigest + " x\n")},
        {"size with a sign", Manifest("resource 52415754 2100 +1 " + kDigest + " x\n")},
        {"bad escape", Manifest("resource 52415754 2100 1 " + kDigest + " \\x\n")},
        {"no version", "velquor-digests 1\nproduct a\n"},
        {"unknown record", Manifest("resources 1\n")},
        {"empty", ""},
    };
    for (const auto& bad : kBad)
        EXPECT_EQ(DigestManifest::Parse(bad.text, &manifest, &problem), B_BAD_DATA) << bad.why;
}

TEST(PackageSignature, HoldsOnlyForItsDataCommentAndKey)
{
    SecretKey key, other;
    ASSERT_EQ(SecretKey::Generate(&key), B_OK);
    ASSERT_EQ(SecretKey::Generate(&other), B_OK);
    const std::string data = Manifest("");
    // The manifest text is signed as raw bytes.
    const auto* bytes = reinterpret_cast<const uint8*>(data.data());
    // The names contain quotes and a backslash, which the comment must escape and
    // ParsePackageComment must restore exactly.
    const std::string comment =
        PackageSignature::PackageComment({"Ex \"1\"", "1.0", "A \\ B"});
    PackageSignature signature;
    std::string problem;
    ASSERT_EQ(PackageSignature::Parse(PackageSignature::Create(key, bytes, data.size(), comment)
                                          .Text(),
                                      &signature, &problem),
              B_OK);
    EXPECT_EQ(signature.Verify(key.Public(), bytes, data.size()), B_OK);
    PackageSignature::Names names;
    ASSERT_TRUE(PackageSignature::ParsePackageComment(signature.TrustedComment(), &names));
    EXPECT_EQ(names, (PackageSignature::Names{"Ex \"1\"", "1.0", "A \\ B"}));

    std::string changed = data;
    // Replacing the final newline with a space changes the data, so verification fails with
    // B_NOT_ALLOWED.
    changed.back() = ' ';
    EXPECT_EQ(signature.Verify(key.Public(), reinterpret_cast<const uint8*>(changed.data()),
                               changed.size()),
              B_NOT_ALLOWED);
    // A different key is caught by its number, giving B_MISMATCHED_VALUES rather than a failed
    // check.
    EXPECT_EQ(signature.Verify(other.Public(), bytes, data.size()), B_MISMATCHED_VALUES);
    // The same key number with another key's bytes: a forged key file.
    EXPECT_EQ(signature.Verify(PublicKey(key.Public().Number(), other.Public().Bytes()), bytes,
                               data.size()),
              B_NOT_ALLOWED);
    // The edited comment still parses but fails verification, which shows that the trusted comment
    // is covered by the signature.
    std::string text = signature.Text();
    const size_t at = text.find("publisher");
    text.replace(at, 9, "Publisher");
    PackageSignature edited;
    ASSERT_EQ(PackageSignature::Parse(text, &edited, &problem), B_OK);
    EXPECT_EQ(edited.Verify(key.Public(), bytes, data.size()), B_NOT_ALLOWED);
    text = signature.Text();
    // Cutting the last ten characters makes the text unparseable.
    EXPECT_EQ(PackageSignature::Parse(text.substr(0, text.size() - 10), &edited, &problem),
              B_BAD_DATA);
}

TEST(PackageSignature, VerifiesWhatTheSigningToolSigned)
{
    if (!std::filesystem::exists("/usr/bin/minisign"))
        GTEST_SKIP() << "minisign is not installed";
    scratch::Dir work("minisign");
    const std::string data = Manifest("");
    ASSERT_TRUE(scratch::WriteFile(work / "data", data));
    // The command makes a passwordless key pair (-W) and signs with a trusted comment in the
    // package format.
    const std::string command = "cd '" + work.Path() +
                                "' && minisign -G -W -p k.pub -s k.key >/dev/null 2>&1 && "
                                "minisign -S -s k.key -m data -t 'velquor-package product "
                                "\"Example\" version \"1.0\" publisher \"Tool\"' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    PublicKey key;
    PackageSignature signature;
    std::string problem;
    ASSERT_EQ(PublicKey::ReadFile(work / "k.pub", &key, &problem), B_OK) << problem;
    ASSERT_EQ(PackageSignature::Parse(scratch::ReadFile(work / "data.minisig"), &signature,
                                      &problem),
              B_OK)
        << problem;
    EXPECT_EQ(signature.Verify(key, reinterpret_cast<const uint8*>(data.data()), data.size()),
              B_OK);
    EXPECT_EQ(signature.KeyId(), key.Id());
    // The tool's secret key signs here alike.
    SecretKey secret;
    // The callback refuses any password request, so success shows the passwordless key was read
    // without one.
    ASSERT_EQ(SecretKey::ReadFile(
                  work / "k.key", [](std::string*) { return B_ERROR; }, &secret, &problem),
              B_OK)
        << problem;
    EXPECT_EQ(secret.Public(), key);
}

} // namespace
