// The noiseprint manager dialog and the name dialog of its Add and Rename buttons.
#pragma once

#include "platform/afxwin/Dialog.h"
#include "restoration/DeHissIO.h"
#include "restoration/NoisePrintManager.h"
#include "ui/OwnerDialog.h"

class CWaveView;

enum : UINT {
  IDD_NOISEPRINT_MANAGER = 382,
  IDD_NOISEPRINT_ADD = 11050,
  IDD_NOISEPRINT_RENAME = 11051,
  IDC_NP_TAKE = 1071,
  IDC_NP_ADD = 1074,
  IDC_NP_AUDITION = 1075,
  IDC_NP_RENAME = 1106,
  IDC_NP_LIST = 1107,
  IDC_NP_REMOVE = 1109,
  IDC_NP_NAME = 1109,
  IDC_NP_EXPORT = 1330,
  IDC_NP_IMPORT = 1333,
};

// Plays the whole audition sample file for the Audition button, owned by hOwner; a missing or
// empty file is refused there. Installed by the wave windows; without one Audition does nothing.
typedef void (*NOISEPRINTAUDITIONPROC)(const char* pszPath, HWND hOwner);
void SetNoisePrintAuditionProc(NOISEPRINTAUDITIONPROC pProc);

class CNoisePrintNameDlg : public COwnerDialog {
 public:
  // pszName: the caller's 128-character buffer; bShowName: show its text (Rename).
  CNoisePrintNameDlg(char* pszName, BOOL bShowName, CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  char* m_pszName;
  BOOL m_bShowName;
};

// The name hook of the library served by the name dialog.
BOOL NoisePrintNameFromDialog(BOOL bRename, CString& strName);

// The format fields of the DeNoise dialogs (1105 name, 1113 rate, 1114 bits, 1115 channels,
// 1110 the "none" text; with bJoined also 1116, all of them in one line).
void ShowNoisePrintInfo(HWND hDlg, BOOL bJoined = FALSE);

class CNoisePrintManagerDlg : public COwnerDialog {
 public:
  typedef int (*NOTIFYPROC)(CWnd* pParent, int nCode);

  explicit CNoisePrintManagerDlg(CWnd* pParent);

  BOOL OnInitDialog() override;
  void OnOK() override;
  virtual int Select(int n);
  int FindSelected();
  void FillComboBox();

  CNoisePrintManager m_library;
  CWaveView* m_pSource = nullptr;
  CWnd* m_pParentWnd = nullptr;
  NOTIFYPROC m_pNotify = nullptr;
  int m_nBottom = -1;
  // Messages of the file work (the default boxes) and the answers of the file dialogs; tests
  // replace the file dialog with a given path (empty: cancelled).
  CDeHissProgress m_messages;
  BOOL m_bScriptedPath = FALSE;
  CString m_strScriptedPath;

 protected:
  afx_msg void OnTake();
  afx_msg void OnAdd();
  afx_msg void OnAudition();
  afx_msg void OnRename();
  afx_msg void OnSelChange();
  afx_msg void OnRemove();
  afx_msg void OnExport();
  afx_msg void OnImport();
  void Enable(int nID, BOOL bOn);
  void EnableAudition();
  int Notify();
  BOOL AskPath(BOOL bOpen, LPCSTR lpszName, LPCSTR lpszTitle, CString& strPath);
  DECLARE_MESSAGE_MAP()
};
