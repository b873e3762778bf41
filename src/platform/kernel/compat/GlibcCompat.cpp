/*
 * Provides _dl_find_object by walking the loaded objects with dl_iterate_phdr, and the arc4random
 * family on top of getrandom. VisitObject is called once per object with a Search that carries the
 * pc and the output. It returns 1 to stop the walk at the first object whose loadable segments
 * hold the pc. arc4random and arc4random_uniform both draw their bytes through arc4random_buf.
 */
#include "GlibcCompat.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/random.h>

namespace
{

struct Search {
    uintptr_t pc;
    struct dl_find_object* result;
};

int VisitObject(struct dl_phdr_info* info, size_t, void* data)
{
    Search* search = static_cast<Search*>(data);
    const ElfW(Phdr)* frameHeader = nullptr;
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    bool holdsPc = false;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD) {
            const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
            const uintptr_t end = start + segment.p_memsz;
            // The reported mapping spans from the lowest loadable segment start to the highest
            // segment end, gaps included.
            low = start < low ? start : low;
            high = end > high ? end : high;
            holdsPc = holdsPc || (search->pc >= start && search->pc < end);
        } else if (segment.p_type == PT_GNU_EH_FRAME) {
            frameHeader = &segment;
        }
    }
    if (!holdsPc)
        return 0;
    struct dl_find_object* result = search->result;
    *result = {};
    result->dlfo_map_start = reinterpret_cast<void*>(low);
    result->dlfo_map_end = reinterpret_cast<void*>(high);
    result->dlfo_eh_frame = frameHeader != nullptr
                                ? reinterpret_cast<void*>(info->dlpi_addr + frameHeader->p_vaddr)
                                : nullptr;
    return 1;
}

} // namespace

extern "C" int _dl_find_object(void* pc, struct dl_find_object* result) noexcept
{
    Search search = {reinterpret_cast<uintptr_t>(pc), result};
    // dl_iterate_phdr returns the value of the last callback, so 1 means an object matched and
    // filled result.
    return dl_iterate_phdr(VisitObject, &search) == 1 ? 0 : -1;
}

extern "C" void arc4random_buf(void* buffer, size_t size) noexcept
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Like the C library's own: no randomness is no way to go on.
            abort();
        }
        // getrandom may return fewer bytes than asked, so the loop continues from where it
        // stopped.
        out += got;
        size -= size_t(got);
    }
}

extern "C" uint32_t arc4random(void) noexcept
{
    uint32_t value = 0;
    arc4random_buf(&value, sizeof(value));
    return value;
}

extern "C" uint32_t arc4random_uniform(uint32_t upperBound) noexcept
{
    // A bound of 0 or 1 leaves only 0 as a possible result.
    if (upperBound < 2)
        return 0;
    // Values below this bound would make the low results more likely.
    const uint32_t bound = uint32_t(-upperBound) % upperBound;
    while (true) {
        const uint32_t value = arc4random();
        if (value >= bound)
            return value % upperBound;
    }
}
