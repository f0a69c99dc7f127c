// The program's Open and Save dialogs around the system's file dialogs. The Open dialogs carry Info,
// Play and Delete buttons (template 278): the user can see a wave file's format, hear it, or delete
// files (wave files through their window's delete, audio trees whole) without leaving the dialog.
// Filters are "text|patterns|text|patterns|..."; none (or index 0) gives all files. Every dialog
// leaves the current folder at the folder of the file chosen.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CWnd;

enum {
  IDD_OPEN_BUTTONS = 278,
  IDD_SAVE_CHILD = 11053,
  IDC_OPEN_INFO = 1041,
  IDC_OPEN_PLAY = 1042,
  IDC_OPEN_DELETE = 1043,
  PROMPT_SHOW_PLAY = 1,
  PROMPT_SHOW_INFO = 2,
  PROMPT_SHOW_DELETE = 4,
  PROMPT_MAX_FILES = 16,
};

// One file: TRUE when one was chosen (its path copied into each out path given, each of 260
// characters), FALSE on Cancel (the out paths given are emptied). nButtons: PROMPT_SHOW_ bits.
BOOL PromptForOpenFile(LPSTR lpszPath, CWnd* pOwner, LPCSTR lpszTitle, LPSTR lpszPath2, LPCSTR lpszDefExt,
                       LPCSTR lpszInitialDir, LPCSTR lpszFilter, int nFilterIndex, int nButtons);
// Up to PROMPT_MAX_FILES files: TRUE with the count and the full paths; FALSE on Cancel (both left
// alone). bShowButtons: all three buttons, else none.
BOOL PromptForOpenFiles(int* pnCount, CString* pPaths, CWnd* pOwner, LPCSTR lpszTitle, LPCSTR lpszDefExt,
                        LPCSTR lpszInitialDir, LPCSTR lpszFilter, int nFilterIndex, BOOL bShowButtons);
// A name to save under: lpszPath holds the initial name and receives the chosen path (260
// characters); lpszFileTitle (or NULL) the name without its folder. FALSE on Cancel. The caller asks
// before replacing a file.
BOOL PromptForSaveFile(LPSTR lpszFileTitle, CWnd* pOwner, LPCSTR lpszTitle, LPSTR lpszPath, LPCSTR lpszDefExt,
                       LPCSTR lpszInitialDir, LPCSTR lpszFilter, int nFilterIndex);
// Full paths from a folder and the text of a file-name box: one name, or names in double quotes.
// A name without an extension gets lpszExt (when given). Returns the number made (at most nMax).
int SplitFileSpec(LPCSTR lpszFolder, LPCSTR lpszSpec, CString* pPaths, int nMax, LPCSTR lpszExt);
