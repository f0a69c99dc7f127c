/*
 * Lets the user set the values of filter steps through dialog controls, and converts between those
 * values and scroll positions or combo indexes. Plain functions at the top do the conversions,
 * mostly by table lookup; the page classes below hold the values as public members. Opening a page
 * turns the members into control states, and its combos must be filled before the base
 * OnInitDialog copies the members to the controls, since an index cannot be selected in an empty
 * list. Scroll, spin and combo messages then change the members and refresh the controls that
 * depend on them. Values return through DoDataExchange, through OnOK, or through both. The
 * noiseprint page works on the program's current noiseprint instead of on members of its own.
 */
#include "filterbuilder/FBPropPages.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "filterbuilder/BuilderControl.h"
#include "platform/afxwin/Controls.h"
#include "platform/afxwin/DataExchange.h"
#include "platform/user/CommCtrl.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintDialogs.h"
#include "restoration/NoisePrintEstimate.h"
#include "restoration/NoisePrintThumbnail.h"
#include "shell/MainFrame.h"
#include "ui/CaptionMarkup.h"
#include "ui/MessageBoxes.h"
#include "ui/OwnerDialog.h"
#include "windows/WaveWnd.h"

// The pages' base ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFBPropPage, CPropertyPage)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

BOOL CFBPropPage::PreTranslateMessage(MSG* pMsg)
{
  TakeSecondPressOfOwnerButton(m_hWnd, pMsg);
  return CPropertyPage::PreTranslateMessage(pMsg);
}

// Only wParam may be replaced here, by the result of OwnerButtonClickOf; the message and lParam
// reach the base unchanged.
LRESULT CFBPropPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  return CPropertyPage::WindowProc(message, OwnerButtonClickOf(m_hWnd, message, wParam, lParam), lParam);
}

void CFBPropPage::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  // The caption is read afresh for each drawing, so a changed text shows at the next repaint.
  // Texts beyond 127 characters are cut.
  char caption[128] = {};
  ::GetDlgItemTextA(m_hWnd, nIDCtl, caption, sizeof caption);
  DrawMarkupButton(lpDrawItemStruct, caption, nullptr, FALSE, TRUE);
}

// Mappings -------------------------------------------------------------------------------------------

namespace {

// One row per group, one column per ten scroll positions. Each row must rise strictly:
// DeClickPositionOf searches it in order and divides by the difference of neighbouring columns.
const float kDeClickTable[3][7] = {
  {0.0f, 0.005f, 0.01f, 0.05f, 0.1f, 0.2f, 0.4f},
  {0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
  {3.0f, 3.1f, 3.3f, 3.5f, 4.0f, 6.0f, 10.0f},
};

// Indexed directly by the scroll position. The values must rise, because NoiseGainPosition stops
// at the first one that is not below the gain.
const float kDeHissGain[50] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.4f, 2.7f, 3.0f, 3.3f, 3.5f, 3.6f, 3.7f, 3.8f,
                               3.9f, 4.0f, 4.1f, 4.2f, 4.3f, 4.4f, 4.5f, 4.6f, 4.7f, 4.8f, 4.9f, 5.0f, 5.1f,
                               5.2f, 5.3f, 5.4f, 5.5f, 5.6f, 5.7f, 5.8f, 5.9f, 6.0f, 6.1f, 6.2f, 6.3f, 6.4f,
                               6.5f, 6.6f, 6.8f, 7.0f, 7.3f, 7.6f, 8.0f, 8.5f, 9.0f, 9.5f, 10.0f};
const float kDeNoiseWeight[50] = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.1f,
                                  0.13f, 0.16f, 0.19f, 0.22f, 0.25f, 0.3f,  0.35f, 0.4f,  0.45f, 0.5f,
                                  0.6f,  0.7f,  0.8f,  0.9f,  1.0f,  1.2f,  1.4f,  1.6f,  1.8f,  2.0f,
                                  2.5f,  3.0f,  3.5f,  4.0f,  5.0f,  6.0f,  7.0f,  8.0f,  9.0f,  10.0f,
                                  11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f, 19.0f, 20.0f};

// The order must match the notch combo's texts in CFBPropPageFrequency::OnInitDialog, as the page
// keeps just the index.
const int kNotchBands[10] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

// Scroll-bar positions from a scroll message: line steps, page steps, the thumb.
int ScrollTo(UINT nSBCode, UINT nPos, int nCurrent, int nPage, int nMax)
{
  // Codes not listed, such as the end of scrolling, leave the position as it was. The clamp below
  // also covers steps past the ends: page left from 3 with a page of 5 gives -2, which becomes 0.
  switch (nSBCode) {
    case SB_LINELEFT:
      --nCurrent;
      break;
    case SB_LINERIGHT:
      ++nCurrent;
      break;
    case SB_PAGELEFT:
      nCurrent -= nPage;
      break;
    case SB_PAGERIGHT:
      nCurrent += nPage;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      nCurrent = int(nPos);
      break;
    default:
      break;
  }
  return std::clamp(nCurrent, 0, nMax);
}

// Fills a combo box of the page when it is still empty.
void FillCombo(CWnd* pPage, int nId, std::initializer_list<LPCSTR> texts)
{
  // The wrapper only borrows the window handle and drops it when it goes out of scope, so the
  // combo itself lives on. A combo that already has entries keeps them, which avoids doubled
  // texts.
  CBuilderControl<CComboBox> combo(pPage, nId);
  if (!combo.Get() || combo.GetCount() > 0) return;
  for (LPCSTR lpsz : texts) combo.AddString(lpsz);
}

// The array behind a list initialised directly at namespace scope lives as long as the list
// itself, so the pages can use it at any time.
const std::initializer_list<LPCSTR> kFiveSizes = {"Very small", "Small", "Normal", "Large", "Very large"};

}  // namespace

// Interpolates linearly between the two table columns around the position. For group 0 at position
// 25, column 2 holds 0.01 and column 3 holds 0.05, so the result is 0.01 + 0.04 * 5 / 10 = 0.03.
float DeClickFactorAt(int g, int p)
{
  p = std::clamp(p, 0, 60);
  // Position 60 has to return early, as the interpolation would read column 7, one past the end of
  // the row.
  if (p == 60) return kDeClickTable[g][6];
  const int j = p / 10;
  return kDeClickTable[g][j] + (kDeClickTable[g][j + 1] - kDeClickTable[g][j]) * float(p % 10) / 10.0f;
}

// Picks the level nearest to the position, halves going up: 24 gives n = 1 and 25 gives n = 2.
// Groups 0 and 1 have "off" as their first entry, so their index is one higher; group 2 has "off"
// last. The result is never the off index.
int DeClickComboAt(int g, int p)
{
  const int n = std::clamp((p - 5) / 10, 0, 4);
  return g == 2 ? n : n + 1;
}

int DeClickPositionOf(int g, float f)
{
  // Written as a negated comparison so that NaN also counts as off. In groups 0 and 1 a factor of
  // 0 is still on, at position 0; only values below it are off. In group 2 everything under 3 is
  // off.
  if (!(f >= kDeClickTable[g][0])) return -1;
  if (f >= kDeClickTable[g][6]) return 60;
  int j = 0;
  while (j < 5 && !(f < kDeClickTable[g][j + 1])) ++j;
  const float fStep = kDeClickTable[g][j + 1] - kDeClickTable[g][j];
  // The small addition keeps a factor that came from a whole position from landing just under it
  // through float rounding and being truncated to the position before.
  return 10 * j + int((f - kDeClickTable[g][j] + 0.00001f) / fStep * 10.0f);
}

float NoiseGainAt(BOOL bDeNoise, int p)
{
  const int n = p < 0 ? 0 : p > 49 ? 49 : p;
  return (bDeNoise ? kDeNoiseWeight : kDeHissGain)[n];
}

// A gain between two table values gets the position of the higher one: a DeHiss gain of 4.25 has
// 17 values below it and gives position 17, which stands for 4.3. Gains above the table end at 49.
int NoiseGainPosition(BOOL bDeNoise, float fGain)
{
  const float* pTable = bDeNoise ? kDeNoiseWeight : kDeHissGain;
  int n = 0;
  while (n < 50 && pTable[n] < fGain) ++n;
  return std::min(n, 49);
}

// Each position lies in its own block of ten, so position / 10 gives the preset back: 45 / 10 is
// 4. The pages rely on this when they derive the preset from the bar.
int NoisePresetPosition(int nPreset)
{
  static const int positions[5] = {4, 14, 24, 34, 45};
  return positions[std::clamp(nPreset, 0, 4)];
}

int NotchBandHz(int nIndex)
{
  return nIndex >= 0 && nIndex < 10 ? kNotchBands[nIndex] : 10;
}

int NotchBandIndex(int nHz)
{
  for (int i = 0; i < 10; ++i)
    if (kNotchBands[i] == nHz) return i;
  // Index 3 is 10 Hz, the same fallback that NotchBandHz uses for an index out of range.
  return 3;
}

// Returns the message of the first failed test, in the order frequency, multiplicity, bandwidth.
// The negated comparisons make NaN fail too. A bandwidth of 1 is accepted and one of 100 is not.
UINT CheckDeHumValues(double dFrequency, double dBandwidth, int nMultiplicity)
{
  if (!(dFrequency >= 10.0)) return 5415;
  if (nMultiplicity < 1 || nMultiplicity > 100) return 5416;
  if (!(dBandwidth >= 1.0 && dBandwidth < 100.0)) return 5417;
  return 0;
}

// Frequency pages ------------------------------------------------------------------------------------

CFBPropPageFrequency::CFBPropPageFrequency(UINT nTemplate, int nEdit1, int nSpin1, int nEdit2, int nSpin2,
                                           int nCombo, int nCheck)
    : CFBPropPage(nTemplate),
      m_nTemplate(nTemplate),
      m_nEdit1(nEdit1),
      m_nSpin1(nSpin1),
      m_nEdit2(nEdit2),
      m_nSpin2(nSpin2),
      m_nCombo(nCombo),
      m_nCheck(nCheck)
{
}

BOOL CFBPropPageFrequency::OnInitDialog()
{
  if (GetTemplateId() == IDD_FB_NOTCH)
    FillCombo(this, m_nCombo, {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"});
  else
    FillCombo(this, m_nCombo, {"20", "40", "80"});
  return CFBPropPage::OnInitDialog();
}

// A second edit id of 0 marks a page with a single frequency, which skips the higher value and the
// test of the pair.
void CFBPropPageFrequency::DoDataExchange(CDataExchange* pDX)
{
  CFBPropPage::DoDataExchange(pDX);
  DDX_Text(pDX, m_nEdit1, m_nFrequency);
  DDV_MinMaxInt(pDX, m_nFrequency, 20, 100000);
  if (m_nEdit2) {
    DDX_Text(pDX, m_nEdit2, m_nHigher);
    DDV_MinMaxInt(pDX, m_nHigher, 20, 100000);
  }
  DDX_CBIndex(pDX, m_nCombo, m_nOption);
  DDX_Check(pDX, m_nCheck, m_bLinearPhase);
  // Tested only when reading the controls, so showing the values never raises the message. Equal
  // frequencies are refused as well. Fail leaves the exchange by an exception, which makes
  // UpdateData return FALSE.
  if (m_nEdit2 && pDX->m_bSaveAndValidate && m_nFrequency >= m_nHigher) {
    ErrorBoxId(5061);
    pDX->Fail();
  }
}

// Steps a frequency by one for each arrow notification, whatever the size of the delta.
BOOL CFBPropPageFrequency::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  NMHDR* pHeader = reinterpret_cast<NMHDR*>(lParam);
  const int nId = int(pHeader->idFrom);
  if (pHeader->code == UDN_DELTAPOS && (nId == m_nSpin1 || (m_nSpin2 && nId == m_nSpin2))) {
    // Reading every control first keeps what the user has typed elsewhere on the page, which
    // UpdateData(FALSE) would otherwise overwrite with old member values. When the input is
    // invalid, the step is dropped.
    if (UpdateData(TRUE)) {
      int& nValue = nId == m_nSpin1 ? m_nFrequency : m_nHigher;
      // The spin keeps its default range, whose up arrow reports a negative delta: up raises.
      const int nDelta = reinterpret_cast<NMUPDOWN*>(lParam)->iDelta;
      nValue = std::clamp(nValue + (nDelta < 0 ? 1 : -1), 20, 100000);
      UpdateData(FALSE);
    }
    *pResult = 1;
    // The nonzero result refuses the spin's own change of position, as the page keeps the number
    // itself.
    return TRUE;
  }
  return CFBPropPage::OnNotify(wParam, lParam, pResult);
}

// DeClick --------------------------------------------------------------------------------------------

namespace {
// Parallel arrays: entry g of each one belongs to DeClick group g.
const int kDeClickCheck[3] = {1253, 1257, 1261};
const int kDeClickCombo[3] = {1254, 1258, 1262};
const int kDeClickEdit[3] = {1255, 1259, 1263};
const int kDeClickScroll[3] = {1256, 1260, 1264};
}  // namespace

BEGIN_MESSAGE_MAP(CFBPropPageDeClick, CFBPropPage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CFBPropPageDeClick::OnInitDialog()
{
  // Derives position, check and combo index from the factor before the base call, which shows the
  // last two. A group that is off keeps its old scroll position.
  for (int g = 0; g < 3; ++g) {
    const int p = DeClickPositionOf(g, m_fFactor[g]);
    if (p < 0) {
      m_nCombo[g] = DeClickOffIndex(g);
      m_bCheck[g] = 0;
    } else {
      m_nPosition[g] = p;
      m_bCheck[g] = 1;
      m_nCombo[g] = DeClickComboAt(g, p);
    }
  }
  for (int g = 0; g < 2; ++g)
    FillCombo(this, kDeClickCombo[g], {"off", "very small", "small", "normal", "large", "very large"});
  FillCombo(this, kDeClickCombo[2], {"very small", "small", "normal", "large", "very large", "off"});
  CFBPropPage::OnInitDialog();
  if (CBuilderControl<CSpinButtonCtrl> spin(this, 1309); spin.Get()) spin.SetRange(1, 100);
  // A group that is on goes through ShowPosition, which keeps positions between two levels.
  // ShowGroup would move the bar to the level itself, for example from 25 to 30.
  for (int g = 0; g < 3; ++g) {
    if (m_bCheck[g])
      ShowPosition(g);
    else
      ShowGroup(g);
  }
  return TRUE;
}

// The factor edits are not exchanged: they only display m_fFactor, which changes through the
// combos, checks and scroll bars.
void CFBPropPageDeClick::DoDataExchange(CDataExchange* pDX)
{
  CFBPropPage::DoDataExchange(pDX);
  for (int g = 0; g < 3; ++g) {
    DDX_Check(pDX, kDeClickCheck[g], m_bCheck[g]);
    DDX_CBIndex(pDX, kDeClickCombo[g], m_nCombo[g]);
  }
  DDX_Text(pDX, 1308, m_nAlarmLength);
  DDV_MinMaxInt(pDX, m_nAlarmLength, 1, 100);
}

// A group from its combo: off hides the scroll bar; a level puts the bar at ten times the level.
void CFBPropPageDeClick::ShowGroup(int g)
{
  CBuilderControl<CScrollBar> barItem(this, kDeClickScroll[g]);
  CScrollBar* pBar = barItem.Get();
  const BOOL bOff = m_nCombo[g] == DeClickOffIndex(g);
  m_bCheck[g] = !bOff;
  CheckDlgButton(kDeClickCheck[g], m_bCheck[g]);
  if (pBar) {
    pBar->EnableWindow(!bOff);
    pBar->ShowWindow(bOff ? SW_HIDE : SW_SHOW);
    pBar->SetScrollRange(0, 60);
  }
  if (bOff) {
    m_fFactor[g] = 0.0f;
  } else {
    // Turns the combo index into a table column. "Normal" is index 3 in groups 0 and 1 and index 2
    // in group 2; both give column 3 and position 30.
    const int nLevel = g == 2 ? m_nCombo[g] + 1 : m_nCombo[g];
    m_fFactor[g] = kDeClickTable[g][nLevel];
    m_nPosition[g] = 10 * nLevel;
    if (pBar) pBar->SetScrollPos(m_nPosition[g]);
  }
  CString strFactor;
  strFactor.Format("%g", m_fFactor[g]);
  SetDlgItemText(kDeClickEdit[g], strFactor);
}

// The counterpart of ShowGroup, for when the position is what changed: factor and combo follow
// from m_nPosition. Setting the combo's selection from code sends no CBN_SELCHANGE, so ShowGroup
// does not run and snap the bar to a level.
void CFBPropPageDeClick::ShowPosition(int g)
{
  m_fFactor[g] = DeClickFactorAt(g, m_nPosition[g]);
  m_nCombo[g] = DeClickComboAt(g, m_nPosition[g]);
  if (CBuilderControl<CComboBox> combo(this, kDeClickCombo[g]); combo.Get()) combo.SetCurSel(m_nCombo[g]);
  if (CBuilderControl<CScrollBar> bar(this, kDeClickScroll[g]); bar.Get()) {
    bar.SetScrollRange(0, 60);
    bar.ShowWindow(SW_SHOW);
    bar.EnableWindow(TRUE);
    bar.SetScrollPos(m_nPosition[g]);
  }
  CheckDlgButton(kDeClickCheck[g], 1);
  CString strFactor;
  strFactor.Format("%g", m_fFactor[g]);
  SetDlgItemText(kDeClickEdit[g], strFactor);
}

BOOL CFBPropPageDeClick::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const int nId = LOWORD(wParam), nCode = HIWORD(wParam);
  for (int g = 0; g < 3; ++g) {
    if (nId == kDeClickCombo[g] && nCode == CBN_SELCHANGE) {
      if (CBuilderControl<CComboBox> combo(this, nId); combo.Get()) m_nCombo[g] = combo.GetCurSel();
      ShowGroup(g);
      return TRUE;
    }
    if (nId == kDeClickCheck[g] && nCode == BN_CLICKED) {
      const BOOL bOn = IsDlgButtonChecked(nId) != 0;
      // Switching a group on by its check starts it at "normal", whatever level it had before.
      m_nCombo[g] = bOn ? (g == 2 ? 2 : 3) : DeClickOffIndex(g);
      // ShowGroup does not touch the combo, so its selection is set here.
      if (CBuilderControl<CComboBox> combo(this, kDeClickCombo[g]); combo.Get()) combo.SetCurSel(m_nCombo[g]);
      ShowGroup(g);
      return TRUE;
    }
  }
  if (nId == 1310 && nCode == BN_CLICKED) {
    // Only the edit changes here; m_nAlarmLength gets the 60 at the next exchange.
    SetDlgItemInt(1308, 60);
    return TRUE;
  }
  return CFBPropPage::OnCommand(wParam, lParam);
}

void CFBPropPageDeClick::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  for (int g = 0; g < 3; ++g)
    if (pScrollBar && pScrollBar->GetDlgCtrlID() == kDeClickScroll[g]) {
      // A scroll bar control does not move its own thumb, so ShowPosition has to set the new
      // position for it to stay.
      m_nPosition[g] = ScrollTo(nSBCode, nPos, m_nPosition[g], 5, 60);
      ShowPosition(g);
    }
}

// A stage whose check is cleared is stored as off.
void CFBPropPageDeClick::OnOK()
{
  // ShowGroup leaves 0 in the factor of a group that is off, and in groups 0 and 1 that would read
  // as on at position 0 when the page opens again. -1 is below the first value of every row.
  for (int g = 0; g < 3; ++g)
    if (!m_bCheck[g]) m_fFactor[g] = -1.0f;
}

void CFBPropPageClick2::DoDataExchange(CDataExchange* pDX)
{
  CFBPropPage::DoDataExchange(pDX);
  // The number is the zero-based place of the checked button in the radio group that starts at
  // 1265.
  DDX_Radio(pDX, 1265, m_nMode);
}

// DeHiss ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFBPropPageDeHiss, CFBPropPage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CFBPropPageDeHiss::OnInitDialog()
{
  // The gain itself stays as given even when it lies between two table values; it takes a table
  // value once the bar or the preset is moved.
  m_nPosition = NoiseGainPosition(m_bDeNoise, m_fGain);
  m_nPreset = m_nPosition / 10;
  for (int nId : {1267, 1270, 1271, 1273}) FillCombo(this, nId, kFiveSizes);
  FillCombo(this, 1272, {"None", "Very small", "Small", "Normal", "Large", "Very large"});
  CFBPropPage::OnInitDialog();
  if (CBuilderControl<CScrollBar> bar(this, 1269); bar.Get()) {
    bar.SetScrollRange(0, 49);
    bar.SetScrollPos(m_nPosition);
  }
  return TRUE;
}

void CFBPropPageDeHiss::DoDataExchange(CDataExchange* pDX)
{
  CFBPropPage::DoDataExchange(pDX);
  DDX_Text(pDX, 1268, m_fGain);
  DDX_CBIndex(pDX, 1267, m_nPreset);
  DDX_CBIndex(pDX, 1270, m_nSmoothing);
  DDX_CBIndex(pDX, 1271, m_nFrameSize);
  DDX_CBIndex(pDX, 1272, m_nCarving);
  DDX_CBIndex(pDX, 1273, m_nOverlay);
}

// Callers set m_nPosition and m_nPreset beforehand; the gain is looked up from the position, and
// bar, combo and edit are brought into line.
void CFBPropPageDeHiss::ShowGain()
{
  m_fGain = NoiseGainAt(m_bDeNoise, m_nPosition);
  if (CBuilderControl<CScrollBar> bar(this, 1269); bar.Get()) bar.SetScrollPos(m_nPosition);
  if (CBuilderControl<CComboBox> combo(this, 1267); combo.Get()) combo.SetCurSel(m_nPreset);
  CString strGain;
  strGain.Format("%g", m_fGain);
  SetDlgItemText(1268, strGain);
}

BOOL CFBPropPageDeHiss::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (LOWORD(wParam) == 1267 && HIWORD(wParam) == CBN_SELCHANGE) {
    // GetCurSel gives -1 when nothing is selected, which is taken as the first preset.
    if (CBuilderControl<CComboBox> combo(this, 1267); combo.Get()) m_nPreset = std::max(0, combo.GetCurSel());
    m_nPosition = NoisePresetPosition(m_nPreset);
    ShowGain();
    return TRUE;
  }
  return CFBPropPage::OnCommand(wParam, lParam);
}

void CFBPropPageDeHiss::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  if (!pScrollBar || pScrollBar->GetDlgCtrlID() != 1269) return;
  m_nPosition = ScrollTo(nSBCode, nPos, m_nPosition, 5, 49);
  // Dragging the bar to 37 therefore selects preset 3, while choosing preset 3 puts the bar at 34.
  m_nPreset = m_nPosition / 10;
  ShowGain();
}

// NoisePrint -----------------------------------------------------------------------------------------

// Without a noiseprint the built-in one is loaded in the format of the frame's source window; with
// no source window there is nothing to adapt it to (5360).
BOOL CFBPropPageNoisePrint::OnInitDialog()
{
  CFBPropPage::OnInitDialog();
  CNoisePrint& print = GetCurrentNoisePrint();
  if (print.m_nSets <= 0) {
    CMainFrame* pFrame = GetMainFrame();
    CWaveWnd* pSource = pFrame ? pFrame->GetSourceWnd() : nullptr;
    if (pSource) {
      WAVEFORMATEX format = {};
      pSource->GetWaveFile().GetFormat(format);
      // The settings are stored only when the built-in print could be loaded.
      if (print.LoadDefault(format)) print.StoreSettings();
    } else {
      ErrorBoxId(5360);
    }
  }
  // The picture box takes the place of its frame in the template.
  if (HWND hFrame = ::GetDlgItem(m_hWnd, 1108)) {
    // The rectangle has to be read before the frame is destroyed, and turned into client
    // coordinates, because a child window is placed relative to its parent. The new box takes over
    // the id 1108.
    CRect rect;
    ::GetWindowRect(hFrame, &rect);
    ScreenToClient(&rect);
    ::DestroyWindow(hFrame);
    m_thumbnail.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, 1108);
  }
  ShowThumbnail();
  LOGFONTA lf = {};
  HFONT hFont = HFONT(::SendDlgItemMessageA(m_hWnd, 1113, WM_GETFONT, 0, 0));
  if (hFont && ::GetObjectA(hFont, sizeof lf, &lf)) {
    // The font is a copy of the control's own with just the weight changed. It is held in a member
    // because WM_SETFONT does not pass ownership: the controls go on using it as long as they
    // exist.
    lf.lfWeight = FW_NORMAL;
    if (m_font.CreateFontIndirect(&lf))
      for (int nId : {1113, 1114, 1115})
        ::SendDlgItemMessageA(m_hWnd, nId, WM_SETFONT, WPARAM(HFONT(m_font)), FALSE);
  }
  ShowNoisePrintInfo(m_hWnd);
  return TRUE;
}

void CFBPropPageNoisePrint::ShowThumbnail()
{
  // Does nothing until OnInitDialog has created the picture box.
  if (m_thumbnail.m_hWnd)
    m_thumbnail.SetBitmap(GetCurrentNoisePrint().m_nSets > 0 ? CreateNoisePrintThumbnail() : nullptr);
}

// Select: the noiseprint studio over the frame's source window, then the print it left.
void CFBPropPageNoisePrint::OnSelect()
{
  CMainFrame* pFrame = GetMainFrame();
  CWaveWnd* pSource = pFrame ? pFrame->GetSourceWnd() : nullptr;
  if (!pSource) return;
  // The studio may leave a different print, so picture, name and format facts are refreshed only
  // after it returns.
  pSource->RunNoiseStudio(this);
  ShowThumbnail();
  SetDlgItemText(1105, pFrame->m_strNoisePrintName);
  Invalidate();
  ShowNoisePrintInfo(m_hWnd);
  SetFocus();
}

BOOL CFBPropPageNoisePrint::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (LOWORD(wParam) == 1073 && HIWORD(wParam) == BN_CLICKED) {
    OnSelect();
    return TRUE;
  }
  return CFBPropPage::OnCommand(wParam, lParam);
}

// DeHum ----------------------------------------------------------------------------------------------

BOOL CFBPropPageDeHum::OnInitDialog()
{
  // The controls are bound to these copies, so m_params keeps its old values until a whole set has
  // passed the check in DoDataExchange.
  m_dFrequency = m_params.m_dFrequency;
  m_dBandwidth = m_params.m_dBandwidth;
  m_nMultiplicity = m_params.m_nMultiplicity;
  m_bLinearPhase = m_params.m_nLinearPhase != 0;
  m_nHarmonicSet = m_params.m_nHarmonicSet;
  CFBPropPage::OnInitDialog();
  // Ranges that run upwards make the up arrow report a positive delta, and OnNotify depends on
  // that. The frequency pages leave the default range, where the sign is the other way round.
  for (const auto& [nId, nMax] : {std::pair{1360, 10000}, {1362, 50}, {1364, 100}})
    if (CBuilderControl<CSpinButtonCtrl> spin(this, nId); spin.Get()) spin.SetRange(1, nMax);
  return TRUE;
}

void CFBPropPageDeHum::DoDataExchange(CDataExchange* pDX)
{
  CFBPropPage::DoDataExchange(pDX);
  DDX_Text(pDX, 1356, m_dFrequency);
  DDX_Text(pDX, 1361, m_dBandwidth);
  DDX_Text(pDX, 1363, m_nMultiplicity);
  DDX_Check(pDX, 1358, m_bLinearPhase);
  DDX_Radio(pDX, 1359, m_nHarmonicSet);
  if (!pDX->m_bSaveAndValidate) return;
  if (const UINT nMessage = CheckDeHumValues(m_dFrequency, m_dBandwidth, m_nMultiplicity)) {
    ErrorBoxId(nMessage);
    pDX->Fail();
  }
  // Reached only with valid values, since Fail leaves by an exception.
  m_params.m_dFrequency = m_dFrequency;
  m_params.m_dBandwidth = m_dBandwidth;
  m_params.m_nMultiplicity = m_nMultiplicity;
  m_params.m_nLinearPhase = m_bLinearPhase;
  m_params.m_nHarmonicSet = m_nHarmonicSet;
}

// Steps the frequency or the bandwidth by one; other notifications go to the base.
BOOL CFBPropPageDeHum::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  NMHDR* pHeader = reinterpret_cast<NMHDR*>(lParam);
  if (pHeader->code != UDN_DELTAPOS || (pHeader->idFrom != 1360 && pHeader->idFrom != 1362))
    return CFBPropPage::OnNotify(wParam, lParam, pResult);
  const int nStep = reinterpret_cast<NMUPDOWN*>(lParam)->iDelta > 0 ? 1 : -1;
  const int nEdit = pHeader->idFrom == 1360 ? 1356 : 1361;
  BOOL bOk = FALSE;
  const int nValue = int(GetDlgItemInt(nEdit, &bOk, TRUE));
  if (pHeader->idFrom == 1360) {
    // Starts from the whole number in the edit when it is usable, so typed text counts without an
    // exchange. Otherwise the member's last value is stepped. The result is kept at 10 or more,
    // the lowest frequency CheckDeHumValues accepts.
    if (bOk && nValue > 0) m_dFrequency = nValue;
    m_dFrequency = std::max(10.0, m_dFrequency + nStep);
    CString s;
    s.Format("%g", m_dFrequency);
    SetDlgItemText(nEdit, s);
  } else {
    if (bOk && nValue >= 1 && nValue <= 99) m_dBandwidth = nValue;
    m_dBandwidth = std::clamp(m_dBandwidth + nStep, 1.0, 100.0);
    CString s;
    s.Format("%g", m_dBandwidth);
    SetDlgItemText(nEdit, s);
  }
  *pResult = 1;
  return TRUE;
}

// Stereo, Mono, Resample, CD format -----------------------------------------------------------------

void CFBPropPageStereo::DoDataExchange(CDataExchange* pDX)
{
  CFBPropPage::DoDataExchange(pDX);
  DDX_Radio(pDX, 1286, m_nInversion);
}

BEGIN_MESSAGE_MAP(CFBPropPageMono, CFBPropPage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CFBPropPageMono::OnInitDialog()
{
  CFBPropPage::OnInitDialog();
  if (CBuilderControl<CScrollBar> bar(this, 1290); bar.Get()) bar.SetScrollRange(0, 100);
  ShowBalance();
  return TRUE;
}

void CFBPropPageMono::DoDataExchange(CDataExchange* pDX)
{
  CFBPropPage::DoDataExchange(pDX);
  DDX_Check(pDX, 1291, m_bInvertLeft);
  DDX_Check(pDX, 1292, m_bInvertRight);
}

// The two texts always add up to 100: a balance of 30 shows "30%" and "70%".
void CFBPropPageMono::ShowBalance()
{
  if (CBuilderControl<CScrollBar> bar(this, 1290); bar.Get()) bar.SetScrollPos(m_nBalance);
  CString s;
  s.Format("%d%%", m_nBalance);
  SetDlgItemText(1306, s);
  s.Format("%d%%", 100 - m_nBalance);
  SetDlgItemText(1307, s);
}

void CFBPropPageMono::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  if (!pScrollBar || pScrollBar->GetDlgCtrlID() != 1290) return;
  m_nBalance = ScrollTo(nSBCode, nPos, m_nBalance, 10, 100);
  ShowBalance();
}

namespace {
// The order must match the first eight texts of the rate combo; index 8 there is "Other".
const int kRates[8] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
}

BOOL CFBPropPageResample::OnInitDialog()
{
  FillCombo(
    this, 1293,
    {"8000 Hz", "11025 Hz", "16000 Hz", "22050 Hz", "24000 Hz", "32000 Hz", "44100 Hz", "48000 Hz", "Other"});
  FillCombo(this, 1295, {"Very good", "Good"});
  CFBPropPage::OnInitDialog();
  if (CBuilderControl<CComboBox> quality(this, 1295); quality.Get()) quality.SetCurSel(m_nOrder == 8 ? 0 : 1);
  // A rate that is not in the table stays at "Other" and is shown in the edit: 12000 gives index 8
  // and the text 12000. For a listed rate the hidden edit is prepared with 44100.
  int nSel = 8;
  for (int i = 0; i < 8; ++i)
    if (kRates[i] == m_nRate) nSel = i;
  if (CBuilderControl<CComboBox> rates(this, 1293); rates.Get()) rates.SetCurSel(nSel);
  SetDlgItemInt(1294, UINT(nSel == 8 ? m_nRate : 44100));
  ShowOther();
  return TRUE;
}

// Gives -1 when the combo is missing or has no selection.
int CFBPropPageResample::ChosenRate()
{
  CBuilderControl<CComboBox> rates(this, 1293);
  return rates.Get() ? rates.GetCurSel() : -1;
}

BOOL CFBPropPageResample::OtherRateChosen()
{
  return ChosenRate() == 8;
}

void CFBPropPageResample::ShowOther()
{
  const BOOL bOther = OtherRateChosen();
  for (int nId : {1294, 1296})
    if (CWnd* p = GetDlgItem(nId)) p->ShowWindow(bOther ? SW_SHOW : SW_HIDE);
}

BOOL CFBPropPageResample::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (LOWORD(wParam) == 1293 && HIWORD(wParam) == CBN_SELCHANGE) {
    ShowOther();
    if (OtherRateChosen())
      if (CBuilderControl<CEdit> edit(this, 1294); edit.Get()) {
        edit.SetFocus();
        edit.SetSel(0, -1);
      }
    return TRUE;
  }
  return CFBPropPage::OnCommand(wParam, lParam);
}

// Refuses to leave the page while "Other" is chosen with an unusable number. The edit is not
// looked at for a listed rate.
BOOL CFBPropPageResample::OnKillActive()
{
  if (OtherRateChosen()) {
    BOOL bOk = FALSE;
    const int nRate = int(GetDlgItemInt(1294, &bOk, FALSE));
    // The number is read unsigned and converted, so a huge entry such as 4000000000 turns negative
    // and fails the lower bound.
    if (!bOk || nRate < 1 || nRate > 99999) {
      CString strText;
      strText.Format("Please enter an integer between %d and %d.", 1, 99999);
      ErrorBox(strText);
      return FALSE;
    }
  }
  return TRUE;
}

// This page has no data exchange of its own, so the controls are read here. Without a window there
// is nothing to read and the members keep their values.
void CFBPropPageResample::OnOK()
{
  if (!m_hWnd) return;
  CBuilderControl<CComboBox> quality(this, 1295);
  m_nOrder = quality.Get() && quality.GetCurSel() == 1 ? 4 : 8;
  const int nSel = ChosenRate();
  // With no selection (-1) neither branch applies and the old rate stays. The number for "Other"
  // is taken without a test, as OnKillActive has already checked its range.
  if (nSel >= 0 && nSel < 8)
    m_nRate = kRates[nSel];
  else if (nSel == 8)
    m_nRate = int(GetDlgItemInt(1294, nullptr, FALSE));
}

BOOL CFBPropPageCDFormat::OnInitDialog()
{
  // Must precede the base call, which selects the combo entry from m_nQuality. An order other than
  // 4 shows as "Very good", and OnOK then stores it as 8.
  m_nQuality = m_nOrder == 4 ? 1 : 0;
  FillCombo(this, 1304, {"Very good", "Good"});
  return CFBPropPage::OnInitDialog();
}

void CFBPropPageCDFormat::DoDataExchange(CDataExchange* pDX)
{
  CFBPropPage::DoDataExchange(pDX);
  DDX_Radio(pDX, 1301, m_nInversion);
  DDX_CBIndex(pDX, 1304, m_nQuality);
}

void CFBPropPageCDFormat::OnOK()
{
  m_nOrder = m_nQuality == 1 ? 4 : 8;
}
