// ManifestError: a fault in a manifest, named by the key where it was found (for example
// "install_file[2].destination") and described in a few words.
#pragma once

#include <stdexcept>
#include <string>

class ManifestError : public std::runtime_error
{
public:
    ManifestError(std::string key, const std::string& problem)
        : std::runtime_error(key.empty() ? problem : key + ": " + problem), fKey(std::move(key))
    {
    }

    const std::string& Key() const { return fKey; }

private:
    std::string fKey;
};
