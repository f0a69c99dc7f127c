/*
 * Builds dialog templates in memory, resolves and joins paths, places a dialog over its owner and
 * keeps a dialog procedure's state pointer with its window. The functions share no variables: the
 * state pointer lives in a window property, set at WM_INITDIALOG and taken off at WM_DESTROY.
 */
#include "platform/user/CommDlgPrivate.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace commdlg {

OrvaDialogItem Item(WORD atom, const char* text, DWORD id, DWORD style, short x, short y, short cx, short cy)
{
  OrvaDialogItem it;
  it.windowClass.isId = true;
  it.windowClass.id = atom;
  it.text.name = text ? text : "";
  it.id = id;
  it.style = WS_CHILD | WS_VISIBLE | style;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  return it;
}

OrvaDialogTemplate Frame(const std::string& caption, short cx, short cy)
{
  OrvaDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = cx;
  t.cy = cy;
  t.caption = caption;
  t.hasFont = true;
  t.pointSize = 8;
  t.faceName = "MS Sans Serif";
  return t;
}

bool IsFolder(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Normal(const std::string& path)
{
  // Given a null buffer, realpath allocates the result, so it is copied and then freed here.
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string s = real;
  free(real);
  return s;
}

std::string Join(const std::string& folder, const std::string& name)
{
  if (!name.empty() && name[0] == '/') return name;
  return folder == "/" ? "/" + name : folder + "/" + name;
}

void CentreOverOwner(HWND hDlg)
{
  RECT owner, me;
  HWND hOwner = GetWindow(hDlg, GW_OWNER);
  if (hOwner && GetWindowRect(hOwner, &owner) && GetWindowRect(hDlg, &me)) {
    // Half the sum of the owner's edges is its middle: an owner from 100 to 500 and a dialog 200
    // wide give (600 - 200) / 2 = 200.
    int x = std::max<int>(0, (owner.left + owner.right - (me.right - me.left)) / 2);
    int y = std::max<int>(0, (owner.top + owner.bottom - (me.bottom - me.top)) / 2);
    SetWindowPos(hDlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void* DialogState(HWND hDlg, UINT msg, LPARAM lParam)
{
  const char* kName = "OrvaCommonDialog";
  if (msg == WM_INITDIALOG) {
    SetPropA(hDlg, kName, (HANDLE)lParam);
    return (void*)lParam;
  }
  // RemovePropA hands back the stored pointer, so the WM_DESTROY handler still gets its state.
  if (msg == WM_DESTROY) return RemovePropA(hDlg, kName);
  return GetPropA(hDlg, kName);
}

}  // namespace commdlg
