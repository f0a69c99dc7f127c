// The common dialogs: GetOpenFileName and GetSaveFileName, ChooseColor, PrintDlg, and the scripted
// answers of tests (the folder picker of ShlObj.h included).
//
// The work is split in two. The dialog itself (folders, file list, type filter, the hook and the
// extra template) is shown by a presenter that the dialog layer installs; it returns what the
// user confirmed: the folder shown and the names typed or selected, and the filter chosen. This
// file does the rest the same way for every presenter: it makes full paths (adding the default
// extension to a name without one), enforces OFN_PATHMUSTEXIST, OFN_FILEMUSTEXIST and
// OFN_OVERWRITEPROMPT with the system's messages (a refused answer sends the user back to the
// dialog), and fills the caller's buffers: one path, or with OFN_ALLOWMULTISELECT and several
// names the folder and the names ("folder\0name\0name\0\0" with OFN_EXPLORER, separated by blanks
// without it). A buffer that is too small gives FALSE with FNERR_BUFFERTOOSMALL and the size
// needed in its first two bytes.
//
// ChooseColor and PrintDlg have presenters of their own in the same way. The printer is a PDF
// writer: the print dialog's answer names the file, and PD_RETURNDC gives a printer DC on it
// (A4 at 300 dpi, OrvaCreatePrinterDC).
//
// Without a presenter (a program without a screen) the dialogs answer Cancel; tests answer them
// with a COrvaCommonDialogScript.
#pragma once

#include "platform/user/ShlObj.h"
#include "platform/user/WinUser.h"

#include <deque>
#include <string>
#include <vector>

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef OPENFILENAMEA OPENFILENAME;
typedef OPENFILENAMEA* LPOPENFILENAMEA;
typedef OPENFILENAMEA* LPOPENFILENAME;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

// Notifications of explorer-style dialogs to their hook (WM_NOTIFY with an OFNOTIFY).
#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_SHAREVIOLATION (CDN_FIRST - 0x0003)
#define CDN_HELP (CDN_FIRST - 0x0004)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)

// Messages a hook sends to the explorer-style dialog (its parent).
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
#define CDM_GETFOLDERIDLIST (CDM_FIRST + 0x0003)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)

struct OFNOTIFYA {
  NMHDR hdr;
  LPOPENFILENAMEA lpOFN;
  LPSTR pszFile;
};
typedef OFNOTIFYA OFNOTIFY;
typedef OFNOTIFYA* LPOFNOTIFY;

// A hook's requests to the dialog it sits in (hDlg is the dialog, the hook's parent). They return the
// size the text needs with its terminator (copying what fits), or a negative value on failure.
// (Functions rather than macros, so that a caller may ignore the size without a warning.)
inline int CommDlg_OpenSave_GetSpec(HWND hDlg, LPSTR psz, int cbmax)
{
  return int(SendMessageA(hDlg, CDM_GETSPEC, WPARAM(cbmax), LPARAM(psz)));
}
inline int CommDlg_OpenSave_GetFilePath(HWND hDlg, LPSTR psz, int cbmax)
{
  return int(SendMessageA(hDlg, CDM_GETFILEPATH, WPARAM(cbmax), LPARAM(psz)));
}
inline int CommDlg_OpenSave_GetFolderPath(HWND hDlg, LPSTR psz, int cbmax)
{
  return int(SendMessageA(hDlg, CDM_GETFOLDERPATH, WPARAM(cbmax), LPARAM(psz)));
}
#define CommDlg_OpenSave_SetControlText(hDlg, id, text) \
  void(SendMessageA(hDlg, CDM_SETCONTROLTEXT, WPARAM(id), LPARAM(LPCSTR(text))))
#define CommDlg_OpenSave_HideControl(hDlg, id) void(SendMessageA(hDlg, CDM_HIDECONTROL, WPARAM(id), 0))

// Control ids of the Open and Save dialog: the folder shown, the list of folders and files (lst2 in
// explorer-style dialogs, lst1 in the old style), the type combo and the file-name box with their
// labels (stc2, stc3); in the explorer style the "Look in" label and combo of the folder chain, and
// the buttons beside it.
#define stc1 0x0440
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define lst1 0x0460
#define lst2 0x0461
#define cmb1 0x0470
#define cmb2 0x0471
#define edt1 0x0480
#define ORVA_IDC_UP_FOLDER 0x04A0
#define ORVA_IDC_NEW_FOLDER 0x04A1
#define ORVA_IDC_LIST_VIEW 0x04A2
#define ORVA_IDC_DETAILS_VIEW 0x04A3
#define ORVA_IDC_DETAILS_HEADER 0x04A4

// CommDlgExtendedError codes.
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn);
DWORD CommDlgExtendedError();
// The name part of a path (after the last '/' or '\\'), as a file title.
short GetFileTitleA(LPCSTR lpszFile, LPSTR lpszTitle, WORD cchSize);

// What the user confirmed in a file dialog.
struct ORVA_FILE_DIALOG_ANSWER {
  BOOL bOk = FALSE;
  std::string folder;              // the folder shown
  std::vector<std::string> names;  // names typed or selected (relative to the folder, or full paths)
  DWORD nFilterIndex = 0;          // 0 keeps the caller's
  BOOL bReadOnly = FALSE;
  BOOL bStored = FALSE;  // already checked and stored (OrvaFileDialogStore)
};
// Shows the dialog for pofn and returns what the user confirmed (bSave: a Save dialog). The
// presenter runs the hook and the extra template; it is called again after a refused answer.
typedef void (*ORVA_FILE_DIALOG_PROC)(LPOPENFILENAMEA pofn, BOOL bSave, ORVA_FILE_DIALOG_ANSWER* pAnswer);
// Checks an answer as GetOpenFileName does (telling the user what is wrong; hOwner owns the
// messages) and stores it in the caller's buffers: 1 when stored, 0 when the user is sent back to the
// dialog, -1 when the caller's buffer is too small (the dialog ends, the call returns FALSE). A
// presenter that tells a hook about the confirmed name (CDN_FILEOK) stores first, as the hook reads
// the buffers, and then answers with bStored.
int OrvaFileDialogStore(LPOPENFILENAMEA pofn, BOOL bSave, const ORVA_FILE_DIALOG_ANSWER& answer, HWND hOwner);
// Returns the presenter it replaces.
ORVA_FILE_DIALOG_PROC OrvaSetFileDialogProc(ORVA_FILE_DIALOG_PROC pfn);
// The presenter of the window layer: a modal dialog with the folder, its folders and matching files,
// the file-name box (one name, or several in quotes) and the type combo; the program installs it
// at start-up (AfxWinMain). With OFN_ENABLEHOOK the hook is the procedure of a child dialog below
// those controls (made from the template lpTemplateName of hInstance with OFN_ENABLETEMPLATE, else
// empty): it gets WM_INITDIALOG (lParam: the OPENFILENAME) and the CDN_ notifications (WM_NOTIFY
// with an OFNOTIFY; a non-zero DWL_MSGRESULT to CDN_FILEOK keeps the dialog open), and asks its
// parent with the CDM_ messages. Hooks are served explorer-style with or without OFN_EXPLORER.
void OrvaFileDialogWindow(LPOPENFILENAMEA pofn, BOOL bSave, ORVA_FILE_DIALOG_ANSWER* pAnswer);

struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef CHOOSECOLORA CHOOSECOLOR;
typedef CHOOSECOLORA* LPCHOOSECOLORA;
typedef CHOOSECOLORA* LPCHOOSECOLOR;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

BOOL ChooseColorA(LPCHOOSECOLORA lpcc);

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnPrintHook;
  LPOFNHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
typedef PRINTDLGA PRINTDLG;
typedef PRINTDLGA* LPPRINTDLGA;
typedef PRINTDLGA* LPPRINTDLG;

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_ENABLESETUPHOOK 0x00002000
#define PD_ENABLEPRINTTEMPLATE 0x00004000
#define PD_ENABLESETUPTEMPLATE 0x00008000
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_NONETWORKBUTTON 0x00200000

// The page of the PDF printer: A4 at 300 dots per inch.
#define ORVA_PRINTER_WIDTH 2480
#define ORVA_PRINTER_HEIGHT 3508
#define ORVA_PRINTER_DPI 300

BOOL PrintDlgA(LPPRINTDLGA lppd);

// Presenters of the colour and print dialogs: TRUE for OK, with the colour chosen or the PDF file
// to print to.
typedef BOOL (*ORVA_CHOOSECOLOR_PROC)(LPCHOOSECOLORA pcc, COLORREF* pColor);
typedef BOOL (*ORVA_PRINTDLG_PROC)(LPPRINTDLGA ppd, std::string* pPdfPath);
ORVA_CHOOSECOLOR_PROC OrvaSetChooseColorProc(ORVA_CHOOSECOLOR_PROC pfn);
ORVA_PRINTDLG_PROC OrvaSetPrintDlgProc(ORVA_PRINTDLG_PROC pfn);
// The presenters of the window layer, installed at start-up with the file dialog's. The colour
// dialog: basic and custom swatches, the panel that defines custom colours (red, green, blue). The
// print dialog: the PDF printer, the print range and the copies; OK asks for the PDF file with a
// Save dialog ("Print to File"). With PD_PRINTSETUP it shows the printer only and needs no file.
BOOL OrvaChooseColorWindow(LPCHOOSECOLORA pcc, COLORREF* pColor);
BOOL OrvaPrintDlgWindow(LPPRINTDLGA ppd, std::string* pPdfPath);

// While one lives, the common dialogs on this program are answered from its queues (Cancel when
// one is empty) and recorded.
class COrvaCommonDialogScript {
 public:
  struct Shown {
    BOOL bSave;
    std::string title;
    DWORD flags;
    std::string initialDir;
    std::string file;  // the initial text of the file buffer
  };

  COrvaCommonDialogScript();
  ~COrvaCommonDialogScript();

  // File dialogs.
  void Answer(const std::string& folder, const std::vector<std::string>& names, DWORD nFilterIndex = 0);
  void Cancel();
  const std::vector<Shown>& Dialogs() const { return m_shown; }
  // Colour and print dialogs (an empty path cancels the print dialog).
  void AnswerColor(COLORREF color) { m_colors.push_back(color); }
  void AnswerPrint(const std::string& pdfPath) { m_prints.push_back(pdfPath); }
  int ColorDialogsShown() const { return m_colorShown; }
  int PrintDialogsShown() const { return m_printShown; }
  // Folder pickers (an empty path cancels).
  void AnswerFolder(const std::string& path) { m_folders.push_back(path); }
  int FolderDialogsShown() const { return m_folderShown; }

 private:
  static void Present(LPOPENFILENAMEA pofn, BOOL bSave, ORVA_FILE_DIALOG_ANSWER* pAnswer);
  static BOOL PresentColor(LPCHOOSECOLORA pcc, COLORREF* pColor);
  static BOOL PresentPrint(LPPRINTDLGA ppd, std::string* pPdfPath);
  static BOOL PresentFolder(LPBROWSEINFOA pbi, std::string* pPath);

  std::deque<ORVA_FILE_DIALOG_ANSWER> m_answers;
  std::vector<Shown> m_shown;
  std::deque<COLORREF> m_colors;
  std::deque<std::string> m_prints;
  int m_colorShown = 0;
  int m_printShown = 0;
  std::deque<std::string> m_folders;
  int m_folderShown = 0;
  ORVA_FILE_DIALOG_PROC m_pfnPrevious;
  ORVA_CHOOSECOLOR_PROC m_pfnPreviousColor;
  ORVA_PRINTDLG_PROC m_pfnPreviousPrint;
  ORVA_FOLDER_DIALOG_PROC m_pfnPreviousFolder;
  COrvaCommonDialogScript* m_pPrevious;
};

#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA
#define GetFileTitle GetFileTitleA
#define ChooseColor ChooseColorA
#define PrintDlg PrintDlgA
