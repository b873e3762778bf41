#include "CommandLine.h"

#include <cstring>
#include <iterator>

namespace
{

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

bool CommandLine::Fail(const std::string& reason)
{
    fMode = kUsage;
    fError = reason;
    return false;
}

CommandLine::CommandLine(int originalCount, const char* const* originalArguments)
{
    fProgram = originalCount > 0 && originalArguments[0] != nullptr ? originalArguments[0]
                                                                    : "velquor";
    // "--trusted-key PUBFILE" may stand anywhere (but in "-help FILE"); it is taken out
    // before the mode is read.
    std::vector<const char*> kept(originalArguments, originalArguments + originalCount);
    const bool addingHelp = originalCount == 3 && std::string(originalArguments[1]) == "-help";
    for (size_t index = 1; !addingHelp && index < kept.size();) {
        const std::string option = kept[index];
        if (option == "--trusted-key") {
            if (index + 1 >= kept.size()) {
                Fail("--trusted-key needs a public key file");
                return;
            }
            fTrustedKeys.push_back(kept[index + 1]);
            kept.erase(kept.begin() + long(index), kept.begin() + long(index) + 2);
        } else if (option.rfind("--trusted-key=", 0) == 0) {
            fTrustedKeys.push_back(option.substr(14));
            kept.erase(kept.begin() + long(index));
        } else {
            index++;
        }
    }
    const int argc = int(kept.size());
    const char* const* argv = kept.data();
    if (argc < 2)
        return;
    std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        if (argc > 2) {
            Fail(first + " takes no arguments");
            return;
        }
        fMode = kUsage;
        return;
    }
    if (first == "--version") {
        if (argc > 2)
            Fail("--version takes no arguments");
        else
            fMode = kVersion;
        return;
    }
    if (first == "-help") {
        // Exactly one file stores it; anything else opens the window as usual.
        if (argc == 3) {
            fMode = kAddHelp;
            fHelpFile = argv[2];
        }
        return;
    }
    if (first == "--list") {
        if (argc > 2)
            Fail(std::string("unexpected argument after --list: ") + argv[2]);
        else
            fMode = kList;
        return;
    }
    if (first == "--verify") {
        if (argc > 2)
            Fail(std::string("unexpected argument after --verify: ") + argv[2]);
        else
            fMode = kVerify;
        return;
    }
    if (first == "--print-license") {
        if (argc > 2)
            Fail(std::string("unexpected argument after --print-license: ") + argv[2]);
        else
            fMode = kPrintLicense;
        return;
    }
    if (first == "--status") {
        ParseStatus(argc, argv);
        return;
    }
    // "--dry-run" first is an unattended run that changes nothing.
    if (first == "--dry-run") {
        fDryRun = true;
    } else if (first != "--unattended") {
        if (first.rfind("--", 0) == 0)
            Fail("unknown option " + first);
        // Other arguments (a document, say) are ignored, as the window ignores them.
        return;
    }

    fMode = kUnattended;
    for (int index = 2; index < argc; index++) {
        std::string option = argv[index];
        std::string value;
        size_t equals = option.find('=');
        bool inlineValue = option.rfind("--", 0) == 0 && equals != std::string::npos;
        if (inlineValue) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
        // "--target" is another name for "--destination".
        if (option == "--target")
            option = "--destination";
        static const char* const kWithValue[] = {"--destination", "--type",    "--select",
                                                 "--deselect",    "--replace", "--requirements",
                                                 "--launch",      "--restart", "--on-failure",
                                                 "--log"};
        if (option == "--wait" && !inlineValue) {
            fWait = true;
            continue;
        }
        if (!inlineValue && SetFlag(option))
            continue;
        bool known = false;
        for (const char* name : kWithValue)
            known = known || option == name;
        if (!known) {
            Fail("unknown option " + option);
            return;
        }
        if (!inlineValue) {
            if (index + 1 >= argc) {
                Fail(option + " needs a value");
                return;
            }
            value = argv[++index];
        }
        if (option == "--destination") {
            if (value.empty()) {
                Fail("--destination needs a folder");
                return;
            }
            fDestination = value;
        } else if (option == "--type") {
            if (value != "Standard" && value != "Minimum") {
                Fail("--type must be Standard or Minimum, not " + value);
                return;
            }
            fType = value;
        } else if (option == "--log") {
            if (value.empty()) {
                Fail("--log needs a file");
                return;
            }
            fLogFile = value;
        } else if (option == "--select") {
            fSelect.push_back(value);
        } else if (option == "--deselect") {
            fDeselect.push_back(value);
        } else if (option == "--replace" || option == "--launch" || option == "--restart") {
            bool* target = option == "--replace"  ? &fReplace
                           : option == "--launch" ? &fLaunch
                                                  : &fRestart;
            if (!YesNo(value, target)) {
                Fail(option + " must be yes or no, not " + value);
                return;
            }
        } else if (option == "--on-failure") {
            if (value != "keep" && value != "undo") {
                Fail("--on-failure must be keep or undo, not " + value);
                return;
            }
            fUndoOnFailure = value == "undo";
        } else if (option == "--requirements") {
            if (value != "abort" && value != "continue") {
                Fail("--requirements must be abort or continue, not " + value);
                return;
            }
            fContinue = value == "continue";
        }
    }
}

bool CommandLine::SetFlag(const std::string& option)
{
    bool* const flags[] = {&fJson, &fIfNeeded, &fAcceptLicense, &fDryRun};
    const char* const names[] = {"--json", "--if-needed", "--accept-license", "--dry-run"};
    for (size_t index = 0; index < std::size(names); index++) {
        if (option == names[index]) {
            *flags[index] = true;
            return true;
        }
    }
    return false;
}

void CommandLine::ParseStatus(int argc, const char* const* argv)
{
    fMode = kStatus;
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
            Fail(option == "--destination" ? "--destination needs a value"
                                           : "unknown option " + option + " after --status");
            return;
        }
        if (value.empty()) {
            Fail("--destination needs a folder");
            return;
        }
        fDestination = value;
    }
}
