// The program's one registry value: written under SOFTWARE\BRL\OrvaPro 98\<sub key> of the current
// user. No result and no message: the value only tells other programs the state of this one.
#pragma once

#include "platform/base/WinTypes.h"

void WriteRegistryString(LPCSTR lpszSubKey, LPCSTR lpszValueName, LPCSTR lpszText);
