// The folder picker: SHBrowseForFolder returns the folder chosen as an item list, which
// SHGetPathFromIDList turns into its path and CoTaskMemFree frees. Here an item list is the folder's
// path (so pidlRoot may be given as a path too).
//
// As with the common dialogs, a presenter shows the dialog: the window layer's (OrvaFolderDialogWindow:
// the title, the folder shown and its sub-folders, OK and Cancel, "Browse for Folder") or a
// COrvaCommonDialogScript's in tests. Without one the picker answers Cancel.
#pragma once

#include "platform/user/WinUser.h"

#include <string>

struct ORVA_ITEMIDLIST;
typedef ORVA_ITEMIDLIST* LPITEMIDLIST;
typedef const ORVA_ITEMIDLIST* LPCITEMIDLIST;

// The callback's events and the messages it may send to the dialog.
typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSTATUSTEXTA (WM_USER + 100)
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONA (WM_USER + 102)  // wParam TRUE: lParam is a path
#define BFFM_SETSELECTION BFFM_SETSELECTIONA
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTA

#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_DONTGOBELOWDOMAIN 0x0002
#define BIF_STATUSTEXT 0x0004
#define BIF_NEWDIALOGSTYLE 0x0040

struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;  // NULL: the whole file system
  LPSTR pszDisplayName;    // receives the chosen folder's name (MAX_PATH characters)
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
typedef BROWSEINFOA BROWSEINFO;
typedef BROWSEINFOA* LPBROWSEINFOA;
typedef BROWSEINFOA* LPBROWSEINFO;

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA lpbi);
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath);
void CoTaskMemFree(void* pv);

// Shows the picker and gives the folder chosen; FALSE for Cancel.
typedef BOOL (*ORVA_FOLDER_DIALOG_PROC)(LPBROWSEINFOA pbi, std::string* pPath);
ORVA_FOLDER_DIALOG_PROC OrvaSetFolderDialogProc(ORVA_FOLDER_DIALOG_PROC pfn);
BOOL OrvaFolderDialogWindow(LPBROWSEINFOA pbi, std::string* pPath);

#define SHBrowseForFolder SHBrowseForFolderA
#define SHGetPathFromIDList SHGetPathFromIDListA
