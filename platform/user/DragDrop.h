// Files dropped on windows that accept them (WS_EX_ACCEPTFILES): WM_DROPFILES carries an HDROP.
#pragma once

#include "platform/user/WinUser.h"

#include <string>
#include <vector>

void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. lpszFile NULL: the length of file iFile's name. Otherwise
// copies the name (cut to cch - 1 characters) and returns the characters copied.
UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
// The drop point in the client coordinates of the window it was dropped on; FALSE when it fell in
// the non-client area.
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
void DragFinish(HDROP hDrop);
#define DragQueryFile DragQueryFileA

// Makes the HDROP of a drop (used by the window manager's input).
HDROP OrvaCreateDrop(const std::vector<std::string>& files, POINT ptClient, BOOL fNC);
