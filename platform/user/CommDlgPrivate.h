// Helpers shared by the windows of the common dialogs (internal to the window layer).
#pragma once

#include "platform/base/ResourceFormats.h"
#include "platform/user/Dialog.h"

#include <string>

namespace commdlg {

// One control of a template built in code (position and size in dialog units).
OrvaDialogItem Item(WORD atom, const char* text, DWORD id, DWORD style, short x, short y, short cx, short cy);
// A modal frame with a caption in "MS Sans Serif" 8, cx by cy dialog units.
OrvaDialogTemplate Frame(const std::string& caption, short cx, short cy);
// Whether the path names a folder.
bool IsFolder(const std::string& path);
// The path with links, "." and ".." resolved; as it stands when it does not exist.
std::string Normal(const std::string& path);
// A name in a folder; a name from the root ("/...") stands alone.
std::string Join(const std::string& folder, const std::string& name);
// Centres a dialog over its owner, no further left or up than the screen's origin.
void CentreOverOwner(HWND hDlg);
// A dialog procedure's state, kept with its window from WM_INITDIALOG (whose lParam brings it) up to
// WM_DESTROY; null for messages before WM_INITDIALOG.
void* DialogState(HWND hDlg, UINT msg, LPARAM lParam);

// The 16 by 16 pictures of the Open and Save dialogs.
enum class SmallIcon { folder, drive, file, upFolder, newFolder, listView, detailsView };
void DrawSmallIcon(HDC hdc, int x, int y, SmallIcon icon);
// Embossed in grey and white, as on a disabled button.
void DrawSmallIconDisabled(HDC hdc, int x, int y, SmallIcon icon);

}  // namespace commdlg
