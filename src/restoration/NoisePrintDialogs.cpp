#include "restoration/NoisePrintDialogs.h"

#include <atomic>
#include <cstring>

#include "platform/afxwin/FileDialog.h"
#include "restoration/DeHissMessages.h"
#include "restoration/NoisePrintEstimate.h"

namespace {

std::atomic<NOISEPRINTAUDITIONPROC> g_pAuditionProc{nullptr};

const char kNptFilter[] = "Noiseprint Files (*.npt)|*.npt|All Files (*.*)|*.*||";

BOOL PrintLoaded()
{
  return GetCurrentNoiseModels().m_bLoaded != 0;
}

}  // namespace

void SetNoisePrintAuditionProc(NOISEPRINTAUDITIONPROC pProc)
{
  g_pAuditionProc.store(pProc);
}

// ---- name dialog

CNoisePrintNameDlg::CNoisePrintNameDlg(char* pszName, BOOL bShowName, CWnd* pParent)
    : COwnerDialog(bShowName ? IDD_NOISEPRINT_RENAME : IDD_NOISEPRINT_ADD, pParent, TRUE, 1, nullptr),
      m_pszName(pszName),
      m_bShowName(bShowName)
{
}

BOOL CNoisePrintNameDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  if (m_bShowName) SetDlgItemText(IDC_NP_NAME, m_pszName);
  return TRUE;
}

void CNoisePrintNameDlg::OnOK()
{
  GetDlgItemText(IDC_NP_NAME, m_pszName, 128);
  if (m_pszName[0] != '\0') EndDialog(IDOK);
}

BOOL NoisePrintNameFromDialog(BOOL bRename, CString& strName)
{
  char szName[128] = {0};
  CNoisePrintNameDlg dlg(szName, bRename, CWnd::GetActiveWindow());
  if (dlg.DoModal() != IDOK) return FALSE;
  strName = szName;
  return TRUE;
}

// ---- manager dialog

BEGIN_MESSAGE_MAP(CNoisePrintManagerDlg, COwnerDialog)
  ON_BN_CLICKED(IDC_NP_TAKE, OnTake)
  ON_BN_CLICKED(IDC_NP_ADD, OnAdd)
  ON_BN_CLICKED(IDC_NP_AUDITION, OnAudition)
  ON_BN_CLICKED(IDC_NP_RENAME, OnRename)
  ON_CONTROL(CBN_SELCHANGE, IDC_NP_LIST, OnSelChange)
  ON_BN_CLICKED(IDC_NP_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_NP_EXPORT, OnExport)
  ON_BN_CLICKED(IDC_NP_IMPORT, OnImport)
END_MESSAGE_MAP()

CNoisePrintManagerDlg::CNoisePrintManagerDlg(CWnd* pParent)
    : COwnerDialog(IDD_NOISEPRINT_MANAGER, pParent, TRUE, 1, nullptr), m_pParentWnd(pParent)
{
  // Add, Rename and Import of the library ask for names through the name dialog.
  SetNoisePrintNameProc(NoisePrintNameFromDialog);
}

void CNoisePrintManagerDlg::Enable(int nID, BOOL bOn)
{
  if (HWND h = ::GetDlgItem(m_hWnd, nID)) ::EnableWindow(h, bOn);
}

void CNoisePrintManagerDlg::EnableAudition()
{
  Enable(IDC_NP_AUDITION, PrintLoaded() && GetCurrentNoisePrint().m_raw.bHasSample);
}

int CNoisePrintManagerDlg::Notify()
{
  return m_pNotify ? m_pNotify(m_pParentWnd, 0) : 0;
}

void CNoisePrintManagerDlg::FillComboBox()
{
  SendDlgItemMessage(IDC_NP_LIST, CB_RESETCONTENT);
  for (const CString& name : m_library.GetNames())
    SendDlgItemMessage(IDC_NP_LIST, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)name);
}

BOOL CNoisePrintManagerDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  FillComboBox();
  Select(GetNoisePrintLibraryState().m_nCurrentIndex);
  Enable(IDC_NP_ADD, PrintLoaded());
  if (GetNoisePrintLibraryState().m_nCurrentIndex == -1) {
    Enable(IDC_NP_RENAME, FALSE);
    Enable(IDC_NP_REMOVE, FALSE);
  }
  Enable(IDC_NP_TAKE, m_pSource != nullptr);
  if (m_nBottom >= 0) {
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    ::SetWindowPos(m_hWnd, nullptr, rc.left, m_nBottom - (rc.bottom - rc.top), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

int CNoisePrintManagerDlg::Select(int n)
{
  int nSelected = m_library.Select(n);
  if (nSelected == -1) {
    SendDlgItemMessage(IDC_NP_LIST, CB_SETCURSEL, WPARAM(-1));
    CurrentNoisePrintName() = DeHissLoadString(PrintLoaded() ? IDS_NOISEPRINT_ANONYMOUS : IDS_NOISEPRINT_NONE);
    Enable(IDC_NP_RENAME, FALSE);
    Enable(IDC_NP_REMOVE, FALSE);
  } else {
    CString name = m_library.GetAt(nSelected)->GetName();
    LRESULT pos = SendDlgItemMessage(IDC_NP_LIST, CB_FINDSTRING, WPARAM(-1), (LPARAM)(LPCSTR)name);
    SendDlgItemMessage(IDC_NP_LIST, CB_SETCURSEL, WPARAM(pos));
    Enable(IDC_NP_RENAME, TRUE);
    Enable(IDC_NP_REMOVE, TRUE);
  }
  EnableAudition();
  return Notify();
}

int CNoisePrintManagerDlg::FindSelected()
{
  LRESULT sel = SendDlgItemMessage(IDC_NP_LIST, CB_GETCURSEL);
  if (sel < 0) return -1;
  char szText[256] = {0};
  if (SendDlgItemMessage(IDC_NP_LIST, CB_GETLBTEXTLEN, WPARAM(sel)) >= LRESULT(sizeof szText)) return -1;
  SendDlgItemMessage(IDC_NP_LIST, CB_GETLBTEXT, WPARAM(sel), (LPARAM)szText);
  std::vector<CString> names = m_library.GetNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].CompareNoCase(szText) == 0) return int(i);
  return -1;
}

void CNoisePrintManagerDlg::OnTake()
{
  if (!m_pSource) return;
  TakeNoisePrint(*m_pSource, m_messages);
  if (PrintLoaded()) {
    ::SetFocus(m_hWnd);
    SendDlgItemMessage(IDC_NP_LIST, CB_SETCURSEL, WPARAM(-1));
    Enable(IDC_NP_ADD, TRUE);
    Enable(IDC_NP_RENAME, FALSE);
    Enable(IDC_NP_REMOVE, FALSE);
    EnableAudition();
    Notify();
  } else {
    Select(-1);
  }
}

void CNoisePrintManagerDlg::OnAdd()
{
  if (m_library.Add() >= 0) {
    FillComboBox();
    Select(m_library.GetCount() - 1);
  }
}

void CNoisePrintManagerDlg::OnSelChange()
{
  LRESULT sel = SendDlgItemMessage(IDC_NP_LIST, CB_GETCURSEL);
  if (sel < 0) sel = 0;
  char szText[256] = {0};
  LRESULT len = SendDlgItemMessage(IDC_NP_LIST, CB_GETLBTEXTLEN, WPARAM(sel));
  if (len < 0 || len >= LRESULT(sizeof szText)) return;
  SendDlgItemMessage(IDC_NP_LIST, CB_GETLBTEXT, WPARAM(sel), (LPARAM)szText);
  std::vector<CString> names = m_library.GetNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].CompareNoCase(szText) == 0) {
      Select(int(i));
      return;
    }
  }
}

void CNoisePrintManagerDlg::OnRename()
{
  int n = FindSelected();
  if (n < 0) return;
  if (m_library.Rename(n) >= 0) {
    FillComboBox();
    Select(n);
  }
}

void CNoisePrintManagerDlg::OnRemove()
{
  int n = FindSelected();
  if (n < 0) return;
  int nResult = m_library.Remove(n);
  FillComboBox();
  Select(nResult);
}

void CNoisePrintManagerDlg::OnAudition()
{
  const CNoisePrint& print = GetCurrentNoisePrint();
  if (!PrintLoaded() || !print.m_raw.bHasSample) return;
  NOISEPRINTAUDITIONPROC proc = g_pAuditionProc.load();
  if (proc) {
    HWND hOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    proc(CNoisePrintManager::GetNoisePrintSamplePath(0), hOwner);
  }
  if (HWND h = ::GetDlgItem(m_hWnd, IDC_NP_AUDITION)) ::SetFocus(h);
}

BOOL CNoisePrintManagerDlg::AskPath(BOOL bOpen, LPCSTR lpszName, LPCSTR lpszTitle, CString& strPath)
{
  if (m_bScriptedPath) {
    strPath = m_strScriptedPath;
    return !strPath.IsEmpty();
  }
  CFileDialog dlg(bOpen, "npt", lpszName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kNptFilter, this);
  dlg.m_ofn.lpstrTitle = lpszTitle;
  if (dlg.DoModal() != IDOK) return FALSE;
  strPath = dlg.GetPathName();
  return TRUE;
}

void CNoisePrintManagerDlg::OnExport()
{
  CNoisePrint* pPrint = m_library.GetAt(-1);
  CString name = pPrint ? pPrint->GetName() : CString();
  CString path;
  if (!AskPath(FALSE, name, "Export Noiseprint", path)) return;
  // The current noiseprint when no library entry is current.
  CNoisePrintManager::ExportNoisePrint(path, pPrint ? *pPrint : GetCurrentNoisePrint(), m_messages);
}

void CNoisePrintManagerDlg::OnImport()
{
  CString path;
  if (!AskPath(TRUE, nullptr, "Import Noiseprint", path)) return;
  if (!CNoisePrintManager::ImportNoisePrint(path, m_messages)) return;
  if (m_library.Add() >= 0) {
    FillComboBox();
    Select(m_library.GetCount() - 1);
  }
}

void CNoisePrintManagerDlg::OnOK()
{
  m_library.Save();
  EndDialog(IDOK);
}

// ---- format fields

void ShowNoisePrintInfo(HWND hDlg, BOOL bJoined)
{
  const int ids[] = {1105, 1113, 1114, 1115};
  HWND hNone = ::GetDlgItem(hDlg, 1110);
  HWND hJoined = bJoined ? ::GetDlgItem(hDlg, 1116) : nullptr;
  if (!PrintLoaded()) {
    for (int id : ids) ::SetDlgItemTextA(hDlg, id, "");
    if (hJoined) ::SetWindowTextA(hJoined, "");
    if (hNone) ::ShowWindow(hNone, SW_SHOW);
    return;
  }
  const NOISEPRINTRAW& raw = GetCurrentNoisePrint().m_raw;
  CString rate, bits, channels;
  rate.Format("%ld Hz", long(raw.nSampleRate));
  bits.Format("%d bits/sample", int(raw.nBits));
  if (raw.nChannels == 1) channels = DeHissLoadString(IDS_DEHISS_MONO);
  else if (raw.nChannels == 2) channels = DeHissLoadString(IDS_DEHISS_STEREO);
  CString name = GetCurrentNoisePrint().GetName();
  ::SetDlgItemTextA(hDlg, 1113, rate);
  ::SetDlgItemTextA(hDlg, 1114, bits);
  ::SetDlgItemTextA(hDlg, 1115, channels);
  if (hNone) ::ShowWindow(hNone, SW_HIDE);
  ::SetDlgItemTextA(hDlg, 1105, name);
  if (hJoined) {
    CString all = name + ":  " + rate + "," + bits + "," + channels;
    ::SetWindowTextA(hJoined, all);
  }
}
