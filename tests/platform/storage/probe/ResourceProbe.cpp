// A tiny program for the resource tests: it opens its own executable's resources and
// prints how many it holds. With the argument "wait" it first prints "ready" and waits
// until its standard input is closed, so a test can change the file while it runs.
#include "Resources.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "wait") == 0) {
        printf("ready\n");
        fflush(stdout);
        char buffer[256];
        while (read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
        }
    }
    BResources resources;
    status_t status = resources.SetTo("/proc/self/exe");
    if (status != B_OK) {
        printf("resource_probe: error 0x%x\n", unsigned(status));
        return 1;
    }
    printf("resource_probe: %d resources\n", int(resources.CountResources()));
    return 0;
}
