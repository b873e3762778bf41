// A small help file for the help tests, written into the temporary folder where the
// help window looks for it.
#pragma once

#include "Scratch.h"

#include <string>

namespace helptest
{

inline const char* kHelpText =
    "<?xml VERSION='1.0'>\n"
    "<! Contents >\n"
    "<HEADER VERSION='1'>ignored</HEADER>\n"
    "<CONTENTS>\n"
    "\t<CONTENT PAGE='intro' VIEW='InstallerWin/bgview'>Introduction</CONTENT>\n"
    "\t<CONTENT PAGE='folder' VIEW='InstallerWin/install_box/bgview'>Folder\n"
    "\t\t<CONTENT PAGE='choose' VIEW='InstallerWin/folder/install_box/bgview'>Choosing</CONTENT>\n"
    "\t\t<CONTENT PAGE='second' VIEW='InstallerWin/folder/install_box/bgview' "
    "VIEW='InstallerWin/size'>Second</CONTENT>\n"
    "\t</CONTENT>\n"
    "\t<CONTENT PAGE='nowhere'>Missing page</CONTENT>\n"
    "</CONTENTS>\n"
    "<PAGE NAME='intro'>Agree:<BR/>If a licence is shown, read it.</PAGE>\n"
    "<PAGE NAME='folder'>Where it goes.<P/>Pick a folder.</PAGE>\n"
    "<PAGE NAME='choose'>Choose <B>Install</B> then <I>gone</I>wait.</PAGE>\n"
    "<PAGE NAME='second'>Not this one.</PAGE>\n";

// Writes the help file for baseName into the temporary folder; returns its path.
inline std::string WriteHelp(const std::string& baseName, const char* text = kHelpText)
{
    std::string path = scratch::Temp() + "/" + baseName + ".help";
    scratch::WriteFile(path, text);
    return path;
}

} // namespace helptest
