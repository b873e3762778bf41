/*
 * Checks type detection at three levels: Sniff maps raw bytes to a MIME string, Identify
 * classifies a path (folders and links by kind, files by their content), and SetTypes walks a tree
 * and stores each result through BNodeInfo. A file that already has a type keeps it unless the
 * forced flag is passed. BNodeInfo's own handling of the type attribute is checked here too, as is
 * the rule that reading a file to identify it leaves its access time as it was.
 */
#include "TypeIdentifier.h"
#include "Directory.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Scratch.h"
#include "TypeConstants.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Returns the stored type of a path, or an empty string when GetType fails, so a missing type
// shows up as a mismatch rather than as leftover buffer contents.
std::string TypeOf(const std::string& path)
{
    BNode node(path.c_str());
    BNodeInfo info(&node);
    char type[B_MIME_TYPE_LENGTH];
    return info.GetType(type) == B_OK ? type : "";
}

} // namespace

TEST(TypeIdentifier, SniffsContentFromTheTable)
{
    // Strings that hold NUL bytes are built with an explicit length, because the pointer-only
    // constructor would stop at the first NUL. Literals are split where a hex escape is followed
    // by a letter that is also a hex digit (the "e" after \x9F, the "E" of ELF), since the escape
    // would otherwise swallow it.
    const std::vector<std::pair<std::string, std::string>> table = {
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF", "image/jpeg"},
        {"GIF89a\x01\0\x01\0", "image/gif"},
        {std::string("PK\x03\x04\x14\0\0\0", 8), "application/zip"},
        {std::string("\x1F\x8B\x08\0", 4), "application/x-gzip"},
        {"%PDF-1.4\n", "application/pdf"},
        {"#!/bin/sh\necho hi\n", "text/x-shellscript"},
        {"#! /usr/bin/env bash\n", "text/x-shellscript"},
        {"#!/usr/bin/python3\nprint(1)\n", "text/x-source-code"},
        {"  <!DOCTYPE HTML>\n<html></html>", "text/html"},
        {"<html><body>x</body></html>", "text/html"},
        {"<?xml version=\"1.0\"?><a/>", "text/xml"},
        {"Plain words.\nGr\xC3\xBC\xC3\x9F"
         "e\n",
         "text/plain"},
        {std::string("text\0with nul", 13), "application/octet-stream"},
        {"\xC3\x28 broken utf-8", "application/octet-stream"},
        {"", "application/octet-stream"},
        {std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0",
                     18),
         "application/x-vnd.Be-elfexecutable"},
        {std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x01\0",
                     18),
         "application/octet-stream"},
    };
    // The content is streamed into the failure message so that a failing row can be identified.
    for (const auto& [content, type] : table)
        EXPECT_EQ(TypeIdentifier::Sniff(content.data(), content.size()), type) << content;
    // A 512-byte block of zeros with a name at the start and "ustar" plus a NUL at offset 257.
    // Sniff must recognise it from that inner marker, since the block starts with ordinary name
    // bytes.
    std::string tar(512, '\0');
    tar.replace(0, 4, "file");
    tar.replace(257, 6, std::string("ustar\0", 6));
    EXPECT_EQ(TypeIdentifier::Sniff(tar.data(), tar.size()), "application/x-tar");
}

TEST(TypeIdentifier, TextCutInsideACharacterAtTheSniffLimitIsStillText)
{
    // kSniffLength - 1 ASCII bytes plus one lead byte gives exactly kSniffLength bytes. The
    // multi-byte character is cut off right at the limit, and the result must still be text rather
    // than the octet-stream used for broken UTF-8 in the table above.
    std::string text(TypeIdentifier::kSniffLength - 1, 'a');
    text += "\xC3"; // the first byte of a two-byte character
    EXPECT_EQ(TypeIdentifier::Sniff(text.data(), text.size()), "text/plain");
}

TEST(TypeIdentifier, IdentifiesFoldersLinksAndThisProgram)
{
    scratch::Dir dir;
    // The link points at a name that does not exist, so Identify must report it as a link without
    // following it.
    ASSERT_EQ(symlink("nowhere", (dir / "link").c_str()), 0);
    std::string type;
    ASSERT_EQ(TypeIdentifier::Identify(dir.Path().c_str(), &type), B_OK);
    EXPECT_EQ(type, "application/x-vnd.Be-directory");
    ASSERT_EQ(TypeIdentifier::Identify((dir / "link").c_str(), &type), B_OK);
    EXPECT_EQ(type, "application/x-vnd.Be-symlink");
    // /proc/self/exe is itself a symlink, so Identify reports a link here. Only the resolved path
    // below is classified by its contents.
    ASSERT_EQ(TypeIdentifier::Identify("/proc/self/exe", &type), B_OK);
    EXPECT_EQ(type, "application/x-vnd.Be-symlink");
    char self[4096];
    // readlink does not write a terminator, so one byte is kept free for the NUL added just below.
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    ASSERT_EQ(TypeIdentifier::Identify(self, &type), B_OK);
    EXPECT_EQ(type, "application/x-vnd.Be-elfexecutable");
    // A path that does not exist fails with B_ENTRY_NOT_FOUND instead of getting a fallback type.
    EXPECT_EQ(TypeIdentifier::Identify((dir / "missing").c_str(), &type), B_ENTRY_NOT_FOUND);
}

TEST(TypeIdentifier, SetTypesWalksFoldersAndKeepsTypesUnlessForced)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "top/readme", "hello\n"));
    ASSERT_TRUE(scratch::WriteFile(dir / "top/deep/er/script", "#!/bin/sh\n"));
    ASSERT_EQ(symlink("readme", (dir / "top/link").c_str()), 0);
    {
        BNode node((dir / "top/readme").c_str());
        BNodeInfo info(&node);
        ASSERT_EQ(info.SetType("text/x-custom"), B_OK);
    }
    // Without forcing, the walk sets types for folders at every depth, for the script and for the
    // link. It leaves readme with its custom type.
    ASSERT_EQ(TypeIdentifier::SetTypes((dir / "top").c_str(), false), B_OK);
    EXPECT_EQ(TypeOf(dir / "top"), "application/x-vnd.Be-directory");
    EXPECT_EQ(TypeOf(dir / "top/deep/er"), "application/x-vnd.Be-directory");
    EXPECT_EQ(TypeOf(dir / "top/deep/er/script"), "text/x-shellscript");
    EXPECT_EQ(TypeOf(dir / "top/link"), "application/x-vnd.Be-symlink");
    EXPECT_EQ(TypeOf(dir / "top/readme"), "text/x-custom");
    // With forcing, readme's custom type is replaced by the type its content sniffs as.
    ASSERT_EQ(TypeIdentifier::SetTypes((dir / "top").c_str(), true), B_OK);
    EXPECT_EQ(TypeOf(dir / "top/readme"), "text/plain");
    BEntry((dir / "top/link").c_str()).Remove();
}

TEST(NodeInfo, TypeAndPreferredAppAreMimeStringsWithTerminator)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "doc", ""));
    BNode node((dir / "doc").c_str());
    BNodeInfo info(&node);
    ASSERT_EQ(info.InitCheck(), B_OK);
    char type[B_MIME_TYPE_LENGTH];
    // A new empty file has no type attribute yet, so GetType reports B_ENTRY_NOT_FOUND rather than
    // an empty string.
    EXPECT_EQ(info.GetType(type), B_ENTRY_NOT_FOUND);
    ASSERT_EQ(info.SetType("text/x-velq"), B_OK);
    ASSERT_EQ(info.SetPreferredApp("application/x-vnd.Velquor"), B_OK);
    attr_info attr;
    ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &attr), B_OK);
    EXPECT_EQ(attr.type, B_MIME_STRING_TYPE);
    // "text/x-velq" has 11 characters, and the attribute stores the terminating NUL as well,
    // giving 12.
    EXPECT_EQ(attr.size, 12);
    ASSERT_EQ(info.GetType(type), B_OK);
    EXPECT_STREQ(type, "text/x-velq");
    ASSERT_EQ(info.GetPreferredApp(type), B_OK);
    EXPECT_STREQ(type, "application/x-vnd.Velquor");
    // A string that is not of the type/subtype form is refused. Passing nullptr instead removes
    // the type, so the next GetType finds no entry.
    EXPECT_EQ(info.SetType("not a type"), B_BAD_VALUE);
    EXPECT_EQ(info.SetType(nullptr), B_OK);
    EXPECT_EQ(info.GetType(type), B_ENTRY_NOT_FOUND);
    // A default-constructed BNodeInfo is bound to no node and reports B_NO_INIT.
    BNodeInfo unset;
    EXPECT_EQ(unset.GetType(type), B_NO_INIT);
}

TEST(TypeIdentifier, IdentifyingAFileKeepsItsStampedAccessTime)
{
    scratch::Dir dir;
    std::string path = dir / "readme";
    ASSERT_TRUE(scratch::WriteFile(path, "Installed text.\n"));
    // An access time long before the modification time: a relatime mount would renew it
    // on the next read.
    struct timespec times[2] = {{1000000000, 0}, {UTIME_OMIT, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    std::string type;
    ASSERT_EQ(TypeIdentifier::Identify(path.c_str(), &type), B_OK);
    EXPECT_EQ(type, "text/plain");
    ASSERT_EQ(TypeIdentifier::SetTypes(dir.Path().c_str(), true), B_OK);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The access time must still equal the stamped value after both an Identify and a forced
    // SetTypes walk have read the file.
    EXPECT_EQ(st.st_atime, 1000000000);
}
