/*
 * Tests BResources, which keeps a resource section either in a bare resource file after the
 * four-byte header 'R','S',0,0, or after the image of a little-endian ELF executable. Inputs are
 * built by hand: WorkedSection and WorkedFile compose a two-resource layout field by field,
 * ExampleElf32 builds a minimal executable whose last byte sits at 0x3DB4, and Pattern makes
 * repeatable filler of any length. Changes from AddResource, WriteResource or AddStreamedResource
 * stay pending until Sync, SyncInPlace or the destructor writes them. The tests check that a
 * failed write leaves the old file as it was, and that a running copy of the resource_probe
 * program keeps the image it started from. They also check that corrupt or foreign files are
 * refused without being rewritten. Child and Start run that probe program and read its one-line
 * report.
 */
#include "Resources.h"
#include "Scratch.h"
#include "TypeConstants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <dirent.h>
#include <string>
#include <vector>

extern char** environ;

namespace
{

using Bytes = std::vector<uint8>;

// Stores value little-endian at byte offset at. It grows the vector first when the four bytes
// would run past its end, so Put32(b, 0, 0x12345678) yields 78 56 34 12.
void Put32(Bytes& bytes, size_t at, uint32 value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4);
    for (int i = 0; i < 4; i++)
        bytes[at + size_t(i)] = uint8(value >> (8 * i));
}

// The two-byte little-endian counterpart of Put32, growing the vector the same way.
void Put16(Bytes& bytes, size_t at, uint16 value)
{
    if (bytes.size() < at + 2)
        bytes.resize(at + 2);
    bytes[at] = uint8(value);
    bytes[at + 1] = uint8(value >> 8);
}

// Reads four bytes little-endian. Unlike Put32 it does not grow the vector, so the caller must
// keep at + 4 within the size.
uint32 Get32(const Bytes& bytes, size_t at)
{
    return uint32(bytes[at]) | (uint32(bytes[at + 1]) << 8) | (uint32(bytes[at + 2]) << 16) |
           (uint32(bytes[at + 3]) << 24);
}

Bytes ReadBytes(const std::string& path)
{
    std::string text = scratch::ReadFile(path);
    return Bytes(text.begin(), text.end());
}

bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    return scratch::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Repeatable filler. The seed is scrambled once, then each byte takes bits 16 to 23 of a
// multiply-add recurrence. The same size and seed give the same bytes, so tests can regenerate
// expected content instead of storing it.
Bytes Pattern(size_t size, uint32 seed)
{
    Bytes bytes(size);
    uint32 state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; i++) {
        state = state * 1103515245u + 12345u;
        bytes[i] = uint8(state >> 16);
    }
    return bytes;
}

// sizeof counts the terminating zero, so the stored signature is 21 bytes, the 0x15 given as its
// size in WorkedSection.
const char kSignature[] = "application/x-vnd.Ex";

// Two version records: 1.2.3 final with short text "1.2.3", and a zero record.
Bytes AppVersion()
{
    // The 680 bytes are the two 340-byte records. Only the first gets nonzero fields: the words 1,
    // 2, 3 and 5 at offsets 0 to 12 and the short text at offset 20.
    Bytes data(680, 0);
    Put32(data, 0, 1);
    Put32(data, 4, 2);
    Put32(data, 8, 3);
    Put32(data, 12, 5);
    memcpy(&data[20], "1.2.3", 5);
    return data;
}

// The two-resource section of the format's worked layout, composed by hand.
Bytes WorkedSection()
{
    // Unused index slots carry a three-word pattern chosen by word number modulo 3. Offset 0x44 is
    // word 17, so it gets 0, then 0x48 gets 0xFFFFFFFF and 0x4C gets 0x3E9. The fill runs first
    // and the Put32 calls below overwrite the slots that carry real values.
    const uint32 pattern[3] = {0xFFFFFFFF, 0x3E9, 0};
    Bytes section(0x7AC, 0);
    for (size_t at = 0x44; at < 0x7AC; at += 4)
        Put32(section, at, pattern[(at / 4) % 3]);
    // The first word is what later tests look for at a section's start; its byte-swapped form is
    // refused as unsupported. The resource count 2 follows it.
    Put32(section, 0x00, 0x444F1000);
    Put32(section, 0x04, 2);
    Put32(section, 0x08, 0x44);
    // 0x644 is where the index ends: a file cut inside the index is expected to need at least 4 +
    // 0x644 bytes.
    Put32(section, 0x0C, 0x644);
    // These index-header fields must agree with the 0x44 and 0x644 above. Shifting any of them by
    // four is one of the corruptions the tests expect to be refused.
    Put32(section, 0x44, 0x44);
    Put32(section, 0x48, 0x600);
    Put32(section, 0x50, 0x644);
    Put32(section, 0x54, 0x168);
    // The pairs at 0xBC, 0xC8 and 0xD4 give offset and size. The info table is at 0xA69 with 0x52
    // bytes, the signature at 0x7AC with 0x15 bytes, and the version at 0x7C1 with 0x2A8 (680)
    // bytes. Each piece starts where the previous one ends.
    Put32(section, 0xBC, 0xA69);
    Put32(section, 0xC0, 0x52);
    Put32(section, 0xC8, 0x7AC);
    Put32(section, 0xCC, 0x15);
    Put32(section, 0xD0, 0);
    Put32(section, 0xD4, 0x7C1);
    Put32(section, 0xD8, 0x2A8);
    Put32(section, 0xDC, 0);
    // The signature goes in with its terminating zero right after the 0x7AC-byte index, so the
    // data starts at 0x7AC.
    section.insert(section.end(), kSignature, kSignature + sizeof(kSignature));
    Bytes version = AppVersion();
    section.insert(section.end(), version.begin(), version.end());
    // These 82 (0x52) bytes end the section at 0xA69 + 0x52 = 0xABB. Their bytes 74 to 77 hold the
    // checksum that tests recompute from the first 72.
    const uint8 info[] = {0x53, 0x4D, 0x49, 0x4D, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                          0x0D, 0x00, 0x42, 0x45, 0x4F, 0x53, 0x3A, 0x41, 0x50, 0x50, 0x5F, 0x53,
                          0x49, 0x47, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x56,
                          0x50, 0x50, 0x41, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11,
                          0x00, 0x42, 0x45, 0x4F, 0x53, 0x3A, 0x41, 0x50, 0x50, 0x5F, 0x56, 0x45,
                          0x52, 0x53, 0x49, 0x4F, 0x4E, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0xBE, 0x8C, 0xB9, 0xDF, 0x00, 0x00, 0x00, 0x00};
    section.insert(section.end(), info, info + sizeof(info));
    return section;
}

Bytes WorkedFile()
{
    // A bare resource file is this four-byte header followed by the section, so each section
    // offset sits 4 bytes later in the file; the tests call that shift R.
    Bytes file = {'R', 'S', 0, 0};
    Bytes section = WorkedSection();
    file.insert(file.end(), section.begin(), section.end());
    return file;
}

// Adds the two worked resources in the order that puts the signature at index 0 and the version at
// index 1. It stops at the first failure.
status_t AddWorkedResources(BResources& resources)
{
    status_t status = resources.AddResource(B_MIME_STRING_TYPE, 1, kSignature, sizeof(kSignature),
                                            "BEOS:APP_SIG");
    if (status != B_OK)
        return status;
    Bytes version = AppVersion();
    return resources.AddResource(B_APP_VERSION_TYPE, 1, version.data(), version.size(),
                                 "BEOS:APP_VERSION");
}

// A minimal little-endian ELF32 laid out as the format's placement example: program
// segments ending at 0x2F40, 0x3420 (p_align 0x1000) and 0x3398 (p_align 4), a section
// ending at 0x39F4 and 24 section headers there, so the image ends at 0x3DB4.
Bytes ExampleElf32(uint32 loadAlign = 0x1000)
{
    // The buffer already has all 0x3DB4 bytes, so the Put calls below only fill fields and never
    // grow it.
    Bytes elf(0x3DB4, 0);
    const uint8 ident[] = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0};
    memcpy(elf.data(), ident, sizeof(ident));
    Put16(elf, 0x10, 2);      // ET_EXEC
    Put16(elf, 0x12, 3);      // EM_386
    Put32(elf, 0x14, 1);      // version
    Put32(elf, 0x1C, 52);     // e_phoff
    Put32(elf, 0x20, 0x39F4); // e_shoff
    Put16(elf, 0x28, 52);     // e_ehsize
    Put16(elf, 0x2A, 32);     // e_phentsize
    Put16(elf, 0x2C, 3);      // e_phnum
    Put16(elf, 0x2E, 40);     // e_shentsize
    Put16(elf, 0x30, 24);     // e_shnum
    // Fills one program header: p_type, p_offset, equal p_filesz and p_memsz, and p_align. The
    // other fields stay zero.
    auto program = [&](int index, uint32 type, uint32 offset, uint32 size, uint32 align) {
        size_t at = 52 + size_t(index) * 32;
        Put32(elf, at, type);
        Put32(elf, at + 4, offset);
        Put32(elf, at + 16, size);
        Put32(elf, at + 20, size);
        Put32(elf, at + 28, align);
    };
    // The segment ends are 0 + 0x2F40, 0x3000 + 0x420 = 0x3420 and 0x3300 + 0x98 = 0x3398. The
    // section at 0x3100 + 0x8F4 reaches 0x39F4, where 24 headers of 40 bytes add 0x3C0 and end at
    // 0x3DB4.
    program(0, 1, 0, 0x2F40, loadAlign);
    program(1, 1, 0x3000, 0x420, loadAlign);
    program(2, 2, 0x3300, 0x98, 4);
    size_t section = 0x39F4 + 40; // section 1; section 0 stays SHT_NULL
    Put32(elf, section + 4, 1);   // SHT_PROGBITS
    Put32(elf, section + 16, 0x3100);
    Put32(elf, section + 20, 0x8F4);
    size_t bss = 0x39F4 + 80; // a NOBITS section reaching far beyond the file is ignored
    // Type 8 is SHT_NOBITS, which occupies no file bytes, so its 1 MiB size must not count toward
    // the image's end.
    Put32(elf, bss + 4, 8);
    Put32(elf, bss + 16, 0x3DB4);
    Put32(elf, bss + 20, 0x100000);
    // Nonzero content in the first segment makes any change to the image during a rewrite show up
    // in the byte comparisons.
    for (size_t i = 0x100; i < 0x2F40; i++)
        elf[i] = uint8(i * 7);
    return elf;
}

// The build may define the probe program's path; otherwise it is taken from the scratch build
// directory.
std::string ProbePath()
{
#ifdef VELQUOR_RESOURCE_PROBE
    return VELQUOR_RESOURCE_PROBE;
#else
    return scratch::BuildDir() + "/tests/resource_probe";
#endif
}

// Copies by content and then sets the mode explicitly, because tests later check that rewrites
// keep exactly these permission bits.
bool CopyFile(const std::string& from, const std::string& to, mode_t mode)
{
    if (!WriteBytes(to, ReadBytes(from)))
        return false;
    return chmod(to.c_str(), mode) == 0;
}

// A started program with pipes to its standard input and output.
struct Child {
    // -1 marks no process or descriptor; Finish resets the fields to it.
    pid_t pid = -1;
    int input = -1;
    int output = -1;

    // Reads one byte at a time so nothing after the newline is taken from the pipe. It returns the
    // line without its newline, or whatever came before end of file.
    std::string ReadLine()
    {
        std::string line;
        char c;
        while (read(output, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Closes its input, collects the rest of its output and its exit code.
    int Finish(std::string* rest)
    {
        // Closing the child's input lets a child that reads standard input see end of file.
        // Draining the output before waitpid keeps a child blocked on a full pipe from hanging the
        // wait. The result is the exit code, or -1 if the child did not exit normally.
        if (input >= 0)
            close(input);
        input = -1;
        char buffer[256];
        ssize_t done;
        while ((done = read(output, buffer, sizeof(buffer))) > 0)
            rest->append(buffer, size_t(done));
        close(output);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

bool Start(const std::string& program, const std::vector<std::string>& arguments, Child* child)
{
    int in[2], out[2];
    // O_CLOEXEC keeps every pipe end out of the child. The dup2 actions give it fds 0 and 1 as
    // copies without that flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int error = posix_spawn(&child->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copies of the child's ends so the output pipe reaches end of file once
    // the child exits. The return value reflects only posix_spawn.
    close(in[0]);
    close(out[1]);
    child->input = in[1];
    child->output = out[0];
    return error == 0;
}

// Lists a directory's names without . and ..; a directory that cannot be opened yields an empty
// list. Tests use it to show no temporary file was left.
std::vector<std::string> FolderEntries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

} // namespace

TEST(Resources, WorkedLayoutIsWrittenByteForByte)
{
    scratch::Dir dir("res");
    const std::string path = dir / "example.rsrc";
    ASSERT_TRUE(scratch::WriteFile(path, ""));
    {
        BResources resources;
        // An empty file opens as a resource file with no resources.
        ASSERT_EQ(resources.SetTo(path.c_str()), B_OK);
        EXPECT_EQ(resources.CountResources(), 0);
        ASSERT_EQ(AddWorkedResources(resources), B_OK);
        ASSERT_EQ(resources.Sync(), B_OK);
    }
    Bytes written = ReadBytes(path);
    Bytes expected = WorkedFile();
    // The expected size is the 4-byte file header plus the 0xABB-byte section.
    ASSERT_EQ(written.size(), size_t(4 + 0xABB));
    EXPECT_TRUE(written == expected);
    // On a mismatch the loop names the first differing file offset, which points straight at the
    // field written differently.
    for (size_t i = 0; i < std::min(written.size(), expected.size()); i++) {
        if (written[i] != expected[i]) {
            ADD_FAILURE() << "first difference at file offset " << i;
            break;
        }
    }
}

TEST(Resources, WorkedLayoutReadsBack)
{
    scratch::Dir dir("res");
    const std::string path = dir / "example.rsrc";
    ASSERT_TRUE(WriteBytes(path, WorkedFile()));
    BResources resources(path.c_str());
    ASSERT_EQ(resources.InitCheck(), B_OK);
    ASSERT_EQ(resources.CountResources(), 2);

    type_code type = 0;
    int32 id = 0;
    const char* name = nullptr;
    size_t size = 0;
    // Index 1 is the version because it was the second resource added.
    ASSERT_TRUE(resources.GetResourceInfo(1, &type, &id, &name, &size));
    EXPECT_EQ(type, B_APP_VERSION_TYPE);
    EXPECT_EQ(id, 1);
    EXPECT_STREQ(name, "BEOS:APP_VERSION");
    EXPECT_EQ(size, 680u);
    // Index 2 is past the two resources, so the lookup fails.
    EXPECT_FALSE(resources.GetResourceInfo(2, &type, &id, &name, &size));

    EXPECT_TRUE(resources.HasResource(B_MIME_STRING_TYPE, 1));
    EXPECT_TRUE(resources.HasResource(B_MIME_STRING_TYPE, "BEOS:APP_SIG"));
    // Lookups by id and by name are scoped to the type: the signature's name under the version
    // type finds nothing.
    EXPECT_FALSE(resources.HasResource(B_MIME_STRING_TYPE, 2));
    EXPECT_FALSE(resources.HasResource(B_APP_VERSION_TYPE, "BEOS:APP_SIG"));
    ASSERT_TRUE(resources.GetResourceInfo(B_APP_VERSION_TYPE, "BEOS:APP_VERSION", &id, &size));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(resources.GetResourceInfo(B_MIME_STRING_TYPE, 1, &name, &size));
    EXPECT_STREQ(name, "BEOS:APP_SIG");
    EXPECT_EQ(size, 21u);

    status_t status = B_ERROR;
    Bytes signature = resources.FindResource(B_MIME_STRING_TYPE, 1, &size, &status);
    EXPECT_EQ(status, B_OK);
    EXPECT_EQ(std::string(signature.begin(), signature.end()),
              std::string(kSignature, sizeof(kSignature)));
    EXPECT_TRUE(resources.FindResource(B_APP_VERSION_TYPE, "BEOS:APP_VERSION") == AppVersion());
    // A missing resource sets status to B_ENTRY_NOT_FOUND and size to 0.
    resources.FindResource(B_RAW_TYPE, 1, &size, &status);
    EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
    EXPECT_EQ(size, 0u);

    // Piecewise reads stop at the end of the data.
    char piece[8] = {};
    // "application/" is 12 bytes, so offset 12 returns the 8 bytes "x-vnd.Ex". From offset 18 only
    // 21 - 18 = 3 bytes remain. At 21 or beyond nothing is read, while a negative offset is an
    // error.
    EXPECT_EQ(resources.ReadResource(B_MIME_STRING_TYPE, 1, piece, 12, sizeof(piece)), 8);
    EXPECT_EQ(std::string(piece, 8), "x-vnd.Ex");
    EXPECT_EQ(resources.ReadResource(B_MIME_STRING_TYPE, 1, piece, 18, sizeof(piece)), 3);
    EXPECT_EQ(resources.ReadResource(B_MIME_STRING_TYPE, 1, piece, 21, sizeof(piece)), 0);
    EXPECT_EQ(resources.ReadResource(B_MIME_STRING_TYPE, 1, piece, 1000, sizeof(piece)), 0);
    EXPECT_EQ(resources.ReadResource(B_MIME_STRING_TYPE, 1, piece, -1, 1), B_BAD_VALUE);
    EXPECT_EQ(resources.ReadResource(B_RAW_TYPE, 1, piece, 0, 1), B_ENTRY_NOT_FOUND);
}

TEST(Resources, ElfPlacementFollowsLargestSegmentAlignment)
{
    scratch::Dir dir("res");
    const std::string path = dir / "app";
    const Bytes elf = ExampleElf32();
    ASSERT_TRUE(WriteBytes(path, elf));
    {
        BResources resources(path.c_str());
        ASSERT_EQ(resources.InitCheck(), B_OK);
        EXPECT_EQ(resources.CountResources(), 0);
        ASSERT_EQ(AddWorkedResources(resources), B_OK);
    } // the destructor syncs
    Bytes file = ReadBytes(path);
    // 0x3DB4 rounded up to the 0x1000 load alignment is 0x4000, and the 0xABB-byte section brings
    // the file to 0x4ABB. The section is compared with WorkedSection, so no 'R','S' header
    // precedes it in an executable.
    ASSERT_EQ(file.size(), size_t(0x4ABB));
    EXPECT_TRUE(std::equal(elf.begin(), elf.end(), file.begin()));
    // The gap between the image's end and the section is zero-filled.
    EXPECT_TRUE(std::all_of(file.begin() + 0x3DB4, file.begin() + 0x4000,
                            [](uint8 byte) { return byte == 0; }));
    Bytes section(file.begin() + 0x4000, file.end());
    EXPECT_TRUE(section == WorkedSection());

    // A fresh BResources finds the section again behind the image.
    BResources again(path.c_str());
    ASSERT_EQ(again.InitCheck(), B_OK);
    EXPECT_EQ(again.CountResources(), 2);
    EXPECT_TRUE(again.FindResource(B_APP_VERSION_TYPE, 1) == AppVersion());
}

TEST(Resources, ElfWithoutResourcesOrWithBadHeadersIsJudgedCorrectly)
{
    scratch::Dir dir("res");
    // Smaller segment alignments still place resources on a 32-byte boundary.
    const std::string small = dir / "small";
    ASSERT_TRUE(WriteBytes(small, ExampleElf32(16)));
    {
        BResources resources(small.c_str());
        ASSERT_EQ(resources.InitCheck(), B_OK);
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 5, "x", 1), B_OK);
    }
    Bytes file = ReadBytes(small);
    ASSERT_GT(file.size(), size_t(0x3DC0 + 4));
    // With p_align 16 the section still lands on a 32-byte boundary: 0x3DB4 rounds up to 0x3DC0.
    EXPECT_EQ(Get32(file, 0x3DC0), 0x444F1000u);

    // An alignment above 10 MiB is refused.
    const std::string huge = dir / "huge";
    ASSERT_TRUE(WriteBytes(huge, ExampleElf32(0x2000000)));
    BResources resources;
    // 0x2000000 is 32 MiB, above the limit.
    EXPECT_EQ(resources.SetTo(huge.c_str()), B_BAD_DATA);

    // A segment reaching beyond the end of the file makes the file unusable.
    Bytes broken = ExampleElf32();
    // Offset 52 + 16 is the first program header's p_filesz, now 1 MiB, far past the 0x3DB4-byte
    // file.
    Put32(broken, 52 + 16, 0x100000);
    ASSERT_TRUE(WriteBytes(huge, broken));
    EXPECT_EQ(resources.SetTo(huge.c_str()), B_BAD_DATA);

    // Big-endian files are refused as unsupported, not misread.
    Bytes bigEndian = ExampleElf32();
    // Byte 5 of the ELF identification is EI_DATA, and 2 marks big-endian.
    bigEndian[5] = 2;
    ASSERT_TRUE(WriteBytes(huge, bigEndian));
    EXPECT_EQ(resources.SetTo(huge.c_str()), B_UNSUPPORTED);

    // Junk after the image that is not a resource section is not overwritten.
    Bytes junk = ExampleElf32();
    // resize fills bytes 0x3DB4 to 0x4063 with 0xAB, so where a section would start there is none,
    // and the file must stay exactly as written.
    junk.resize(0x4000 + 100, 0xAB);
    ASSERT_TRUE(WriteBytes(huge, junk));
    EXPECT_EQ(resources.SetTo(huge.c_str()), B_BAD_DATA);
    EXPECT_TRUE(ReadBytes(huge) == junk);
}

TEST(Resources, ProgramCopyRunsWithLargeResourcesAndReadsThemBack)
{
    scratch::Dir dir("res");
    const std::string copy = dir / "probe";
    ASSERT_TRUE(CopyFile(ProbePath(), copy, 0755)) << ProbePath();
    // The 5 MiB resource takes the large-data path; the 300-byte one sits beside it.
    const Bytes large = Pattern(5 * 1024 * 1024, 1);
    const Bytes small = Pattern(300, 2);
    {
        BResources resources(copy.c_str());
        ASSERT_EQ(resources.InitCheck(), B_OK);
        EXPECT_EQ(resources.CountResources(), 0);
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 2100, large.data(), large.size(), "big.zip"),
                  B_OK);
        ASSERT_EQ(resources.AddResource(B_STRING_TYPE, 2002, small.data(), small.size(),
                                        "VQC:configuration"),
                  B_OK);
        ASSERT_EQ(resources.Sync(), B_OK);
        // After Sync the data is read from the new file.
        EXPECT_TRUE(resources.FindResource(B_STRING_TYPE, 2002) == small);
    }
    struct stat st;
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    // The rewrite keeps the copy's 0755 mode.
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    Child child;
    ASSERT_TRUE(Start(copy, {}, &child));
    std::string output;
    // The program runs from the rewritten file and reports the two resources.
    EXPECT_EQ(child.Finish(&output), 0);
    EXPECT_EQ(output, "resource_probe: 2 resources\n");

    BResources resources(copy.c_str());
    ASSERT_EQ(resources.InitCheck(), B_OK);
    ASSERT_EQ(resources.CountResources(), 2);
    EXPECT_TRUE(resources.FindResource(B_STRING_TYPE, 2002) == small);
    Bytes readBack;
    Bytes chunk(70000);
    // Reads the 5 MiB back in 70000-byte pieces until a read returns 0: 74 full pieces, one of
    // 62880 bytes, then the empty read.
    for (off_t offset = 0;; offset += off_t(chunk.size())) {
        ssize_t done = resources.ReadResource(B_RAW_TYPE, 2100, chunk.data(), offset, chunk.size());
        ASSERT_GE(done, 0);
        if (done == 0)
            break;
        readBack.insert(readBack.end(), chunk.begin(), chunk.begin() + done);
    }
    EXPECT_TRUE(readBack == large);

    // The image itself is untouched: resources start at the next 8-byte boundary.
    Bytes original = ReadBytes(ProbePath());
    Bytes file = ReadBytes(copy);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), file.begin()));
    // The section starts at the image size rounded up to 8; an image of 10001 bytes would put it
    // at 10008.
    EXPECT_EQ(Get32(file, (original.size() + 7) / 8 * 8), 0x444F1000u);
}

TEST(Resources, ChunkedWritesEndExactlyAsLongAsTheData)
{
    scratch::Dir dir("res");
    const std::string path = dir / "file";
    ASSERT_TRUE(WriteBytes(path, WorkedFile()));
    const Bytes archive = Pattern(2500, 3);
    {
        BResources resources(path.c_str());
        ASSERT_EQ(resources.InitCheck(), B_OK);
        // Writes of 1024, 1024 and 452 bytes at offsets 0, 1024 and 2048 build the 2500-byte
        // archive.
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 2002, archive.data(), 1024, "hv:help"), B_OK);
        ASSERT_EQ(resources.WriteResource(B_RAW_TYPE, 2002, archive.data() + 1024, 1024, 1024),
                  B_OK);
        ASSERT_EQ(resources.WriteResource(B_RAW_TYPE, 2002, archive.data() + 2048, 2048, 452),
                  B_OK);
        size_t size = 0;
        ASSERT_TRUE(resources.GetResourceInfo(B_RAW_TYPE, 2002, nullptr, &size));
        EXPECT_EQ(size, 2500u);
        // WriteResource only extends resources that exist; an unknown id is an error.
        EXPECT_EQ(resources.WriteResource(B_RAW_TYPE, 9, "x", 0, 1), B_ENTRY_NOT_FOUND);
        // An empty resource grows like any other.
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 10, nullptr, 0), B_OK);
        EXPECT_EQ(resources.ReadResource(B_RAW_TYPE, 10, nullptr, 0, 0), 0);
        ASSERT_EQ(resources.WriteResource(B_RAW_TYPE, 10, "grown", 0, 5), B_OK);
        EXPECT_EQ(resources.WriteResource(B_RAW_TYPE, 2002, "x", -1, 1), B_BAD_VALUE);
    }
    BResources resources(path.c_str());
    // The two worked resources plus ids 2002 and 10.
    ASSERT_EQ(resources.CountResources(), 4);
    size_t size = 0;
    EXPECT_TRUE(resources.FindResource(B_RAW_TYPE, 2002, &size) == archive);
    EXPECT_EQ(size, 2500u);
    Bytes grown = resources.FindResource(B_RAW_TYPE, 10);
    EXPECT_EQ(std::string(grown.begin(), grown.end()), "grown");
}

TEST(Resources, InterleavedGrowthOverwritesAndGapsKeepEveryResourceIntact)
{
    scratch::Dir dir("res");
    const std::string path = dir / "file";
    ASSERT_TRUE(WriteBytes(path, WorkedFile()));
    // Sizes that are not multiples of 1000 leave short final pieces: 307217 bytes end with 217 and
    // 204805 with 805.
    const Bytes first = Pattern(300 * 1024 + 17, 4);
    const Bytes second = Pattern(200 * 1024 + 5, 5);
    BResources resources(path.c_str());
    ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 1, first.data(), 1000), B_OK);
    ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 2, second.data(), 1000), B_OK);
    // Growing resources from the file and from the spool in turn.
    ASSERT_EQ(resources.WriteResource(B_MIME_STRING_TYPE, 1, "X", 0, 1), B_OK);
    // The loop runs until both are complete, writing each in turn so their growth interleaves.
    for (size_t at = 1000; at < first.size() || at < second.size(); at += 1000) {
        if (at < first.size()) {
            ASSERT_EQ(resources.WriteResource(B_RAW_TYPE, 1, first.data() + at, off_t(at),
                                              std::min<size_t>(1000, first.size() - at)),
                      B_OK);
        }
        if (at < second.size()) {
            ASSERT_EQ(resources.WriteResource(B_RAW_TYPE, 2, second.data() + at, off_t(at),
                                              std::min<size_t>(1000, second.size() - at)),
                      B_OK);
        }
    }
    // Overwrite in the middle and write past the end, leaving a zero gap.
    Bytes third = Pattern(100, 6);
    ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 3, third.data(), third.size()), B_OK);
    ASSERT_EQ(resources.WriteResource(B_RAW_TYPE, 3, "abc", 10, 3), B_OK);
    // Writing at offset 200 of a 100-byte resource leaves bytes 100 to 199 zero. The expected copy
    // is built the same way to 203 bytes.
    ASSERT_EQ(resources.WriteResource(B_RAW_TYPE, 3, "end", 200, 3), B_OK);
    memcpy(&third[10], "abc", 3);
    third.resize(200, 0);
    third.insert(third.end(), {'e', 'n', 'd'});

    auto check = [&](BResources& r) {
        EXPECT_TRUE(r.FindResource(B_RAW_TYPE, 1) == first);
        EXPECT_TRUE(r.FindResource(B_RAW_TYPE, 2) == second);
        EXPECT_TRUE(r.FindResource(B_RAW_TYPE, 3) == third);
        Bytes signature = r.FindResource(B_MIME_STRING_TYPE, 1);
        ASSERT_EQ(signature.size(), sizeof(kSignature));
        EXPECT_EQ(signature[0], 'X');
        EXPECT_TRUE(r.FindResource(B_APP_VERSION_TYPE, 1) == AppVersion());
    };
    // Contents are checked while pending, after Sync and through a fresh object, so all three ways
    // of reading must agree.
    check(resources);
    ASSERT_EQ(resources.Sync(), B_OK);
    check(resources);
    BResources again(path.c_str());
    check(again);
}

TEST(Resources, AttachingKeepsOrClobbersExistingResources)
{
    scratch::Dir dir("res");
    const std::string path = dir / "file";
    ASSERT_TRUE(WriteBytes(path, WorkedFile()));
    {
        // false keeps what the file already holds; true below discards it.
        BResources resources(path.c_str(), false);
        ASSERT_EQ(resources.InitCheck(), B_OK);
        ASSERT_EQ(resources.AddResource(B_STRING_TYPE, 2002, "cfg", 4, "VQC:configuration"), B_OK);
    }
    {
        BResources resources(path.c_str());
        // The two worked resources plus the new one, which comes last at index 2.
        ASSERT_EQ(resources.CountResources(), 3);
        const char* name = nullptr;
        type_code type = 0;
        ASSERT_TRUE(resources.GetResourceInfo(2, &type, nullptr, &name, nullptr));
        EXPECT_EQ(type, B_STRING_TYPE);
        EXPECT_STREQ(name, "VQC:configuration");
        EXPECT_TRUE(resources.FindResource(B_APP_VERSION_TYPE, 1) == AppVersion());
    }
    {
        BResources resources(path.c_str(), true);
        ASSERT_EQ(resources.InitCheck(), B_OK);
        EXPECT_EQ(resources.CountResources(), 0);
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 7, "only", 4), B_OK);
    }
    BResources resources(path.c_str());
    ASSERT_EQ(resources.CountResources(), 1);
    const char* name = nullptr;
    ASSERT_TRUE(resources.GetResourceInfo(B_RAW_TYPE, 7, &name, nullptr));
    // A resource added without a name reads back with an empty name, yet a lookup by the empty
    // name finds nothing.
    EXPECT_STREQ(name, "");
    EXPECT_FALSE(resources.HasResource(B_RAW_TYPE, ""));
}

TEST(Resources, RemovingAndReplacingKeepTheOrderOfTheOthers)
{
    scratch::Dir dir("res");
    const std::string path = dir / "file";
    ASSERT_TRUE(WriteBytes(path, WorkedFile()));
    {
        BResources resources(path.c_str());
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 3, "three", 5, "c"), B_OK);
        EXPECT_EQ(resources.RemoveResource(B_MIME_STRING_TYPE, 1), B_OK);
        // A second removal of the same resource reports that it is gone.
        EXPECT_EQ(resources.RemoveResource(B_MIME_STRING_TYPE, 1), B_ENTRY_NOT_FOUND);
        EXPECT_FALSE(resources.HasResource(B_MIME_STRING_TYPE, "BEOS:APP_SIG"));
        // Replacing keeps the position and takes the new name and data.
        ASSERT_EQ(resources.AddResource(B_APP_VERSION_TYPE, 1, "v2", 2, "renamed"), B_OK);
        EXPECT_EQ(resources.CountResources(), 2);
    }
    BResources resources(path.c_str());
    ASSERT_EQ(resources.CountResources(), 2);
    type_code type = 0;
    const char* name = nullptr;
    size_t size = 0;
    // With the signature gone, the replaced version moves up to index 0 and the raw resource
    // follows at index 1.
    ASSERT_TRUE(resources.GetResourceInfo(0, &type, nullptr, &name, &size));
    EXPECT_EQ(type, B_APP_VERSION_TYPE);
    EXPECT_STREQ(name, "renamed");
    EXPECT_EQ(size, 2u);
    ASSERT_TRUE(resources.GetResourceInfo(1, &type, nullptr, &name, &size));
    EXPECT_EQ(type, B_RAW_TYPE);
    EXPECT_STREQ(name, "c");

    // Removing the last resource of an executable leaves the plain image.
    const std::string app = dir / "app";
    const Bytes elf = ExampleElf32();
    ASSERT_TRUE(WriteBytes(app, elf));
    {
        BResources r(app.c_str());
        ASSERT_EQ(r.AddResource(B_RAW_TYPE, 1, "x", 1), B_OK);
    }
    {
        BResources r(app.c_str());
        ASSERT_EQ(r.RemoveResource(B_RAW_TYPE, 1), B_OK);
    }
    // The image comes back byte for byte, with no section or padding left after 0x3DB4.
    EXPECT_TRUE(ReadBytes(app) == elf);
}

TEST(Resources, WritingIntoARunningProgramReplacesTheFile)
{
    scratch::Dir dir("res");
    const std::string copy = dir / "probe";
    ASSERT_TRUE(CopyFile(ProbePath(), copy, 0750));
    Child child;
    ASSERT_TRUE(Start(copy, {"wait"}, &child));
    // The test expects "ready" from the probe when started with "wait". Reading that line first
    // makes sure it is running before anything is written.
    ASSERT_EQ(child.ReadLine(), "ready");

    // Writing in place is refused while the program runs.
    int fd = open(copy.c_str(), O_WRONLY);
    // Linux refuses to open a running executable for writing with ETXTBSY, so the later Sync
    // cannot succeed by writing into this file.
    EXPECT_LT(fd, 0);
    EXPECT_EQ(errno, ETXTBSY);
    if (fd >= 0)
        close(fd);

    const Bytes data = Pattern(64 * 1024, 7);
    {
        BResources resources(copy.c_str());
        ASSERT_EQ(resources.InitCheck(), B_OK);
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 2001, data.data(), data.size(), "Unvelquor"),
                  B_OK);
        EXPECT_EQ(resources.Sync(), B_OK);
    }
    int status = 0;
    // WNOHANG returns 0 while the child has not exited.
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0); // still running

    struct stat st;
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    // The file now at the path carries the original 0750 mode.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    BResources resources(copy.c_str());
    ASSERT_EQ(resources.CountResources(), 1);
    EXPECT_TRUE(resources.FindResource(B_RAW_TYPE, 2001) == data);

    // The running program still sees the image it was started from.
    std::string output;
    // The running probe reports 0 resources, the count of the image it was started from.
    EXPECT_EQ(child.Finish(&output), 0);
    EXPECT_EQ(output, "resource_probe: 0 resources\n");
    // A new start sees the new resources.
    Child second;
    ASSERT_TRUE(Start(copy, {}, &second));
    output.clear();
    EXPECT_EQ(second.Finish(&output), 0);
    EXPECT_EQ(output, "resource_probe: 1 resources\n");
}

TEST(Resources, SyncKeepsExtendedAttributesAndLeavesNoTemporaryFiles)
{
    scratch::Dir dir("res");
    const std::string path = dir / "file";
    ASSERT_TRUE(WriteBytes(path, WorkedFile()));
    const char type[] = "RTSCapplication/x-vnd.Be-elfexecutable";
    // Skipped on file systems without user attributes.
    if (setxattr(path.c_str(), "user.haiku.BEOS:TYPE", type, sizeof(type), 0) != 0)
        GTEST_SKIP() << "no extended attributes here";
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        BResources resources(path.c_str());
        // With nothing pending Sync leaves the file alone, shown by the unchanged inode.
        EXPECT_EQ(resources.Sync(), B_OK); // nothing pending: the file is left alone
        struct stat same;
        ASSERT_EQ(stat(path.c_str(), &same), 0);
        EXPECT_EQ(same.st_ino, before.st_ino);
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 1, "x", 1), B_OK);
    }
    char value[128] = {};
    // After the destructor's Sync writes the new resource, the attribute still has its exact value
    // and length.
    ASSERT_EQ(getxattr(path.c_str(), "user.haiku.BEOS:TYPE", value, sizeof(value)),
              ssize_t(sizeof(type)));
    EXPECT_EQ(memcmp(value, type, sizeof(type)), 0);
    // Only the file itself remains, so no temporary file is left beside it.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"file"});
}

TEST(Resources, FilesThatCannotBeUsedAreRefusedAndLeftAlone)
{
    scratch::Dir dir("res");
    BResources resources;
    EXPECT_EQ(resources.SetTo((dir / "missing").c_str()), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(resources.InitCheck(), B_ENTRY_NOT_FOUND);
    // After a failed SetTo, later calls return the same error.
    EXPECT_EQ(resources.AddResource(B_RAW_TYPE, 1, "x", 1), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(resources.SetTo(nullptr), B_BAD_VALUE);
    // A null path and a directory are both B_BAD_VALUE rather than B_BAD_DATA.
    EXPECT_EQ(resources.SetTo(dir.Path().c_str()), B_BAD_VALUE);

    // A file of another kind is refused, or taken over only when clobbering.
    const std::string text = dir / "notes.txt";
    ASSERT_TRUE(scratch::WriteFile(text, "just some text\n"));
    EXPECT_EQ(resources.SetTo(text.c_str()), B_BAD_DATA);
    // Unset after a refused SetTo leaves the text untouched.
    resources.Unset();
    EXPECT_EQ(scratch::ReadFile(text), "just some text\n");
    ASSERT_EQ(resources.SetTo(text.c_str(), true), B_OK);
    resources.Unset();
    // Clobbering turns the file into an empty resource file: the four-byte header alone.
    EXPECT_EQ(scratch::ReadFile(text), std::string("RS\0\0", 4));

    // Bad arguments.
    const std::string path = dir / "file";
    ASSERT_TRUE(WriteBytes(path, WorkedFile()));
    ASSERT_EQ(resources.SetTo(path.c_str()), B_OK);
    // Null data with a nonzero size, and a name one byte over kMaxResourceNameLength, are refused.
    // After Unset the file still equals WorkedFile.
    EXPECT_EQ(resources.AddResource(B_RAW_TYPE, 1, nullptr, 5), B_BAD_VALUE);
    std::string longName(BResources::kMaxResourceNameLength + 1, 'n');
    EXPECT_EQ(resources.AddResource(B_RAW_TYPE, 1, "x", 1, longName.c_str()), B_BAD_VALUE);
    resources.Unset();
    EXPECT_TRUE(ReadBytes(path) == WorkedFile());
}

TEST(Resources, CorruptedSectionsAreRejectedCleanly)
{
    scratch::Dir dir("res");
    const std::string path = dir / "bad";
    const Bytes good = WorkedFile();
    // Every refusal is also checked to leave the file byte for byte as written. The cut lengths
    // below fall in the file header, section header, start of the index, middle of the index,
    // start of the signature data, the info table and the last byte.
    auto refused = [&](const Bytes& bytes) {
        EXPECT_TRUE(WriteBytes(path, bytes));
        BResources resources;
        status_t status = resources.SetTo(path.c_str());
        resources.Unset();
        EXPECT_TRUE(ReadBytes(path) == bytes); // nothing written back
        return status;
    };
    // Truncated anywhere.
    for (size_t length : {size_t(5), size_t(0x30), size_t(0x48), size_t(0x200), size_t(0x7B0),
                          size_t(0xA70), good.size() - 1})
        EXPECT_EQ(refused(Bytes(good.begin(), good.begin() + length)), B_BAD_DATA) << length;

    // R is the length of the file header, added to every section offset.
    const size_t R = 4;
    Bytes bad = good;
    // The flipped bit sits 20 bytes into the info table.
    bad[R + 0xA69 + 20] ^= 0x20; // a name byte: the checksum no longer matches
    EXPECT_EQ(refused(bad), B_BAD_DATA);

    bad = good;
    // Offset 0xC8 is the signature's data offset; the ones after it change its size and the info
    // table's offset and size.
    Put32(bad, R + 0xC8, 0xFFFFFF00); // a data offset outside the file
    EXPECT_EQ(refused(bad), B_BAD_DATA);
    bad = good;
    Put32(bad, R + 0xCC, 0x7FFFFFFF); // a data size outside the file
    EXPECT_EQ(refused(bad), B_BAD_DATA);
    bad = good;
    Put32(bad, R + 0xBC, 0xFFFFFFF0); // info table outside the file
    EXPECT_EQ(refused(bad), B_BAD_DATA);
    bad = good;
    Put32(bad, R + 0xC0, 0xFFFFFFF0);
    EXPECT_EQ(refused(bad), B_BAD_DATA);

    // The resource count at R + 4 is replaced with values too large for the worked layout.
    for (uint32 count : {uint32(10001), uint32(0x7FFFFFFF), uint32(0xFFFFFFFF), uint32(200)}) {
        bad = good;
        Put32(bad, R + 4, count);
        EXPECT_EQ(refused(bad), B_BAD_DATA) << count;
    }
    for (size_t field :
         {size_t(0x08), size_t(0x0C), size_t(0x44), size_t(0x48), size_t(0x50), size_t(0x54)}) {
        bad = good;
        // Each of these index fields moved by four no longer agrees with the layout.
        Put32(bad, R + field, Get32(good, R + field) + 4);
        EXPECT_EQ(refused(bad), B_BAD_DATA) << field;
    }
    bad = good;
    // 0x00104F44 is the section's first word in the opposite byte order, reported as unsupported
    // rather than bad.
    Put32(bad, R, 0x00104F44); // byte-swapped magic
    EXPECT_EQ(refused(bad), B_UNSUPPORTED);
    bad = good;
    Put32(bad, R, 0x12345678);
    EXPECT_EQ(refused(bad), B_BAD_DATA);

    // Both info entries naming resource 1 (checksum fixed up): a duplicate is refused.
    bad = good;
    // The second info entry now names index 1 as well. The checksum is redone so the duplicate is
    // the only possible reason for refusal.
    Put32(bad, R + 0xA69 + 0x27 + 4, 1);
    // The checksum sums the first 72 bytes of the info table as big-endian words with wraparound,
    // adds 0xFFFF and is stored at table byte 74.
    uint32 sum = 0;
    for (size_t i = 0; i + 4 <= 72; i += 4)
        sum += (uint32(bad[R + 0xA69 + i]) << 24) | (uint32(bad[R + 0xA69 + i + 1]) << 16) |
               (uint32(bad[R + 0xA69 + i + 2]) << 8) | bad[R + 0xA69 + i + 3];
    sum += 0xFFFF;
    Put32(bad, R + 0xA69 + 74, sum);
    EXPECT_EQ(refused(bad), B_BAD_DATA);
}

TEST(Resources, InfoEntriesThatNameNoResourceAreIgnored)
{
    scratch::Dir dir("res");
    const std::string path = dir / "file";
    // Resource 2 points at index 9: it is ignored, so resource 2 has no entry and is dropped.
    Bytes bytes = WorkedFile();
    const size_t table = 4 + 0xA69;
    // Index 9 is past the two resources, so the entry matches none of them.
    Put32(bytes, table + 0x27 + 4, 9);
    uint32 sum = 0;
    for (size_t i = 0; i + 4 <= 72; i += 4)
        sum += (uint32(bytes[table + i]) << 24) | (uint32(bytes[table + i + 1]) << 16) |
               (uint32(bytes[table + i + 2]) << 8) | bytes[table + i + 3];
    Put32(bytes, table + 74, sum + 0xFFFF);
    ASSERT_TRUE(WriteBytes(path, bytes));
    BResources resources(path.c_str());
    ASSERT_EQ(resources.InitCheck(), B_OK);
    // The entry is skipped, and resource 2, left without an info entry, is dropped, so only the
    // signature remains.
    EXPECT_EQ(resources.CountResources(), 1);
    EXPECT_TRUE(resources.HasResource(B_MIME_STRING_TYPE, 1));
    EXPECT_FALSE(resources.HasResource(B_APP_VERSION_TYPE, 1));
}

TEST(Resources, FullDiskLosesNothing)
{
    scratch::Dir dir("res");
    const std::string mountPoint = dir / "small";
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
    // Mounting needs privileges, so the test is skipped where it fails.
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    const std::string path = mountPoint + "/file";
    {
        ASSERT_TRUE(WriteBytes(path, WorkedFile()));
        BResources resources(path.c_str());
        ASSERT_EQ(resources.InitCheck(), B_OK);
        const Bytes big = Pattern(1024 * 1024, 8);
        // 1 MiB cannot fit in the 256 KiB file system, so the Sync must fail.
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 1, big.data(), big.size()), B_OK);
        EXPECT_EQ(resources.Sync(), B_DEVICE_FULL);
        // The original file is unchanged and no temporary file is left on the small file system.
        EXPECT_TRUE(ReadBytes(path) == WorkedFile());
        EXPECT_EQ(FolderEntries(mountPoint), std::vector<std::string>{"file"});
        // The pending change is still there and can be taken back.
        EXPECT_TRUE(resources.FindResource(B_RAW_TYPE, 1) == big);
        ASSERT_EQ(resources.RemoveResource(B_RAW_TYPE, 1), B_OK);
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 1, "ok", 2), B_OK);
        EXPECT_EQ(resources.Sync(), B_OK);
    }
    BResources resources(path.c_str());
    // The two worked resources plus the small replacement.
    EXPECT_EQ(resources.CountResources(), 3);
    // Unset first so no open descriptor keeps the mount busy.
    resources.Unset();
    EXPECT_EQ(umount(mountPoint.c_str()), 0);
}

TEST(Resources, SectionPlacedAtAPageBoundaryByAnotherWriterIsFound)
{
    scratch::Dir dir("res");
    const std::string copy = dir / "probe";
    ASSERT_TRUE(CopyFile(ProbePath(), copy, 0755)) << ProbePath();
    const Bytes data = Pattern(5000, 3);
    {
        BResources resources(copy.c_str());
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 2100, data.data(), data.size(), "item"), B_OK);
        ASSERT_EQ(resources.Sync(), B_OK);
    }
    // Move the section from where this writer put it to the next 4096-byte boundary, as a
    // writer that used a page alignment would have placed it.
    Bytes file = ReadBytes(copy);
    // This writer put the section at the image size rounded up to 8. An image of 10001 bytes gives
    // 10008, and the next 4096 boundary is 12288.
    size_t start = ReadBytes(ProbePath()).size();
    start = (start + 7) / 8 * 8;
    ASSERT_LT(start, file.size());
    ASSERT_EQ(uint32(file[start]) | uint32(file[start + 1]) << 8 | uint32(file[start + 2]) << 16 |
                  uint32(file[start + 3]) << 24,
              0x444F1000u);
    size_t page = (start / 4096 + 1) * 4096;
    // Zero padding up to the page boundary, then the whole section unchanged. The same
    // WorkedSection bytes work at file offset 4 and at 0x4000, so offsets inside a section are
    // relative to its start and the moved copy stays valid.
    Bytes moved(file.begin(), file.begin() + start);
    moved.resize(page, 0);
    moved.insert(moved.end(), file.begin() + start, file.end());
    ASSERT_TRUE(WriteBytes(copy, moved));

    BResources resources(copy.c_str());
    ASSERT_EQ(resources.InitCheck(), B_OK);
    EXPECT_TRUE(resources.FindResource(B_RAW_TYPE, 2100) == data);
}

TEST(Resources, ElfHeaderShorterThanItsOwnFieldsIsRefusedAndLeftAlone)
{
    // A 32-bit header whose e_ehsize (34) is below the 52 bytes it occupies: a rewrite
    // that copied only the declared header would lose the header's own fields.
    Bytes file = {0x7f, 0x45, 0x4c, 0x46, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x1d,
                  0x2a, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5e, 0x22, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    scratch::Dir dir("res");
    const std::string path = dir / "short-header";
    ASSERT_TRUE(WriteBytes(path, file));
    {
        BResources resources;
        // The header is refused, and a following AddResource on the same object must not succeed
        // either.
        EXPECT_EQ(resources.SetTo(path.c_str()), B_BAD_DATA);
        EXPECT_NE(resources.AddResource(B_RAW_TYPE, 77, "data", 4, "x"), B_OK);
    }
    // Nothing was written back, not even by the destructor.
    EXPECT_TRUE(ReadBytes(path) == file);
}

TEST(Resources, StreamedResourcesAreWrittenStraightIntoTheNewFile)
{
    scratch::Dir dir("res");
    const std::string path = dir / "file";
    ASSERT_TRUE(WriteBytes(path, WorkedFile()));
    const Bytes data = Pattern(3 * 1024 * 1024 + 123, 21);
    const Bytes head = Pattern(16, 22);
    const Bytes late = Pattern(8, 23);
    // The expected data is the stream with its first 16 bytes replaced by head and the 8 bytes at
    // size - 40 by late.
    Bytes expected = data;
    std::copy(head.begin(), head.end(), expected.begin());
    std::copy(late.begin(), late.end(), expected.end() - 40);
    // Counts producer runs: exactly one, at Sync, and none from the destructor afterwards.
    int calls = 0;
    {
        BResources resources(path.c_str());
        ASSERT_EQ(resources.InitCheck(), B_OK);
        ASSERT_EQ(resources.AddStreamedResource(
                      B_RAW_TYPE, 7, "streamed",
                      [&](BResourceSink& sink) -> status_t {
                          calls++;
                          // 3145851 bytes go out in 100000-byte writes: 31 full ones and a last of
                          // 45851.
                          for (size_t at = 0; at < data.size(); at += 100000) {
                              const size_t part = std::min<size_t>(100000, data.size() - at);
                              status_t status = sink.Write(data.data() + at, part);
                              if (status != B_OK)
                                  return status;
                          }
                          // One patch on bytes long written out, one on bytes still held.
                          status_t status = sink.WriteAt(0, head.data(), head.size());
                          if (status == B_OK)
                              status = sink.WriteAt(data.size() - 40, late.data(), late.size());
                          // Nothing past the end can be patched.
                          if (status == B_OK &&
                              sink.WriteAt(data.size() - 4, late.data(), late.size()) == B_OK)
                              return B_ERROR;
                          return status;
                      }),
                  B_OK);
        // Before the Sync the resource exists but holds nothing yet.
        size_t size = 1;
        ASSERT_TRUE(resources.GetResourceInfo(B_RAW_TYPE, 7, nullptr, &size));
        EXPECT_EQ(size, 0u);
        // While pending, a streamed resource cannot be written piecewise.
        EXPECT_EQ(resources.WriteResource(B_RAW_TYPE, 7, "x", 0, 1), B_NOT_ALLOWED);
        ASSERT_EQ(resources.Sync(), B_OK);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(resources.FindResource(B_RAW_TYPE, 7) == expected);
    }
    BResources resources(path.c_str());
    ASSERT_EQ(resources.InitCheck(), B_OK);
    // The two worked resources plus the streamed one.
    EXPECT_EQ(resources.CountResources(), 3);
    EXPECT_TRUE(resources.FindResource(B_RAW_TYPE, 7) == expected);
    const char* name = nullptr;
    ASSERT_TRUE(resources.GetResourceInfo(B_RAW_TYPE, 7, &name, nullptr));
    EXPECT_STREQ(name, "streamed");
    EXPECT_TRUE(resources.FindResource(B_MIME_STRING_TYPE, 1) ==
                Bytes(kSignature, kSignature + sizeof(kSignature)));
    EXPECT_EQ(calls, 1);
}

TEST(Resources, AFailingProducerLeavesTheFileAsItWasAndCanBeDiscarded)
{
    scratch::Dir dir("res");
    const std::string path = dir / "file";
    ASSERT_TRUE(WriteBytes(path, WorkedFile()));
    BResources resources(path.c_str());
    ASSERT_EQ(resources.InitCheck(), B_OK);
    // The producer writes 2 MiB into the sink and then fails.
    ASSERT_EQ(resources.AddStreamedResource(B_RAW_TYPE, 8, nullptr,
                                            [](BResourceSink& sink) {
                                                const Bytes some = Pattern(2 << 20, 3);
                                                sink.Write(some.data(), some.size());
                                                return status_t(B_IO_ERROR);
                                            }),
              B_OK);
    // An empty producer is refused at once.
    EXPECT_EQ(resources.AddStreamedResource(B_RAW_TYPE, 9, nullptr, BResourceProducer()),
              B_BAD_VALUE);
    // Sync returns the producer's status. The file stays as it was and no temporary file remains.
    EXPECT_EQ(resources.Sync(), B_IO_ERROR);
    EXPECT_TRUE(ReadBytes(path) == WorkedFile());
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"file"});
    // Dropped, the change is never written, not even on the way out.
    resources.DiscardChanges();
    // After DiscardChanges the object is unset, so its destructor has nothing to write.
    EXPECT_EQ(resources.InitCheck(), B_NO_INIT);
    EXPECT_TRUE(ReadBytes(path) == WorkedFile());
}

TEST(Resources, SyncInPlaceRewritesTheResourcesOverTheFileItself)
{
    scratch::Dir dir("res");
    const std::string copy = dir / "probe";
    ASSERT_TRUE(CopyFile(ProbePath(), copy, 0755)) << ProbePath();
    const Bytes icon = Pattern(3000, 3);
    {
        BResources resources(copy.c_str());
        ASSERT_EQ(resources.AddResource(B_RAW_TYPE, 101, icon.data(), icon.size(), "icon"), B_OK);
        ASSERT_EQ(resources.Sync(), B_OK);
    }
    struct stat before;
    ASSERT_EQ(stat(copy.c_str(), &before), 0);
    // Growing, shrinking and replacing: each time the same file, its image kept, every
    // resource intact, and no other file beside it.
    const size_t sizes[] = {200000, 10, 5000};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        // uint8(size) gives the seeds 64, 10 and 136 for the three sizes.
        const Bytes configuration = Pattern(size, uint8(size));
        {
            BResources resources(copy.c_str());
            ASSERT_EQ(resources.AddResource(B_STRING_TYPE, 2002, configuration.data(),
                                            configuration.size(), "VQC:configuration"),
                      B_OK);
            // SyncInPlace writes into the same file, so the inode checked below must not change.
            ASSERT_EQ(resources.SyncInPlace(), B_OK);
            EXPECT_TRUE(resources.FindResource(B_RAW_TYPE, 101) == icon);
        }
        struct stat after;
        ASSERT_EQ(stat(copy.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, 0755u);
        BResources resources(copy.c_str());
        ASSERT_EQ(resources.InitCheck(), B_OK);
        EXPECT_EQ(resources.CountResources(), 2);
        EXPECT_TRUE(resources.FindResource(B_RAW_TYPE, 101) == icon);
        EXPECT_TRUE(resources.FindResource(B_STRING_TYPE, 2002) == configuration);
        Child child;
        ASSERT_TRUE(Start(copy, {}, &child));
        std::string output;
        EXPECT_EQ(child.Finish(&output), 0);
        EXPECT_EQ(output, "resource_probe: 2 resources\n");
        // Exactly one directory entry: no temporary file sits beside the program.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(Resources, CutOffFileSaysHowLongItShouldBe)
{
    scratch::Dir dir("res");
    const std::string path = dir / "cut";
    const Bytes good = WorkedFile();
    struct Case {
        size_t length;
        bool incomplete;
        uint64 expected; // at least this long
    };
    // Cut in the data or the info table: the whole length is known; in the index: at least
    // the index; before the header is whole: nothing is known.
    const Case cases[] = {
        {good.size() - 1, true, good.size()},
        {0xA70, true, good.size()},
        {0x7B0, true, good.size()},
        {0x200, true, 4 + 0x644},
        {0x30, false, 0},
        {good.size(), false, 0},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.length);
        ASSERT_TRUE(WriteBytes(path, Bytes(good.begin(), good.begin() + one.length)));
        BResources resources;
        // SetTo succeeds only for the uncut file.
        EXPECT_EQ(resources.SetTo(path.c_str()) == B_OK,
                  !one.incomplete && one.length == good.size());
        uint64 have = 0;
        uint64 expected = 0;
        // IsIncomplete reports the bytes present and the length the file should have. A cut at
        // 0x200, inside the index, expects 4 + 0x644; a cut at 0x30, in the section header, knows
        // nothing; the whole file is not incomplete.
        EXPECT_EQ(resources.IsIncomplete(&have, &expected), one.incomplete);
        if (one.incomplete) {
            EXPECT_EQ(have, one.length);
            EXPECT_EQ(expected, one.expected);
        }
    }
}
