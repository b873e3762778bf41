/*
 * Builds an installer by copying the stub to a hidden temporary file beside the output, replacing
 * the copy's package resources with the flattened configuration, and registering one streamed
 * resource per archive, whose producer zips a source straight into the file. When digests are
 * wanted, a manifest resource and, with a key, a signature resource are registered after all
 * archives. Sync then writes everything, and the temporary file is renamed onto the output or
 * removed. DigestState is shared by shared_ptr among the producers: its streamed set must be
 * filled before the stored resources are listed, and the manifest producer expects every archive
 * producer to have recorded its digest already.
 */
#include "InstallerWriter.h"

#include "BuildPaths.h"
#include "Configuration.h"
#include "DigestManifest.h"
#include "File.h"
#include "LibAppResource.h"
#include "PackageSignature.h"
#include "Path.h"
#include "ProcessFacts.h"
#include "Resources.h"
#include "SecretKey.h"
#include "Sha256.h"
#include "SystemCalls.h"
#include "SystemFailure.h"
#include "TypeConstants.h"
#include "ZipWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

// The digests gathered while an installer is written: those of the resources stored
// before, and each archive's as its producer finishes (read back from the new file); the
// manifest's producer, which runs after all of them, lists them in resource order.
struct DigestState {
    // Size and SHA-256 per resource, keyed by type and id; filled for stored resources at listing
    // time and for archives by their producers.
    std::map<std::pair<type_code, int32>, std::pair<uint64, Sha256::Digest>> known;
    // Every listed resource with its name, in the order the manifest lists them, including
    // archives whose digests arrive later.
    std::vector<std::tuple<type_code, int32, std::string>> order;
    std::set<int32> streamed; // archive ids written by producers
    // The manifest text as written, kept so the signature producer signs exactly those bytes.
    std::string manifest;
};

// One archive to write: what is packed, under which entry name, into which resource.
struct PackedArchive {
    std::string source;
    std::string entry;
    int32 id;
    std::string resourceName;
    bool followLink; // programs and help files are stored as what their links name
};

namespace
{

// The installer's own help, stored into the stub when it is built, stays unless the
// manifest brings a help file of its own.
bool IsPackageResource(type_code type, int32 id, bool replaceHelp)
{
    // Of the configuration type only the one configuration id is replaced; any other resource of
    // that type stays.
    if (type == config::kConfigResourceType)
        return id == config::kConfigResourceId;
    // Archive resources go when they are the deinstaller, one DigestManifest claims, any item id
    // at or above the base, or the help only when a new help replaces it; with replaceHelp false
    // the stub's help archive is kept.
    return type == config::kArchiveResourceType &&
           (id == config::kDeinstallerResourceId || DigestManifest::IsOwnResource(type, id) ||
            (id == config::kHelpResourceId && replaceHelp) || id >= config::kItemResourceBase);
}

// Removes what an earlier build left in the stub, so that no stale item outlives it.
status_t RemovePackageResources(BResources& resources, bool replaceHelp)
{
    // Ids are gathered first and removed afterwards, so removals do not disturb the index walk
    // over the table.
    std::vector<std::pair<type_code, int32>> stale;
    type_code type = 0;
    int32 id = 0;
    for (int32 index = 0; resources.GetResourceInfo(index, &type, &id, nullptr, nullptr); index++) {
        if (IsPackageResource(type, id, replaceHelp))
            stale.emplace_back(type, id);
    }
    for (const auto& [staleType, staleId] : stale) {
        status_t status = resources.RemoveResource(staleType, staleId);
        // The first failed removal stops the loop; resources removed before it stay removed.
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

std::string ByteWords(uint64 bytes)
{
    char text[64];
    // For example, 5368709120 bytes reads "5.00 GiB (5368709120 bytes)".
    snprintf(text, sizeof(text), "%.2f GiB (%llu bytes)", double(bytes) / double(1ull << 30),
             static_cast<unsigned long long>(bytes));
    return text;
}

// The SHA-256 of what a producer wrote, read back through its sink.
status_t DigestWritten(BResourceSink& sink, Sha256::Digest* digest)
{
    Sha256 hash;
    std::vector<uint8> block(1024 * 1024);
    // Position is how many bytes the producer has written; they are read back from offset 0, so
    // the digest covers the packed archive as stored.
    const uint64 size = sink.Position();
    for (uint64 offset = 0; offset < size;) {
        // The last block may be shorter: 2.5 MiB reads as 1 MiB, 1 MiB and 0.5 MiB.
        const size_t part = size_t(std::min<uint64>(block.size(), size - offset));
        status_t status = sink.ReadAt(offset, block.data(), part);
        if (status != B_OK)
            return status;
        hash.Update(block.data(), part);
        offset += part;
    }
    *digest = hash.Final();
    return B_OK;
}

status_t WriteText(BResourceSink& sink, const std::string& text)
{
    return sink.Write(text.data(), text.size());
}

// Whether the file at path carries the application signature wanted.
bool CarriesSignature(const std::string& path, const char* signature, const char* what,
                      std::string* problem)
{
    struct stat st;
    if (SystemCalls::GetStat(path.c_str(), &st) != B_OK) {
        *problem = "no " + std::string(what) + " at \"" + path + "\"";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *problem = "\"" + path + "\" is a folder, not a " + what;
        return false;
    }
    BResources resources(path.c_str());
    size_t size = 0;
    std::vector<uint8> stored;
    // The signature is the first MIME-string resource; a file whose resources cannot be opened
    // leaves stored empty and fails the check below.
    if (resources.InitCheck() == B_OK)
        stored = resources.FindResource(B_MIME_STRING_TYPE, 1, &size);
    // The signature up to its terminator; an empty resource is no signature.
    const std::string text(stored.begin(), std::find(stored.begin(), stored.end(), uint8(0)));
    // The comparison is exact, so a longer or shorter signature fails; bytes after the first zero
    // are not compared.
    if (resources.InitCheck() != B_OK || text != signature) {
        *problem = "\"" + path + "\" is not a Velquor " + what +
                   " (it does not carry the signature " + signature + ")";
        return false;
    }
    return true;
}

// Copies a file in large blocks; the status names what failed (a full disk included).
status_t CopyFile(const std::string& from, const std::string& to)
{
    BFile source(from.c_str(), B_READ_ONLY);
    if (source.InitCheck() != B_OK)
        return source.InitCheck();
    // B_ERASE_FILE truncates an existing target, so a shorter copy leaves no old bytes behind.
    BFile target(to.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    if (target.InitCheck() != B_OK)
        return target.InitCheck();
    std::vector<uint8> block(1024 * 1024);
    while (true) {
        const ssize_t count = source.Read(block.data(), block.size());
        // A negative count is the read's error status and is returned as such.
        if (count < 0)
            return status_t(count);
        if (count == 0)
            return B_OK;
        // Short writes are retried from where they stopped until the whole block is written.
        for (ssize_t done = 0; done < count;) {
            const ssize_t written = target.Write(block.data() + done, size_t(count - done));
            if (written < 0)
                return status_t(written);
            // A write that moves no bytes is reported as an I/O error rather than retried forever.
            if (written == 0)
                return B_IO_ERROR;
            done += written;
        }
    }
}

} // namespace

namespace
{

// Lists every resource in state's order and digests those stored already; the archives
// are digested as they are written.
status_t DigestStored(BResources& resources, DigestState* state, std::string* problem)
{
    // Archives are already registered when this runs, so they appear in the listing and keep their
    // place in order, but their digests are left to their producers.
    for (const DigestManifest::Entry& resource : DigestManifest::Listed(resources)) {
        state->order.emplace_back(resource.type, resource.id, resource.name);
        if (resource.type == config::kArchiveResourceType &&
            state->streamed.count(resource.id) != 0)
            continue;
        Sha256::Digest digest{};
        status_t status =
            DigestManifest::Digest(resources, resource.type, resource.id, resource.size, &digest);
        // The problem names only the id, not the type, of the resource that could not be read.
        if (status != B_OK) {
            *problem = "cannot read resource " + std::to_string(resource.id) + " of the stub";
            return status;
        }
        state->known[{resource.type, resource.id}] = {resource.size, digest};
    }
    return B_OK;
}

} // namespace

status_t InstallerWriter::AddDigestResources(BResources& resources, const BMessage& configuration,
                                             const Signing* signing,
                                             std::shared_ptr<DigestState> state,
                                             std::string* problem)
{
    // Runs after every archive is registered, so the listing includes them in place.
    status_t status = DigestStored(resources, state.get(), problem);
    if (status != B_OK)
        return status;
    const std::string product = configuration.GetString(config::kAppName);
    const std::string version = configuration.GetString(config::kVersion);
    // Without signing the manifest names an empty signer.
    const std::string signer = signing != nullptr ? signing->key->Public().Base64() : "";
    status = resources.AddStreamedResource(
        config::kArchiveResourceType, config::kDigestsResourceId, config::kDigestsResourceName,
        [state, product, version, signer](BResourceSink& sink) -> status_t {
            DigestManifest manifest;
            manifest.SetNames(product, version);
            manifest.SetSigner(signer);
            for (const auto& [entryType, entryId, entryName] : state->order) {
                auto found = state->known.find({entryType, entryId});
                // A listed resource with no recorded digest, such as an archive whose producer did
                // not record one, fails the whole write.
                if (found == state->known.end())
                    return B_ERROR;
                DigestManifest::Entry entry;
                entry.type = entryType;
                entry.id = entryId;
                entry.size = found->second.first;
                entry.digest = found->second.second;
                entry.name = entryName;
                manifest.AddEntry(entry);
            }
            // Stored before writing so that the signature producer reads the same text.
            state->manifest = manifest.Text();
            return WriteText(sink, state->manifest);
        });
    // The signature is registered only after the manifest was registered successfully.
    if (status == B_OK && signing != nullptr) {
        const SecretKey* key = signing->key;
        const std::string comment =
            PackageSignature::PackageComment({product, version, signing->publisher});
        status = resources.AddStreamedResource(
            config::kArchiveResourceType, config::kSignatureResourceId,
            config::kSignatureResourceName, [state, key, comment](BResourceSink& sink) -> status_t {
                // Reads the manifest text at produce time; it holds the text only once the
                // manifest producer has run.
                const auto* data = reinterpret_cast<const uint8*>(state->manifest.data());
                return WriteText(
                    sink,
                    PackageSignature::Create(*key, data, state->manifest.size(), comment).Text());
            });
    }
    // Any registration failure here gets the same problem text.
    if (status != B_OK)
        *problem = "cannot add the digest manifest";
    return status;
}

bool InstallerWriter::IsStub(const std::string& path, std::string* problem)
{
    return CarriesSignature(path, config::kInstallerAppSignature, "installer stub", problem);
}

bool InstallerWriter::IsDeinstaller(const std::string& path, std::string* problem)
{
    return CarriesSignature(path, config::kDeinstallerAppSignature, "deinstaller", problem);
}

std::string InstallerWriter::StatusWords(status_t status)
{
    switch (status) {
    case B_DEVICE_FULL:
        return "no space left on the device (ENOSPC)";
    case B_PERMISSION_DENIED:
    // Both statuses are reported in the same words.
    case B_NOT_ALLOWED:
        return "permission denied (EACCES)";
    case B_READ_ONLY_DEVICE:
        return "the file system is read-only (EROFS)";
    case B_ENTRY_NOT_FOUND:
        return "no such file or folder (ENOENT)";
    case B_NAME_TOO_LONG:
        return "a name is too long (ENAMETOOLONG)";
    case B_NO_MEMORY:
        return "out of memory";
    case B_IO_ERROR:
        return "input/output error (EIO)";
    default:
        // Statuses without their own words fall back to the generic text.
        return StatusText(status);
    }
}

namespace
{

// The archives of a plan in resource order, and the bytes of files they hold.
std::vector<PackedArchive> ListArchives(const BuildPlan& plan, uint64* payload)
{
    std::vector<PackedArchive> archives;
    *payload = 0;
    // Item i gets id kItemResourceBase + i, so item ids follow the plan's order; the item name is
    // both the entry and the resource name, and links are stored as links.
    for (size_t index = 0; index < plan.items.size(); index++) {
        const BuildItem& item = plan.items[index];
        archives.push_back(
            {item.source, item.name, config::kItemResourceBase + int32(index), item.name, false});
        *payload += uint64(item.bytes);
    }
    // The deinstaller and the help follow their links, and their sizes count toward the payload as
    // the files' sizes; items count their recorded bytes.
    if (!plan.deinstaller.empty()) {
        archives.push_back({plan.deinstaller, config::kDeinstallerResourceName,
                            config::kDeinstallerResourceId, config::kDeinstallerResourceName,
                            true});
        *payload += BuildPaths::FileSize(plan.deinstaller);
    }
    if (!plan.help.empty()) {
        archives.push_back({plan.help, InstallerWriter::kHelpEntryName, config::kHelpResourceId,
                            config::kHelpResourceName, true});
        *payload += BuildPaths::FileSize(plan.help);
    }
    return archives;
}

// The temporary name the installer is built under, beside output.
std::string PartialPath(const std::string& output)
{
    // For example, output "/b/Setup" built by process 42 gives "/b/.Setup.partial-42": hidden, in
    // the same folder, and different for each process.
    const std::string target = BPath::Normalize(output);
    return BuildPaths::Parent(target) + "/." + BuildPaths::Leaf(target) + ".partial-" +
           std::to_string(CurrentProcessId());
}

// Copies the stub to partial and makes the copy runnable by everyone.
status_t StartFromStub(const std::string& stub, const std::string& partial, std::string* problem)
{
    // A leftover file of the same name is removed first; the result is not checked.
    SystemCalls::Unlink(partial.c_str());
    status_t status = CopyFile(stub, partial);
    if (status != B_OK) {
        *problem =
            "cannot copy the stub to \"" + partial + "\": " + InstallerWriter::StatusWords(status);
        return status;
    }
    FileDescriptor file;
    struct stat st;
    // Making the copy runnable is best effort: a failed open, stat or mode change is not reported.
    // The bits 0755 are added and the other mode bits kept, so 0600 becomes 0755.
    if (SystemCalls::Open(partial.c_str(), O_RDONLY | O_CLOEXEC, &file) == B_OK &&
        SystemCalls::GetFileStat(file.Get(), &st) == B_OK)
        SystemCalls::ChangeMode(file.Get(), (st.st_mode & 07777) | 0755);
    return B_OK;
}

// The archive being written when something failed, and what its writer said.
using Failure = std::shared_ptr<std::pair<std::string, std::string>>;

// Adds one archive as a resource its producer compresses straight into the installer.
status_t AddArchive(BResources& resources, const PackedArchive& archive, int64 clampTime,
                    Failure failure, std::shared_ptr<DigestState> state, bool digests)
{
    // The producer keeps its own copy of the archive description, since it runs later, when the
    // resources are synced.
    return resources.AddStreamedResource(
        config::kArchiveResourceType, archive.id, archive.resourceName.c_str(),
        [archive, clampTime, failure, state, digests](BResourceSink& sink) {
            ZipWriter writer(sink, clampTime);
            std::string text;
            status_t result = writer.Add(archive.source, archive.entry, archive.followLink, &text);
            if (result == B_OK)
                result = writer.Finish(&text);
            // Records which source failed and the writer's text; a later failure replaces an
            // earlier one.
            if (result != B_OK)
                *failure = {archive.source, text};
            Sha256::Digest digest{};
            // The digest is taken only after the zip is finished, with the sink's final position
            // as the size, under the key the manifest producer looks up.
            if (result == B_OK && digests) {
                result = DigestWritten(sink, &digest);
                state->known[{config::kArchiveResourceType, archive.id}] = {sink.Position(),
                                                                            digest};
            }
            return result;
        });
}

// Replaces the stub's package resources with the plan's configuration.
status_t StoreConfiguration(BResources& resources, const BuildPlan& plan, std::string* problem)
{
    status_t status = resources.InitCheck();
    if (status != B_OK) {
        *problem = "the stub's resources cannot be read";
        return status;
    }
    // The stub's help is removed only when the plan brings a help of its own.
    status = RemovePackageResources(resources, !plan.help.empty());
    if (status != B_OK) {
        *problem = "cannot remove the stub's old package resources";
        return status;
    }
    const std::vector<uint8> flat = plan.configuration.Flatten();
    status = resources.AddResource(config::kConfigResourceType, config::kConfigResourceId,
                                   flat.data(), flat.size(), config::kConfigResourceName);
    if (status != B_OK)
        *problem = "cannot store the configuration";
    return status;
}

// What the user is told when writing the installer out failed.
std::string WriteProblem(status_t status, const std::pair<std::string, std::string>& failure,
                         uint64 payload)
{
    // B_BAD_VALUE with no text from any archive writer is taken as the package passing the
    // format's size limit; the payload given is the size before packing.
    if (status == B_BAD_VALUE && failure.second.empty()) {
        // Only what is packed counts against the format's 32-bit offsets.
        return "the package holds " + ByteWords(payload) +
               " of files, which pack to more than an installer can carry: its resource "
               "format addresses the package with 32-bit offsets, so everything packed must "
               "stay below 4 GiB (4294967295 bytes); split the product into several "
               "installers";
    }
    std::string problem = "cannot write the installer";
    // The failing source and the writer's text are added only when a producer recorded them.
    if (!failure.first.empty())
        problem += " while packing \"" + failure.first + "\"";
    if (!failure.second.empty())
        problem += ": " + failure.second;
    return problem + ": " + InstallerWriter::StatusWords(status);
}

} // namespace

status_t InstallerWriter::Write(const BuildPlan& plan, const std::string& stub,
                                const std::string& output, std::string* problem,
                                const Signing* signing, bool digests)
{
    // The problem text comes from the signature check.
    if (!IsStub(stub, problem))
        return B_BAD_VALUE;
    if (BuildPaths::IsFolder(output)) {
        *problem = "the output \"" + output + "\" is a folder";
        return B_IS_A_DIRECTORY;
    }
    uint64 payload = 0;
    const std::vector<PackedArchive> archives = ListArchives(plan, &payload);
    const std::string partial = PartialPath(output);
    status_t status = StartFromStub(stub, partial, problem);
    // The package is written only into a successfully copied stub.
    if (status == B_OK)
        status = _WritePackage(partial, plan, archives, signing, digests, payload, problem);
    if (status == B_OK) {
        status = SystemCalls::Rename(partial.c_str(), BPath::Normalize(output).c_str());
        if (status != B_OK)
            *problem = "cannot move the installer into place: " + SystemFailure::Describe(status);
    }
    // Any failure, the rename included, removes the temporary file, so no partial installer stays
    // behind.
    if (status != B_OK)
        SystemCalls::Unlink(partial.c_str());
    return status;
}

status_t InstallerWriter::_WritePackage(const std::string& partial, const BuildPlan& plan,
                                        const std::vector<PackedArchive>& archives,
                                        const Signing* signing, bool digests, uint64 payload,
                                        std::string* problem)
{
    BResources resources(partial.c_str());
    // A failed configuration step leaves status set, so the archive loop below stops at once and
    // nothing else is added.
    status_t status = StoreConfiguration(resources, plan, problem);
    auto failure = std::make_shared<std::pair<std::string, std::string>>();
    auto state = std::make_shared<DigestState>();
    // Every archive id is marked before any resource is listed, so DigestStored leaves all archive
    // digests to their producers.
    for (const PackedArchive& archive : archives)
        state->streamed.insert(archive.id);
    for (const PackedArchive& archive : archives) {
        if (status != B_OK)
            break;
        status = AddArchive(resources, archive, plan.clampTime, failure, state, digests);
        if (status != B_OK)
            *problem = "cannot add the archive of \"" + archive.source + "\"";
    }
    // The manifest is registered after all archives, so its producer runs after theirs.
    if (status == B_OK && digests)
        status = AddDigestResources(resources, plan.configuration, signing, state, problem);
    if (status == B_OK) {
        // Sync is where the producers run; a failure here is explained with what they recorded in
        // failure and with the payload.
        status = resources.Sync();
        if (status != B_OK)
            *problem = WriteProblem(status, *failure, payload);
    }
    // A failed build is abandoned: nothing more is written on the way out.
    resources.DiscardChanges();
    return status;
}
