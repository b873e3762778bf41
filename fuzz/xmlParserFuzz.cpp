// Feeds arbitrary bytes to the help-file reader as a file and reads every element of the
// help vocabulary from it, as the help window does.
#include "xmlParser.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

std::string ScratchFile()
{
    const char* folder = getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/xmlParserFuzz." +
                       std::to_string(getpid()) + ".help";
    return path;
}

void Walk(xmlTag& tag, int depth)
{
    if (depth > xmlParser::kMaxDepth + 1)
        abort();
    (void)tag.Content().Length();
    for (xmlTag* child = tag.Children().First(); child; child = tag.Children().Next())
        Walk(*child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchFile();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    xmlParser parser(path.c_str());
    xmlTag tag;
    if (parser.FindTag("CONTENTS", tag))
        Walk(tag, 0);
    const char* names[] = {"PAGE", "CONTENT", "BR", "B"};
    for (const char* name : names) {
        parser.Rewind();
        int found = 0;
        while (parser.FindTag(name, tag) && found++ < 1000)
            Walk(tag, 0);
    }
    return 0;
}
