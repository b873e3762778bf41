// RunPackageCheck: the package check before a run's first change (the digest manifest,
// its signature and the digest of every archive the run will unpack), and what the
// unpacking later checks against it. Worker thread.
#pragma once

#include "Message.h"
#include "Sha256.h"

#include <map>
#include <string>

class RunOutput;

class RunPackageCheck
{
public:
    RunPackageCheck(const BMessage& config, RunOutput& output) : fConfig(config), fOutput(output) {}

    // Checks the package's digest manifest and signature and the digest of every selected
    // item's archive and of the deinstaller; keeps the digests for the unpacking to check
    // again. False, after the stop alert naming what is damaged, when anything is.
    bool Check();
    // The digest an archive resource must have, or null when the package has no manifest.
    const Sha256::Digest* ExpectedDigest(int32 id) const;
    // Notes an archive whose digest did not match while it was unpacked.
    void NoteDamaged(const std::string& what);
    // Whether the installer's file is still as it was when Check hashed it.
    bool Unchanged() const;
    // What was found damaged, empty when nothing was.
    const std::string& Damaged() const { return fDamaged; }
    void Reset();

private:
    const BMessage& fConfig;
    RunOutput& fOutput;
    std::map<int32, Sha256::Digest> fExpected;
    std::string fPackageIdentity; // the installer's file when checked, empty: unknown
    std::string fDamaged;
};
