// CDeClickDlg: the DeClick, ReTouch and Test DeClick forms of the DeClick parameters.
#include "dialogs/restore/DeClickDlg.h"

#include "dialogs/previews/AuditionRange.h"
#include "dialogs/restore/DeClickRun.h"
#include "dialogs/process/OutputChooser.h"
#include "dialogs/process/PendingCommand.h"
#include "platform/afxwin/Controls.h"
#include "processors/DeClickProcessParams.h"
#include "processors/DeClickSoundProcessor.h"
#include "processors/ProcessPage.h"
#include "restoration/RestoreEngine.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/OverViewLite.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

enum {
  IDC_AUDITION_TEXT = 4004,
  IDC_SECONDS_TEXT = 4008,
  IDC_RANGE_TEXT = 4006,
  kTimerMs = 100,
  kInfiniteId = 5277,
  kSmoothingRangeId = 5157,
  kThresholdRangeId = 5175,
  kPostfilterRangeId = 5176,
  kBadSecondsId = 5283,
  kAlarmRangeId = 5358,
  kAlarmDefaultId = 5359,
  kChangeTitleId = 5177,
  kFullPathTitleLength = 0
};

// Together with "off" these make six list items, so the row code adds 1 to a level's index where
// "off" comes first.
const char* const kLevelItems[5] = {"very small", "small", "normal", "large", "very large"};

// A decimal number and nothing else.
BOOL ParseFloat(const char* psz, float& fValue)
{
  char* pEnd = nullptr;
  // Trailing spaces are accepted, but an empty text, "1.5x" and "inf" are refused; fValue is then
  // left as it was.
  const double d = std::strtod(psz, &pEnd);
  while (pEnd && *pEnd == ' ') ++pEnd;
  if (pEnd == psz || !pEnd || *pEnd != '\0' || !std::isfinite(d)) return FALSE;
  fValue = float(d);
  return TRUE;
}

BOOL ParseInt(const char* psz, int& nValue)
{
  char* pEnd = nullptr;
  const long n = std::strtol(psz, &pEnd, 10);
  if (pEnd == psz || *pEnd != '\0') return FALSE;
  // Clamped before the cast so that a huge number cannot wrap into the valid range: 5000000000
  // becomes 1000000 and still fails a check for 1 to 100.
  nValue = int(std::clamp<long>(n, -1000000, 1000000));
  return TRUE;
}

}  // namespace

// One slider row: scroll bar, value edit, level list, on/off check box, the table's seven anchors
// and the four class bounds of the levels; the level lists of smoothing and postfiltering start
// with "off", the threshold's ends with it.
namespace {

// The row number (0 smoothing, 1 postfiltering, 2 threshold) also indexes m_tables and m_fCurrent,
// so the order must stay. The bounds repeat anchors 1 to 4; OnRowList and ListItemOfValue agree
// only while they do.
const struct RowTable {
  int nScroll, nEdit, nList, nCheck;
  float anchors[7];
  float bounds[4];
  BOOL bOffFirst;
} kRows[3] = {
  {1096, 102, 1025, 1100, {0.0f, 0.005f, 0.01f, 0.05f, 0.1f, 0.2f, 0.4f}, {0.005f, 0.01f, 0.05f, 0.1f}, TRUE},
  {1097, 110, 1026, 1101, {0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {0.05f, 0.1f, 0.2f, 0.3f}, TRUE},
  {1098, 103, 1027, 107, {3.0f, 3.1f, 3.3f, 3.5f, 4.0f, 6.0f, 10.0f}, {3.1f, 3.3f, 3.5f, 4.0f}, FALSE}};

}  // namespace

BEGIN_MESSAGE_MAP(CDeClickDlg, COwnerDialog)
ON_BN_CLICKED(1100, OnSmoothingCheck)
ON_BN_CLICKED(1101, OnPostfilteringCheck)
ON_BN_CLICKED(107, OnOutlierDetectionCheck)
ON_CONTROL(CBN_SELCHANGE, 1025, OnSelChangeSmoothing)
ON_CONTROL(CBN_SELCHANGE, 1026, OnSelChangePostfiltering)
ON_CONTROL(CBN_SELCHANGE, 1027, OnSelChangeThreshold)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_DECLICK_DEFAULT, OnDefault)
ON_BN_CLICKED(IDC_DECLICK_MUSIC, OnModeRadio)
ON_BN_CLICKED(IDC_DECLICK_SPEECH, OnModeRadio)
ON_CONTROL(EN_CHANGE, IDC_DECLICK_ALARM, OnAlarmChange)
ON_BN_CLICKED(IDC_DECLICK_CHANGE, OnSelectDestination)
ON_BN_CLICKED(IDC_DECLICK_SWITCH, OnSwitchCommand)
ON_BN_CLICKED(IDC_TEST_PLAY_RESULT, OnPlayResult)
ON_BN_CLICKED(IDC_TEST_PLAY_SOURCE, OnPlaySource)
ON_BN_CLICKED(IDC_TEST_ONLINE, OnOnline)
ON_CONTROL(CBN_SELCHANGE, IDC_TEST_RANGE_LIST, OnSelChangeRange)
ON_CONTROL(EN_CHANGE, IDC_TEST_SECONDS, OnSecondsChange)
ON_CONTROL_RANGE(BN_CLICKED, IDC_RANGE_ALL, IDC_RANGE_AUTO, OnRangeRadio)
ON_CONTROL_RANGE(BN_CLICKED, IDC_LARGE_BOTH, IDC_LARGE_NONE, OnLargeBlockRadio)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_OVERVIEW_CLICK, OnOverviewClick)
END_MESSAGE_MAP()

std::vector<float> CDeClickDlg::BuildSliderTable(const float* pAnchors)
{
  // Each stretch between two anchors gets ten equal steps and the last anchor closes the table, so
  // seven anchors give 61 values and anchor a lies at position 10 * a. In the smoothing row
  // position 25 is 0.01 + 0.04 * 5 / 10 = 0.03. When the first two anchors are equal their stretch
  // is left out and 51 values remain.
  std::vector<float> table;
  const int nFirst = pAnchors[0] == pAnchors[1] ? 1 : 0;
  for (int a = nFirst; a < 6; ++a)
    for (int k = 0; k < 10; ++k)
      table.push_back(pAnchors[a] + (pAnchors[a + 1] - pAnchors[a]) * float(k) / 10.0f);
  table.push_back(pAnchors[6]);
  return table;
}

// The low four bits of nKind give the form, where 2 is ReTouch, and bit 0x10 asks for the test
// form, which takes precedence in the choice of the template. The pointers are kept, not copied,
// so what they point to must outlive the dialog; m_pParams is where accepted values are written.
CDeClickDlg::CDeClickDlg(CDeClickParams* pParams, CWaveWnd* pSource, int nKind, int* pScope, BOOL bNoBlock,
                         float* pLocalTime, int* pAuditionFirst, int* pAuditionLast, LPCSTR lpszTempWave,
                         LPCSTR lpszTempDet, CReTouchRanges* pReTouch)
    : COwnerDialog((nKind & 0x10)        ? IDD_DECLICK_TEST
                   : (nKind & 0x0F) == 2 ? IDD_RETOUCH
                                         : IDD_DECLICK,
                   pSource, TRUE, 1, nullptr),
      m_bReTouch((nKind & 0x0F) == 2),
      m_pSource(pSource),
      m_bRegistered(pSource && pSource->IsRegistered()),
      m_pScope(pScope),
      m_bNoBlock(bNoBlock),
      m_pAuditionFirst(pAuditionFirst),
      m_pAuditionLast(pAuditionLast),
      m_pParams(pParams),
      m_lastProcessed(*pParams),
      m_pLocalTime(pLocalTime),
      m_strTempWave(lpszTempWave ? lpszTempWave : ""),
      m_strTempDet(lpszTempDet ? lpszTempDet : ""),
      m_nKind(nKind & 0x0F),
      m_bTest((nKind & 0x10) != 0),
      m_pReTouch(pReTouch),
      m_indicator(380, 381)
{
  SetHelpContext(m_bReTouch ? 20147 : 20146);
  // The first audition always processes.
  m_lastProcessed.m_fSmoothing = -1.0f;
  // The index into the ReTouch ranges: 2 is the block and 3 the automatic range. A negative first
  // frame marks a range that does not exist, so the block is preferred when there is one.
  if (m_pReTouch) m_nReTouchRange = m_pReTouch->first[2] >= 0 ? 2 : 3;
  // The on-line setting lives in the frame, so it carries over from one dialog to the next;
  // OnOnline writes it back.
  if (CMainFrame* pFrame = GetMainFrame()) m_bOnline = pFrame->m_bOnLineTuning;
  if (pSource) m_preview.SetSource(pSource->GetPathName(), StartDeClickProcessor);
}

CDeClickDlg::~CDeClickDlg() = default;

// ---------------------------------------------------------------- rows

int CDeClickDlg::ListItemOfValue(int r, float fValue) const
{
  // A bound belongs to the level below it. Smoothing 0.05 passes the bounds 0.005 and 0.01 but not
  // 0.05, so i is 2 and the item is 3, "normal", after the leading "off". Anything above the
  // fourth bound is "very large".
  int i = 0;
  while (i < 4 && fValue > kRows[r].bounds[i]) ++i;
  return kRows[r].bOffFirst ? i + 1 : i;
}

// The position of the largest table value not above fValue. A value below the table goes to 0 and
// one beyond it to the last position, so a typed smoothing of 3 puts the slider at its end. The
// row's table must be built before this is called, since an empty one has no last value to compare
// with.
int CDeClickDlg::SliderOfValue(int r, float fValue) const
{
  const std::vector<float>& t = m_tables[r];
  const int nLast = int(t.size()) - 1;
  if (fValue >= t[nLast]) return nLast;
  for (int p = 0; p < nLast; ++p)
    if (t[p] <= fValue && fValue < t[p + 1]) return p;
  return 0;
}

// Changes the kept value, the edit and, on request, the slider, but neither the list nor the
// preview; the callers select the list item and call ParametersChanged themselves.
void CDeClickDlg::SetRowValue(int r, float fValue, BOOL bMoveSlider)
{
  m_fCurrent[r] = fValue;
  SetItemFloat(kRows[r].nEdit, fValue);
  if (bMoveSlider)
    ::SetScrollPos(::GetDlgItem(m_hWnd, kRows[r].nScroll), SB_CTL, SliderOfValue(r, fValue), TRUE);
}

void CDeClickDlg::InitRow(int r, float fValue, BOOL bOn)
{
  // Built before the check for the list, so the row has its table even when its list is absent.
  m_tables[r] = BuildSliderTable(kRows[r].anchors);
  HWND hList = ::GetDlgItem(m_hWnd, kRows[r].nList);
  if (!hList) return;
  ::SendMessageA(hList, CB_RESETCONTENT, 0, 0);
  if (kRows[r].bOffFirst) ::SendMessageA(hList, CB_ADDSTRING, 0, LPARAM("off"));
  for (const char* item : kLevelItems) ::SendMessageA(hList, CB_ADDSTRING, 0, LPARAM(item));
  if (!kRows[r].bOffFirst) ::SendMessageA(hList, CB_ADDSTRING, 0, LPARAM("off"));
  m_fCurrent[r] = fValue;
  // The edit must hold the value before OnRowCheck runs: for a row that is off, that method reads
  // the factor back from the edit before it replaces the text.
  SetItemFloat(kRows[r].nEdit, fValue);
  ::CheckDlgButton(m_hWnd, kRows[r].nCheck, bOn ? BST_CHECKED : BST_UNCHECKED);
  ::SendMessageA(hList, CB_SETCURSEL, ListItemOfValue(r, fValue), 0);
  ::SetScrollRange(::GetDlgItem(m_hWnd, kRows[r].nScroll), SB_CTL, 0, int(m_tables[r].size()) - 1, FALSE);
  // Brings the scroll bar, edit and list into line with the check box. The slider is set
  // afterwards from m_fCurrent, so a row that is off still shows where its factor lies.
  OnRowCheck(r);
  ::SetScrollPos(::GetDlgItem(m_hWnd, kRows[r].nScroll), SB_CTL, SliderOfValue(r, m_fCurrent[r]), TRUE);
}

void CDeClickDlg::OnRowCheck(int r)
{
  const auto& row = kRows[r];
  if (!::GetDlgItem(m_hWnd, row.nCheck)) return;
  const BOOL bOn = ::IsDlgButtonChecked(m_hWnd, row.nCheck) == BST_CHECKED;
  ::EnableWindow(::GetDlgItem(m_hWnd, row.nScroll), bOn);
  if (bOn) {
    SetItemFloat(row.nEdit, m_fCurrent[r]);
    ::SendDlgItemMessageA(m_hWnd, row.nList, CB_SETCURSEL, ListItemOfValue(r, m_fCurrent[r]), 0);
  } else {
    // The factor is kept while the row is off.
    char buf[64] = "";
    ::GetDlgItemTextA(m_hWnd, row.nEdit, buf, sizeof buf);
    float fTyped = 0;
    // A text that is not a number leaves the last good factor in place.
    if (ParseFloat(buf, fTyped)) m_fCurrent[r] = fTyped;
    ::SetDlgItemTextA(m_hWnd, row.nEdit, row.bOffFirst ? CString("0") : LoadProgramString(kInfiniteId));
    ::SendDlgItemMessageA(m_hWnd, row.nList, CB_SETCURSEL, row.bOffFirst ? 0 : 5, 0);
  }
  ParametersChanged();
}

// Sets the row from its level list. Choosing "off" clears the check box; choosing a level while
// the row is off switches it on first.
void CDeClickDlg::OnRowList(int r)
{
  const RowTable& row = kRows[r];
  const int nItem = int(::SendDlgItemMessageA(m_hWnd, row.nList, CB_GETCURSEL, 0, 0));
  const int nOff = row.bOffFirst ? 0 : 5;
  if (nItem < 0) return;
  if (nItem == nOff) {
    ::CheckDlgButton(m_hWnd, row.nCheck, BST_UNCHECKED);
    OnRowCheck(r);
    return;
  }
  // A level stands for the anchor at its upper bound. Smoothing item 3, "normal", gives position
  // 30 and the value 0.05; threshold item 2, also "normal", gives position 30 and 3.5.
  // ListItemOfValue maps both values back to the same items.
  const int nPos = row.bOffFirst ? 10 * nItem : 10 * (nItem + 1);
  const float fValue = m_tables[r][std::min<size_t>(nPos, m_tables[r].size() - 1)];
  if (::IsDlgButtonChecked(m_hWnd, row.nCheck) != BST_CHECKED) {
    ::CheckDlgButton(m_hWnd, row.nCheck, BST_CHECKED);
    // Must come before SetRowValue: it enables the scroll bar but also writes the old factor into
    // the edit, which the chosen value then replaces.
    OnRowCheck(r);
  }
  SetRowValue(r, fValue, TRUE);
  ::SendDlgItemMessageA(m_hWnd, row.nList, CB_SETCURSEL, nItem, 0);
  ParametersChanged();
}

void CDeClickDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  if (!pScrollBar || !pScrollBar->m_hWnd) return;
  const int nID = ::GetDlgCtrlID(pScrollBar->m_hWnd);
  for (int r = 0; r < 3; ++r) {
    // A row whose table was never built is skipped, because its last position would be -1.
    if (kRows[r].nScroll != nID || m_tables[r].empty()) continue;
    const int nLast = int(m_tables[r].size()) - 1;
    // The position indexes the table, so it is held between 0 and nLast whatever the scroll code
    // yields.
    const int p = std::clamp(
      CProcessPage::ScrolledPosition(::GetScrollPos(pScrollBar->m_hWnd, SB_CTL), nSBCode, nPos), 0, nLast);
    // The level changes halfway between two anchors: positions 25 to 34 give index 2, "normal",
    // which is list item 3 in the rows that begin with "off". The limits keep positions 0 to 4 in
    // the lowest level and those from 45 up in the highest.
    const int nItem = std::min(std::max(p - 5, 0) / 10, 4) + (kRows[r].bOffFirst ? 1 : 0);
    ::SendDlgItemMessageA(m_hWnd, kRows[r].nList, CB_SETCURSEL, nItem, 0);
    // The thumb has to be moved here, since Windows does not move a scroll bar control's thumb by
    // itself.
    SetRowValue(r, m_tables[r][p], TRUE);
    ParametersChanged();
  }
}

void CDeClickDlg::OnDefault()
{
  // Only the alarm length goes back to its default; the three rows keep their values.
  SetAlarmLength(DEFAULT_MAX_ALARM);
}

// Keeps the edit and the spin control on the same number; a spin control left behind would step on
// from its old position.
void CDeClickDlg::SetAlarmLength(int nAlarm)
{
  ::SetDlgItemInt(m_hWnd, IDC_DECLICK_ALARM, UINT(nAlarm), FALSE);
  ::SendDlgItemMessageA(m_hWnd, IDC_DECLICK_ALARM_SPIN, UDM_SETPOS, 0, MAKELPARAM(nAlarm, 0));
  ParametersChanged();
}

// While the on-line preview plays the result, every change goes to the processor.
void CDeClickDlg::ParametersChanged()
{
  // The rows are filled through the same methods before the preview is attached, so nothing is
  // passed on until the controls are complete.
  if (m_bInitialised) m_preview.PassParameters();
}

// ---------------------------------------------------------------- reading the controls

BOOL CDeClickDlg::ReadControls(CDeClickParams& params, BOOL bQuiet)
{
  if (!m_bInitialised) return TRUE;
  CDeClickParams p = params;
  p.m_nInitialised = 1;
  p.m_bRangeGiven = 0;
  p.m_bDetectAnew = 1;
  p.m_nReserved = 1;
  p.m_bSecondOutput = 0;
  p.m_fPostFilterStepDown = -0.005f;
  p.m_fPostFilterStepUp = 0.0005f;
  p.m_fPreEmphasis = 0.0f;
  // The large block mode has buttons in the ReTouch form only; the other forms fix it at 0.
  if (!m_bReTouch) p.m_nLargeBlockMode = 0;

  // A value outside its range: a message, or while the preview runs the edit in red.
  auto refuse = [&](int nID, UINT nMessage) {
    if (bQuiet)
      m_preview.MarkValid(nID, FALSE);
    else
      ErrorBoxId(nMessage);
    return FALSE;
  };
  auto readRow = [&](int r, float fLow, float fHigh, UINT nMessage, float& fOut) {
    const RowTable& row = kRows[r];
    if (::IsDlgButtonChecked(m_hWnd, row.nCheck) != BST_CHECKED) {
      // The edit of a row that is off shows "0" or the infinite text, so the factor comes from
      // m_fCurrent and is not checked against the range.
      fOut = m_fCurrent[r];
      m_preview.MarkValid(row.nEdit, TRUE);
      return TRUE;
    }
    char buf[64] = "";
    ::GetDlgItemTextA(m_hWnd, row.nEdit, buf, sizeof buf);
    float f = 0;
    if (!ParseFloat(buf, f) || f < fLow || f > fHigh) return refuse(row.nEdit, nMessage);
    m_preview.MarkValid(row.nEdit, TRUE);
    fOut = f;
    return TRUE;
  };
  // The accepted ranges of smoothing (0 to 5) and postfiltering (0 to 2) reach beyond their
  // sliders, which end at 0.4 and 0.5; larger values can only be typed.
  if (!readRow(0, 0.0f, 5.0f, kSmoothingRangeId, p.m_fSmoothing)) return FALSE;
  // The ReTouch form leaves the threshold and the speech or music choice as they are in params.
  if (!m_bReTouch) {
    if (!readRow(2, 3.0f, 10.0f, kThresholdRangeId, p.m_fThreshold)) return FALSE;
    p.m_bSpeechMusic = ::IsDlgButtonChecked(m_hWnd, IDC_DECLICK_SPEECH) == BST_CHECKED;
  }
  if (!readRow(1, 0.0f, 2.0f, kPostfilterRangeId, p.m_fPostFilterThreshold)) return FALSE;
  // The ReTouch form has its own smoothing and postfiltering boxes: the run follows them too.
  p.m_bSmoothingOff = ::IsDlgButtonChecked(m_hWnd, 1100) != BST_CHECKED;
  p.m_bPostFilterOff = ::IsDlgButtonChecked(m_hWnd, 1101) != BST_CHECKED;
  if (!m_bReTouch) {
    p.m_bDetectionOff = ::IsDlgButtonChecked(m_hWnd, 107) != BST_CHECKED;
  } else {
    const struct {
      int nID;
      SHORT nMode;
    } kLarge[4] = {{IDC_LARGE_NONE, -1}, {IDC_LARGE_LEFT, 0}, {IDC_LARGE_RIGHT, 1}, {IDC_LARGE_BOTH, 2}};
    // When none of the four buttons is checked, the mode already in params stays.
    for (const auto& l : kLarge)
      if (::IsDlgButtonChecked(m_hWnd, l.nID) == BST_CHECKED) {
        p.m_nLargeBlockMode = l.nMode;
        break;
      }
  }
  if (m_bTest) {
    const float fSeconds = ReadSeconds();
    // Written as a negation so that the 0 which ReadSeconds returns for an unreadable text is
    // refused together with zero and negative numbers.
    if (!(fSeconds > 0)) return refuse(IDC_TEST_SECONDS, kBadSecondsId);
    m_preview.MarkValid(IDC_TEST_SECONDS, TRUE);
    if (m_pLocalTime) *m_pLocalTime = fSeconds;
  }
  char buf[32] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_DECLICK_ALARM, buf, sizeof buf);
  int nAlarm = 0;
  // The same limits as the spin control's range; they also make the cast to SHORT below lossless.
  if (!ParseInt(buf, nAlarm) || nAlarm < 1 || nAlarm > 100) return refuse(IDC_DECLICK_ALARM, kAlarmRangeId);
  m_preview.MarkValid(IDC_DECLICK_ALARM, TRUE);
  p.m_nMaxAlarmLength = SHORT(nAlarm);
  // The one place where params changes, reached only after all the checks.
  params = p;
  return TRUE;
}

// Returns 0 for a text that is not a number, so callers need a single test for "above 0".
float CDeClickDlg::ReadSeconds()
{
  char buf[64] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_TEST_SECONDS, buf, sizeof buf);
  float f = 0;
  return ParseFloat(buf, f) ? f : 0.0f;
}

// ---------------------------------------------------------------- initialisation

CString CDeClickDlg::ShownName(LPCSTR lpszPath, BOOL bFull)
{
  return bFull ? CString(lpszPath) : GetFileName(lpszPath);
}

void CDeClickDlg::ShowName(int nID, LPCSTR lpszPath)
{
  // The name is shortened to the control's width; a form without the control is passed over.
  if (HWND hItem = ::GetDlgItem(m_hWnd, nID)) ::SetWindowTextA(hItem, FitTextToWidth(lpszPath, hItem));
}

BOOL CDeClickDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  CMainFrame* pFrame = GetMainFrame();
  const CDeClickParams& p = *m_pParams;
  if (!m_bReTouch)
    ::CheckRadioButton(m_hWnd, IDC_DECLICK_MUSIC, IDC_DECLICK_SPEECH,
                       p.m_bSpeechMusic ? IDC_DECLICK_SPEECH : IDC_DECLICK_MUSIC);
  // The second argument is the factor and the third whether the row is on: a row that is off still
  // receives its stored factor.
  if (!m_bReTouch) InitRow(2, p.m_fThreshold, !p.m_bDetectionOff);
  InitRow(0, p.m_fSmoothing, !p.m_bSmoothingOff);
  InitRow(1, p.m_fPostFilterThreshold, !p.m_bPostFilterOff);
  // The ReTouch form does not fill the threshold row, but its table is built so that no entry of
  // m_tables stays empty.
  if (m_bReTouch) m_tables[2] = BuildSliderTable(kRows[2].anchors);

  // The processing range of a DeClick run.
  if (!m_bReTouch && !m_bTest && m_pScope) {
    // The scope is 0 for the whole file, 1 for the window and 2 for the block. When the
    // destination's format differs only the whole file can be chosen, and a remembered block that
    // no longer exists falls back to the window: scope 2 with m_bNoBlock checks the window's
    // button.
    const BOOL bDiffers = m_bDestinationFormatDiffers;
    int nRadio = IDC_RANGE_ALL;
    if (*m_pScope == 1) nRadio = bDiffers ? IDC_RANGE_ALL : IDC_RANGE_WINDOW;
    if (*m_pScope == 2) nRadio = bDiffers ? IDC_RANGE_ALL : m_bNoBlock ? IDC_RANGE_WINDOW : IDC_RANGE_BLOCK;
    ::CheckRadioButton(m_hWnd, IDC_RANGE_ALL, IDC_RANGE_BLOCK, nRadio);
    if (m_bNoBlock || bDiffers) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANGE_BLOCK), FALSE);
    if (bDiffers) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANGE_WINDOW), FALSE);
  }

  // Caption and names.
  const BOOL bFull = pFrame && pFrame->m_bFullPathNames && !m_bReTouch;
  char szCaption[256] = "";
  ::GetWindowTextA(m_hWnd, szCaption, sizeof szCaption);
  CString strCaption;
  // The temporary string from ShownName lives until Format has returned, so the pointer taken from
  // it is valid for the call.
  strCaption.Format("%s: %s", szCaption, m_pSource ? (LPCSTR)ShownName(m_pSource->GetPathName(), bFull) : "");
  ::SetWindowTextA(m_hWnd, strCaption);
  if (!m_bTest && pFrame) {
    const BOOL bFullNames = pFrame->m_bFullPathNames;
    ShowName(IDC_RESULT_NAME, ShownName(pFrame->m_strDefaultWaveName, bFullNames));
    ShowName(IDC_DETECTION_NAME, ShownName(pFrame->m_strDefaultDetName, bFullNames));
  }
  if (m_bReTouch && m_pSource) ShowName(IDC_SOURCE_FILE, m_pSource->GetPathName());
  // The destination can be changed only in the DeClick form and only for a source that is not
  // registered.
  if (HWND hChange = ::GetDlgItem(m_hWnd, IDC_DECLICK_CHANGE))
    ::ShowWindow(hChange, !m_bRegistered && !m_bReTouch && !m_bTest ? SW_SHOW : SW_HIDE);

  if (m_bTest) {
    SetItemFloat(IDC_TEST_SECONDS, m_pLocalTime ? *m_pLocalTime : 1.0f);
    COnlinePreview::FillRangeList(::GetDlgItem(m_hWnd, IDC_TEST_RANGE_LIST),
                                  m_bNoBlock ? RangeItems::withoutBlock : RangeItems::all, m_nRangeMode);
  }
  ::SetDlgItemInt(m_hWnd, IDC_DECLICK_ALARM, UINT(std::clamp<int>(p.m_nMaxAlarmLength, 1, 100)), FALSE);
  ::SendDlgItemMessageA(m_hWnd, IDC_DECLICK_ALARM_SPIN, UDM_SETRANGE, 0, MAKELPARAM(100, 1));
  ::SendDlgItemMessageA(m_hWnd, IDC_DECLICK_ALARM_SPIN, UDM_SETPOS, 0,
                        MAKELPARAM(std::clamp<int>(p.m_nMaxAlarmLength, 1, 100), 0));

  // Set after the controls are filled, because setting an edit's text sends EN_CHANGE and would
  // otherwise reach handlers with half the dialog ready. It must precede the preview's set-up, as
  // ReadControls reads nothing before it.
  m_bInitialised = TRUE;
  if (m_bReTouch && m_pReTouch) {
    if (m_pReTouch->first[3] < 0) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANGE_AUTO), FALSE);
    if (m_pReTouch->first[2] < 0) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANGE_BLOCK), FALSE);
    // With neither a block nor an automatic range, index 1 is taken, whose button is not disabled
    // here.
    if (m_pReTouch->first[2] < 0 && m_pReTouch->first[3] < 0) m_nReTouchRange = 1;
    // Selects the starting range in the source window and runs the first check of the detection
    // file, which decides the large block buttons.
    OnReTouchRangeChange();
  }
  if (m_bTest) {
    ::CheckDlgButton(m_hWnd, IDC_TEST_ONLINE, m_bOnline ? BST_CHECKED : BST_UNCHECKED);
    // Tries the identifiers 1 to 99 until one timer starts; m_nTimer stays 0 when none does.
    for (UINT_PTR nId = 1; nId < 100 && !m_nTimer; ++nId) m_nTimer = SetTimer(nId, kTimerMs, nullptr);
    m_preview.Attach(this, IDC_TEST_PLAY_SOURCE, IDC_TEST_PLAY_RESULT);
    // The record made here and the cast in m_readParams belong together: the cast holds only while
    // this makes a CDeClickProcessParams.
    m_preview.m_makeParams = [] { return new CDeClickProcessParams; };
    // Reads quietly, starting from the accepted parameters, so that fields without a control keep
    // their values. The function holds this dialog's pointer, so the preview has to be stopped
    // before the dialog is gone; the closing methods and OnDestroy do that.
    m_preview.m_readParams = [this](CProcessParams& params) {
      auto& record = static_cast<CDeClickProcessParams&>(params);
      record.m_params = *m_pParams;
      return ReadControls(record.m_params, TRUE);
    };
    m_preview.m_applyRange = [this](CRealTimePreview& preview) { ApplyRange(preview); };
    ShowAuditionControls();
    if (HWND hIndicator = ::GetDlgItem(m_hWnd, IDC_TEST_INDICATOR)) {
      m_indicator.Attach(hIndicator);
      ::SendMessageA(hIndicator, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    UpdateStrip();
  }
  return TRUE;
}

// ---------------------------------------------------------------- ending the dialog

void CDeClickDlg::OnOK()
{
  CMainFrame* pFrame = GetMainFrame();
  // An answer other than 0 keeps the dialog open before anything has been read or changed. The
  // test form writes only temporary files and does not ask.
  if (!m_bTest && pFrame && pFrame->CheckOverwrite(pFrame->m_strDefaultWaveName, TRUE) != 0) return;
  if (!ReadControls(*m_pParams)) return;
  // The warning about runs longer than the alarm length follows the length the run is given.
  if (m_pReTouch && m_pReTouch->pEngine && m_pParams->m_nMaxAlarmLength != m_pReTouch->nCheckedAlarm)
    m_pReTouch->nCheckFlags =
      m_pReTouch->pEngine->CheckDetectionFile(m_pReTouch->nChosenFirst, m_pReTouch->nChosenLast,
                                              m_pParams->m_nMaxAlarmLength, m_pReTouch->pszDetection);
  // The automatic range of the ReTouch form has no scope number: with its button checked,
  // *m_pScope keeps its value.
  if (m_pScope && (!m_bTest || m_bReTouch)) {
    if (::IsDlgButtonChecked(m_hWnd, IDC_RANGE_ALL) == BST_CHECKED) *m_pScope = 0;
    if (::IsDlgButtonChecked(m_hWnd, IDC_RANGE_WINDOW) == BST_CHECKED) *m_pScope = 1;
    if (::IsDlgButtonChecked(m_hWnd, IDC_RANGE_BLOCK) == BST_CHECKED) *m_pScope = 2;
  }
  // The preview stops before the dialog ends, since its functions use the controls.
  m_preview.Stop();
  CPendingCommand::PostAndClear();
  EndDialog(IDOK);
}

void CDeClickDlg::OnCancel()
{
  m_preview.Stop();
  CPendingCommand::Clear();
  EndDialog(IDCANCEL);
}

// Closes this form to open the other one, test or DeClick. The controls are read first, with
// messages, so the values carry over in *m_pParams; a refused value keeps the dialog open.
void CDeClickDlg::OnSwitchMode()
{
  if (!ReadControls(*m_pParams)) return;
  m_preview.Stop();
  EndDialog(IDC_DECLICK_SWITCH);
  // The first command is the one of this form and the second the one to go to. EndDialog has only
  // marked the dialog for closing, so the members can still be used here.
  CPendingCommand::Switch(m_bTest ? ID_TEST_DECLICK : ID_RESTORE_DECLICK,
                          m_bTest ? ID_RESTORE_DECLICK : ID_TEST_DECLICK);
}

void CDeClickDlg::OnSelectDestination()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !m_pSource) return;
  CString strName = pFrame->m_strDefaultWaveName;
  const CString strSource = m_pSource->GetPathName();
  // The chooser works on a copy of the name, so a cancelled or refused choice leaves the frame's
  // names alone. The check compares the chosen file with the source.
  if (!COutputChooser::Choose(
        this, kChangeTitleId, strName, OutputFiles::wave, OutputRefused::end,
        [&](const CString& strChosen) { return COutputChooser::CheckAgainstSource(strSource, strChosen); }))
    return;
  // Sets the detection file's name along with the result's, which is why both are shown again.
  pFrame->SetDefaultNames(strName);
  ShowName(IDC_RESULT_NAME, pFrame->m_strDefaultWaveName);
  ShowName(IDC_DETECTION_NAME, pFrame->m_strDefaultDetName);
}

// ---------------------------------------------------------------- the test run's audition

BOOL CDeClickDlg::ProcessPreviewRange(BOOL bProcess)
{
  const float fSeconds = ReadSeconds();
  if (!(fSeconds > 0)) {
    ErrorBoxId(kBadSecondsId);
    return FALSE;
  }
  CDeClickParams copy = *m_pParams;
  if (!ReadControls(copy)) return FALSE;
  CAuditionRange range;
  if (!range.Compute(CAuditionRange::shifted, m_pSource->GetCursor(), m_pSource->GetSampleRate(), fSeconds,
                     m_pSource->GetLength()))
    return FALSE;
  // Handed out before the comparison, as both play methods use the range even when nothing is
  // processed.
  if (m_pAuditionFirst) *m_pAuditionFirst = range.m_nFirst;
  if (m_pAuditionLast) *m_pAuditionLast = range.m_nLast;
  const CDeClickParams& last = m_lastProcessed;
  // The cursor is not part of the comparison; OnOverviewClick makes up for it by spoiling the
  // remembered seconds.
  const BOOL bSame =
    copy.m_bSpeechMusic == last.m_bSpeechMusic && copy.m_bDetectionOff == last.m_bDetectionOff &&
    copy.m_nLargeBlockMode == last.m_nLargeBlockMode && copy.m_fSmoothing == last.m_fSmoothing &&
    copy.m_fThreshold == last.m_fThreshold && copy.m_fPostFilterThreshold == last.m_fPostFilterThreshold &&
    copy.m_bSmoothingOff == last.m_bSmoothingOff && copy.m_bPostFilterOff == last.m_bPostFilterOff &&
    copy.m_nMaxAlarmLength == last.m_nMaxAlarmLength && fSeconds == m_fLastProcessedSeconds;
  if (bSame || !bProcess) return TRUE;
  if (m_pLocalTime) *m_pLocalTime = fSeconds;
  m_lastProcessed = copy;
  *m_pParams = copy;
  // Remembered with the parameters, as a changed length needs a new result even when the
  // parameters are the same.
  m_fLastProcessedSeconds = fSeconds;
  RunDeClickRange(m_pSource, range.m_nFirst, range.m_nLast, m_strTempWave, m_strTempDet);
  return TRUE;
}

void CDeClickDlg::OnPlayResult()
{
  if (m_bOnline) {
    // The button may have started or stopped the preview. Once it is stopped, the strip goes back
    // from the progress to the cursor and the audition window.
    m_preview.OnPlayResult();
    if (!m_preview.IsRunning()) UpdateStrip();
    return;
  }
  if (!ProcessPreviewRange(TRUE)) return;
  *m_pParams = m_lastProcessed;
  // The range's last frame is included in it while Play is given the frame after it: 100 to 199 is
  // passed as 100 and 200.
  if (m_pAuditionFirst && m_pAuditionLast)
    m_pSource->Play(*m_pAuditionFirst, *m_pAuditionLast + 1, m_strTempWave, this);
}

void CDeClickDlg::OnPlaySource()
{
  if (m_bOnline) {
    m_preview.OnPlaySource();
    if (!m_preview.IsRunning()) UpdateStrip();
    return;
  }
  // With FALSE only the range is worked out, so listening to the source starts no processing; the
  // controls are still checked.
  if (!ProcessPreviewRange(FALSE)) return;
  m_pSource->Play(*m_pAuditionFirst, *m_pAuditionLast + 1, m_pSource->GetPathName(), this);
}

void CDeClickDlg::ApplyRange(CRealTimePreview& preview)
{
  // The Local range: without seconds in the box, those of the audition processed before, else one.
  float fSeconds = ReadSeconds();
  if (!(fSeconds > 0)) fSeconds = m_fLastProcessedSeconds;
  COnlinePreview::ApplyRange(preview, m_nRangeMode, m_pSource, fSeconds);
}

void CDeClickDlg::OnSelChangeRange()
{
  const int nItem = int(::SendDlgItemMessageA(m_hWnd, IDC_TEST_RANGE_LIST, CB_GETCURSEL, 0, 0));
  if (nItem < 0) return;
  // The list index itself is the range mode, so the order of the items FillRangeList adds has to
  // match the modes.
  m_nRangeMode = nItem;
  // A running preview takes the new range at once; otherwise the mode waits for the next call of
  // ApplyRange.
  if (m_preview.IsRunning()) ApplyRange(m_preview.GetPreview());
}

// The seconds belong to the off-line audition and the range list to the on-line preview, so one
// group is hidden whenever the other is shown.
void CDeClickDlg::ShowAuditionControls()
{
  const int kOffline[3] = {IDC_AUDITION_TEXT, IDC_SECONDS_TEXT, IDC_TEST_SECONDS};
  const int kOnline[2] = {IDC_RANGE_TEXT, IDC_TEST_RANGE_LIST};
  for (int nID : kOffline) ::ShowWindow(::GetDlgItem(m_hWnd, nID), m_bOnline ? SW_HIDE : SW_SHOW);
  for (int nID : kOnline) ::ShowWindow(::GetDlgItem(m_hWnd, nID), m_bOnline ? SW_SHOW : SW_HIDE);
}

void CDeClickDlg::OnOnline()
{
  m_bOnline = ::IsDlgButtonChecked(m_hWnd, IDC_TEST_ONLINE) == BST_CHECKED;
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->m_bOnLineTuning = m_bOnline;
  ShowAuditionControls();
  // Stopped after the controls have changed; switching on starts nothing, as playing waits for its
  // button.
  if (!m_bOnline) m_preview.Stop();
}

void CDeClickDlg::UpdateStrip()
{
  auto* pStrip =
    dynamic_cast<COverViewLite*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_TEST_STRIP)));
  // The pointer is null when the form has no strip or when its control has no object of that class
  // attached.
  if (!pStrip || !m_pSource) return;
  const int nLength = m_pSource->GetLength();
  // An empty file would make the division below one by zero.
  if (nLength < 1) return;
  // The strip takes a fraction of the file: a cursor at 22050 of 88200 frames is 0.25.
  pStrip->SetPosition(double(m_pSource->GetCursor()) / nLength);
  CAuditionRange::ShowOnStrip(pStrip, m_pSource->GetCursor(), m_pSource->GetSampleRate(), ReadSeconds(),
                              nLength);
}

void CDeClickDlg::OnSecondsChange()
{
  // Filling the edit during the start also sends this notification, which is ignored.
  if (m_bInitialised) UpdateStrip();
}

LRESULT CDeClickDlg::OnOverviewClick(WPARAM, LPARAM lParam)
{
  if (!m_pSource || !lParam) return 0;
  // The message carries a pointer to the clicked fraction of the file's length: 0.25 of 88200
  // frames is frame 22050.
  const int nFrame = int(m_pSource->GetLength() * *reinterpret_cast<const double*>(lParam));
  m_pSource->SetCursor(nFrame, CursorMove::all);
  // The preview follows the cursor as the window holds it after the move, not the computed frame.
  m_preview.GetPreview().Seek(m_pSource->GetCursor());
  UpdateStrip();
  // No valid length equals -1, so the next Play result processes the new place even with unchanged
  // parameters.
  m_fLastProcessedSeconds = -1.0f;
  return 0;
}

void CDeClickDlg::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != m_nTimer) return;
  m_preview.ShowProgress(IDC_TEST_STRIP, IDC_TEST_INDICATOR, m_pSource ? m_pSource->GetLength() : 0);
}

void CDeClickDlg::OnDestroy()
{
  // The last stop for each way of closing, while the controls the preview shows its progress in
  // still exist.
  m_preview.Stop();
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  COwnerDialog::OnDestroy();
}

HBRUSH CDeClickDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  HBRUSH hBrush = COwnerDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Called after the base class so that the colour of a refused value is the one that stays.
  m_preview.ColorText(pDC, pWnd);
  return hBrush;
}

// ---------------------------------------------------------------- the ReTouch form's ranges

void CDeClickDlg::OnRangeRadio(UINT nID)
{
  // In the DeClick form these buttons need no action; OnOK reads them.
  if (!m_bReTouch) return;
  // Relies on the four range buttons having consecutive identifiers from IDC_RANGE_ALL, in the
  // order of the ReTouch ranges.
  m_nReTouchRange = int(nID) - IDC_RANGE_ALL;
  OnReTouchRangeChange();
}

// Applies the chosen ReTouch range: it marks the range as the source window's block, checks the
// detection file over it, allows the large block modes that the check permits and records the
// choice and the flags for OnOK and the caller.
void CDeClickDlg::OnReTouchRangeChange()
{
  if (!m_pReTouch) return;
  const int i = std::clamp(m_nReTouchRange, 0, 3);
  ::CheckRadioButton(m_hWnd, IDC_RANGE_ALL, IDC_RANGE_AUTO, IDC_RANGE_ALL + i);
  const int nFirst = m_pReTouch->first[i], nLast = m_pReTouch->last[i];
  // A range that does not exist has a negative first frame and leaves the window's block alone.
  if (m_pSource && nFirst >= 0) m_pSource->SetBlock(nFirst, nLast, Redraw::yes);

  char buf[32] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_DECLICK_ALARM, buf, sizeof buf);
  int nAlarm = 0;
  if (!ParseInt(buf, nAlarm) || nAlarm < 1 || nAlarm > 100) {
    ErrorBoxId(kAlarmDefaultId);
    // The check needs a valid length, so an unusable one is replaced after the message and the
    // replacement is shown in the controls.
    nAlarm = RETOUCH_FALLBACK_ALARM;
    SetAlarmLength(nAlarm);
  }
  // Without an engine the flags stay 0, which counts as no restriction.
  int nFlags = 0;
  if (m_pReTouch->pEngine)
    nFlags = m_pReTouch->pEngine->CheckDetectionFile(nFirst, nLast, nAlarm, m_pReTouch->pszDetection);
  const BOOL bClose = (nFlags & CRestoreEngine::CHECK_CLOSE_BLOCKS) != 0,
             bNoBlock = (nFlags & CRestoreEngine::CHECK_NO_BLOCK) != 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LARGE_BOTH), !bNoBlock && !bClose && i != 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LARGE_LEFT), !bNoBlock);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LARGE_RIGHT), !bNoBlock && !bClose);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LARGE_NONE), TRUE);
  // The button checked must be one of those enabled above: none when the range has no block, left
  // when blocks are close or the whole file is chosen, otherwise both.
  const int nChecked = bNoBlock ? IDC_LARGE_NONE : (bClose || i == 0) ? IDC_LARGE_LEFT : IDC_LARGE_BOTH;
  ::CheckRadioButton(m_hWnd, IDC_LARGE_BOTH, IDC_LARGE_NONE, nChecked);
  m_pReTouch->nChosenFirst = nFirst;
  m_pReTouch->nChosenLast = nLast;
  m_pReTouch->nCheckFlags = nFlags;
  // OnOK compares its length with this one and repeats the check only when they differ: checked
  // with 20 and accepted with 30, the flags are worked out again.
  m_pReTouch->nCheckedAlarm = nAlarm;
}
