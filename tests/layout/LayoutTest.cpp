// The house's rules read from the source tree itself: which folder may include which, no
// include cycle between files, and operating-system headers only in the kernel room.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Each folder and the folders whose headers it may include besides its own, bottom up.
const std::map<std::string, std::vector<std::string>> kMayUse = {
    {"src/platform/support", {}},
    {"src/platform/kernel", {"src/platform/support"}},
    {"src/platform/kernel/compat", {}},
    {"src/platform/storage", {"src/platform/kernel"}},
    {"src/platform/app", {"src/platform/storage"}},
    {"src/platform/graphics", {"src/platform/app"}},
    {"src/platform/interface", {"src/platform/graphics"}},
    // A display driver implements the kit's DisplayDriver; the kit reaches it only by that.
    {"src/platform/interface/x11", {"src/platform/interface"}},
    {"src/lib", {"src/platform/graphics"}},
    {"src/package", {"src/lib"}},
    {"src/engine", {"src/package"}},
    {"src/widgets", {"src/engine", "src/platform/interface"}},
    {"src/window", {"src/widgets"}},
    {"src/replace", {"src/widgets"}},
    {"src/help", {"src/widgets"}},
    {"src/app", {"src/window", "src/replace", "src/help"}},
    {"tools/stamp", {"src/package"}},
    {"tools/builder", {"src/package"}},
    {"tools/unvelquor", {"src/window"}},
};

// Headers through which a file reaches the operating system itself; <sys/types.h> only
// names types.
const std::regex kSystemHeader(
    R"(^(unistd|fcntl|dirent|spawn|mntent|pwd|grp|dlfcn|poll|pthread|sched|termios|signal|)"
    R"(errno|ftw|fts|glob|syslog|utime)\.h$|^csignal$|^(sys|linux|asm)/(?!types\.h$))");

// Holds one scanned .h or .cpp file, with the targets of its quoted and angled includes in the
// order they appear.
struct SourceFile {
    std::string folder; // relative to the checkout
    std::string name;   // file name
    std::vector<std::string> quoted, angled;
};

class Layout : public ::testing::Test
{
protected:
    // Reads every .h and .cpp under src and tools, then indexes headers by bare file name. The
    // tests need this index before they can resolve a quoted include to a folder.
    void SetUp() override
    {
        const char* source = std::getenv("VELQUOR_SOURCE_DIR");
        // An unset or empty variable skips the test instead of failing it.
        if (source == nullptr || *source == '\0')
            GTEST_SKIP() << "run under CTest, which names the source folder";
        fRoot = source;
        for (const char* top : {"src", "tools"}) {
            for (const auto& entry : fs::recursive_directory_iterator(fRoot / top)) {
                std::string extension = entry.path().extension();
                if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                    continue;
                Read(entry.path());
            }
        }
        // A header name found in several folders collects all of them here. FolderOf then has to
        // choose among them.
        for (const SourceFile& file : fFiles) {
            if (file.name.ends_with(".h"))
                fHeaderFolders[file.name].insert(file.folder);
        }
    }

    void Read(const fs::path& path)
    {
        SourceFile file;
        // For example, ".../src/lib/LibDate.h" gives the folder "src/lib", always with forward
        // slashes.
        file.folder = fs::relative(path.parent_path(), fRoot).generic_string();
        file.name = path.filename();
        std::ifstream in(path);
        std::string line;
        static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
        std::smatch match;
        while (std::getline(in, line)) {
            // Only the first include on a line is taken. An include inside a comment or an #if
            // block still counts.
            if (std::regex_search(line, match, include))
                (match[1] == "\"" ? file.quoted : file.angled).push_back(match[2]);
        }
        fFiles.push_back(std::move(file));
    }

    // The folders below folder, folder itself included.
    std::set<std::string> Reach(const std::string& folder) const
    {
        // Depth-first walk over kMayUse. insert().second stops a folder that is reachable twice
        // from being queued twice. For example, "src/window" reaches "src/widgets", then
        // "src/engine" and "src/platform/interface", and so on down to "src/platform/support".
        std::set<std::string> reach{folder};
        std::vector<std::string> todo{folder};
        while (!todo.empty()) {
            std::string next = todo.back();
            todo.pop_back();
            auto it = kMayUse.find(next);
            // A folder with no row in the table reaches only itself.
            if (it == kMayUse.end())
                continue;
            for (const std::string& below : it->second) {
                if (reach.insert(below).second)
                    todo.push_back(below);
            }
        }
        return reach;
    }

    // The one folder a quoted header resolves to from folder: its own first.
    std::string FolderOf(const std::string& header, const std::string& from) const
    {
        // The keys are bare file names, so a quoted include that carries a folder part such as
        // "a/b.h" finds nothing. Callers treat the empty result as an include outside the tree and
        // skip it.
        auto it = fHeaderFolders.find(header);
        if (it == fHeaderFolders.end())
            return std::string();
        if (it->second.count(from))
            return from;
        // Otherwise the alphabetically first folder that holds a header of that name is used.
        return *it->second.begin();
    }

    fs::path fRoot;
    std::vector<SourceFile> fFiles;
    std::map<std::string, std::set<std::string>> fHeaderFolders;
};

std::string ModuleOf(const std::string& folder, const std::string& name)
{
    // Drops everything from the last dot, so "LibDate.h" and "LibDate.cpp" in "src/lib" both
    // become "src/lib/LibDate". A name with no dot is kept whole, because substr takes npos as its
    // length.
    return folder + "/" + name.substr(0, name.rfind('.'));
}

} // namespace

TEST_F(Layout, EveryFolderIncludesOnlyItsOwnAndTheFoldersBelowIt)
{
    ASSERT_FALSE(fFiles.empty());
    std::string wrong;
    for (const SourceFile& file : fFiles) {
        // A file in a folder that the table does not list is reported. Its includes are then not
        // checked.
        if (!kMayUse.count(file.folder)) {
            wrong += file.folder + "/" + file.name + ": a folder the layers do not name\n";
            continue;
        }
        std::set<std::string> reach = Reach(file.folder);
        for (const std::string& header : file.quoted) {
            std::string folder = FolderOf(header, file.folder);
            // Violations are gathered into one string so that a failure lists all of them at once.
            if (!folder.empty() && !reach.count(folder))
                wrong +=
                    file.folder + "/" + file.name + " includes " + folder + "/" + header + "\n";
        }
    }
    EXPECT_EQ(wrong, "");
}

TEST_F(Layout, NoIncludeCycleBetweenFiles)
{
    // A file pair (X.h and X.cpp) is one module; an edge is a quoted include of another's
    // header.
    std::map<std::string, std::set<std::string>> edges;
    for (const SourceFile& file : fFiles) {
        std::string module = ModuleOf(file.folder, file.name);
        // Every module becomes a node, even one with no edges, so the walk below starts from each
        // of them.
        edges[module];
        for (const std::string& header : file.quoted) {
            std::string folder = FolderOf(header, file.folder);
            if (folder.empty())
                continue;
            std::string target = ModuleOf(folder, header);
            // A .cpp that includes its own header is one module and adds no edge.
            if (target != module)
                edges[module].insert(target);
        }
    }
    std::map<std::string, int> state; // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string cycles;
    std::function<void(const std::string&)> visit = [&](const std::string& module) {
        state[module] = 1;
        path.push_back(module);
        for (const std::string& next : edges[module]) {
            // A neighbour still on the path closes a cycle. The report runs from that neighbour's
            // place on the path back to it, e.g. path [a, b, c] with next b gives "b -> c -> b".
            if (state[next] == 1) {
                std::string cycle;
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it)
                    cycle += *it + " -> ";
                cycles += cycle + next + "\n";
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        // The module leaves the path before it is marked done, so later walks see it as finished
        // and not as part of their own path.
        path.pop_back();
        state[module] = 2;
    };
    for (const auto& [module, targets] : edges) {
        if (state[module] == 0)
            visit(module);
    }
    EXPECT_EQ(cycles, "");
}

TEST_F(Layout, OnlyTheKernelRoomIncludesOperatingSystemHeaders)
{
    std::string wrong;
    for (const SourceFile& file : fFiles) {
        // Skips every folder whose path starts with "src/platform/kernel", compat included, and
        // every folder outside src, such as the tools.
        if (file.folder.starts_with("src/platform/kernel") || !file.folder.starts_with("src/"))
            continue;
        for (const std::string& header : file.angled) {
            // For example, <sys/stat.h> and <unistd.h> match, but <sys/types.h> and <vector> do
            // not.
            if (std::regex_search(header, kSystemHeader))
                wrong += file.folder + "/" + file.name + " includes <" + header + ">\n";
        }
    }
    EXPECT_EQ(wrong, "");
}

TEST_F(Layout, EveryFolderUnderSrcIsOneLibrary)
{
    std::string wrong;
    // Every nested directory is visited, not just the top level, so each folder needs its own
    // CMakeLists.txt.
    for (const auto& entry : fs::recursive_directory_iterator(fRoot / "src")) {
        if (!entry.is_directory())
            continue;
        // An imported target stands for a library made elsewhere, not one of this folder's.
        std::ifstream in(entry.path() / "CMakeLists.txt");
        static const std::regex library(R"(^\s*(velquor_library|add_library)\()");
        size_t count = 0;
        for (std::string line; std::getline(in, line);) {
            if (std::regex_search(line, library) && line.find("IMPORTED") == std::string::npos)
                count++;
        }
        if (count != 1)
            wrong += fs::relative(entry.path(), fRoot).generic_string() + ": " +
                     std::to_string(count) + " libraries\n";
    }
    EXPECT_EQ(wrong, "");
}
