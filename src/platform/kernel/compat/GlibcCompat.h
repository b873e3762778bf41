// Stand-ins for the few C library functions that the statically linked C++ runtime and
// X libraries call but that only newer C libraries provide: _dl_find_object (2.35, the
// unwinder's fast lookup) and the arc4random family (2.36). A shipped program that links
// these definitions binds to them instead of the versioned C library symbols, so it runs
// on a C library as old as 2.34. Any thread; async-signal-safety is not promised.
#pragma once

#include <cstddef>
#include <cstdint>

struct dl_find_object;

extern "C" {
// Fills result for the loaded object that holds pc (its mapping and its exception frame
// header); 0 when found, -1 when pc lies in no loaded object.
int _dl_find_object(void* pc, struct dl_find_object* result) noexcept;
// Random numbers from the kernel's generator; they end the program when it cannot be read.
uint32_t arc4random(void) noexcept;
void arc4random_buf(void* buffer, size_t size) noexcept;
uint32_t arc4random_uniform(uint32_t upperBound) noexcept;
}
