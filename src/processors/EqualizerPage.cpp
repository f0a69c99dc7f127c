// CEqualizerPage: a slider per band of the equalizer processor's record.
#include "processors/EqualizerPage.h"
#include "resources/resource.h"

#include "processors/EqualizerParams.h"
#include "processors/EqualizerSoundProcessor.h"
#include "ui/MessageBoxes.h"
#include "ui/SliderBar.h"
#include "ui/TimeTexts.h"

#include <algorithm>
#include <cstdio>

namespace {

// Band i takes base + i from each of the four runs, so band 3 has slider 104, value 1004, label
// 2004 and frame 3004. OnSliderNotify relies on the fixed distance of 900 between a slider and its
// value text; the gain pair, 211 and 2011, lies 1800 apart and is recognised by its id.
enum : int {
  IDC_FIRST_SLIDER = 101,
  IDC_FIRST_VALUE = 1001,
  IDC_FIRST_LABEL = 2001,
  IDC_FIRST_FRAME = 3001,
  IDC_GAIN_SLIDER = 211,
  IDC_GAIN_VALUE = 2011,
  IDC_CLIP = 2373,
  IDC_PRESETS = 1107,
  IDS_PRESET_OTHER_RATE = 5047,
  SLIDER_MIN = -15,
  SLIDER_MAX = 15,
};

const double g_centres[CEqualizerPage::BANDS] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CEqualizerPage, CProcessPage)
  ON_MESSAGE(WM_SLIDER_NOTIFY, OnSliderNotify)
  ON_CONTROL(CBN_SELCHANGE, IDC_PRESETS, OnPreset)
  ON_BN_CLICKED(IDC_CLIP, OnClipLamp)
END_MESSAGE_MAP()
// clang-format on

CEqualizerPage::CEqualizerPage(CWnd* pParent)
    : CProcessPage(IDD, pParent), m_clipLamp(IDB_LAMP_DARK, IDB_LAMP_RED)
{
}

// A rate between the steps keeps the band count of the step above and shrinks the centres in
// proportion: 8000 Hz gives 8 bands and 8000 / 11025 = 0.726, so the top centre of 4000 Hz becomes
// about 2902 Hz. Above 44100 Hz the factor stays 1.0.
int CEqualizerPage::BandCountFor(DWORD nRate, double* pScale)
{
  double dScale;
  int nBands;
  if (nRate <= 11025) {
    nBands = 8;
    dScale = nRate / 11025.0;
  } else if (nRate <= 22050) {
    nBands = 9;
    dScale = nRate / 22050.0;
  } else {
    nBands = 10;
    dScale = nRate <= 44100 ? nRate / 44100.0 : 1.0;
  }
  if (pScale) *pScale = dScale;
  return nBands;
}

BOOL CEqualizerPage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  m_presets = LoadEqualizerPresets();
  // OnPreset uses the list position as the preset index, so the combo box has to keep the order in
  // which the names are added.
  for (const CString& name : m_presets.names)
    ::SendDlgItemMessageA(m_hWnd, IDC_PRESETS, CB_ADDSTRING, 0, LPARAM(LPCSTR(name)));
  EnableItem(IDC_PRESETS, m_presets.GetCount() > 0);
  if (HWND hLamp = ::GetDlgItem(m_hWnd, IDC_CLIP)) {
    m_clipLamp.Attach(hLamp);
    m_clipLamp.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    m_clipLamp.EnableWindow(FALSE);
  }
  // The band count has to be known before SetParameters runs, since that shows or hides each
  // band's controls by it.
  m_nBandCount = BandCountFor(m_format.nSamplesPerSec);
  ShowLabels(m_format.nSamplesPerSec);
  SetParameters(CEqualizerParams());
  return TRUE;
}

void CEqualizerPage::ShowValue(int nTextId, int nValue)
{
  ::SetDlgItemInt(m_hWnd, nTextId, UINT(nValue), TRUE);
}

void CEqualizerPage::ShowLabels(DWORD nRate)
{
  double dScale;
  int nBands = BandCountFor(nRate, &dScale);
  for (int i = 0; i < BANDS; ++i) {
    CString label;
    if (i < nBands) {
      char buf[32];
      std::snprintf(buf, sizeof buf, i == 0 ? "%.1f" : "%.0f", dScale * g_centres[i]);
      label = TrimNumberText(buf);
    }
    ::SetDlgItemTextA(m_hWnd, IDC_FIRST_LABEL + i, label);
  }
}

BOOL CEqualizerPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CEqualizerParams*>(&params);
  if (!pRecord) return FALSE;
  if (!m_hWnd) return TRUE;
  pRecord->m_nBandCount = SHORT(m_nBandCount);
  for (int i = 0; i < m_nBandCount; ++i)
    pRecord->m_nBand[i] = SHORT(::SendDlgItemMessageA(m_hWnd, IDC_FIRST_SLIDER + i, WM_SLIDER_GETPOS, 0, 0));
  // The gain has the opposite sign to its slider, which runs from -15 to 15: position -6 is stored
  // as a gain of 6. The band positions above go in unchanged.
  pRecord->m_nGain = SHORT(-::SendDlgItemMessageA(m_hWnd, IDC_GAIN_SLIDER, WM_SLIDER_GETPOS, 0, 0));
  return TRUE;
}

BOOL CEqualizerPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CEqualizerParams*>(&params);
  if (!pRecord) return FALSE;
  if (!m_hWnd) return TRUE;
  // Values beyond the sliders are shown at their ends.
  CEqualizerParams shown = *pRecord;
  ClampToParamLimits(shown, CEqualizerParams::Table());
  for (int i = 0; i < BANDS; ++i) {
    ::SendDlgItemMessageA(m_hWnd, IDC_FIRST_SLIDER + i, WM_SLIDER_SETRANGE, WPARAM(SLIDER_MIN),
                          LPARAM(SLIDER_MAX));
    ::SendDlgItemMessageA(m_hWnd, IDC_FIRST_SLIDER + i, WM_SLIDER_SETPOS, WPARAM(shown.m_nBand[i]), 3);
    ShowValue(IDC_FIRST_VALUE + i, -shown.m_nBand[i]);
    // The page's own count decides, not the record's: a record with ten bands shown at 22050 Hz
    // has its tenth slider set but hidden.
    const BOOL bInUse = i < m_nBandCount;
    for (int id : {IDC_FIRST_SLIDER + i, IDC_FIRST_VALUE + i, IDC_FIRST_LABEL + i, IDC_FIRST_FRAME + i}) {
      HWND h = ::GetDlgItem(m_hWnd, id);
      if (!h) continue;
      if (id == IDC_FIRST_SLIDER + i) ::EnableWindow(h, bInUse);
      ::ShowWindow(h, bInUse ? SW_SHOW : SW_HIDE);
    }
  }
  if (::GetDlgItem(m_hWnd, IDC_GAIN_SLIDER)) {
    ::SendDlgItemMessageA(m_hWnd, IDC_GAIN_SLIDER, WM_SLIDER_SETRANGE, WPARAM(SLIDER_MIN),
                          LPARAM(SLIDER_MAX));
    ::SendDlgItemMessageA(m_hWnd, IDC_GAIN_SLIDER, WM_SLIDER_SETPOS, WPARAM(-shown.m_nGain), 3);
    ShowValue(IDC_GAIN_VALUE, shown.m_nGain);
  }
  return TRUE;
}

void CEqualizerPage::SetFormatInfo(WAVEFORMATEX format)
{
  CProcessPage::SetFormatInfo(format);
  if (!m_hWnd) return;
  CEqualizerParams record;
  // Read while m_nBandCount still holds the old count, so that a band not in use before is left at
  // the new record's 0 instead of being read from a hidden slider.
  GetParameters(record);
  m_nBandCount = BandCountFor(format.nSamplesPerSec);
  ShowLabels(format.nSamplesPerSec);
  record.m_nBandCount = SHORT(m_nBandCount);
  SetParameters(record);
}

void CEqualizerPage::ShowProcessorState(CSoundProcessor* pProcessor)
{
  auto* pEqualizer = dynamic_cast<CEqualizerSoundProcessor*>(pProcessor);
  if (!pEqualizer || !m_clipLamp.m_hWnd) return;
  // The user's click is carried out before the flag is read; the other way round, the old clip
  // would light the lamp again.
  if (m_bClipReset) {
    pEqualizer->ClearClipped();
    m_bClipReset = FALSE;
  }
  if (pEqualizer->GetClipped()) {
    m_clipLamp.SendMessage(BM_SETCHECK, BST_CHECKED);
    m_clipLamp.EnableWindow(TRUE);
  }
}

LRESULT CEqualizerPage::OnSliderNotify(WPARAM wParam, LPARAM lParam)
{
  const int nId = HIWORD(lParam);
  const int nPos = int(wParam);
  ShowValue(nId == IDC_GAIN_SLIDER ? IDC_GAIN_VALUE : nId + (IDC_FIRST_VALUE - IDC_FIRST_SLIDER), -nPos);
  NotifyChanged();
  return 0;
}

void CEqualizerPage::OnPreset()
{
  const int s = int(::SendDlgItemMessageA(m_hWnd, IDC_PRESETS, CB_GETCURSEL, 0, 0));
  // With nothing selected the index is CB_ERR, -1, for which Row gives no row and the page stays
  // as it is.
  const SHORT* pRow = m_presets.Row(s, m_nBandCount);
  if (!pRow) return;
  if (!(m_presets.flags[s] & EQUALIZERPRESETS::FlagFor(m_nBandCount))) ErrorBoxId(IDS_PRESET_OTHER_RATE);
  CEqualizerParams record;
  GetParameters(record);
  record.m_nBandCount = SHORT(m_nBandCount);
  std::copy(pRow, pRow + m_nBandCount, record.m_nBand);
  record.m_nGain = m_presets.gains[s];
  SetParameters(record);
  NotifyChanged();
}

void CEqualizerPage::OnClipLamp()
{
  // A click that leaves the button unchecked has put out a lit lamp. The processor is not at hand
  // here, so the request waits in m_bClipReset for the next ShowProcessorState.
  if (m_clipLamp.SendMessage(BM_GETCHECK) != BST_UNCHECKED) return;
  m_bClipReset = TRUE;
  m_clipLamp.EnableWindow(FALSE);
}
