// SectionRemoval: the deinstaller's step on the login scripts: the installation's own
// sections go, and the hooks that run a script left without sections. Failures are
// reported on standard error and appended to the list given. One thread.
#pragma once

#include "Message.h"

#include <string>
#include <vector>

class SectionRemoval
{
public:
    // configuration names the sections; movedFrom is the installation folder's recorded
    // path when the deinstaller stands in it under another name (empty otherwise): a newer
    // installation there of the same tag and another id keeps the sections.
    static void Remove(const BMessage& configuration, const std::string& movedFrom,
                       const std::string& tag, const std::string& installationId,
                       std::vector<std::string>* failures);

private:
    static void _RemoveSection(const char* script, const std::string& sectionTag,
                               std::vector<std::string>* failures);
};
