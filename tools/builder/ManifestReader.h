// ManifestReader: reads a builder manifest (JSON) into a BuildPlan: the complete
// installer configuration, with every item's facts taken from its source, and the
// programs and files to archive beside it.
//
// The manifest uses the configuration's own key names with forms a person can write:
// paths for the licence, the about image and the items' sources (relative paths start
// at the manifest's folder), true/false for every yes/no fact (written as "True" and
// "False" where the configuration wants strings), amounts with units. Every fault is
// reported as a ManifestError naming the key: unknown keys, wrong types, missing files,
// unknown policies. An unknown destination or link folder name is not a fault but a
// warning in the plan (the installer will report that item or link as not placed). Not
// thread-safe; one reader per thread.
#pragma once

#include "BuildPlan.h"
#include "ManifestError.h"

#include <string>

class ManifestReader
{
public:
    // Largest text file (licence, script contents) read into the configuration.
    static constexpr int64 kMaxTextSize = 16 * 1024 * 1024;
    // Unit code stored in req_disk_space_amount's value_type: kilobytes.
    static constexpr uint32 kKilobyteUnit = FourCC("KBYT");

    // defaultDeinstaller: the deinstaller carried when the manifest names none (empty: none).
    explicit ManifestReader(std::string defaultDeinstaller = std::string());

    // Reads the manifest file. Throws ManifestError for any fault in it.
    BuildPlan Read(const std::string& manifestPath);
    // Reads manifest text whose relative paths start at baseFolder.
    BuildPlan ReadText(const std::string& text, const std::string& baseFolder);

    // SOURCE_DATE_EPOCH from the environment: the latest time an installer records
    // (item dates and archived modification times are clamped to it), or -1 when unset.
    // Throws ManifestError naming the variable when it is not a number of seconds.
    static int64 SourceDateEpoch();

private:
    std::string fDefaultDeinstaller;
};
