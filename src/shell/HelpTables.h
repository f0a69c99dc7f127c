// The tables behind the hint strip and F1: the hint and help id of each menu popup (by the command of
// its first item), the help contexts of the menu popups and of the commands, and the hint strings of
// the button bar's controls.
#pragma once

#include "platform/base/WinTypes.h"

// The row of a popup whose first item has that command id: its help id and its hint string. FALSE
// when the popup has no row.
BOOL FindPopupHelp(UINT nFirstItem, int& nHelpId, UINT& nHintString);
// The help context of a menu selection's help id (a popup's menu index or a command id); 0 when
// neither table has it.
DWORD GetMenuHelpContext(int nHelpId);
// The hint string of a button-bar control; 0 for a control without one.
UINT GetButtonHintString(int nControl);
