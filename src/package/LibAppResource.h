// LibAppResource: the resources of the running installer (or of another file), through
// which the package's configuration and archives are read and written. Archive
// resources ('RAWT') hold zip archives whose single top-level entry carries the
// resource's name; they are read in-process straight from the file (never copied out
// first) and built by the platform's "zip".
//
// Lookups and writes are the inherited BResources operations; writes are collected and
// reach the file when the object goes away (or on Sync). A LibAppResource lives on the
// stack of the operation that needs it and is used by one thread at a time; separate
// objects may be used on separate threads at once.
#pragma once

#include "File.h"
#include "NodeTagger.h"
#include "Resources.h"
#include "Sha256.h"
#include "SupportDefs.h"
#include "ZipDirectory.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BackgroundSha256;

class LibAppResource : public BResources
{
public:
    // Opens the running program's own executable with openMode (B_READ_ONLY or
    // B_READ_WRITE) and attaches its resources.
    explicit LibAppResource(const uint32& openMode);
    // Opens the file at path (links followed) with openMode and attaches its resources;
    // when the file cannot be opened the object stays unattached and finds nothing.
    LibAppResource(const char* path, uint32 openMode);
    virtual ~LibAppResource();

    // Whether the file was opened and its resources attached.
    bool IsAttached() const { return fAttached; }

    // Progress of an extraction in archive bytes: how far reading has come, and the size.
    using ExtractProgress = std::function<void(uint64 done, uint64 total)>;

    // Writes the archive resource 'RAWT'/id to destination, unpacked when unpack is set
    // (its top-level entry named like the resource), else as raw archive bytes. The
    // archive is read straight from the file and unpacked into a hidden private folder
    // beside the destination (so placing it is a rename on the same file system), which
    // is removed afterwards, whatever happens. Archives holding unsafe names, links that
    // entries would be written through, encrypted entries or sizes that lie are refused
    // before anything reaches the destination. progress, when given, is called on the
    // calling thread while unpacking. True only when the entry arrived at the
    // destination: false when the resource is absent, its name is not a plain leaf name,
    // the archive is refused or damaged, holds no entry of that name, or the move fails.
    // expected, when given, is the SHA-256 the archive's bytes must have: they are hashed
    // while they are read for unpacking, and a mismatch found before the move fails the
    // extraction (WasDamaged then answers true), so no byte of a damaged archive arrives.
    bool ExtractEntry(const int32& id, const char* destination, bool unpack,
                      const ExtractProgress& progress = nullptr,
                      const Sha256::Digest* expected = nullptr);
    // Whether the last ExtractEntry failed because the archive's digest did not match.
    bool WasDamaged() const { return fDamaged; }
    // The archives were checked against their digests before: while unchanged answers
    // true (the file is as it was then), an extraction given an expected digest trusts
    // that check instead of hashing again, and fails as damaged when the file changed
    // before the entry is moved into place.
    void SetVerifiedWhile(std::function<bool()> unchanged) { fUnchanged = std::move(unchanged); }

    // With collect set, each later unpacking ExtractEntry hashes every file it writes
    // (on a thread of its own); FileDigests then holds them by the file's path below the
    // destination ("" for the destination itself, "/sub/file" below it).
    void CollectFileDigests(bool collect) { fCollectFileDigests = collect; }
    const std::vector<std::pair<std::string, Sha256::Digest>>& FileDigests() const
    {
        return fFileDigests;
    }

    // With attributes set, each later unpacking ExtractEntry gives every entry it makes
    // these string attributes and its file type while the entry is written (no walk over
    // the tree afterwards), and lists the entries in MadeEntries.
    void TagEntries(NodeTagger::StringAttributes attributes)
    {
        fTagAttributes = std::move(attributes);
        fTagging = true;
    }
    // After an unpacking ExtractEntry with TagEntries: every entry made, by its path below
    // the destination ("" for the destination itself, "/sub/file" below it), in archive
    // order; taken once.
    std::vector<std::string> TakeMadeEntries() { return std::move(fMadeEntries); }

    // Reads the directory of the archive resource 'RAWT'/id without unpacking it: the
    // entries it lists, their declared sizes and names. False when the resource is absent
    // or no zip archive whose directory can be read (one whose entries share stored data
    // included).
    bool ReadArchiveDirectory(int32 id, ZipDirectory* directory);

    // Stores source (file, link or folder) as a zip archive (level 9) in 'RAWT'/id under
    // name, replacing a resource of that type and id. False (on standard error the
    // archive path and "failed") when "zip" is missing or fails or the source is missing:
    // the existing resource then stays. A failure while writing the new data leaves no
    // resource of that id.
    bool AddEntry(const char* source, const int32& id, const char* name);

    // A copy of the text resource 'CSTR'/id, NUL-terminated, owned by the caller; null
    // when the resource is absent, empty, unreadable or larger than kMaxStringSize.
    std::unique_ptr<char[]> FindString(const int32& id) const;

    // Copies the resource type/id with its name into target, replacing target's resource
    // of that type and id. True when the source lacks it (nothing happens) or the copy
    // was made; false when reading or writing failed.
    bool CopyResource(const int32& id, type_code type, LibAppResource& target) const;

    static constexpr size_t kMaxStringSize = 64 * 1024 * 1024;

private:
    void _Attach(const char* path, uint32 openMode);
    class ArchiveHash;
    class FileHashes;

    // Streams the resource's bytes into a new file at path.
    bool _WriteRaw(int32 id, size_t size, const char* path, BackgroundSha256* hash);
    // Unpacks the archive resource into folder; the entry named name must arrive.
    bool _Unpack(int32 id, size_t size, const std::string& folder, const std::string& name,
                 const ExtractProgress& progress, ArchiveHash& hash);
    // The unpacker's results below the entry named name, by their path below it.
    void _KeepResults(const std::string& name, FileHashes* files,
                      std::vector<std::pair<uint64, std::string>> made);

    BFile fFile;
    bool fAttached = false;
    bool fDamaged = false;
    bool fCollectFileDigests = false;
    bool fTagging = false;
    NodeTagger::StringAttributes fTagAttributes;
    std::vector<std::string> fMadeEntries;
    std::function<bool()> fUnchanged;
    std::vector<std::pair<std::string, Sha256::Digest>> fFileDigests;
};
