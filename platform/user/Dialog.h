// Dialog boxes from templates (RT_DIALOG resources or DLGTEMPLATE / DLGTEMPLATEEX in memory): modeless
// (CreateDialog...) and modal (DialogBox...: the owner is disabled while the dialog's own loop runs
// until EndDialog), the dialog manager (IsDialogMessage: Tab, arrows in groups, Enter, Esc and Alt +
// mnemonic), dialog units and the item helpers.
//
// Dialog units come from the template's font (DS_SETFONT), else from "MS Sans Serif" 8: a unit is a
// quarter of the font's average character width across and an eighth of its height down. A control's
// position and size are each mapped; GetDialogBaseUnits gives the System font's units.
#pragma once

#include "platform/user/Controls.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B
#define WM_NEXTDLGCTL 0x0028
#define MSGF_DIALOGBOX 0

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#define DLGWINDOWEXTRA 30

typedef const void* LPCDLGTEMPLATEA;

HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
inline HWND CreateDialogA(HINSTANCE h, LPCSTR name, HWND parent, DLGPROC proc)
{
  return CreateDialogParamA(h, name, parent, proc, 0);
}
inline HWND CreateDialogIndirectA(HINSTANCE h, LPCDLGTEMPLATEA t, HWND parent, DLGPROC proc)
{
  return CreateDialogIndirectParamA(h, t, parent, proc, 0);
}
inline INT_PTR DialogBoxA(HINSTANCE h, LPCSTR name, HWND parent, DLGPROC proc)
{
  return DialogBoxParamA(h, name, parent, proc, 0);
}
inline INT_PTR DialogBoxIndirectA(HINSTANCE h, LPCDLGTEMPLATEA t, HWND parent, DLGPROC proc)
{
  return DialogBoxIndirectParamA(h, t, parent, proc, 0);
}
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageA(HWND hDlg, MSG* lpMsg);

LONG GetDialogBaseUnits();
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

#define CreateDialogParam CreateDialogParamA
#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define DialogBoxParam DialogBoxParamA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define CreateDialog CreateDialogA
#define CreateDialogIndirect CreateDialogIndirectA
#define DialogBox DialogBoxA
#define DialogBoxIndirect DialogBoxIndirectA
#define DefDlgProc DefDlgProcA
#define IsDialogMessage IsDialogMessageA
#define SetDlgItemText SetDlgItemTextA
#define GetDlgItemText GetDlgItemTextA
#define SendDlgItemMessage SendDlgItemMessageA

// ---- internal to the window layer and the framework

// The font used for a dialog without DS_SETFONT and for message boxes ("MS Sans Serif" 8).
HFONT OrvaDialogFont();
// Creates the dialog of a parsed template; the framework's CDialog passes its own procedure.
struct OrvaDialogTemplate;
HWND OrvaCreateDialogFromTemplate(HINSTANCE hInstance, const OrvaDialogTemplate& t, HWND hWndParent,
                                  DLGPROC lpDialogFunc, LPARAM dwInitParam, BOOL bModal);
// Runs the modal loop of a dialog already created (owner disabled until EndDialog; WM_ENTERIDLE to the
// owner whenever the queue runs empty) and destroys it; returns the EndDialog code, IDCANCEL when a
// quit ended it (the quit is posted again), -1 on failure.
// pfnFilter (NULL: IsDialogMessage) takes each message first; FALSE lets it be dispatched.
INT_PTR OrvaRunModalDialog(HWND hDlg, HWND hWndOwner, BOOL (*pfnFilter)(HWND hDlg, MSG* pMsg));
// Reads an RT_DIALOG resource by name or MAKEINTRESOURCE id.
BOOL OrvaLoadDialogTemplate(HINSTANCE hInstance, LPCSTR lpTemplateName, OrvaDialogTemplate& t);
// The resource id of the template a dialog was made from; 0 for templates in memory or by name.
WORD OrvaDialogResourceId(HWND hDlg);
// Help hook for F1 in message boxes (context 0 means the current one).
typedef void (*OrvaHelpProc)(HWND hWnd, DWORD dwContext);
void OrvaSetHelpProc(OrvaHelpProc pfn);
OrvaHelpProc OrvaGetHelpProc();
