// Offering installed items for launch at the end of an installation.
#include "InstallConfig.h"

#include "Alert.h"
#include "Configuration.h"
#include "LibAlert.h"
#include "LibPath.h"
#include "Roster.h"

#include <string>

void InstallConfig::AutoLaunch()
{
    BMessage instructions;
    if (FindMessage(config::kInstallInstructions, &instructions) != B_OK)
        return;
    BMessage item;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        // An item that was not placed would start whatever stands at its old path.
        if (!item.GetBool(config::kInstallToSystem) || item.GetBool(config::kUnplaced))
            continue;
        BMessage meta;
        if (item.FindMessage(config::kInstallMeta, &meta) != B_OK)
            continue;
        const char* autoLaunch = nullptr;
        if (meta.FindString(config::kAutoLaunch, &autoLaunch) != B_OK ||
            std::string(autoLaunch) != config::kTrue)
            continue;

        std::string path = item.GetString(config::kFileName);
        const char* leaf = config::LeafOf(path.c_str());
        std::string question = std::string("Do you wish to run '") + leaf + "' now?";
        std::string reason = meta.GetString(config::kAutoLaunchReason);
        if (!reason.empty())
            question += "\n" + reason;

        BAlert alert("", question.c_str(), "Later", "Run", nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
        // Only "Run" launches; an alert nobody could answer counts as "Later".
        if (alert.Go() != 1)
            continue;
        entry_ref ref;
        status_t status = B_ENTRY_NOT_FOUND;
        if (LibGetEntryRef(path.c_str(), ref))
            status = be_roster->Launch(&ref);
        if (status != B_OK)
            LibError("'%s' was unable to be run at this time.", leaf);
    }
}
