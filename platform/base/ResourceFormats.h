// Readers of compiled resources: dialog templates (DLGTEMPLATE and DLGTEMPLATEEX), menu
// templates (normal and extended), accelerator tables and icon or cursor group directories.
// Every count, size and offset is checked against the data: damaged data gives false, never a
// read past the end. Texts come back as Windows-1252 byte strings.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// A field that templates store as nothing, an integer (0xFFFF then the id) or a string.
struct OrvaNameOrId {
  bool isId = false;
  WORD id = 0;
  std::string name;

  bool IsEmpty() const { return !isId && name.empty(); }
};

// Atoms of the standard control classes in dialog templates.
#define ORVA_ATOM_BUTTON 0x0080
#define ORVA_ATOM_EDIT 0x0081
#define ORVA_ATOM_STATIC 0x0082
#define ORVA_ATOM_LISTBOX 0x0083
#define ORVA_ATOM_SCROLLBAR 0x0084
#define ORVA_ATOM_COMBOBOX 0x0085

struct OrvaDialogItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD id = 0;              // 16 bits in a DLGTEMPLATE (-1 reads 0xFFFF), 32 bits in a DLGTEMPLATEEX
  OrvaNameOrId windowClass;  // an ORVA_ATOM_ value or a class name
  OrvaNameOrId text;         // the window text, or the id of an icon or bitmap resource
  std::vector<BYTE> creationData;
};

struct OrvaDialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  OrvaNameOrId menu;
  OrvaNameOrId windowClass;
  std::string caption;
  bool hasFont = false;  // DS_SETFONT: the fields below are set
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::string faceName;
  std::vector<OrvaDialogItem> items;
  WORD resourceId = 0;  // the id it was loaded by (0: in memory or by name)
};

bool OrvaParseDialogTemplate(const void* pData, DWORD dwSize, OrvaDialogTemplate& result);

struct OrvaMenuItem {
  DWORD type = 0;    // MFT_ bits: MF_SEPARATOR, MF_MENUBARBREAK, MF_MENUBREAK, MF_HELP, ...
  DWORD state = 0;   // MFS_ bits: MF_GRAYED, MF_DISABLED, MF_CHECKED, ...
  DWORD id = 0;      // 0 for pop-ups of normal templates
  DWORD helpId = 0;  // pop-ups of extended templates
  bool popup = false;
  std::string text;
  std::vector<OrvaMenuItem> children;

  bool IsSeparator() const { return (type & 0x0800) != 0; }
};

struct OrvaMenuTemplate {
  bool extended = false;
  DWORD helpId = 0;
  std::vector<OrvaMenuItem> items;
};

// A normal template's separator (flags 0, id 0, no text) reads as type MF_SEPARATOR.
bool OrvaParseMenuTemplate(const void* pData, DWORD dwSize, OrvaMenuTemplate& result);

struct OrvaAccelEntry {
  BYTE fVirt = 0;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
  WORD key = 0;
  WORD cmd = 0;
};

// Entries up to the one flagged as last; an empty resource is an empty table.
bool OrvaParseAcceleratorTable(const void* pData, DWORD dwSize, std::vector<OrvaAccelEntry>& result);

struct OrvaIconGroupEntry {
  WORD width = 0;  // pixels; a cursor's height counts the image and its mask
  WORD height = 0;
  BYTE colorCount = 0;
  WORD planes = 0;
  WORD bitCount = 0;
  DWORD bytesInRes = 0;
  WORD id = 0;  // name of the RT_ICON or RT_CURSOR resource
};

// An RT_GROUP_ICON (bCursor FALSE) or RT_GROUP_CURSOR directory.
bool OrvaParseIconGroup(const void* pData, DWORD dwSize, BOOL bCursor,
                        std::vector<OrvaIconGroupEntry>& result);
