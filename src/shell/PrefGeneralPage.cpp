/*
 * Moves the general preferences between the page's controls and its members. OnInitDialog fills
 * the two combo boxes, and DoDataExchange then works in both directions: on loading it turns the
 * two numbers into texts, on saving it parses the texts back. A wrong entry shows a message and
 * ends the exchange through FailWith.
 */
#include "shell/PrefGeneralPage.h"

#include "platform/afxwin/DataExchange.h"
#include "platform/base/Text.h"
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {
enum { IDS_UNLIMITED = 5400, IDS_VIEW_ALL = 5377, IDS_WRONG_RESOLUTION = 5378, IDS_UNDO_NOT_POSITIVE = 5960 };

// The whole text as a decimal number (blanks around it allowed); FALSE for anything else.
BOOL ParseNumber(const CString& strText, long long& nValue)
{
  const char* psz = strText;
  char* pEnd = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  nValue = std::strtoll(psz, &pEnd, 10);
  // No digits, or a value too large for a long long. "12 " passes the whole function, "12a" fails
  // at the last test.
  if (pEnd == psz || errno == ERANGE) return FALSE;
  while (*pEnd == ' ') ++pEnd;
  return *pEnd == 0;
}

// Compared without case, "/" and "\" counting as the same character.
BOOL SameWord(CString a, CString b)
{
  // The parameters are copies, so the caller's texts keep their slashes.
  a.Replace('\\', '/');
  b.Replace('\\', '/');
  return _stricmp(a, b) == 0;
}

[[noreturn]] void FailWith(CDataExchange* pDX, int nID, UINT nMessage)
{
  // Names the control first, so that Fail can return the user to it. Fail throws, and nothing
  // after a FailWith call runs.
  pDX->PrepareCtrl(nID);
  ErrorBoxId(nMessage);
  pDX->Fail();
}
}  // namespace

CPrefGeneralPage::CPrefGeneralPage(CWnd* pParent) : CSimpleDlg(IDD_PREF_GENERAL, pParent) {}

BOOL CPrefGeneralPage::OnInitDialog()
{
  // The lists are filled before the base class runs, because CDialog's OnInitDialog does the first
  // exchange into the controls.
  for (LPCSTR psz : {"1", "10", "100", "1000"})
    SendDlgItemMessage(IDC_PREF_RESOLUTION, CB_ADDSTRING, 0, LPARAM(psz));
  CString strViewAll = LoadProgramString(IDS_VIEW_ALL);
  SendDlgItemMessage(IDC_PREF_RESOLUTION, CB_ADDSTRING, 0, LPARAM(LPCSTR(strViewAll)));
  CString strUnlimited = LoadProgramString(IDS_UNLIMITED);
  SendDlgItemMessage(IDC_PREF_UNDO_SIZE, CB_ADDSTRING, 0, LPARAM(LPCSTR(strUnlimited)));
  for (LPCSTR psz : {"200000", "100000", "50000"})
    SendDlgItemMessage(IDC_PREF_UNDO_SIZE, CB_ADDSTRING, 0, LPARAM(psz));
  return CSimpleDlg::OnInitDialog();
}

void CPrefGeneralPage::DoDataExchange(CDataExchange* pDX)
{
  CSimpleDlg::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_PREF_AUTOSAVE, m_bAutoGroup);
  DDX_Check(pDX, IDC_PREF_AUTO_STRIP, m_bAutoStrip);
  DDX_Check(pDX, IDC_PREF_TIME_SECONDS, m_bTimeSeconds);
  DDX_Check(pDX, IDC_PREF_FAST_CONVERSION, m_bFastConversion);
  DDX_Check(pDX, IDC_PREF_IGNORE_BITS, m_bIgnoreBitSettings);
  DDX_Check(pDX, IDC_PREF_FULL_PATHS, m_bFullPathNames);
  DDX_Check(pDX, IDC_PREF_CTRL_SELECTS, m_bCtrlSelects);
  DDX_Check(pDX, IDC_PREF_SCREEN_SAVER, m_bScreenSaver);
  DDX_Check(pDX, IDC_PREF_TIME_SYNC, m_bTimeSync);
  DDX_Check(pDX, IDC_PREF_TURBO, m_bTurboPlotting);
  DDX_Check(pDX, IDC_PREF_PROMPT_REGISTER, m_bPromptToRegister);
  DDX_Check(pDX, IDC_PREF_ONLINE_TUNING, m_bOnLineTuning);
  DDX_Check(pDX, IDC_PREF_PEAK_HOLD, m_bPeakHold);
  DDX_Check(pDX, IDC_PREF_CLIPPING_LOCK, m_bClippingLock);
  // The texts must be made before the combo box exchange below sends them out. A resolution of 0
  // or less is shown as the view-all text.
  if (!pDX->m_bSaveAndValidate) {
    if (m_nUndoSize == UNDO_UNLIMITED)
      m_strUndoSize = LoadProgramString(IDS_UNLIMITED);
    else
      m_strUndoSize.Format("%d", m_nUndoSize);
    if (m_nDefaultResolution <= 0)
      m_strResolution = LoadProgramString(IDS_VIEW_ALL);
    else
      m_strResolution.Format("%d", m_nDefaultResolution);
  }
  DDX_CBString(pDX, IDC_PREF_RESOLUTION, m_strResolution);
  DDX_CBString(pDX, IDC_PREF_UNDO_SIZE, m_strUndoSize);
  if (!pDX->m_bSaveAndValidate) return;

  // Both values are worked out in locals and stored together at the end, so a wrong entry leaves
  // both numbers as they were. The check boxes and the two texts have already been taken over by
  // then.
  long long nValue = 0;
  int nResolution = 0;
  // View all is kept as -1. Otherwise 1 to 1000000 is accepted, so "0" and "1000001" both bring
  // the message.
  if (SameWord(m_strResolution, LoadProgramString(IDS_VIEW_ALL)))
    nResolution = -1;
  else if (ParseNumber(m_strResolution, nValue) && nValue >= 1 && nValue <= 1000000)
    nResolution = int(nValue);
  else
    FailWith(pDX, IDC_PREF_RESOLUTION, IDS_WRONG_RESOLUTION);

  // Starts from the present size, which stays when the text is neither the unlimited word nor a
  // number.
  int nUndoSize = m_nUndoSize;
  if (SameWord(m_strUndoSize, LoadProgramString(IDS_UNLIMITED)))
    nUndoSize = UNDO_UNLIMITED;
  else if (ParseNumber(m_strUndoSize, nValue)) {
    // A size of 0 would record edits without saving what they replace.
    if (nValue <= 0) FailWith(pDX, IDC_PREF_UNDO_SIZE, IDS_UNDO_NOT_POSITIVE);
    // Limited while still 64 bits wide: 5000000000 becomes UNDO_UNLIMITED and does not wrap in the
    // conversion to int.
    nUndoSize = int(std::min<long long>(nValue, UNDO_UNLIMITED));
  }
  m_nDefaultResolution = nResolution;
  m_nUndoSize = nUndoSize;
}
