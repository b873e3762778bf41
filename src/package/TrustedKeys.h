// TrustedKeys: the public keys an installation accepts signatures from: key files named
// on the command line, then every "*.pub" in $XDG_CONFIG_HOME/velquor/trusted-keys
// (~/.config when unset) and in etc/velquor/trusted-keys under the system root. When any
// is configured, only installers signed by one of them are installed. A plain value.
#pragma once

#include "PublicKey.h"
#include "SupportDefs.h"

#include <string>
#include <vector>

class TrustedKeys
{
public:
    // Reads the files and the folders. A named file that cannot be read as a key is an
    // error (B_BAD_VALUE, problem naming it); an unreadable file in a folder is skipped
    // with a line in warnings.
    status_t Load(const std::vector<std::string>& files, std::string* problem,
                  std::vector<std::string>* warnings);

    // Load with the files named on the command line (SetNamedFiles).
    status_t LoadConfigured(std::string* problem, std::vector<std::string>* warnings);
    // The key files the command line names, for every later LoadConfigured of the process.
    // Set once at start-up, before any thread.
    static void SetNamedFiles(const std::vector<std::string>& files);

    bool IsEmpty() const { return fKeys.empty(); }
    bool Contains(const PublicKey& key) const;
    const std::vector<PublicKey>& Keys() const { return fKeys; }
    void Add(const PublicKey& key) { fKeys.push_back(key); }

    // The two folders searched, user's first.
    static std::vector<std::string> Folders();

private:
    std::vector<PublicKey> fKeys;
};
