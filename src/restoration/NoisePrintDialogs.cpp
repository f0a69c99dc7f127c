/*
 * Runs the dialog in which a user takes, names, stores, plays and exchanges noiseprints, and fills
 * the format fields other dialogs show. Three things are shared: the current print, the loaded
 * flag kept with the current models, and the dialog's own library. Most button handlers change the
 * library or the current print, refill the list if names changed, and end in Select or
 * ShowUnlisted, which set the button states and notify the host window. The list must be filled
 * before Select, because Select finds its row by the entry's name.
 */
#include "restoration/NoisePrintDialogs.h"

#include <atomic>
#include <cstring>

#include "core/WaveFile.h"
#include "core/WaveOut.h"
#include "dsp/WaveView.h"
#include "platform/afxwin/FileDialog.h"
#include "platform/base/Files.h"
#include "restoration/DeHissMessages.h"
#include "restoration/NoisePrintEstimate.h"

namespace {

std::atomic<NOISEPRINTAUDITIONPROC> g_pAuditionProc{PlayNoisePrintSample};

const char kNptFilter[] = "Noiseprint Files (*.npt)|*.npt|All Files (*.*)|*.*||";

BOOL PrintLoaded()
{
  return GetCurrentNoiseModels().m_bLoaded != 0;
}

}  // namespace

// Null puts the default player back, so the stored pointer is never null and OnAudition can call
// it unchecked.
void SetNoisePrintAuditionProc(NOISEPRINTAUDITIONPROC pProc)
{
  g_pAuditionProc.store(pProc ? pProc : PlayNoisePrintSample);
}

// Plays the whole file from frame 0; a missing file, an invalid header or a length of zero frames
// gives FALSE before any playback starts.
BOOL PlayNoisePrintSample(const char* pszPath, HWND hOwner)
{
  // Opening never creates a missing sample file.
  if (GetFileAttributesA(pszPath) == INVALID_FILE_ATTRIBUTES) return FALSE;
  LONG nFrames = 0;
  {
    CWaveFile file;
    // The error switch is global, so it is turned off just for this probe and then put back to the
    // caller's value; OnAudition reports the failure with its own message.
    const BOOL bShow = g_bShowFileErrors;
    g_bShowFileErrors = FALSE;
    if (file.Open(pszPath, 0)) {
      if (file.IsHeaderValid()) nFrames = file.GetLength();
      file.Close();
    }
    g_bShowFileErrors = bShow;
  }
  if (nFrames <= 0) return FALSE;
  return PlayWaveFileRange(pszPath, CWnd::FromHandle(hOwner), 0, int(nFrames), nullptr, 0, FALSE);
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
  // The limit of 128 is the size of the caller's buffer including the terminator, so a name too
  // long for a print still arrives whole enough to be measured: 31 characters pass, 32 are
  // refused.
  GetDlgItemText(IDC_NP_NAME, m_pszName, 128);
  if (m_pszName[0] == '\0') return;
  if (std::strlen(m_pszName) > NOISEPRINT_NAME_MAX) {
    DeHissErrorBox(IDS_NOISEPRINT_NAME_TOO_LONG);
    if (HWND hEdit = ::GetDlgItem(m_hWnd, IDC_NP_NAME)) {
      ::SetFocus(hEdit);
      ::SendMessageA(hEdit, EM_SETSEL, 0, -1);
    }
    return;
  }
  EndDialog(IDOK);
}

// Passes the dialog an empty local buffer and writes strName only after OK, so a cancelled dialog
// leaves the caller's string as it was.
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
    : COwnerDialog(IDD_NOISEPRINT_MANAGER, pParent, TRUE, 1, nullptr), m_pParentWnd(pParent), m_messages(this)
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

// Tells the host that the current print or its state may have changed; gives 0 when no callback is
// installed.
int CNoisePrintManagerDlg::Notify()
{
  return m_pNotify ? m_pNotify(m_pParentWnd, 0) : 0;
}

void CNoisePrintManagerDlg::FillComboBox()
{
  m_library.FillComboBox(::GetDlgItem(m_hWnd, IDC_NP_LIST));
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
  // A bottom of 0 or more pins the lower edge of the dialog there: with m_nBottom 700 and a window
  // 300 high, the top goes to 400. The zero width and height are ignored because of SWP_NOSIZE.
  if (m_nBottom >= 0) {
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    ::SetWindowPos(m_hWnd, nullptr, rc.left, m_nBottom - (rc.bottom - rc.top), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

// Makes entry n current and brings list, buttons and host in line with it. The library's answer
// counts, not n: -1 means no entry is current, and the shown name then depends on whether a print
// is loaded. Returns the host's answer from Notify, not an index.
int CNoisePrintManagerDlg::Select(int n)
{
  int nSelected = m_library.Select(n);
  if (nSelected == -1) {
    SendDlgItemMessage(IDC_NP_LIST, CB_SETCURSEL, WPARAM(-1));
    CurrentNoisePrintName() =
      DeHissLoadString(PrintLoaded() ? UINT(IDS_NOISEPRINT_ANONYMOUS) : IDS_NOISEPRINT_NONE);
    Enable(IDC_NP_RENAME, FALSE);
    Enable(IDC_NP_REMOVE, FALSE);
  } else {
    CString name = m_library.GetAt(nSelected)->GetName();
    // The row is searched by name, so a library index and a list position need not agree.
    LRESULT pos = SendDlgItemMessage(IDC_NP_LIST, CB_FINDSTRING, WPARAM(-1), (LPARAM)(LPCSTR)name);
    SendDlgItemMessage(IDC_NP_LIST, CB_SETCURSEL, WPARAM(pos));
    Enable(IDC_NP_RENAME, TRUE);
    Enable(IDC_NP_REMOVE, TRUE);
  }
  EnableAudition();
  return Notify();
}

// Turns the selected row into a library index by comparing its text, ignoring case, with the
// library's names; -1 when nothing is selected or no name matches.
int CNoisePrintManagerDlg::FindSelected()
{
  LRESULT sel = SendDlgItemMessage(IDC_NP_LIST, CB_GETCURSEL);
  if (sel < 0) return -1;
  char szText[256] = {0};
  // CB_GETLBTEXT copies without a size limit, so the length is checked first; 255 characters plus
  // the terminator just fit.
  if (SendDlgItemMessage(IDC_NP_LIST, CB_GETLBTEXTLEN, WPARAM(sel)) >= LRESULT(sizeof szText)) return -1;
  SendDlgItemMessage(IDC_NP_LIST, CB_GETLBTEXT, WPARAM(sel), (LPARAM)szText);
  std::vector<CString> names = m_library.GetNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].CompareNoCase(szText) == 0) return int(i);
  return -1;
}

// Focus goes to the dialog first, so that it does not stay on a button about to be disabled.
// Clearing the selection by message sends no CBN_SELCHANGE, so OnSelChange does not run and select
// an entry again.
void CNoisePrintManagerDlg::ShowUnlisted()
{
  ::SetFocus(m_hWnd);
  SendDlgItemMessage(IDC_NP_LIST, CB_SETCURSEL, WPARAM(-1));
  Enable(IDC_NP_ADD, TRUE);
  Enable(IDC_NP_RENAME, FALSE);
  Enable(IDC_NP_REMOVE, FALSE);
  EnableAudition();
  Notify();
}

// The loaded flag decides what is shown after the take: with a print it is an unlisted one that
// can be added, without one the selection is cleared.
void CNoisePrintManagerDlg::OnTake()
{
  if (!m_pSource) return;
  TakeNoisePrint(*m_pSource, m_messages);
  if (PrintLoaded())
    ShowUnlisted();
  else
    Select(-1);
}

void CNoisePrintManagerDlg::OnAdd()
{
  // A negative result means nothing was added. Otherwise the new entry is taken to be the last
  // one.
  if (m_library.Add() >= 0) {
    FillComboBox();
    Select(m_library.GetCount() - 1);
  }
}

void CNoisePrintManagerDlg::OnSelChange()
{
  LRESULT sel = SendDlgItemMessage(IDC_NP_LIST, CB_GETCURSEL);
  // Without a selection the first row is used; if the list is empty, the length query below fails
  // and the handler returns.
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
  // Remove supplies the index to select next. The list is refilled before that, so Select no
  // longer finds the removed name there.
  int nResult = m_library.Remove(n);
  FillComboBox();
  Select(nResult);
}

void CNoisePrintManagerDlg::OnAudition()
{
  CNoisePrint& print = GetCurrentNoisePrint();
  if (!PrintLoaded() || !print.m_raw.bHasSample) return;
  // The source window is preferred as owner, then the dialog's parent; with neither, the player
  // gets a null owner.
  HWND hOwner = m_hSourceWnd ? m_hSourceWnd : m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!g_pAuditionProc.load()(CNoisePrintManager::GetNoisePrintSamplePath(0), hOwner)) {
    // The working copy is gone or empty: the print has no sample to play any more.
    print.m_raw.bHasSample = 0;
    EnableAudition();
    m_messages.ErrorMessage(IDS_NOISEPRINT_NO_SAMPLE);
    return;
  }
  if (HWND h = ::GetDlgItem(m_hWnd, IDC_NP_AUDITION)) ::SetFocus(h);
}

// One dialog serves both directions; the overwrite prompt matters only when saving. strPath is
// left alone on cancel.
BOOL CNoisePrintManagerDlg::AskPath(BOOL bOpen, LPCSTR lpszName, LPCSTR lpszTitle, CString& strPath)
{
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

// The import first becomes the current print, and Add then files it in the library under a name.
// If Add gives no entry, the imported print stays current but unlisted.
void CNoisePrintManagerDlg::OnImport()
{
  CString path;
  if (!AskPath(TRUE, nullptr, "Import Noiseprint", path)) return;
  if (!CNoisePrintManager::ImportNoisePrint(path, m_messages)) return;
  if (m_library.Add() >= 0) {
    FillComboBox();
    Select(m_library.GetCount() - 1);
  } else {
    // Kept as the current noiseprint without a library entry.
    CurrentNoisePrintName() = DeHissLoadString(IDS_NOISEPRINT_ANONYMOUS);
    // Called after the name is set, because it ends by notifying the host, which should find the
    // new name in place.
    ShowUnlisted();
  }
}

void CNoisePrintManagerDlg::OnOK()
{
  m_library.Save();
  EndDialog(IDOK);
}

// ---- format fields

namespace {

// Fills the fields from the current print, or blanks them and shows the "none" text when no print
// is loaded. Controls 1110 and 1116 may be absent from a dialog, hence the handle checks.
void ShowInfoFields(HWND hDlg, BOOL bJoined)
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
  rate.Format(DeHissLoadString(IDS_NOISEPRINT_RATE), long(raw.nSampleRate));
  bits.Format(DeHissLoadString(IDS_NOISEPRINT_BITS), int(raw.nBits));
  // For a channel count other than 1 or 2 the text stays empty.
  if (raw.nChannels == 1)
    channels = DeHissLoadString(IDS_DEHISS_MONO);
  else if (raw.nChannels == 2)
    channels = DeHissLoadString(IDS_DEHISS_STEREO);
  CString name = GetCurrentNoisePrint().GetName();
  ::SetDlgItemTextA(hDlg, 1113, rate);
  ::SetDlgItemTextA(hDlg, 1114, bits);
  ::SetDlgItemTextA(hDlg, 1115, channels);
  if (hNone) ::ShowWindow(hNone, SW_HIDE);
  ::SetDlgItemTextA(hDlg, 1105, name);
  if (hJoined) ::SetWindowTextA(hJoined, name + ":  " + rate + "," + bits + "," + channels);
}

}  // namespace

void ShowNoisePrintInfo(HWND hDlg)
{
  ShowInfoFields(hDlg, FALSE);
}

void ShowNoisePrintInfoEx(HWND hDlg)
{
  ShowInfoFields(hDlg, TRUE);
}

// Looks only at the format fields and not at the loaded flag, so a caller that needs a print must
// test for one separately. A 44100 Hz, 16-bit print refuses a 44100 Hz, 8-bit recording.
BOOL IsNoisePrintCompatible(const CWaveView& view)
{
  const NOISEPRINTRAW& raw = GetCurrentNoisePrint().m_raw;
  return LONG(view.GetSampleRate()) == raw.nSampleRate && view.GetBitsPerSample() == WORD(raw.nBits);
}
