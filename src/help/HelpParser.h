// HelpParser: the help window's reader of the help file. One thread at a time.
#pragma once

#include "xmlParser.h"

class HelpParser : public xmlParser
{
public:
    ~HelpParser() override = default;
};
