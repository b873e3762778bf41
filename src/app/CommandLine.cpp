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
           "       <installer> --help              show this text\n";
}

bool CommandLine::Fail(const std::string& reason)
{
    fMode = kUsage;
    fError = reason;
    return false;
}

CommandLine::CommandLine(int argc, const char* const* argv)
{
    fProgram = argc > 0 && argv[0] != nullptr ? argv[0] : "velquor";
    if (argc < 2)
        return;
    std::string first = argv[1];
    if (first == "--help") {
        if (argc > 2) {
            Fail("--help takes no arguments");
            return;
        }
        fMode = kUsage;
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
