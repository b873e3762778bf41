// Linked as shipped programs are (C++ runtime inside, the C library stand-ins): exits 0
// when exceptions unwind through several frames and random numbers can be drawn, so
// the stand-ins the unwinder and the runtime bind to are shown to work.
#include "GlibcCompat.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace
{

[[gnu::noinline]] int Throwing(int depth)
{
    if (depth == 0)
        throw std::runtime_error("unwound");
    return Throwing(depth - 1) + 1;
}

} // namespace

int main()
{
    std::string caught;
    try {
        Throwing(8);
    } catch (const std::exception& error) {
        caught = error.what();
    }
    if (caught != "unwound") {
        fprintf(stderr, "exception not caught\n");
        return 1;
    }
    std::random_device device;
    const unsigned drawn = device();
    uint8_t bytes[64] = {};
    arc4random_buf(bytes, sizeof(bytes));
    int nonZero = 0;
    for (uint8_t byte : bytes)
        nonZero += byte != 0;
    if (arc4random_uniform(10) >= 10 || nonZero == 0) {
        fprintf(stderr, "random numbers out of range\n");
        return 1;
    }
    printf("ok %u\n", drawn % 2);
    return 0;
}
