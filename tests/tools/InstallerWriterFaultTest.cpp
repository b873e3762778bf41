#include "InstallerWriter.h"
#include "ManifestReader.h"
#include "Scratch.h"
#include "SystemFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace
{

struct FaultScope {
    ~FaultScope() { SystemFaults::Clear(); }
};

} // namespace

// A call that fails while an installer is written reaches the user naming the file and
// the reason, and no partial installer is left beside the output.
TEST(InstallerWriterFaults, AFailedCallNamesItsFileAndLeavesNothingBehind)
{
    FaultScope scope;
    scratch::Dir work("faults");
    scratch::WriteFile(work / "payload", std::string(200000, 'x'));
    scratch::WriteFile(work / "m.json", R"({"app_name": "Faults", "deinstaller": null,
        "install_file": [{"source": "payload"}]})");
    const BuildPlan plan = ManifestReader().Read(work / "m.json");
    struct Case {
        const char* call;
        int error;
        const char* pathPart;
        int passes; // calls that go through first
        std::string words;
    };
    const Case cases[] = {
        {"pwrite", ENOSPC, ".partial-", 0, "no space left on the device (ENOSPC)"},
        {"read", EIO, "payload", 0,
         "could not read '" + work / "payload" + "': input/output error"},
        // The resources' own replacement renames first, then the installer is moved.
        {"rename", EIO, ".partial-", 1, "cannot move the installer into place: could not rename '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        SystemFaults::Clear();
        SystemFaults::Fail(c.call, c.error, c.pathPart, c.passes);
        std::string problem;
        EXPECT_NE(InstallerWriter::Write(plan, VELQUOR_STUB, work / "out", &problem), B_OK);
        EXPECT_NE(problem.find(c.words), std::string::npos) << problem;
        SystemFaults::Clear();
        EXPECT_FALSE(scratch::Exists(work / "out"));
        size_t left = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(work.Path()))
            left++;
        EXPECT_EQ(left, 2u); // the payload and the manifest
    }
    std::string problem;
    EXPECT_EQ(InstallerWriter::Write(plan, VELQUOR_STUB, work / "out", &problem), B_OK) << problem;
}
