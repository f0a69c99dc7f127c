// The noiseprint manager dialog and the name dialog of its Add and Rename buttons.
#pragma once

#include "platform/afxwin/Dialog.h"
#include "restoration/DeHissIO.h"
#include "restoration/RestoreProgressWindow.h"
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

// Plays the whole audition sample file for the Audition button, owned by hOwner; FALSE when the
// file cannot be played. PlayNoisePrintSample, the default, plays it through the wave-out device
// and returns when it has been played; a wave window may install its own player.
typedef BOOL (*NOISEPRINTAUDITIONPROC)(const char* pszPath, HWND hOwner);
void SetNoisePrintAuditionProc(NOISEPRINTAUDITIONPROC pProc);
BOOL PlayNoisePrintSample(const char* pszPath, HWND hOwner);

class CNoisePrintNameDlg : public COwnerDialog {
 public:
  // pszName: the caller's 128-character buffer; bShowName: show its text (Rename).
  CNoisePrintNameDlg(char* pszName, BOOL bShowName, CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
  // Closes with IDOK on a name that fits a print; an empty name keeps the dialog open, a longer
  // one says so and keeps it open.
  void OnOK() override;

  char* m_pszName;
  BOOL m_bShowName;
};

// The name hook of the library served by the name dialog.
BOOL NoisePrintNameFromDialog(BOOL bRename, CString& strName);

// The format fields of the DeNoise dialogs: 1105 name, 1113 rate, 1114 bits, 1115 channels and
// 1110 the "none" text shown without a print; the Ex form also fills 1116 with all of them in one
// line when the dialog has it.
void ShowNoisePrintInfo(HWND hDlg);
void ShowNoisePrintInfoEx(HWND hDlg);

// The wave window's check before DeNoise: the recording has the current noiseprint's rate and bits
// (channels are not compared).
BOOL IsNoisePrintCompatible(const CWaveView& view);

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
  // The source window: its block for Take, its window to own the audition.
  CWaveView* m_pSource = nullptr;
  HWND m_hSourceWnd = nullptr;
  CWnd* m_pParentWnd = nullptr;
  NOTIFYPROC m_pNotify = nullptr;
  int m_nBottom = -1;
  // Progress of Take over the dialog, and the messages of its buttons.
  CRestoreProgressWindow m_messages;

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
  // The current noiseprint is not (or no longer) a library entry: as after a take.
  void ShowUnlisted();
  int Notify();
  BOOL AskPath(BOOL bOpen, LPCSTR lpszName, LPCSTR lpszTitle, CString& strPath);
  DECLARE_MESSAGE_MAP()
};
