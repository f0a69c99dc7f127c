/*
 * Edits the DeHiss and DeNoise settings on two dialog pages that share one gain bar, the second
 * page derived from the first and reading its values from another table. The bar position links
 * the level list and the gain: choosing a level sets the position, and moving the bar sets the
 * level. The members stand between controls and record, so a handler first reads the controls with
 * UpdateData, then changes members and writes them back. The DeNoise page also shows and replaces
 * the current noiseprint, which lives outside the page.
 */
#include "processors/DeHissPages.h"

#include "platform/afxwin/Controls.h"
#include "platform/afxwin/DataExchange.h"
#include "processors/DeHissProcessParams.h"
#include "processors/PageFrameLink.h"
#include "restoration/DeHissMessages.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintDialogs.h"
#include "restoration/NoisePrintEstimate.h"
#include "restoration/NoisePrintThumbnail.h"

#include <algorithm>

namespace {

enum : int {
  IDC_GAIN_LEVEL = 1267,
  IDC_GAIN_VALUE = 1268,
  IDC_GAIN_BAR = 1269,
  IDC_SMOOTHING = 1270,
  IDC_FRAME_SIZE = 1271,
  IDC_CARVING = 1272,
  IDC_OVERLAY = 1273,
  IDC_SELECT = 1073,
  IDC_NAME = 1105,
  IDC_PICTURE = 1108,
  IDC_RATE = 1113,
  IDC_BITS = 1114,
  IDC_CHANNELS = 1115,
};

// The values must rise from first to last, because PositionOf takes the first one that is not
// below the gain. Steps are 0.1 between 3.5 and 6.6 and wider towards both ends, so the bar is
// finest in the middle.
const float g_dehissGain[CDeHissPage::GAIN_POSITIONS] = {
  0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.4f, 2.7f, 3.0f, 3.3f, 3.5f,  //
  3.6f, 3.7f, 3.8f, 3.9f, 4.0f, 4.1f, 4.2f, 4.3f, 4.4f, 4.5f,  //
  4.6f, 4.7f, 4.8f, 4.9f, 5.0f, 5.1f, 5.2f, 5.3f, 5.4f, 5.5f,  //
  5.6f, 5.7f, 5.8f, 5.9f, 6.0f, 6.1f, 6.2f, 6.3f, 6.4f, 6.5f,  //
  6.6f, 6.8f, 7.0f, 7.3f, 7.6f, 8.0f, 8.5f, 9.0f, 9.5f, 10.0f,
};

// Must rise as well and have the same 50 positions. Position 24 is a gain of 5.0 in the table
// above and a weight of 1.0 here.
const float g_denoiseWeight[CDeHissPage::GAIN_POSITIONS] = {
  0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.1f,   //
  0.13f, 0.16f, 0.19f, 0.22f, 0.25f, 0.3f,  0.35f, 0.4f,  0.45f, 0.5f,   //
  0.6f,  0.7f,  0.8f,  0.9f,  1.0f,  1.2f,  1.4f,  1.6f,  1.8f,  2.0f,   //
  2.5f,  3.0f,  3.5f,  4.0f,  5.0f,  6.0f,  7.0f,  8.0f,  9.0f,  10.0f,  //
  11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f, 19.0f, 20.0f,
};

// The bar position each of the five gain levels stands for.
const int g_levelPosition[5] = {4, 14, 24, 34, 45};

const char* const g_levels[5] = {"Very small", "Small", "Normal", "Large", "Very large"};

BOOL NoisePrintLoaded()
{
  return GetCurrentNoiseModels().m_bLoaded != 0;
}

// Goes by the name alone, so any noiseprint that bears the default's name counts as built in.
BOOL IsBuiltInNoisePrint()
{
  return GetCurrentNoisePrint().GetName() == DeHissLoadString(IDS_NOISEPRINT_DEFAULT);
}

// The built-in noiseprint for the format of the processing source window; FALSE without one.
BOOL LoadBuiltInNoisePrint()
{
  CPageFrameLink* pLink = GetPageFrameLink();
  CWnd* pSource = GetPageSourceWindow();
  WAVEFORMATEX format;
  if (!pLink || !pSource || !pLink->GetWindowFormat(pSource, format)) return FALSE;
  CNoisePrint& print = GetCurrentNoisePrint();
  // A failed load returns before the settings are stored and the current name is changed.
  if (!print.LoadDefault(format)) return FALSE;
  print.StoreSettings();
  CurrentNoisePrintName() = print.GetName();
  return TRUE;
}

}  // namespace

// ---- DeHiss page

// clang-format off
BEGIN_MESSAGE_MAP(CDeHissPage, CProcessPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_GAIN_LEVEL, OnGainLevel)
  ON_WM_HSCROLL()
  ON_CONTROL(CBN_SELCHANGE, IDC_SMOOTHING, OnAnyChange)
  ON_CONTROL(CBN_SELCHANGE, IDC_FRAME_SIZE, OnAnyChange)
  ON_CONTROL(CBN_SELCHANGE, IDC_CARVING, OnAnyChange)
  ON_CONTROL(CBN_SELCHANGE, IDC_OVERLAY, OnAnyChange)
END_MESSAGE_MAP()
// clang-format on

CDeHissPage::CDeHissPage(int nIDTemplate, CWnd* pParent)
    : CProcessPage(nIDTemplate < 0 ? UINT(IDD) : UINT(nIDTemplate), pParent)
{
}

float CDeHissPage::GainAt(int nPos) const
{
  // A position outside 0..49 takes the value at the nearer end instead of reading past the table.
  nPos = std::clamp(nPos, 0, GAIN_POSITIONS - 1);
  return m_bDeNoise ? g_denoiseWeight[nPos] : g_dehissGain[nPos];
}

int CDeHissPage::PositionOf(float fGain) const
{
  // On the DeHiss table a gain of 5.05 lies between positions 24 (5.0) and 25 (5.1) and gives 25.
  // The negated comparison makes a NaN stop at position 0.
  for (int p = 0; p < GAIN_POSITIONS; ++p)
    if (!(GainAt(p) < fGain)) return p;
  return GAIN_POSITIONS - 1;
}

// Derives bar position and level from m_fGain, which itself keeps its value and is not snapped to
// the table.
void CDeHissPage::PlaceGain()
{
  m_nGainPos = PositionOf(m_fGain);
  // Ten positions make one level: position 24 gives 2, and 49 gives 4, the last level.
  m_nGainLevel = m_nGainPos / 10;
}

BOOL CDeHissPage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  for (int id : {IDC_GAIN_LEVEL, IDC_SMOOTHING, IDC_FRAME_SIZE, IDC_CARVING, IDC_OVERLAY}) {
    // The extra first entry gives the carving list six choices, so its index runs to 5 where the
    // others end at 4.
    if (id == IDC_CARVING) ::SendDlgItemMessageA(m_hWnd, id, CB_ADDSTRING, 0, LPARAM("None"));
    for (const char* item : g_levels) ::SendDlgItemMessageA(m_hWnd, id, CB_ADDSTRING, 0, LPARAM(item));
  }
  ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_GAIN_BAR), SB_CTL, 0, GAIN_POSITIONS - 1, FALSE);
  // The lists and the bar's range have to be set up by now, since the exchange below selects
  // entries and places the bar.
  PlaceGain();
  UpdateData(FALSE);
  return TRUE;
}

void CDeHissPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_FRAME_SIZE, m_nFrameSize);
  DDX_CBIndex(pDX, IDC_CARVING, m_nCarving);
  DDX_CBIndex(pDX, IDC_GAIN_LEVEL, m_nGainLevel);
  DDX_CBIndex(pDX, IDC_OVERLAY, m_nOverlay);
  DDX_Scroll(pDX, IDC_GAIN_BAR, m_nGainPos);
  DDX_CBIndex(pDX, IDC_SMOOTHING, m_nSmoothing);
  DDX_Text(pDX, IDC_GAIN_VALUE, m_fGain);
}

BOOL CDeHissPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CDeHissProcessParams*>(&params);
  // Without a window the members are used as they stand, so the page can be asked before its
  // dialog exists.
  if (!pRecord || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  CDeHissParams& p = pRecord->m_params;
  // The page supplies settings only; the source, output, progress and range fields are reset so
  // that nothing from an earlier use of the record is carried along.
  p.m_pSourceWindow = nullptr;
  p.m_hProgressParent = nullptr;
  p.m_pSourceFile = nullptr;
  p.m_pProgress = nullptr;
  p.m_strOutput.Empty();
  p.m_bTempOutput = FALSE;
  p.m_bResultShown = FALSE;
  p.m_bWriteExisting = FALSE;
  p.m_nStart = 0;
  p.m_nEnd = 0;
  p.m_nSmoothing = m_nSmoothing;
  p.m_nFrameSize = m_nFrameSize;
  p.m_nOverlay = m_nOverlay;
  p.m_nCarving = m_nCarving;
  p.m_nHissColour = 0;
  // CDeNoisePage sets this again after calling here.
  p.m_bDeNoise = FALSE;
  p.m_fStrength = m_fGain;
  p.m_nWeightChoice = m_nGainLevel;
  return TRUE;
}

BOOL CDeHissPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CDeHissProcessParams*>(&params);
  if (!pRecord) return FALSE;
  // Indexes the lists do not have are shown at the nearest they have.
  CDeHissProcessParams shown = *pRecord;
  // The limits are applied to a copy, so the caller's record stays as it was.
  ClampToParamLimits(shown, CDeHissProcessParams::Table());
  const CDeHissParams& p = shown.m_params;
  m_nSmoothing = p.m_nSmoothing;
  m_nFrameSize = p.m_nFrameSize;
  m_nOverlay = p.m_nOverlay;
  m_nCarving = p.m_nCarving;
  // Taken from the original record, not the clamped copy: a strength of 25 stays 25 while the bar
  // stops at position 49.
  m_fGain = pRecord->m_params.m_fStrength;
  PlaceGain();
  // Before the dialog exists only the members are set, and OnInitDialog shows them later.
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

void CDeHissPage::OnGainLevel()
{
  // An empty selection is -1 and must not index the position table.
  if (!UpdateData(TRUE) || m_nGainLevel < 0) return;
  // A level jumps to one fixed position among its ten. "Very large" goes to 45, a gain of 8.0 on
  // the DeHiss page or a weight of 16.0 on the DeNoise page.
  m_nGainPos = g_levelPosition[std::min(m_nGainLevel, 4)];
  m_fGain = GainAt(m_nGainPos);
  UpdateData(FALSE);
  NotifyChanged();
}

void CDeHissPage::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  if (pScrollBar && pScrollBar->m_hWnd && ::GetDlgCtrlID(pScrollBar->m_hWnd) == IDC_GAIN_BAR) {
    // The lists' current choices are taken first, so that the refresh below keeps them.
    UpdateData(TRUE);
    int p = ScrolledPosition(::GetScrollPos(pScrollBar->m_hWnd, SB_CTL), nSBCode, nPos);
    m_nGainPos = std::clamp(p, 0, GAIN_POSITIONS - 1);
    ::SetScrollPos(pScrollBar->m_hWnd, SB_CTL, m_nGainPos, TRUE);
    m_nGainLevel = m_nGainPos / 10;
    m_fGain = GainAt(m_nGainPos);
    UpdateData(FALSE);
    NotifyChanged();
  }
  CProcessPage::OnHScroll(nSBCode, nPos, pScrollBar);
}

// ---- DeNoise page

// clang-format off
BEGIN_MESSAGE_MAP(CDeNoisePage, CDeHissPage)
  ON_BN_CLICKED(IDC_SELECT, OnSelect)
END_MESSAGE_MAP()
// clang-format on

CDeNoisePage::CDeNoisePage(CWnd* pParent) : CDeHissPage(IDD, pParent)
{
  // From here on the virtual-free GainAt reads the weight table; the base constructor has placed
  // no gain yet, so nothing has to be worked out again.
  m_bDeNoise = TRUE;
  if (!NoisePrintLoaded()) LoadBuiltInNoisePrint();
}

CDeNoisePage::~CDeNoisePage()
{
  // The picture control only shows the bitmap; the page owns it and deletes it.
  if (m_hThumbnail) ::DeleteObject(m_hThumbnail);
}

BOOL CDeNoisePage::OnInitDialog()
{
  CDeHissPage::OnInitDialog();
  ShowThumbnail();
  // The format texts in a normal weight.
  LOGFONTA lf = {};
  HFONT hFont = HFONT(::SendDlgItemMessageA(m_hWnd, IDC_RATE, WM_GETFONT, 0, 0));
  if (hFont && ::GetObjectA(hFont, sizeof lf, &lf)) {
    lf.lfWeight = FW_NORMAL;
    // The font is a member because the controls go on using its handle after WM_SETFONT without
    // owning it.
    if (m_font.CreateFontIndirect(&lf))
      for (int id : {IDC_RATE, IDC_BITS, IDC_CHANNELS})
        ::SendDlgItemMessageA(m_hWnd, id, WM_SETFONT, WPARAM(HFONT(m_font)), FALSE);
  }
  ShowNoisePrintInfoEx(m_hWnd);
  // Select needs the wave window's noiseprint studio, which the processing dialogs install.
  CPageFrameLink* pLink = GetPageFrameLink();
  EnableItem(IDC_SELECT, pLink && pLink->CanRunNoiseStudio());
  return TRUE;
}

BOOL CDeNoisePage::GetParameters(CProcessParams& params)
{
  if (!CDeHissPage::GetParameters(params)) return FALSE;
  // The base call has already checked the record's type, which is what allows the static cast.
  static_cast<CDeHissProcessParams&>(params).m_params.m_bDeNoise = NoisePrintLoaded() ? 1 : 0;
  return TRUE;
}

void CDeNoisePage::SetFormatInfo(WAVEFORMATEX format)
{
  CDeHissPage::SetFormatInfo(format);
  if (!NoisePrintLoaded() || !IsBuiltInNoisePrint() || !GetPageSourceWindow()) return;
  CNoisePrint& print = GetCurrentNoisePrint();
  if (!print.LoadDefault(format)) return;
  print.StoreSettings();
  // Without a window there is nothing to refresh yet; OnInitDialog draws the picture and the
  // format later.
  if (m_hWnd) {
    ShowThumbnail();
    ShowNoisePrintInfoEx(m_hWnd);
  }
}

void CDeNoisePage::ShowThumbnail()
{
  HBITMAP hNew = NoisePrintLoaded() ? CreateNoisePrintThumbnail() : nullptr;
  ::SendDlgItemMessageA(m_hWnd, IDC_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(hNew));
  // The control has been given the new bitmap, or none, before the old one is deleted, so it is
  // not left showing a deleted handle.
  if (m_hThumbnail) ::DeleteObject(m_hThumbnail);
  m_hThumbnail = hNew;
}

void CDeNoisePage::OnSelect()
{
  CPageFrameLink* pLink = GetPageFrameLink();
  CWnd* pSource = GetPageSourceWindow();
  if (!pLink || !pSource) return;
  pLink->RunNoiseStudio(pSource, this);
  // The studio may have replaced the current noiseprint, so picture, name and format are read
  // again before the change is reported.
  ShowThumbnail();
  ::SetDlgItemTextA(m_hWnd, IDC_NAME, pLink->GetNoisePrintName());
  Invalidate();
  ShowNoisePrintInfoEx(m_hWnd);
  SetFocus();
  NotifyChanged();
}
