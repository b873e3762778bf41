// Example: the program of the example package. It greets the user and, given a folder,
// writes a small settings file there, to show an installed program at work.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    std::printf("Hello from Example 1.0.\n");
    if (argc == 3 && std::strcmp(argv[1], "--settings") == 0) {
        std::ofstream out(std::string(argv[2]) + "/Example.settings");
        out << "greeting = Hello\n";
        if (!out) {
            std::fprintf(stderr, "Example: cannot write the settings in %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
