// The program folder: settings, presets, libraries and workspace files.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

// $ORVA_HOME, else $XDG_DATA_HOME/orvapro, else ~/.local/share/orvapro, with a trailing '/'. The folder
// is created when missing; when that fails the path is still returned and opening files in it fails.
std::string OrvaGetProgramFolder();
