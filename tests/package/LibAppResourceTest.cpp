/*
 * Tests a resource file wrapper that stores a file or folder as a zip archive resource and unpacks
 * it again, along with plain resource lookup, string reading and copying between files. Most tests
 * build a tree, store it with AddEntry under a chosen id and close that handle. They then reopen
 * the file read-only, extract with ExtractEntry and compare Snapshot maps of source and result.
 * TempListing taken before and after checks that neither storing nor unpacking leaves anything in
 * the temporary folder. Failure tests feed misnamed, corrupt or hand-made hostile archives and
 * check that nothing is written at the destination or around it.
 */
#include "LibAppResource.h"

#include "../lib/TestMount.h"
#include "ArchiveFixtures.h"
#include "Configuration.h"
#include "LibArchive.h"
#include "Node.h"
#include "Scratch.h"
#include "StopContext.h"
#include "TypeConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using fixtures::EnvGuard;
using fixtures::Snapshot;
using fixtures::TempListing;

namespace
{

// Archive resources all use the schema's archive type, so the helpers below default to it.
constexpr type_code kRaw = config::kArchiveResourceType;

// An empty file, which becomes a standalone resource file.
std::string NewResourceFile(const scratch::Dir& dir, const std::string& leaf = "pkg.rsrc")
{
    std::string path = dir / leaf;
    scratch::WriteFile(path, "");
    return path;
}

std::string ResourceBytes(const std::string& file, int32 id, type_code type = kRaw)
{
    // A fresh read-only handle, so the bytes come from the file as written and not from a handle
    // still open for writing.
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    std::vector<uint8> bytes = resources.FindResource(type, id);
    return std::string(bytes.begin(), bytes.end());
}

void PutResource(const std::string& file, int32 id, const std::string& bytes, const char* name,
                 type_code type = kRaw)
{
    // The handle goes out of scope when this returns, before any caller opens the file again.
    LibAppResource resources(file.c_str(), B_READ_WRITE);
    ASSERT_TRUE(resources.IsAttached());
    ASSERT_EQ(resources.AddResource(type, id, bytes.data(), bytes.size(), name), B_OK);
}

// A folder tree to store: files, an empty folder, a nested folder.
void MakeTree(const std::string& root)
{
    scratch::WriteFile(root + "/readme.txt", "read me\n");
    // Noise bytes do not compress, so the archive holds at least one entry that deflating cannot
    // shrink.
    scratch::WriteFile(root + "/bin/tool", fixtures::NoiseBytes(5000));
    scratch::WriteFile(root + "/lib/deep/er/data", "deep");
    // An empty folder checks that folders holding no files survive the round trip too.
    std::filesystem::create_directories(root + "/empty");
}

} // namespace

TEST(LibAppResource, AddsAFolderAndExtractsTheSameTree)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    MakeTree(work / "Product");
    const auto temp = TempListing();
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        // The resource name Product matches the archive's top entry, which is the leaf extraction
        // looks for.
        ASSERT_TRUE(resources.AddEntry((work / "Product").c_str(), 2100, "Product"));
    }
    EXPECT_EQ(TempListing(), temp);

    std::filesystem::create_directories(work / "dest");
    {
        LibAppResource resources(file.c_str(), B_READ_ONLY);
        const char* name = nullptr;
        // The size pointer may be null when only the name is wanted.
        ASSERT_TRUE(resources.GetResourceInfo(kRaw, 2100, &name, nullptr));
        EXPECT_STREQ(name, "Product");
        // True asks for unpacking; the destination path ends in the leaf under which the tree
        // appears.
        ASSERT_TRUE(resources.ExtractEntry(2100, (work / "dest/Product").c_str(), true));
    }
    // Snapshot maps relative paths to kind, contents or link target, so any missing, extra or
    // changed entry fails the comparison.
    EXPECT_EQ(Snapshot(work / "dest/Product"), Snapshot(work / "Product"));
    EXPECT_EQ(TempListing(), temp);
}

TEST(LibAppResource, StoredArchiveEntriesAllBeginWithTheLeaf)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    MakeTree(work / "Product");
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry((work / "Product").c_str(), 2101, "Product"));
    }
    // Unpacked as it is stored, the archive holds the folder and nothing beside it.
    scratch::WriteFile(work / "raw/p.zip", ResourceBytes(file, 2101));
    // A general unzip of the raw resource bytes must produce only the Product folder beside the
    // copied archive, which shows every stored path begins with the leaf.
    ASSERT_TRUE(LibUnzip((work / "raw/p.zip").c_str(), (work / "raw").c_str()));
    std::set<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(work / "raw"))
        top.insert(entry.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"Product", "p.zip"}));
}

TEST(LibAppResource, AddedResourceIsExactlyAsLongAsTheArchive)
{
    // A 2500-byte archive: stored in pieces of 1024, 1024 and 452 bytes.
    scratch::Dir work;
    std::string size;
    // Starts the payload 200 bytes under the wanted archive size, leaving room for the zip
    // headers.
    size_t payload = 2500 - 200;
    std::string archive;
    // Noise barely compresses, so the archive grows about a byte per payload byte; each pass adds
    // the shortfall, for example a 2480-byte archive raises the payload by 20, and four passes are
    // allowed to land on exactly 2500.
    for (int attempt = 0; attempt < 4; attempt++) {
        scratch::WriteFile(work / "src/blob", fixtures::NoiseBytes(payload));
        // The probe is deleted so every pass writes a fresh archive.
        std::filesystem::remove(work / "probe.zip");
        ASSERT_TRUE(LibZip((work / "probe.zip").c_str(), (work / "src/blob").c_str(), 9));
        archive = scratch::ReadFile(work / "probe.zip");
        if (archive.size() == 2500)
            break;
        payload += 2500 - archive.size();
    }
    ASSERT_EQ(archive.size(), 2500u);

    const std::string file = NewResourceFile(work);
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry((work / "src/blob").c_str(), 2100, "blob"));
        size_t stored = 0;
        ASSERT_TRUE(resources.GetResourceInfo(kRaw, 2100, nullptr, &stored));
        // The stored resource must be exactly the archive's length, not rounded up to a whole
        // piece.
        EXPECT_EQ(stored, 2500u);
    }
    std::filesystem::create_directories(work / "out");
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    ASSERT_TRUE(resources.ExtractEntry(2100, (work / "out/blob").c_str(), true));
    // Unpacking yields the payload of the last pass, since NoiseBytes with the same seed repeats
    // the same bytes.
    EXPECT_EQ(scratch::ReadFile(work / "out/blob"), fixtures::NoiseBytes(payload));
}

TEST(LibAppResource, ExtractionWithoutUnpackingGivesTheRawBytes)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    const std::string bytes = fixtures::NoiseBytes(200000, 7);
    PutResource(file, 2200, bytes, "anything/with/slashes");
    const auto temp = TempListing();
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    // False skips unpacking and writes the resource bytes to the path as they are, so the slashes
    // in the name play no part.
    ASSERT_TRUE(resources.ExtractEntry(2200, (work / "raw.bin").c_str(), false));
    EXPECT_EQ(scratch::ReadFile(work / "raw.bin"), bytes);
    EXPECT_EQ(TempListing(), temp);
}

TEST(LibAppResource, TrailingPaddingExtractsLikeNone)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    MakeTree(work / "Item");
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry((work / "Item").c_str(), 2100, "Item"));
    }
    std::string padded = ResourceBytes(file, 2100);
    // Rounds up to the next multiple of 1024 with zero bytes, and an exact multiple still gains a
    // full 1024: 3000 becomes 3072, and 2048 becomes 3072 too.
    padded.resize((padded.size() / 1024 + 1) * 1024, '\0');
    // Stored over the same id, so extraction has to cope with zeros after the archive's end.
    PutResource(file, 2100, padded, "Item");

    std::filesystem::create_directories(work / "out");
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    ASSERT_TRUE(resources.ExtractEntry(2100, (work / "out/Item").c_str(), true));
    EXPECT_EQ(Snapshot(work / "out/Item"), Snapshot(work / "Item"));
}

TEST(LibAppResource, HostileNamesWithLinksAndAttributesRoundTrip)
{
    scratch::Dir work;
    // Used for the resource file, the stored folder, a file inside it and the destination, so
    // every path the code builds contains it.
    const std::string leaf = fixtures::kHostileName;
    const std::string file = NewResourceFile(work, leaf + ".rsrc");
    const std::string item = work / leaf;
    scratch::WriteFile(item + "/" + leaf, "inner");
    scratch::WriteFile(item + "/sub/file", "sub");
    // A relative link inside the tree, which must arrive as a link rather than as a copy of its
    // target.
    std::filesystem::create_symlink("sub/file", item + "/link");
    BNode node((item + "/" + leaf).c_str());
    // Writes a two-byte string attribute, "x" and its terminating zero, on the inner file.
    ASSERT_EQ(node.WriteAttr("Kind", B_STRING_TYPE, 0, "x", 2), 2);
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry(item.c_str(), 2100, leaf.c_str()));
    }
    const std::string dest = work / ("into " + leaf);
    std::filesystem::create_directories(dest);
    const auto temp = TempListing();
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    ASSERT_TRUE(resources.ExtractEntry(2100, (dest + "/" + leaf).c_str(), true));
    // The tree and the link arrive; attributes inside items are not stored by the tool.
    EXPECT_EQ(Snapshot(dest + "/" + leaf), Snapshot(item));
    // Checks directly that the link itself, not a copy of its target, sits at the destination.
    EXPECT_TRUE(std::filesystem::is_symlink(dest + "/" + leaf + "/link"));
    EXPECT_EQ(TempListing(), temp);
}

TEST(LibAppResource, FailuresAreReportedAndLeaveNothingBehind)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    scratch::WriteFile(work / "src/Real", "payload");
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry((work / "src/Real").c_str(), 2100, "Real"));
    }
    // The archive holds "Real"; a resource named otherwise finds no entry to move.
    PutResource(file, 2101, ResourceBytes(file, 2100), "Other");
    // A name of two dots must not be taken as a step up to the parent folder.
    PutResource(file, 2102, ResourceBytes(file, 2100), "..");
    // Bytes that are no zip archive, under a name that does match.
    PutResource(file, 2103, "not a zip archive", "Real");
    const auto temp = TempListing();

    LibAppResource resources(file.c_str(), B_READ_ONLY);
    // An id with no resource at all.
    EXPECT_FALSE(resources.ExtractEntry(2999, (work / "absent").c_str(), true));
    EXPECT_FALSE(resources.ExtractEntry(2101, (work / "Other").c_str(), true));
    EXPECT_FALSE(resources.ExtractEntry(2102, (work / "dots").c_str(), true));
    EXPECT_FALSE(resources.ExtractEntry(2103, (work / "bad").c_str(), true));
    // The destination's parent does not exist, and extraction does not create it.
    EXPECT_FALSE(resources.ExtractEntry(2100, (work / "no/such/folder/Real").c_str(), true));
    EXPECT_FALSE(resources.ExtractEntry(2100, nullptr, true));
    // No attempt leaves anything behind under its destination name, including the first folder of
    // the missing path.
    for (const char* leaf : {"absent", "Other", "dots", "bad", "no"})
        EXPECT_FALSE(scratch::Exists(work / leaf)) << leaf;
    EXPECT_EQ(TempListing(), temp);
}

TEST(LibAppResource, RefusedArchiveWritesNothingOutside)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    const std::string absolute = work / "abs-evil";
    // A hand-made archive: a good entry named like the resource, two entries climbing out with ..,
    // and one absolute path inside the scratch folder.
    PutResource(
        file, 2100,
        fixtures::MakeZip({{"Item", "ok"}, {"../evil", "x"}, {"../../evil", "x"}, {absolute, "x"}}),
        "Item");
    const auto temp = TempListing();
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    // One bad entry refuses the whole archive, so even the good Item is not written.
    EXPECT_FALSE(resources.ExtractEntry(2100, (work / "Item").c_str(), true));
    EXPECT_FALSE(scratch::Exists(work / "Item"));
    EXPECT_FALSE(scratch::Exists(absolute));
    // Neither the temporary folder nor the scratch root gains a file from the climbing entries.
    EXPECT_FALSE(scratch::Exists(scratch::Temp() + "/evil"));
    EXPECT_FALSE(scratch::Exists(scratch::Root() + "/evil"));
    EXPECT_EQ(TempListing(), temp);
}

TEST(LibAppResource, MissingZipFailsAndKeepsTheOldResourceWhileExtractionNeedsNoTool)
{
    scratch::Dir work;
    // A real but empty folder to serve as PATH, so no external tool can be found.
    scratch::Dir empty{"emptypath"};
    const std::string file = NewResourceFile(work);
    scratch::WriteFile(work / "src/Real", "payload");
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry((work / "src/Real").c_str(), 2100, "Real"));
    }
    // The bytes stored before the failing attempt, to show that a failure keeps the old resource.
    const std::string stored = ResourceBytes(file, 2100);
    const auto temp = TempListing();
    {
        // PATH is replaced only for this block; EnvGuard puts the old value back at the closing
        // brace.
        EnvGuard guard("PATH", empty.Path().c_str());
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        testing::internal::CaptureStderr();
        // Storing needs an external zip tool, so with nothing on PATH it fails, and the captured
        // errors must name the failing step.
        EXPECT_FALSE(resources.AddEntry((work / "src/Real").c_str(), 2100, "Real"));
        // Archives are read in-process: no tool is needed to unpack one.
        EXPECT_TRUE(resources.ExtractEntry(2100, (work / "Real").c_str(), true));
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("zip_resource_file.zip failed\n"), std::string::npos);
    }
    // Resource 2100 is byte for byte what it was before the failed add.
    EXPECT_EQ(ResourceBytes(file, 2100), stored);
    EXPECT_EQ(scratch::ReadFile(work / "Real"), "payload");
    EXPECT_EQ(TempListing(), temp);

    LibAppResource resources(file.c_str(), B_READ_WRITE);
    // A source path that does not exist also fails and keeps the earlier resource.
    EXPECT_FALSE(resources.AddEntry((work / "src/missing").c_str(), 2100, "Real"));
    EXPECT_TRUE(resources.HasResource(kRaw, 2100));
    EXPECT_EQ(TempListing(), temp);
}

TEST(LibAppResource, StoppedExtractionLeavesNothingBehind)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    PutResource(file, 2200, fixtures::NoiseBytes(300000), "blob");
    const auto temp = TempListing();
    StopContext context;
    // The stop is requested before the worker starts, so the worker expects ExtractEntry to throw
    // WorkerStopped.
    context.RequestStop();
    bool stopped = false;
    std::thread worker([&] {
        // Set from inside the worker thread, where extraction runs, and cleared before the thread
        // ends.
        StopContext::SetCurrent(&context);
        LibAppResource resources(file.c_str(), B_READ_ONLY);
        try {
            resources.ExtractEntry(2200, (work / "blob").c_str(), false);
        } catch (const WorkerStopped&) {
            stopped = true;
        }
        StopContext::SetCurrent(nullptr);
    });
    worker.join();
    EXPECT_TRUE(stopped);
    // A stopped extraction leaves no partial file at the destination.
    EXPECT_FALSE(scratch::Exists(work / "blob"));
    EXPECT_EQ(TempListing(), temp);
}

TEST(LibAppResource, ConcurrentExtractionsDoNotMeet)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    MakeTree(work / "Item");
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry((work / "Item").c_str(), 2100, "Item"));
    }
    const auto temp = TempListing();
    constexpr int kWorkers = 4;
    // One slot per worker; each is written only by its own thread and read after every join.
    bool results[kWorkers] = {};
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; i++) {
        std::filesystem::create_directories(work / ("out" + std::to_string(i)));
        // Captures i by value because the loop variable changes while the threads run; each thread
        // opens its own handle on the same file.
        workers.emplace_back([&, i] {
            LibAppResource resources(file.c_str(), B_READ_ONLY);
            results[i] = resources.ExtractEntry(
                2100, (work / ("out" + std::to_string(i)) + "/Item").c_str(), true);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (int i = 0; i < kWorkers; i++) {
        EXPECT_TRUE(results[i]) << i;
        // Each of the four simultaneous extractions must produce the complete tree in its own
        // folder.
        EXPECT_EQ(Snapshot(work / ("out" + std::to_string(i)) + "/Item"), Snapshot(work / "Item"));
    }
    EXPECT_EQ(TempListing(), temp);
}

TEST(LibAppResource, FindStringCopiesTheText)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    // Text stored with its terminating zero byte.
    PutResource(file, 5, std::string("hello\0", 6), "greeting", B_STRING_TYPE);
    PutResource(file, 6, "", "empty", B_STRING_TYPE);
    PutResource(file, 7, "raw", "raw", kRaw);
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    std::unique_ptr<char[]> text = resources.FindString(5);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "hello");
    // An empty string resource, a resource of another type and a missing id all give null.
    EXPECT_EQ(resources.FindString(6), nullptr);
    EXPECT_EQ(resources.FindString(7), nullptr);
    EXPECT_EQ(resources.FindString(8), nullptr);
}

TEST(LibAppResource, CopyResourceCarriesDataAndName)
{
    scratch::Dir work;
    const std::string from = NewResourceFile(work, "from.rsrc");
    const std::string to = NewResourceFile(work, "to.rsrc");
    const std::string big = fixtures::NoiseBytes(150000, 3);
    PutResource(from, 2002, big, "VQC:configuration", B_STRING_TYPE);
    // The target already holds other data under another name at the same id, so the copy must
    // replace both.
    PutResource(to, 2002, "old", "old name", B_STRING_TYPE);
    {
        LibAppResource source(from.c_str(), B_READ_ONLY);
        LibAppResource target(to.c_str(), B_READ_WRITE);
        EXPECT_TRUE(source.CopyResource(2002, B_STRING_TYPE, target));
        // Copying an id the source lacks still reports true and adds nothing to the target.
        EXPECT_TRUE(source.CopyResource(2003, B_STRING_TYPE, target));
        EXPECT_FALSE(target.HasResource(B_STRING_TYPE, 2003));
    }
    EXPECT_EQ(ResourceBytes(to, 2002, B_STRING_TYPE), big);
    LibAppResource check(to.c_str(), B_READ_ONLY);
    const char* name = nullptr;
    ASSERT_TRUE(check.GetResourceInfo(B_STRING_TYPE, 2002, &name, nullptr));
    EXPECT_STREQ(name, "VQC:configuration");
}

TEST(LibAppResource, UnopenableFilesFindNothing)
{
    scratch::Dir work;
    LibAppResource missing((work / "missing").c_str(), B_READ_ONLY);
    EXPECT_FALSE(missing.IsAttached());
    EXPECT_FALSE(missing.HasResource(kRaw, 2100));
    EXPECT_FALSE(missing.ExtractEntry(2100, (work / "x").c_str(), true));
    EXPECT_EQ(missing.FindString(2002), nullptr);

    // Built without a path, the handle opens the running test program.
    LibAppResource self{uint32(B_READ_ONLY)};
    EXPECT_TRUE(self.IsAttached());
    // The running executable cannot be opened for writing, yet its handle attaches (its
    // resources are written by replacing the file); nothing pending, nothing written.
    LibAppResource selfWritable{uint32(B_READ_WRITE)};
    EXPECT_TRUE(selfWritable.IsAttached());
}

namespace
{

// The hidden unpacking folders in folder.
std::vector<std::string> HiddenFolders(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string leaf = entry.path().filename().string();
        // rfind starting at 0 matches only when the name begins with the hidden unpacking prefix.
        if (leaf.rfind(".velquor-unpack-", 0) == 0)
            found.push_back(leaf);
    }
    return found;
}

} // namespace

TEST(LibAppResource, UnpacksBesideTheDestinationAndReportsProgress)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    MakeTree(work / "Item");
    // A 3 MiB file that will not compress, so the archive is large.
    scratch::WriteFile(work / "Item/big", fixtures::NoiseBytes(3 << 20));
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry((work / "Item").c_str(), 2100, "Item"));
    }
    size_t stored = 0;
    {
        LibAppResource resources(file.c_str(), B_READ_ONLY);
        // The stored archive size, which progress must give as its total.
        ASSERT_TRUE(resources.GetResourceInfo(kRaw, 2100, nullptr, &stored));
    }
    const std::string into = work / "into";
    std::filesystem::create_directories(into);
    const auto temp = TempListing();
    std::vector<uint64> done;
    uint64 total = 0;
    std::vector<std::string> seenWhileUnpacking;
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    ASSERT_TRUE(resources.ExtractEntry(2100, (into + "/Item").c_str(), true,
                                       [&](uint64 bytes, uint64 size) {
                                           done.push_back(bytes);
                                           total = size;
                                           if (seenWhileUnpacking.empty())
                                               seenWhileUnpacking = HiddenFolders(into);
                                       }));
    EXPECT_EQ(Snapshot(into + "/Item"), Snapshot(work / "Item"));
    // The private folder stood beside the destination and is gone; the common temporary
    // folder was not used.
    ASSERT_EQ(seenWhileUnpacking.size(), 1u);
    // The folder name begins with the prefix, this process's id and a dash.
    EXPECT_EQ(seenWhileUnpacking[0].rfind(".velquor-unpack-" + std::to_string(getpid()) + "-", 0),
              0u);
    EXPECT_TRUE(HiddenFolders(into).empty());
    EXPECT_EQ(TempListing(), temp);
    EXPECT_EQ(total, stored);
    ASSERT_FALSE(done.empty());
    // Progress never goes backward and ends at the full stored size.
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), stored);
}

TEST(LibAppResource, HostileArchivesNeverReachTheDestination)
{
    scratch::Dir work;
    scratch::Dir outside{"outside"};
    const std::string file = NewResourceFile(work);
    fixtures::ZipEntry secret{"Item/secret", "0123456789"};
    // Bit 0 of the flags marks the entry as encrypted.
    secret.flags = 1;
    fixtures::ZipEntry liar{"Item/liar", "twelve bytes"};
    // The headers claim 4 bytes for twelve bytes of data.
    liar.declared = 4;
    // Five hostile archives: a link to the outside folder with a file written through it, a link
    // followed by a file of the same name, an encrypted entry, an entry larger than declared, and
    // a path climbing out with .., each stored under id 2100 plus its index.
    const std::vector<std::vector<fixtures::ZipEntry>> archives = {
        {fixtures::LinkEntry("Item/escape", outside.Path()), {"Item/escape/evil", "x"}},
        {fixtures::LinkEntry("Item/escape", "../../outside/evil"), {"Item/escape", "x"}},
        {{"Item/ok", "ok"}, secret},
        {{"Item/ok", "ok"}, liar},
        {{"Item/ok", "ok"}, {"Item/../../evil", "x"}},
    };
    for (size_t i = 0; i < archives.size(); i++)
        PutResource(file, int32(2100 + i), fixtures::MakeZip(archives[i]), "Item");
    const std::string into = work / "into";
    std::filesystem::create_directories(into);
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    for (size_t i = 0; i < archives.size(); i++) {
        SCOPED_TRACE(i);
        testing::internal::CaptureStderr();
        // Every case fails and prints the message, and nothing reaches the destination, the
        // outside folder or the work folder, even where the archive opens with a harmless entry.
        EXPECT_FALSE(resources.ExtractEntry(int32(2100 + i), (into + "/Item").c_str(), true));
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("Could not unpack archive resource"), std::string::npos) << errors;
        EXPECT_TRUE(std::filesystem::is_empty(into));
        EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
        EXPECT_FALSE(scratch::Exists(work / "evil"));
    }
}

TEST(LibAppResource, AnInstallerOnAReadOnlyVolumeExtracts)
{
    // A 4 MB tmpfs; the test is skipped where mounting is refused.
    TestMount mount("tmpfs", "size=4m");
    SKIP_UNLESS_MOUNTED(mount);
    scratch::Dir work;
    const std::string file = mount / "installer";
    scratch::WriteFile(work / "src/Real", "payload");
    {
        scratch::WriteFile(file, "");
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry((work / "src/Real").c_str(), 2100, "Real"));
    }
    // Remounts the volume read-only in place, so the installer file stays but can no longer be
    // written.
    ASSERT_EQ(::mount(nullptr, mount.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    // The install procedure asks for a handle it may write; reading is all it gets.
    LibAppResource resources(file.c_str(), B_READ_WRITE);
    ASSERT_TRUE(resources.IsAttached());
    // Extraction only reads the installer and writes into the work folder, off the read-only
    // volume.
    EXPECT_TRUE(resources.ExtractEntry(2100, (work / "Real").c_str(), true));
    EXPECT_EQ(scratch::ReadFile(work / "Real"), "payload");
}

TEST(LibAppResource, ExtractsIntoADestinationDeeperThanAPathObjectReaches)
{
    scratch::Dir work;
    const std::string file = NewResourceFile(work);
    MakeTree(work / "Product");
    {
        LibAppResource resources(file.c_str(), B_READ_WRITE);
        ASSERT_TRUE(resources.AddEntry((work / "Product").c_str(), 2100, "Product"));
    }
    // About 1,300 bytes of folders, made one at a time below the scratch folder.
    std::string deep = work.Path();
    // Each pass adds 61 bytes, so a 50-byte start takes 21 passes and ends at 1331 bytes.
    while (deep.size() < 1300) {
        deep += "/" + std::string(60, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    LibAppResource resources(file.c_str(), B_READ_ONLY);
    // Extraction must still succeed into a destination more than 1300 bytes long.
    ASSERT_TRUE(resources.ExtractEntry(2100, (deep + "/Product").c_str(), true));
    EXPECT_EQ(scratch::ReadFile(deep + "/Product/lib/deep/er/data"), "deep");
    // Nothing of the unpacking is left beside the item.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(deep))
        names.push_back(entry.path().filename().string());
    // Only the item is left: the hidden unpacking folder made beside it has been removed.
    EXPECT_EQ(names, std::vector<std::string>{"Product"});
}
