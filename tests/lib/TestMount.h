// A small RAM file system mounted over a scratch folder for the length of a test, to
// have a second device (a move across file systems) or a full disk. Tests skip when
// mounting is refused (not root, no namespace rights).
#pragma once

#include "Scratch.h"

#include <string>
#include <sys/mount.h>

class TestMount
{
public:
    // kind "tmpfs" (keeps extended attributes) or "ramfs" (keeps none); options as for
    // mount(8), for example "size=64k".
    TestMount(const char* kind, const std::string& options = "") : fDir("mount")
    {
        fMounted = mount(kind, fDir.Path().c_str(), kind, 0,
                         options.empty() ? nullptr : options.c_str()) == 0;
    }
    ~TestMount()
    {
        if (fMounted)
            umount2(fDir.Path().c_str(), MNT_DETACH);
    }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;

    bool Mounted() const { return fMounted; }
    const std::string& Path() const { return fDir.Path(); }
    std::string operator/(const std::string& leaf) const { return fDir / leaf; }

private:
    scratch::Dir fDir;
    bool fMounted = false;
};

#define SKIP_UNLESS_MOUNTED(mountObject)                                                           \
    if (!(mountObject).Mounted())                                                                  \
    GTEST_SKIP() << "cannot mount a test file system here"
