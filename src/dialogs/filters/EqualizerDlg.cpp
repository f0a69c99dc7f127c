// CEqualizerDlg: the graphic equalizer's dialog in its 10-, 9- and 8-band forms.
#include "dialogs/filters/EqualizerDlg.h"
#include "resources/resource.h"

#include "dialogs/filters/EqPresetsDlg.h"
#include "dialogs/filters/EqualizerRun.h"
#include "dialogs/process/OutputChooser.h"
#include "platform/base/Files.h"
#include "processors/EqualizerSoundProcessor.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/OverViewLite.h"
#include "ui/SliderBar.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Control ids run in step with the bands: band i has its slider at 101 + i, its value at 1001 + i
// and its label at 2001 + i. The handlers compute ids from this, so the three ranges must stay
// contiguous.
enum : int {
  IDC_PRESETS = 4,
  IDC_FIRST_SLIDER = 101,
  IDC_GAIN_SLIDER = 211,
  IDC_FIRST_VALUE = 1001,
  IDC_GAIN_VALUE = 2011,
  IDC_FIRST_LABEL = 2001,
  IDC_CHANGE = 1087,
  IDC_OUTPUT = 1088,
  IDC_LINEAR_PHASE = 1114,
  IDC_CLIP = 2373,
  IDB_GAIN_THUMB = 378,
  IDS_CAPTION = 5039,
  IDS_SAME_NAME = 5040,
  IDS_CHOOSE_OUTPUT = 5041,
  IDS_OUTPUT = 5296,
  IDS_BAD_SECONDS = 5283,
  SLIDER_MIN = -15,
  SLIDER_MAX = 15,
};

// Nominal centres in hertz for the full-rate layout; BandLabel scales them down for sample rates
// below the standard ones.
const float g_centres[CEqualizerDlg::MAX_BANDS] = {31.5f, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

CString FileNameOf(LPCSTR lpszPath)
{
  std::string name, ext;
  OrvaSplitPath(lpszPath, nullptr, &name, &ext);
  return CString((name + ext).c_str());
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CEqualizerDlg, CPreviewProcessDlg)
  ON_BN_CLICKED(IDC_CHANGE, OnChangeOutputFile)
  ON_MESSAGE(WM_SLIDER_NOTIFY, OnSliderChanged)
  ON_BN_CLICKED(IDC_PRESETS, OnPresets)
  ON_MESSAGE(WM_OVERVIEW_CLICK, OnStripClick)
  ON_BN_CLICKED(IDC_CLIP, OnClipIndicator)
END_MESSAGE_MAP()
// clang-format on

CEqualizerDlg::CEqualizerDlg(CWaveWnd* pSource, int* pBands, int* pLinearPhase, CString* pOutput,
                             LPCSTR lpszSource, int nBands, BOOL bHideChooser)
    : CAuditionDlg<CEqualizerParams>(TemplateFor(nBands), pSource, StartEqualizerProcessor),
      m_pBands(pBands),
      m_pLinearPhase(pLinearPhase),
      m_pOutput(pOutput),
      m_strSource(lpszSource),
      m_nBands(std::clamp(nBands, 8, 10)),
      m_nGain(GetEqualizerSettings().m_nGain),
      m_bHideChooser(bHideChooser),
      m_clipLamp(IDB_LAMP_DARK, IDB_LAMP_RED)
{
  SetHelpContext(20024);
}

// Follows the same limits as the clamp on m_nBands in the constructor: 7 gives the 8-band template
// and 12 the 10-band one, so the template and the loops over the bands agree.
UINT CEqualizerDlg::TemplateFor(int nBands)
{
  return nBands <= 8 ? IDD_EQUALIZER_8 : nBands == 9 ? IDD_EQUALIZER_9 : IDD_EQUALIZER_10;
}

CString CEqualizerDlg::BandLabel(int nRate, int nBand)
{
  if (nBand < 0 || nBand >= MAX_BANDS) return CString();
  // The top bands get no label at low rates: at 11025 both 8 and 9 are blank, at 22050 only 9 is,
  // as its 16000 Hz centre lies above half the rate.
  if ((nBand == 8 && nRate <= 11025) || (nBand == 9 && nRate <= 22050)) return CString();
  const float r = float(nRate);
  // A rate is compared with the nearest standard rate at or above it. At 8000 the factor is 8000 /
  // 11025, about 0.726, so the 1000 Hz band is labelled 725; above 44100 the centres are left
  // unscaled.
  const float k = nRate <= 11025 ? r / 11025 : nRate <= 22050 ? r / 22050 : nRate <= 44100 ? r / 44100 : 1.0f;
  char text[32];
  // The first centre is written out at the standard rates because the integer format below would
  // cut it to 31.
  if (nBand == 0 && (nRate == 11025 || nRate == 22050 || nRate == 44100))
    std::snprintf(text, sizeof text, "31.5");
  else
    std::snprintf(text, sizeof text, "%d", int(g_centres[nBand] * k));
  return CString(text);
}

BOOL CEqualizerDlg::OnInitDialog()
{
  CAuditionDlg<CEqualizerParams>::OnInitDialog();
  CString caption;
  caption.Format(LoadProgramString(IDS_CAPTION), LPCSTR(FileNameOf(m_strSource)));
  SetWindowText(caption);
  ShowOutputName();
  CheckDlgButton(IDC_LINEAR_PHASE, *m_pLinearPhase ? BST_CHECKED : BST_UNCHECKED);
  UpdateSliders();
  if (m_bHideChooser)
    if (HWND h = ::GetDlgItem(m_hWnd, IDC_CHANGE)) ::ShowWindow(h, SW_HIDE);

  // Without a source window the labels are those of 44100 Hz.
  const int nRate = m_pSource ? m_pSource->GetSampleRate() : 44100;
  for (int i = 0; i < m_nBands; ++i) ::SetDlgItemTextA(m_hWnd, IDC_FIRST_LABEL + i, BandLabel(nRate, i));

  // The cast gives null when the control is missing or is not a CSliderBar object, and the thumb
  // then keeps its usual look.
  if (auto* pGain =
        dynamic_cast<CSliderBar*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_GAIN_SLIDER))))
    pGain->SetThumbBitmap(IDB_GAIN_THUMB);
  if (HWND h = ::GetDlgItem(m_hWnd, IDC_CLIP)) {
    m_clipLamp.Attach(h);
    // The lamp starts dark and disabled; OnPreviewTimer enables it once clipping is found, which
    // is what makes it clickable.
    m_clipLamp.EnableWindow(FALSE);
    m_clipLamp.SendMessage(BM_SETCHECK, BST_UNCHECKED);
  }
  return TRUE;
}

void CEqualizerDlg::ShowOutputName()
{
  CString text;
  text.Format(LoadProgramString(IDS_OUTPUT), LPCSTR(FileNameOf(*m_pOutput)));
  ::SetDlgItemTextA(m_hWnd, IDC_OUTPUT, text);
}

// Bands are stored as slider positions, with the sign opposite to the displayed value, while the
// gain is stored as displayed. A band of -6 puts its slider at -6 and shows 6; a gain of 6 also
// puts its slider at -6 and shows 6. Code that moves values between the two must keep this
// difference.
void CEqualizerDlg::UpdateSliders()
{
  for (int i = 0; i < m_nBands; ++i) {
    ::SendDlgItemMessageA(m_hWnd, IDC_FIRST_SLIDER + i, WM_SLIDER_SETRANGE, WPARAM(SLIDER_MIN),
                          LPARAM(SLIDER_MAX));
    ::SendDlgItemMessageA(m_hWnd, IDC_FIRST_SLIDER + i, WM_SLIDER_SETPOS, WPARAM(m_pBands[i]), 3);
    ::SetDlgItemInt(m_hWnd, IDC_FIRST_VALUE + i, UINT(-m_pBands[i]), TRUE);
  }
  ::SendDlgItemMessageA(m_hWnd, IDC_GAIN_SLIDER, WM_SLIDER_SETRANGE, WPARAM(SLIDER_MIN), LPARAM(SLIDER_MAX));
  ::SendDlgItemMessageA(m_hWnd, IDC_GAIN_SLIDER, WM_SLIDER_SETPOS, WPARAM(-m_nGain), 3);
  ::SetDlgItemInt(m_hWnd, IDC_GAIN_VALUE, UINT(m_nGain), TRUE);
}

LRESULT CEqualizerDlg::OnSliderChanged(WPARAM wParam, LPARAM lParam)
{
  // The slider's control id arrives in the high word of lParam and its new position in wParam.
  const int nId = HIWORD(lParam);
  const int p = int(wParam);
  if (nId == IDC_GAIN_SLIDER) {
    m_nGain = -p;
    ::SetDlgItemInt(m_hWnd, IDC_GAIN_VALUE, UINT(m_nGain), TRUE);
  } else if (nId >= IDC_FIRST_SLIDER && nId < IDC_FIRST_SLIDER + m_nBands) {
    // This writes straight into the caller's array, so the change is there before OK. The value
    // field lies 900 above its slider, 1001 - 101: slider 103 updates field 1003.
    m_pBands[nId - IDC_FIRST_SLIDER] = p;
    ::SetDlgItemInt(m_hWnd, nId + 900, UINT(-p), TRUE);
  }
  Refresh();
  return 0;
}

void CEqualizerDlg::ReadControls(CEqualizerParams& params)
{
  params.m_nBandCount = SHORT(m_nBands);
  // Bands come from the array that the sliders keep current, not from the controls. The unused
  // places are zeroed, so an 8-band set always carries 0 in the last two.
  for (int i = 0; i < MAX_BANDS; ++i) params.m_nBand[i] = i < m_nBands ? SHORT(m_pBands[i]) : SHORT(0);
  params.m_nLinearPhase = SHORT(IsDlgButtonChecked(IDC_LINEAR_PHASE) == BST_CHECKED ? 1 : 0);
  params.m_nGain = SHORT(m_nGain);
}

int CEqualizerDlg::RunPreviewProcess(int nFirst, int nLast)
{
  if (!m_pSource) return 1;
  // The run writes the temporary result by its name; the dialog's object lets go of it meanwhile.
  const CString strResult = m_result.GetName();
  // Deletion on close is switched off first, so that closing only releases the file and the
  // explicit delete below removes it. The name was copied beforehand because it is needed after
  // the close.
  m_result.SetDeleteOnClose(FALSE);
  m_result.Close();
  ::DeleteFileA(strResult);
  const CEqualizerParams& params = GetCommitted();
  int bands[MAX_BANDS];
  // The run gets the committed parameters, not the live slider values, widened from SHORT to the
  // int array it takes.
  for (int i = 0; i < MAX_BANDS; ++i) bands[i] = params.m_nBand[i];
  const int nResult =
    RunEqualizer(m_pSource, m_nBands, bands, params.m_nGain, nFirst, nLast, params.m_nLinearPhase, strResult);
  // The file is reopened whatever the run returned, so that m_result holds it again and will
  // delete it on close, even after an incomplete run.
  if (!m_result.Open(strResult, 2)) {
    ::DeleteFileA(strResult);
    return 1;
  }
  m_result.SetDeleteOnClose(TRUE);
  m_result.SetParking(TRUE);
  // Only a complete stretch is kept and played.
  return nResult == EQUALIZER_DONE ? 0 : 1;
}

void CEqualizerDlg::OnOK()
{
  // The gain is remembered before the overwrite question, so RefuseSource alone comes first.
  if (COutputChooser::RefuseSource(m_strSource, *m_pOutput, IDS_SAME_NAME)) return;
  GetEqualizerSettings().m_nGain = SHORT(m_nGain);
  // Refusing the overwrite keeps the dialog open with the gain already remembered; the linear
  // phase choice is handed back only past this point.
  if (CMainFrame* pFrame = GetMainFrame())
    if (pFrame->CheckOverwrite(*m_pOutput, TRUE) != 0) return;
  *m_pLinearPhase = IsDlgButtonChecked(IDC_LINEAR_PHASE) == BST_CHECKED ? 1 : 0;
  UpdatePlayButtons();
  EndDialog(IDOK);
}

// Band values changed by the sliders or a preset stay in the caller's array; only the linear phase
// and the remembered gain are left unwritten.
void CEqualizerDlg::OnCancel()
{
  UpdatePlayButtons();
  EndDialog(IDCANCEL);
}

void CEqualizerDlg::OnChangeOutputFile()
{
  COutputChooser::Choose(
    this, IDS_CHOOSE_OUTPUT, *m_pOutput, OutputFiles::wave, OutputRefused::askAgain,
    [this](const CString& strName) { return COutputChooser::CheckAgainstSource(m_strSource, strName); });
  ShowOutputName();
}

void CEqualizerDlg::OnPreviewTimer(UINT_PTR nIDEvent)
{
  CAuditionDlg<CEqualizerParams>::OnPreviewTimer(nIDEvent);
  // Ticks of other timers, and ticks after the preview has stopped, have no running processor to
  // ask.
  if (nIDEvent != m_nTimer || !IsRunning()) return;
  auto* pEqualizer = dynamic_cast<CEqualizerSoundProcessor*>(m_online.GetPreview().GetProcessor());
  // The lamp is only ever lit here, so one clipped passage stays visible until the user clicks it
  // away.
  if (pEqualizer && pEqualizer->GetClipped() && m_clipLamp.m_hWnd) {
    m_clipLamp.EnableWindow(TRUE);
    m_clipLamp.SendMessage(BM_SETCHECK, BST_CHECKED);
  }
}

BOOL CEqualizerDlg::UpdatePreviewRange()
{
  const float fSeconds = GetItemFloat(IDC_AUDITION_SECONDS);
  // The negated test refuses NaN along with zero and negative numbers; isfinite then refuses
  // infinity.
  if (!(fSeconds > 0) || !std::isfinite(fSeconds)) {
    ErrorBoxId(IDS_BAD_SECONDS);
    return FALSE;
  }
  m_fLocalProcessingTime = fSeconds;
  // The accepted time is copied to the main frame as well, even if the range below cannot be
  // computed.
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->m_fLocalProcessingTime = fSeconds;
  return m_pSource && m_range.Compute(CAuditionRange::shiftedAtStart, m_pSource->GetCursor(),
                                      m_pSource->GetSampleRate(), fSeconds, m_pSource->GetLength());
}

void CEqualizerDlg::OnClipIndicator()
{
  if (m_clipLamp.SendMessage(BM_GETCHECK) != BST_UNCHECKED) return;
  // The processor's clipped flag must be cleared along with the lamp, or the next timer tick would
  // light it again.
  if (IsRunning())
    if (auto* pEqualizer = dynamic_cast<CEqualizerSoundProcessor*>(m_online.GetPreview().GetProcessor()))
      pEqualizer->ClearClipped();
  m_clipLamp.EnableWindow(FALSE);
}

void CEqualizerDlg::OnPresets()
{
  // The store must be read before the dialog opens, since its list is filled from the store on
  // start.
  LoadEqPresetsOnce();
  CEqPresetsDlg dialog(this);
  dialog.DoModal();
}

LRESULT CEqualizerDlg::OnStripClick(WPARAM wParam, LPARAM lParam)
{
  // The base handler goes first because Seek below reads the cursor it has moved.
  const LRESULT result = CProcessDlg::OnOverviewClick(wParam, lParam);
  // A running preview goes on from the new cursor.
  if (IsRunning() && m_pSource) m_online.GetPreview().Seek(m_pSource->GetCursor());
  return result;
}
