/*
 * Turns the program's arguments into an Options value. Every "--trusted-key" is taken out first.
 * The first remaining argument then picks a mode: a stand-alone mode, "--status", or an unattended
 * run ("--unattended", or "--dry-run" first). The unattended run's options are read in order by
 * SetFlag and SetValue. No step reports failure to the constructor's caller: a usage error sets
 * the mode to kUsage and stores the reason in error, and parsing stops there.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

// Accepts only the exact words "yes" and "no"; on anything else *out is left untouched and the
// caller reports the error.
bool YesNo(const std::string& value, bool* out)
{
    if (value == "yes") {
        *out = true;
        return true;
    }
    if (value == "no") {
        *out = false;
        return true;
    }
    return false;
}

using Options = CommandLine::Options;

// Returns false so a caller can write "return Fail(...)" and stop in one step.
bool Fail(Options* options, const std::string& reason)
{
    options->mode = CommandLine::kUsage;
    options->error = reason;
    return false;
}

// Takes "--trusted-key PUBFILE", which may stand anywhere but in "-help FILE", out of the
// arguments; false on a usage error.
bool TakeTrustedKeys(std::vector<const char*>* arguments, Options* options)
{
    std::vector<const char*>& kept = *arguments;
    // With exactly "program -help X", X is taken as the help file even if it reads
    // "--trusted-key", so nothing is removed.
    const bool addingHelp = kept.size() == 3 && std::string(kept[1]) == "-help";
    // index moves on only when nothing was erased, because an erase shifts the next argument into
    // index.
    for (size_t index = 1; !addingHelp && index < kept.size();) {
        const std::string option = kept[index];
        if (option == "--trusted-key") {
            // A trailing "--trusted-key" with no file is an error; "program --trusted-key a.pub
            // --list" leaves "program --list".
            if (index + 1 >= kept.size())
                return Fail(options, "--trusted-key needs a public key file");
            options->trustedKeys.push_back(kept[index + 1]);
            kept.erase(kept.begin() + long(index), kept.begin() + long(index) + 2);
        } else if (option.rfind("--trusted-key=", 0) == 0) {
            // 14 is the length of "--trusted-key="; an empty value is kept as an empty file name.
            options->trustedKeys.push_back(option.substr(14));
            kept.erase(kept.begin() + long(index));
        } else {
            index++;
        }
    }
    return true;
}

// Reads a mode that stands alone ("-help FILE", "--help", "--version", "--list",
// "--verify", "--print-license"); false when the first argument is none of them.
bool ParseSingleMode(int argc, const char* const* argv, Options* options)
{
    // The constructor calls this only when there are at least two arguments, so argv[1] exists.
    const std::string first = argv[1];
    if (first == "-help") {
        // Exactly one file stores it; anything else opens the window as usual.
        if (argc == 3) {
            options->mode = CommandLine::kAddHelp;
            options->helpFile = argv[2];
        }
        // True either way so the caller stops; with any other count the mode is not set here.
        return true;
    }
    static const struct {
        const char* option;
        CommandLine::Mode mode;
    } kAlone[] = {{"--help", CommandLine::kUsage},     {"-h", CommandLine::kUsage},
                  {"--version", CommandLine::kVersion}, {"--list", CommandLine::kList},
                  {"--verify", CommandLine::kVerify},
                  {"--print-license", CommandLine::kPrintLicense}};
    for (const auto& alone : kAlone) {
        if (first != alone.option)
            continue;
        // "--list" alone sets kList; "--list x" fails naming x; "--version x" fails saying it
        // takes no arguments.
        if (argc == 2)
            options->mode = alone.mode;
        else if (alone.mode == CommandLine::kUsage || alone.mode == CommandLine::kVersion)
            Fail(options, first + " takes no arguments");
        else
            Fail(options, "unexpected argument after " + first + ": " + argv[2]);
        // True even after a usage error, because the first argument was recognised and nothing
        // else should be parsed.
        return true;
    }
    return false;
}

// The options of "--status".
void ParseStatus(int argc, const char* const* argv, Options* options)
{
    options->mode = CommandLine::kStatus;
    // Accepts both "--destination=DIR" and "--destination DIR"; a later one overrides an earlier
    // one.
    for (int index = 2; index < argc; index++) {
        std::string option = argv[index];
        if (option == "--json") // the status is always JSON
            continue;
        std::string value;
        if (option.rfind("--destination=", 0) == 0) {
            value = option.substr(std::strlen("--destination="));
        } else if (option == "--destination" && index + 1 < argc) {
            value = argv[++index];
        } else {
            Fail(options, option == "--destination"
                              ? "--destination needs a value"
                              : "unknown option " + option + " after --status");
            return;
        }
        if (value.empty()) {
            Fail(options, "--destination needs a folder");
            return;
        }
        options->destination = value;
    }
}

// Takes a flag of --unattended (no value); false for any other option.
bool SetFlag(const std::string& option, Options* options)
{
    // flags and names must stay in the same order, since they are paired by index.
    bool* const flags[] = {&options->json, &options->ifNeeded, &options->acceptLicense,
                           &options->dryRun, &options->wait};
    const char* const names[] = {"--json", "--if-needed", "--accept-license", "--dry-run",
                                 "--wait"};
    for (size_t index = 0; index < std::size(names); index++) {
        if (option == names[index]) {
            *flags[index] = true;
            return true;
        }
    }
    return false;
}

// Takes an unattended option's value; false (and a usage error) when it is refused.
bool SetValue(const std::string& option, const std::string& value, Options* options)
{
    if (option == "--destination") {
        if (value.empty())
            return Fail(options, "--destination needs a folder");
        options->destination = value;
    } else if (option == "--type") {
        if (value != "Standard" && value != "Minimum")
            return Fail(options, "--type must be Standard or Minimum, not " + value);
        options->type = value;
    } else if (option == "--log") {
        if (value.empty())
            return Fail(options, "--log needs a file");
        options->logFile = value;
    } else if (option == "--select") {
        // Repeatable; every value is kept in the order given.
        options->select.push_back(value);
    } else if (option == "--deselect") {
        options->deselect.push_back(value);
    } else if (option == "--replace" || option == "--launch" || option == "--restart") {
        // The three yes/no options share one check; the field is chosen by the option's name.
        bool* target = option == "--replace"  ? &options->replace
                       : option == "--launch" ? &options->launch
                                              : &options->restart;
        if (!YesNo(value, target))
            return Fail(options, option + " must be yes or no, not " + value);
    } else if (option == "--on-failure") {
        if (value != "keep" && value != "undo")
            return Fail(options, "--on-failure must be keep or undo, not " + value);
        // "keep" leaves undoOnFailure false.
        options->undoOnFailure = value == "undo";
    } else if (option == "--requirements") {
        if (value != "abort" && value != "continue")
            return Fail(options, "--requirements must be abort or continue, not " + value);
        options->continueOnRequirements = value == "continue";
    }
    return true;
}

// The options of an unattended run, after its first argument.
void ParseUnattended(int argc, const char* const* argv, Options* options)
{
    options->mode = CommandLine::kUnattended;
    static const char* const kWithValue[] = {"--destination", "--type",    "--select",
                                             "--deselect",    "--replace", "--requirements",
                                             "--launch",      "--restart", "--on-failure",
                                             "--log"};
    for (int index = 2; index < argc; index++) {
        std::string option = argv[index];
        std::string value;
        size_t equals = option.find('=');
        // Only arguments starting with "--" are split at the first '='; "--type=Minimum" gives
        // option "--type" and value "Minimum".
        bool inlineValue = option.rfind("--", 0) == 0 && equals != std::string::npos;
        if (inlineValue) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
        // "--target" is another name for "--destination".
        if (option == "--target")
            option = "--destination";
        // A flag written with '=' (for example "--json=yes") is not taken as a flag: it fails
        // below as an unknown option.
        if (!inlineValue && SetFlag(option, options))
            continue;
        if (std::find(std::begin(kWithValue), std::end(kWithValue), option) ==
            std::end(kWithValue)) {
            Fail(options, "unknown option " + option);
            return;
        }
        // With no '=', the next argument is taken as the value, even if it starts with "--".
        if (!inlineValue) {
            if (index + 1 >= argc) {
                Fail(options, option + " needs a value");
                return;
            }
            value = argv[++index];
        }
        // The first refused value stops parsing; values set before it stay set.
        if (!SetValue(option, value, options))
            return;
    }
}

} // namespace

const char* CommandLine::Usage()
{
    return "usage: <installer>                     open the installer window\n"
           "       <installer> --list              list the install items\n"
           "       <installer> --verify            check the package's signature and digests\n"
           "       <installer> --unattended [--destination DIR] [--type Standard|Minimum]\n"
           "                   [--select NAME]... [--deselect NAME]... [--replace yes|no]\n"
           "                   [--requirements abort|continue] [--launch yes|no]\n"
           "                   [--restart yes|no] [--on-failure keep|undo] [--wait]\n"
           "                   [--json] [--if-needed] [--accept-license] [--dry-run]\n"
           "                   [--log FILE]\n"
           "       <installer> --status [--destination DIR]\n"
           "                                       what is installed, as JSON\n"
           "       <installer> --print-license     print the licence\n"
           "       <installer> -help FILE          store FILE as the installer's help\n"
           "       <installer> --help | -h         show this text\n"
           "       <installer> --version           show the product's and Velquor's versions\n"
           "--destination (or --target) DIR: the folder the product's folder is made in;\n"
           "made when missing and its parent exists.\n"
           "--trusted-key PUBFILE (any mode, repeatable): install only what that key signed\n";
}

CommandLine::CommandLine(int originalCount, const char* const* originalArguments)
{
    // argv[0] when present, else a fixed default name.
    fOptions.program = originalCount > 0 && originalArguments[0] != nullptr ? originalArguments[0]
                                                                     : "velquor";
    // Copies the pointers, so taking out trusted-key options leaves the caller's array untouched.
    std::vector<const char*> kept(originalArguments, originalArguments + originalCount);
    if (!TakeTrustedKeys(&kept, &fOptions))
        return;
    const int argc = int(kept.size());
    const char* const* argv = kept.data();
    // With only the program name, nothing further is parsed and the mode is left unchanged.
    if (argc < 2 || ParseSingleMode(argc, argv, &fOptions))
        return;
    std::string first = argv[1];
    if (first == "--status") {
        ParseStatus(argc, argv, &fOptions);
        return;
    }
    // "--dry-run" first is an unattended run that changes nothing.
    if (first == "--dry-run") {
        // ParseUnattended starts at the second argument, so "--dry-run" itself is not read again
        // as a flag.
        fOptions.dryRun = true;
    } else if (first != "--unattended") {
        // A first argument that is not an option leaves the mode unchanged.
        if (first.rfind("--", 0) == 0)
            Fail(&fOptions, "unknown option " + first);
        // Other arguments (a document, say) are ignored, as the window ignores them.
        return;
    }
    ParseUnattended(argc, argv, &fOptions);
}
