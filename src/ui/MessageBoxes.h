// Message boxes of the program: errors (stop icon), notices (information icon) and Yes/No questions
// (question icon), by string-table id or by text, all with the program's caption.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

int ErrorBox(LPCSTR lpszText);
// Always 0.
int ErrorBoxId(UINT nID);
// The text nID with the file's name on a line of its own (a damaged file: the user can find it). Always 0.
int NamedErrorBoxId(UINT nID, LPCSTR lpszFile);
// A failed write's box. When the last error says the file or its disk may not be written (or gives
// another known cause: a folder, a loop of links, the file-size limit): "Error occured while writing
// the file ..." and the cause on the next line (the cause alone without a file). Else the text nID (a
// full disk) with the file's name on the next line when given. Always 0.
int WriteFailureBoxId(UINT nID, LPCSTR lpszFile = nullptr);
// A file written beside and renamed into its place that could not be: a refused access is its
// folder's, named with "Error occured while writing the file ..."; other causes as WriteFailureBoxId.
// Always 0.
int ReplaceFailureBoxId(UINT nID, LPCSTR lpszFile);
// A file that could not be made or written, for a text nID that gives no cause: the text, the file's
// name and the cause the last error tells (access denied, a full disk). Always 0.
int FileFailureBoxId(UINT nID, LPCSTR lpszFile);
// The error says the file or its disk may not be written (not that the disk is full).
BOOL IsWriteRefused(DWORD dwError);
// The error says the disk has no room left.
BOOL IsDiskFull(DWORD dwError);
// The text with the cause the error tells (access denied, a full disk) on a line of its own.
CString WithCause(const CString& strText, DWORD dwError);
// The same for a failed rename or delete, whose refused access is the folder's: the first of the
// folders that may not be written is named (a path's folder when a file path is given).
CString WithFolderCause(const CString& strText, DWORD dwError, LPCSTR lpszPath,
                        LPCSTR lpszOtherPath = nullptr);
int InfoBox(LPCSTR lpszText);
void InfoBoxId(UINT nID);
// nFlags carries extra style bits (MB_DEFBUTTON2...); MB_YESNO and MB_ICONQUESTION are added. IDYES or IDNO.
int QuestionBox(LPCSTR lpszText, UINT nFlags);
int QuestionBoxId(UINT nID, UINT nFlags);
// The question nID with the file's name on a line of its own ("The file already exists. Overwrite?").
int NamedQuestionBoxId(UINT nID, LPCSTR lpszFile, UINT nFlags);
// The program's box with exactly the buttons and icon of nType (MB_YESNOCANCEL...); the button chosen.
int ChoiceBox(LPCSTR lpszText, UINT nType);
// Called before each of these boxes opens (the start-up screen steps aside); nullptr for none.
void SetBeforeMessageBoxProc(void (*pfn)());
// The system's text for a multimedia error code, with the stop icon.
void MciErrorBox(DWORD dwError);

// String nID of the program's string table; empty when the table has no such string.
CString LoadProgramString(UINT nID);

// Tests of the system version: a shell of version 4 or later, the NT platform.
BOOL IsNewShell();
BOOL IsWindowsNT();
