/*
 * Runs both forms of the hum removal dialog: one takes a comb of notches and a range for a run,
 * the other tries the comb on a spectrum. Edits pass through the dialog's members into
 * m_committed, which ApplyFilter filters with and OnRestoreDeHum hands to RunDeHum. Source and
 * result spectra fill eight curves of one plot, and UpdatePlot decides which of them show.
 * m_bChanged marks a result that no longer fits the settings: edits set it through MarkChanged and
 * ApplyFilter clears it. OnTest and OnDeHum close one form and post the command for the other,
 * leaving the comb in Defaults().
 */
#include "dialogs/restore/DeHumDlg.h"

#include "core/ProcessRunner.h"
#include "core/WaveFile.h"
#include "dialogs/restore/DeHumRun.h"
#include "dialogs/ProcessingChoices.h"
#include "dialogs/conversions/ResampleRun.h"
#include "dialogs/process/PendingCommand.h"
#include "dsp/Resampler.h"
#include "dsp/SpectrumJob.h"
#include "dsp/WaveView.h"
#include "platform/user/CommCtrl.h"
#include "processors/NotcherSoundProcessor.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// kFrameLength is both the frame length of the spectrum and the size of each quarter of a spectrum
// buffer, so it must not be less than POINTS (512), which FillCurves reads from each quarter.
enum { kHelpContext = 20183, kCannotCalculateId = 5379, kFrameLength = 1024 };

// The view settings of the test form, for the rest of the run.
DEHUMVIEW& g_view = ProcessingChoices().dehumView;

// Indexed by curve number. The FFT and AR curves of one channel (0 and 1, 2 and 3, and so on)
// share a colour, because UpdatePlot shows one spectrum type at a time.
const COLORREF kCurveColours[CDeHumDlg::CURVES] = {RGB(192, 0, 0),     RGB(192, 0, 0),     RGB(0, 0, 192),
                                                   RGB(0, 0, 192),     RGB(128, 128, 128), RGB(0, 128, 0),
                                                   RGB(128, 128, 128), RGB(0, 128, 0)};

// A wave file seen by the spectrum job: a reduced copy or a filtered stretch, with its cursor.
class CFileWaveView : public CWaveView {
 public:
  // The view keeps a reference, so the file has to stay open for as long as the view is used. The
  // cursor is a frame of this file, not of the source it was cut from.
  explicit CFileWaveView(CWaveFile& file, LONG nCursor) : m_file(file), m_nCursor(nCursor) {}
  WORD GetChannels() const override { return m_file.Header().m_nChannels; }
  WORD GetBitsPerSample() const override { return m_file.Header().m_wBitsPerSample; }
  DWORD GetSampleRate() const override { return m_file.Header().m_nSamplesPerSec; }
  LONG GetLength() const override { return m_file.GetLength(); }
  int ReadFrames(LONG nFirst, int nFrames, void* pBuffer) override
  {
    CStoredSamplesScope stored(&m_file);
    if (m_file.Seek(nFirst, 0) < 0) return -1;
    return m_file.Read(pBuffer, nFrames);
  }
  // A start of -1 means no block, the same sign the dialog tests for with nStart >= 0.
  void GetBlock(LONG& nStart, LONG& nEnd) const override { nStart = nEnd = -1; }
  LONG GetCursor() const override { return m_nCursor; }

 private:
  CWaveFile& m_file;
  LONG m_nCursor;
};

// Frames of a file around a centre, converted to nRate into a new temporary file (order 8).
BOOL ReduceFile(CWaveFile& source, LONG nCentre, int nRate, CWaveFile& reduced)
{
  const int nLength = source.GetLength();
  const double dRatio = double(source.Header().m_nSamplesPerSec) / nRate;
  // Takes enough source frames to leave about 2048 after conversion, twice the spectrum's frame.
  // From 44100 to 8000 Hz the ratio is 5.5125, so 11289 frames are read; a shorter file is taken
  // whole.
  const int n = std::min(nLength, int(dRatio * 2048));
  // Near either end the stretch is shifted rather than cut. The inner max keeps the upper bound
  // from falling below 0, which std::clamp requires.
  int nFirst = std::clamp(int(nCentre) - n / 2, 0, std::max(0, nLength - n));
  if (!reduced.OpenTemp()) return FALSE;
  reduced.SetDeleteOnClose(TRUE);
  CWaveHeader header;
  source.GetHeader(header);
  header.m_nSamplesPerSec = DWORD(nRate);
  // The frames keep their size and only the rate changes, so the byte rate has to be worked out
  // again.
  header.m_nAvgBytesPerSec = DWORD(header.m_nBlockAlign) * DWORD(nRate);
  if (!reduced.SetHeader(header) || reduced.FlushHeader() <= 0) return FALSE;
  CResampler resampler(nullptr, &source, &reduced, nRate, 8, header.m_nChannels == 2);
  resampler.m_nFirstFrame = nFirst;
  resampler.m_nEndFrame = nFirst + n;
  const int nResult = resampler.Run(
    0, [](double) { return 0; }, -1);
  reduced.SetHeader(header);
  reduced.FlushHeader();
  return nResult == RESAMPLE_COMPLETE;
}

}  // namespace

double FitHumFrequency(const double* pValues, int nPoints, int nMaxFrequency, double dFrequency,
                       int nHarmonicSet, int nMultiplicity)
{
  double dBest = -1e300;
  int nBest = -1;
  for (double l = 0.9 * dFrequency; l <= 1.1 * dFrequency; l += 1.0) {
    // Candidates are whole hertz: 50 Hz tries 45 to 55.
    const int v = int(l);
    double dSum = 0;
    int nCount = 0;
    for (int i = 1; i <= nMultiplicity; ++i) {
      // Set 0 takes harmonics 1, 3, 5, set 1 takes 2, 4, 6 and the rest take 1, 2, 3, in the order
      // of the form's radio buttons. The numbers rise with i, so the first one at or over the
      // maximum ends the loop.
      const int h = nHarmonicSet == 0 ? 2 * i - 1 : nHarmonicSet == 1 ? 2 * i : i;
      if (double(h) * v >= nMaxFrequency) break;
      // With 512 points up to 1000 Hz, 49 and 50 Hz both fall on point 25. Their tenth harmonics
      // fall on points 250 and 256, so it is the higher harmonics that tell close candidates
      // apart.
      const int nIndex = int(double(nPoints) * h * v / nMaxFrequency);
      if (nIndex < 0 || nIndex >= nPoints) break;
      dSum += pValues[nIndex];
      ++nCount;
    }
    if (!nCount) continue;
    // The mean is compared, not the sum: the levels can be negative dB, and a sum would then
    // favour a candidate with fewer harmonics below the maximum.
    if (dSum / nCount > dBest) {
      dBest = dSum / nCount;
      nBest = v;
    }
  }
  return nBest >= 0 ? double(nBest) : dFrequency;
}

BEGIN_MESSAGE_MAP(CDeHumDlg, CPreviewProcessDlg)
ON_BN_CLICKED(IDC_DEHUM_TEST, OnTest)
ON_BN_CLICKED(IDC_DEHUM_TO_RUN, OnDeHum)
ON_BN_CLICKED(IDC_DEHUM_APPLY, OnApply)
ON_BN_CLICKED(IDC_DEHUM_FIT, OnFit)
ON_BN_CLICKED(IDC_DEHUM_LEFT, OnOptionChanged)
ON_BN_CLICKED(IDC_DEHUM_RIGHT, OnOptionChanged)
ON_BN_CLICKED(IDC_DEHUM_BOTH_CHANNELS, OnOptionChanged)
ON_BN_CLICKED(IDC_DEHUM_SOURCE, OnOptionChanged)
ON_BN_CLICKED(IDC_DEHUM_RESULT, OnOptionChanged)
ON_BN_CLICKED(IDC_DEHUM_BOTH, OnOptionChanged)
ON_BN_CLICKED(IDC_DEHUM_FFT, OnOptionChanged)
ON_BN_CLICKED(IDC_DEHUM_AR, OnOptionChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_DEHUM_MIN_LEVEL, OnOptionChanged)
ON_BN_CLICKED(IDC_DEHUM_ODD, OnHarmonics)
ON_BN_CLICKED(IDC_DEHUM_EVEN, OnHarmonics)
ON_BN_CLICKED(IDC_DEHUM_ALL, OnHarmonics)
ON_BN_CLICKED(IDC_DEHUM_LINEAR, OnChangeBandwidth)
ON_CONTROL(EN_CHANGE, IDC_DEHUM_MULTIPLICITY, OnChangeMultiplicity)
ON_CONTROL(EN_CHANGE, IDC_DEHUM_FREQUENCY, OnChangeFrequency)
ON_CONTROL(EN_CHANGE, IDC_DEHUM_BANDWIDTH, OnChangeBandwidth)
ON_CONTROL(EN_CHANGE, IDC_DEHUM_MAX_FREQUENCY, OnChangeMaxFrequency)
ON_BN_CLICKED(IDC_DEHUM_PLOT, OnPlotDrag)
ON_NOTIFY_RANGE(UDN_DELTAPOS, IDC_DEHUM_MAX_FREQUENCY_SPIN, IDC_DEHUM_MULTIPLICITY_SPIN, OnDeltaPos)
END_MESSAGE_MAP()

CDeHumDlg::CDeHumDlg(BOOL bTestForm, CWaveWnd* pSource)
    : CAuditionDlg<CNotcherParams>(bTestForm ? IDD_DEHUM_TEST : IDD_DEHUM, pSource,
                                   StartFileNotcherProcessor),
      m_bTestForm(bTestForm),
      m_bPlotDisabled(!bTestForm)
{
  // The view settings are shared by all sources, so the stored maximum frequency is first limited
  // to half of this source's rate, but not below 1000 Hz.
  m_nSpectrumType = g_view.nSpectrumType;
  m_nMaxFrequency = std::max(1000, std::min(g_view.nMaxFrequency, HalfRate()));
  m_nShow = g_view.nShow;
  m_nMinLevelIndex = g_view.nMinLevelIndex;
  m_nChannels = g_view.nChannels;
  const CNotcherParams& c = GetCommitted();
  m_dFrequency = c.m_dFrequency;
  m_dBandwidth = c.m_dBandwidth;
  m_nMultiplicity = c.m_nMultiplicity;
  m_bLinearPhase = c.m_nLinearPhase;
  m_nHarmonics = c.m_nHarmonicSet;
  LONG nStart = -1, nEnd = -1;
  if (pSource) pSource->GetBlock(nStart, nEnd);
  // A selected block makes the block the preset range (2); otherwise the whole file (0) is preset.
  m_nRange = nStart >= 0 && nEnd >= nStart ? 2 : 0;
  m_source.assign(4 * kFrameLength, 0.0);
  m_result.assign(4 * kFrameLength, 0.0);
  SetHelpContext(kHelpContext);
}

CDeHumDlg::~CDeHumDlg()
{
  // The values must stand in the field order of DEHUMVIEW. The run form does not exchange these
  // settings, so it puts back what the constructor took, with the maximum frequency as limited
  // there.
  g_view = {m_nSpectrumType, m_nMaxFrequency, m_nShow, m_nMinLevelIndex, m_nChannels};
}

int CDeHumDlg::HalfRate() const
{
  // The highest frequency the source can hold, 22050 for 44100 Hz. It is at least 1, and 1000
  // without a source.
  return m_pSource ? std::max(1, int(m_pSource->GetSampleRate()) / 2) : 1000;
}

void CDeHumDlg::ReadControls(CNotcherParams& params)
{
  // With a window, text that fails the exchange leaves params as they were. Without one the
  // members are used as they stand.
  if (m_hWnd && !UpdateData(TRUE)) return;
  params.m_nMultiplicity = m_nMultiplicity;
  params.m_dFrequency = m_dFrequency;
  params.m_dBandwidth = m_dBandwidth;
  params.m_nLinearPhase = m_bLinearPhase ? 1 : 0;
  params.m_nHarmonicSet = m_nHarmonics;
}

void CDeHumDlg::DoDataExchange(CDataExchange* pDX)
{
  CAuditionDlg<CNotcherParams>::DoDataExchange(pDX);
  // The data exchange needs a control for each ID it is given, so the range buttons are exchanged
  // only where the template has them and the view settings only on the test form.
  auto has = [this](int nID) { return ::GetDlgItem(m_hWnd, nID) != nullptr; };
  DDX_Text(pDX, IDC_DEHUM_FREQUENCY, m_dFrequency);
  DDX_Text(pDX, IDC_DEHUM_BANDWIDTH, m_dBandwidth);
  DDX_Text(pDX, IDC_DEHUM_MULTIPLICITY, m_nMultiplicity);
  DDX_Check(pDX, IDC_DEHUM_LINEAR, m_bLinearPhase);
  DDX_Radio(pDX, IDC_DEHUM_ODD, m_nHarmonics);
  if (has(IDC_DEHUM_RANGE_ALL)) DDX_Radio(pDX, IDC_DEHUM_RANGE_ALL, m_nRange);
  if (m_bTestForm) {
    DDX_Radio(pDX, IDC_DEHUM_FFT, m_nSpectrumType);
    DDX_Text(pDX, IDC_DEHUM_MAX_FREQUENCY, m_nMaxFrequency);
    // DDX_Radio stores the position of the button in its group, so the order of the buttons
    // carries the meaning: for m_nShow 0 is source, 1 result and 2 both, as UpdatePlot reads it.
    DDX_Radio(pDX, IDC_DEHUM_SOURCE, m_nShow);
    DDX_CBIndex(pDX, IDC_DEHUM_MIN_LEVEL, m_nMinLevelIndex);
    DDX_Radio(pDX, IDC_DEHUM_LEFT, m_nChannels);
  }
}

void CDeHumDlg::ShowReadout(int nIndex, double dValue)
{
  // The mouse can be over the plot while no readout window exists, since its creation may fail.
  if (!::IsWindow(m_readout.m_hWnd)) return;
  // Point 256 of 512 with a maximum of 22050 Hz reads 11025 Hz.
  m_readout.m_columns[0][0].strText.Format("%.0f Hz", double(nIndex) * m_nMaxFrequency / double(POINTS));
  m_readout.m_columns[0][1].strText.Format("%.0f dB", dValue);
  m_readout.Refresh();
}

BOOL CDeHumDlg::OnInitDialog()
{
  if (m_bTestForm) {
    // The list is filled before the base class call, because the data exchange selects an entry by
    // index and needs it to be there. Entry i is -40 - 10 * i, the same formula UpdatePlot uses
    // for the lowest level.
    SendDlgItemMessage(IDC_DEHUM_MIN_LEVEL, CB_RESETCONTENT);
    for (int i = 0; i < 7; ++i) {
      CString s;
      s.Format("%d", -40 - 10 * i);
      SendDlgItemMessage(IDC_DEHUM_MIN_LEVEL, CB_ADDSTRING, 0, LPARAM(LPCSTR(s)));
    }
  }
  CAuditionDlg<CNotcherParams>::OnInitDialog();
  if (m_bTestForm) {
    // The static control only marks the place of the plot. It is hidden and gives up its ID, so
    // that GetDlgItem and the message map find the plot under IDC_DEHUM_PLOT.
    CWnd* pStatic = GetDlgItem(IDC_DEHUM_PLOT);
    CRect rc(0, 0, 100, 100);
    if (pStatic) {
      pStatic->GetWindowRect(&rc);
      ScreenToClient(&rc);
      pStatic->ShowWindow(SW_HIDE);
      pStatic->SetDlgCtrlID(0);
    }
    for (int i = 0; i < CURVES; ++i) {
      m_plot.AddCurve();
      m_plot.ShowCurve(i, FALSE);
    }
    // The formatter reads m_nMaxFrequency when it is called, so the axis follows a new maximum
    // without being set up again.
    m_plot.m_pfnFormatter[0] = [](CString* pOut, double dValue, void* pData, int nPlace) {
      const CDeHumDlg* pDlg = static_cast<const CDeHumDlg*>(pData);
      if (nPlace == 2)
        *pOut = "[Hz]";
      else
        pOut->Format("%.0f", dValue * pDlg->m_nMaxFrequency / double(POINTS));
      return pOut;
    };
    m_plot.m_pFormatterData[0] = this;
    m_plot.m_pfnFormatter[1] = [](CString* pOut, double dValue, void*, int nPlace) {
      if (nPlace == 0)
        *pOut = "[dB]";
      else
        pOut->Format("%.0f ", dValue);
      return pOut;
    };
    m_plot.m_nLeftMargin = 34;
    m_plot.m_bHandleEditing = FALSE;
    m_plot.m_bOffsetDragAllowed = FALSE;
    m_plot.m_onHover = [this](CGraphHover* pHover) {
      if (pHover) ShowReadout(pHover->nIndex, pHover->dValue);
    };
    if (m_plot.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this, IDC_DEHUM_PLOT)) {
      // 47 x 30 pixels in the plot's top right corner, 12 pixels in from the right and 10 down.
      const CRect rcReadout(rc.Width() - 12 - 47, 10, rc.Width() - 12, 10 + 30);
      // One column of two cells must exist before ShowReadout writes to cells [0][0] and [0][1].
      m_readout.m_columns.assign(1, std::vector<CInfoCell>(2));
      m_readout.Create(nullptr, "", WS_CHILD, rcReadout, &m_plot, 1);
    }
  }
  SendDlgItemMessage(IDC_DEHUM_FREQUENCY_SPIN, UDM_SETRANGE32, 1, std::min(HalfRate(), 32767));
  SendDlgItemMessage(IDC_DEHUM_BANDWIDTH_SPIN, UDM_SETRANGE32, 1, 50);
  SendDlgItemMessage(IDC_DEHUM_MULTIPLICITY_SPIN, UDM_SETRANGE32, 1, 100);
  if (m_bTestForm) {
    SendDlgItemMessage(IDC_DEHUM_MAX_FREQUENCY_SPIN, UDM_SETRANGE32, 1000, HalfRate());
    // A mono source has only the left curves, so the choice is set to left and locked, then
    // written back to the buttons.
    if (m_pSource && !m_pSource->IsStereo()) {
      m_nChannels = 0;
      for (int nID : {IDC_DEHUM_LEFT, IDC_DEHUM_RIGHT, IDC_DEHUM_BOTH_CHANNELS})
        if (CWnd* p = GetDlgItem(nID)) p->EnableWindow(FALSE);
      UpdateData(FALSE);
    }
    // The test form opens with both spectra. ReadControls has to come before ApplyFilter, which
    // filters with m_committed and not with the controls.
    ComputeSourceSpectrum();
    if (UpdateData(TRUE)) {
      ReadControls(m_committed);
      ApplyFilter();
    }
  }
  UpdatePlot();
  CString strCaption;
  strCaption.Format(m_bTestForm ? "Test DeHum: %s" : "DeHum: %s",
                    m_pSource ? (LPCSTR)GetFileName(m_pSource->GetPathName()) : "");
  SetWindowText(strCaption);
  LONG nStart = -1, nEnd = -1;
  if (m_pSource) m_pSource->GetBlock(nStart, nEnd);
  // Without a block the constructor has preset the whole file, so the disabled button is not the
  // selected one.
  if (!m_bTestForm && !(nStart >= 0 && nEnd >= nStart))
    if (CWnd* p = GetDlgItem(IDC_DEHUM_RANGE_BLOCK)) p->EnableWindow(FALSE);
  return TRUE;
}

// The preview reads a file, so its notches start from the hum of the first seconds it plays, as a
// run's do.
void CDeHumDlg::SetProcessorFactory()
{
  SetFactory(StartFileNotcherProcessor);
}

void CDeHumDlg::OnOK()
{
  // Replacing a file that is not the open destination's is asked first, as the other runs ask it.
  CMainFrame* pFrame = GetMainFrame();
  // A nonzero answer leaves the dialog open, so another destination can be given.
  if (!m_bTestForm && pFrame && pFrame->CheckOverwrite(GetDestination(), TRUE) != 0) return;
  UpdatePlayButtons();
  CAuditionDlg<CNotcherParams>::OnOK();
}

void CDeHumDlg::OnTest()
{
  if (!UpdateData(TRUE)) return;
  ReadControls(m_committed);
  // The comb is stored before the command is posted, so the test form can start from it. The
  // dialog then ends with a result other than IDOK, which makes OnRestoreDeHum return without a
  // run.
  Defaults() = m_committed;
  UpdatePlayButtons();
  CPendingCommand::PostRun(ID_TEST_DEHUM);
  EndDialog(ID_TEST_DEHUM);
}

void CDeHumDlg::OnDeHum()
{
  if (!UpdateData(TRUE)) return;
  ReadControls(m_committed);
  Defaults() = m_committed;
  UpdatePlayButtons();
  // The run form is opened by the posted command, after this modal dialog has gone. OnTestDeHum
  // does not look at the IDOK given here.
  CPendingCommand::PostRun(ID_RESTORE_DEHUM);
  EndDialog(IDOK);
}

void CDeHumDlg::OnApply()
{
  if (!UpdateData(TRUE)) return;
  // ApplyFilter reads m_committed, so the controls have to be taken over first.
  ReadControls(m_committed);
  ApplyFilter();
}

void CDeHumDlg::OnOptionChanged()
{
  UpdateData(TRUE);
  // These options only choose what is shown. Both channels and both spectrum types are already in
  // the curves, so nothing is computed or filtered again.
  UpdatePlot();
}

void CDeHumDlg::OnHarmonics()
{
  MarkChanged(TRUE);
  UpdateData(TRUE);
  if (m_bTestForm) m_plot.SetHarmonicSet(m_nHarmonics);
}

void CDeHumDlg::OnChangeMultiplicity()
{
  CString s;
  GetDlgItemText(IDC_DEHUM_MULTIPLICITY, s);
  int n = 0;
  // This runs on each keystroke. Reading the text directly lets half-typed input pass, where
  // UpdateData would report it in a message box. A number outside 1 to 100 keeps the last good
  // count.
  if (std::sscanf(s, "%d", &n) != 1) return;
  if (n >= 1 && n <= 100) {
    m_nMultiplicity = n;
    if (m_bTestForm) m_plot.SetMarkerCount(n);
  }
  MarkChanged(TRUE);
}

void CDeHumDlg::OnChangeFrequency()
{
  // OnPlotDrag writes the frequency into the edit, which brings this handler back. Without the
  // flag the whole-hertz value would reset the spacing in the middle of the drag.
  if (m_bUpdating) return;
  CString s;
  GetDlgItemText(IDC_DEHUM_FREQUENCY, s);
  float f = 0;
  if (std::sscanf(s, "%f", &f) == 1 && f > 0 && f < m_nMaxFrequency) m_dFrequency = f;
  // Spacing is counted in curve points: 50 Hz with a maximum of 1000 Hz is 25.6 points. After
  // rejected text this uses the last good frequency.
  if (m_bTestForm) m_plot.SetSpacing(double(POINTS) * m_dFrequency / m_nMaxFrequency);
  MarkChanged(TRUE);
}

void CDeHumDlg::OnChangeMaxFrequency()
{
  // The result's curves still span the old maximum, so they count as out of date until the next
  // Apply.
  MarkChanged(TRUE);
  CString s;
  GetDlgItemText(IDC_DEHUM_MAX_FREQUENCY, s);
  int n = 0;
  if (std::sscanf(s, "%d", &n) != 1 || n < 1000 || n > HalfRate()) return;
  // OnDeltaPos sets m_nMaxFrequency before it writes the edit, so the notification that follows
  // ends here once a result exists, and the spectrum is not computed twice.
  if (n == m_nMaxFrequency && m_bResultComputed) return;
  m_nMaxFrequency = n;
  if (!m_bTestForm || !m_plot.m_hWnd) return;
  ComputeSourceSpectrum();
  UpdatePlot();
}

void CDeHumDlg::OnPlotDrag()
{
  m_bUpdating = TRUE;
  // The inverse of the spacing formula, cut to whole hertz: a spacing of 26 points with a maximum
  // of 1000 Hz is 50.78 and gives 50.
  m_dFrequency = std::trunc(m_nMaxFrequency * m_plot.GetSpacing() / double(POINTS));
  UpdateData(FALSE);
  MarkChanged(TRUE);
  m_bUpdating = FALSE;
}

void CDeHumDlg::OnDeltaPos(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
{
  const int nDelta = reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta > 0 ? 1 : -1;
  *pResult = 1;  // the spin's own position is not used
  // Unreadable text gives -1, which fails the range test of each branch. The member then keeps its
  // value, and in the first three branches UpdateData(FALSE) puts that back in the edit.
  auto value = [this](int nEdit) {
    CString s;
    GetDlgItemText(nEdit, s);
    float f = 0;
    return std::sscanf(s, "%f", &f) == 1 ? double(f) : -1.0;
  };
  if (nID == IDC_DEHUM_FREQUENCY_SPIN) {
    const double v = value(IDC_DEHUM_FREQUENCY);
    if (v > 0 && v < m_nMaxFrequency)
      m_dFrequency = std::clamp(std::trunc(v) + nDelta, 10.0, double(m_nMaxFrequency));
    UpdateData(FALSE);
    if (!m_bPlotDisabled) {
      m_plot.SetSpacing(double(POINTS) * m_dFrequency / m_nMaxFrequency);
      MarkChanged(TRUE);
    }
  } else if (nID == IDC_DEHUM_BANDWIDTH_SPIN) {
    const double v = value(IDC_DEHUM_BANDWIDTH);
    if (v > 0 && v < 100) m_dBandwidth = std::clamp(std::trunc(v) + nDelta, 1.0, 100.0);
    UpdateData(FALSE);
    MarkChanged(TRUE);
  } else if (nID == IDC_DEHUM_MULTIPLICITY_SPIN) {
    const double v = value(IDC_DEHUM_MULTIPLICITY);
    if (v >= 1 && v <= 100) m_nMultiplicity = std::clamp(int(v) + nDelta, 1, 100);
    UpdateData(FALSE);
    MarkChanged(TRUE);
  } else if (nID == IDC_DEHUM_MAX_FREQUENCY_SPIN) {
    const double v = value(IDC_DEHUM_MAX_FREQUENCY);
    if (v >= 1000 && v <= HalfRate()) {
      // Steps to whole thousands: from 22050 a step down gives 21000, and a step up gives 23000,
      // which the clamp brings back to 22050 for a 44100 Hz source. The test above also ensures
      // that HalfRate() is at least 1000, as the clamp needs.
      int n = (int(v) + 1000 * nDelta) / 1000 * 1000;
      m_nMaxFrequency = std::clamp(n, 1000, HalfRate());
      UpdateData(FALSE);
      MarkChanged(TRUE);
      if (m_plot.m_hWnd) {
        ComputeSourceSpectrum();
        UpdatePlot();
      }
    }
  }
}

void CDeHumDlg::MarkChanged(BOOL bChanged)
{
  m_bChanged = bChanged;
  if (CWnd* pApply = GetDlgItem(IDC_DEHUM_APPLY)) {
    // The label stands out only if the result is among the shown spectra, since the source
    // spectrum does not depend on Apply. Nothing is redrawn in the plot here; stale result curves
    // go at the next UpdatePlot.
    pApply->SetWindowText(bChanged && m_nShow != 0 ? "#@|255,0,0|Apply" : "#@Apply");
    pApply->Invalidate();
  }
  if (bChanged) ApplyToRunningPreview(FALSE);
}

BOOL CDeHumDlg::Spectrum(CWaveView& view, LONG nCentre, std::vector<double>& buffer)
{
  CSpectrumRequest request;
  request.m_nCentre = int(nCentre);
  request.m_nFFTFrameLength = kFrameLength;
  request.m_nARFrameLength = kFrameLength;
  request.m_nAROrderIndex = 10;
  request.m_nPoints = POINTS;
  request.m_bFFT = request.m_bAR = request.m_bWindowing = TRUE;
  // The buffer gets its size before its addresses are taken, as a later resize could move it and
  // leave the request with dangling pointers. Its quarters are FFT left, FFT right, AR left and AR
  // right.
  buffer.assign(4 * kFrameLength, 0.0);
  request.m_pFFTLeft = &buffer[0];
  request.m_pFFTRight = &buffer[kFrameLength];
  request.m_pARLeft = &buffer[2 * kFrameLength];
  request.m_pARRight = &buffer[3 * kFrameLength];
  CSpectrumJob job(view, request);
  return job.Run() != 0;
}

void CDeHumDlg::FillCurves(const std::vector<double>& buffer, int nFirstCurve, BOOL bResult)
{
  if (!m_plot.m_hWnd) return;
  const int nChannels = m_pSource && m_pSource->IsStereo() ? 2 : 1;
  // Buffer order: FFT left, FFT right, AR left, AR right; curves: FFT left, AR left, FFT right, AR right.
  const int kCurveOf[4] = {0, 2, 1, 3};
  std::vector<double> db(POINTS);
  for (int k = 0; k < 4; ++k) {
    const int nChannel = k % 2;
    if (nChannel >= nChannels) continue;
    // Power becomes dB with a fixed offset: 1e6 gives 60 - 111 = -51 dB. The floor of 1e-30 keeps
    // log10 away from zero and makes silence -411 dB.
    for (int i = 0; i < POINTS; ++i)
      db[size_t(i)] = 10.0 * std::log10(std::max(buffer[size_t(k * kFrameLength + i)], 1e-30)) - 111.0;
    const int nCurve = nFirstCurve + kCurveOf[k];
    CGraphCurve* pCurve = m_plot.GetCurve(nCurve);
    pCurve->SetValues(db.data(), POINTS);
    pCurve->UpdateMinMax();
    if (bResult) pCurve->SetRange(-120.0, 20.0);
    pCurve->SetColor(kCurveColours[nCurve]);
  }
}

BOOL CDeHumDlg::ComputeSourceSpectrum()
{
  if (!m_pSource) return FALSE;
  BOOL bOk;
  // To spread all points over 0 to the maximum, a stretch around the cursor is converted to twice
  // that maximum. At or above half the source's rate the source is read directly.
  if (m_nMaxFrequency < HalfRate()) {
    CWaveFile reduced;
    const LONG nCursor = static_cast<CWaveView*>(m_pSource)->GetCursor();
    const int nLength = m_pSource->GetWaveFile().GetLength();
    const double dRatio = double(m_pSource->GetSampleRate()) / (2.0 * m_nMaxFrequency);
    const int n = std::min(nLength, int(dRatio * 2048));
    const int nFirst = std::clamp(int(nCursor) - n / 2, 0, std::max(0, nLength - n));
    bOk = reduced.OpenTemp();
    if (bOk) {
      reduced.SetDeleteOnClose(TRUE);
      bOk = Resample(m_pSource, nFirst, nFirst + n, &reduced, 2 * m_nMaxFrequency, 8, FALSE, -1,
                     [](double) { return 0; }) == RESAMPLE_COMPLETE;
    }
    if (bOk) {
      // The middle of the reduced copy stands for the cursor. Where the stretch was shifted at an
      // end of the file, the middle lies some way from the real cursor.
      CFileWaveView view(reduced, reduced.GetLength() / 2);
      bOk = Spectrum(view, view.GetCursor(), m_source);
    }
    // The temporary file is removed on failure too, after the view that refers to it is gone.
    if (reduced.IsOpened()) reduced.CloseAndDelete();
  } else {
    bOk = Spectrum(*m_pSource, static_cast<CWaveView*>(m_pSource)->GetCursor(), m_source);
  }
  if (!bOk) {
    ErrorBoxId(kCannotCalculateId);
    return FALSE;
  }
  FillCurves(m_source, 0, FALSE);
  return TRUE;
}

BOOL CDeHumDlg::ApplyFilter()
{
  if (!m_pSource) return FALSE;
  const int nRate = int(m_pSource->GetSampleRate());
  const int nLength = m_pSource->GetWaveFile().GetLength();
  const int nCursor = int(static_cast<CWaveView*>(m_pSource)->GetCursor());
  int nStart = std::max(0, nCursor - 2 * nRate);
  int nEnd = nStart + 4 * nRate;
  // At the end of the file the four seconds move back as a whole. For 10 s at 44100 Hz with the
  // cursor at 9 s, 7 s to 11 s becomes 6 s to 10 s. A shorter file is used whole.
  if (nEnd > nLength) {
    nEnd = nLength;
    if (nStart > 0) nStart = std::max(0, nEnd - 4 * nRate);
  }
  CSoundProcessor* pProcessor = StartFileNotcherProcessor();
  if (!pProcessor) return FALSE;
  CProcessRunner runner(pProcessor);
  CNotcherParams params = m_committed;
  // The adjustment is made on a copy, so m_committed keeps the values set on the form. It comes
  // before SetParameters and before the choice of one or two passes.
  params.AdjustForLinearPhase();
  pProcessor->SetParameters(&params);
  runner.m_nFirst = nStart;
  runner.m_nEnd = nEnd;
  // The sink writes into the empty file made for the name, which no other program can take.
  CString strFiltered = CWaveFile::MakeTempName();
  const int nResult = params.IsLinearPhase()
                        ? runner.RunTwoPass(m_pSource->GetPathName(), strFiltered, FALSE, nullptr, FALSE)
                        : runner.Run(m_pSource->GetPathName(), strFiltered, FALSE, nullptr, FALSE);
  BOOL bOk = nResult == 0;
  if (bOk) {
    CWaveFile filtered;
    bOk = filtered.Open(strFiltered, DISKFILE_MODE_READ);
    if (bOk && m_nMaxFrequency < HalfRate()) {
      CWaveFile reduced;
      // The filtered file begins at nStart, so the cursor's place in it is nCursor - nStart.
      bOk = ReduceFile(filtered, nCursor - nStart, 2 * m_nMaxFrequency, reduced);
      if (bOk) {
        CFileWaveView view(reduced, reduced.GetLength() / 2);
        bOk = Spectrum(view, view.GetCursor(), m_result);
      }
      if (reduced.IsOpened()) reduced.CloseAndDelete();
    } else if (bOk) {
      CFileWaveView view(filtered, nCursor - nStart);
      bOk = Spectrum(view, view.GetCursor(), m_result);
    }
    // The file has to be closed before the deletion below, which Windows refuses while this handle
    // is open.
    filtered.Close();
    if (!bOk) ErrorBoxId(kCannotCalculateId);
  }
  // The temporary stretch goes, however the run ended.
  ::DeleteFileA(strFiltered);
  runner.TerminateProcessor();
  if (!bOk) return FALSE;
  FillCurves(m_result, 4, TRUE);
  // Both flags are set before UpdatePlot, which shows result curves only if a result exists and is
  // up to date. A failure returns above and leaves the flags as they were.
  m_bChanged = FALSE;
  m_bResultComputed = TRUE;
  UpdatePlot();
  return TRUE;
}

void CDeHumDlg::UpdatePlot()
{
  if (m_bPlotDisabled || !m_plot.m_hWnd) return;
  const BOOL bStereo = m_pSource && m_pSource->IsStereo();
  const BOOL bLeft = !bStereo || m_nChannels != 1;
  const BOOL bRight = bStereo && m_nChannels != 0;
  const BOOL bSource = m_nShow != 1;
  const BOOL bResult = m_nShow != 0 && m_bResultComputed && !m_bChanged;
  for (int i = 0; i < CURVES; ++i) {
    // The curve number holds three choices: odd is AR, the second pair of each four is the right
    // channel, and 4 upward is the result. Curve 6 is therefore the result's right FFT.
    const BOOL bAR = i % 2 == 1;
    const BOOL bRightCurve = (i / 2) % 2 == 1;
    const BOOL bResultCurve = i >= 4;
    const BOOL bShow =
      (bAR == (m_nSpectrumType == 1)) && (bRightCurve ? bRight : bLeft) && (bResultCurve ? bResult : bSource);
    m_plot.ShowCurve(i, bShow);
  }
  m_plot.SetMarkerCount(m_nMultiplicity);
  m_plot.SetHarmonicSet(m_nHarmonics);
  const double dLowest = -40.0 - 10.0 * m_nMinLevelIndex;
  double dTop = -1e30;
  for (int i = 0; i < CURVES; ++i) {
    CGraphCurve* pCurve = m_plot.GetCurve(i);
    if (!pCurve || pCurve->GetCount() == 0) continue;
    pCurve->UpdateMinMax();
    // Hidden curves count as well, so switching between source and result keeps the scale. Empty
    // curves are passed over.
    dTop = std::max(dTop, pCurve->GetMaximum());
  }
  // Keeps at least 10 dB on the scale: with a lowest level of -60 and a peak of -75, the top
  // becomes -50.
  dTop = std::max(dTop, dLowest + 10.0);
  for (int i = 0; i < CURVES; ++i)
    if (CGraphCurve* pCurve = m_plot.GetCurve(i)) pCurve->SetRange(dLowest, dTop);
  const int nCurrent = m_plot.m_visible.size() > 0 && m_plot.m_visible[0] ? 0 : 4;
  m_plot.SetCurrentCurve(nCurrent);
  m_plot.m_nReferenceCurve = nCurrent;
  m_plot.SetSpacing(double(POINTS) * m_dFrequency / m_nMaxFrequency);
  // The flag does not change here; the call renews the Apply label, which also depends on m_nShow.
  MarkChanged(m_bChanged);
  m_plot.Invalidate(FALSE);
}

void CDeHumDlg::Fit()
{
  // The typed frequency is taken over first, as it is the centre of the search.
  if (!UpdateData(TRUE) || !m_plot.m_hWnd) return;
  const int nFFT = m_nSpectrumType == 1 ? 1 : 0;
  // Only source curves are used (0 or 1 left, 2 or 3 right), since the comb has already cut the
  // hum from the result.
  CGraphCurve* pLeft = m_plot.GetCurve(nFFT);
  CGraphCurve* pRight = m_plot.GetCurve(nFFT + 2);
  std::vector<double> data(POINTS, 0.0);
  for (int i = 0; i < POINTS; ++i) {
    const double l = pLeft && pLeft->GetCount() > i ? pLeft->GetValue(i) : 0.0;
    const double r = pRight && pRight->GetCount() > i ? pRight->GetValue(i) : 0.0;
    // For both channels the levels are added. That ranks the candidates just as their average
    // would, and a missing right curve adds 0.
    data[size_t(i)] = m_nChannels == 0 ? l : m_nChannels == 1 ? r : l + r;
  }
  m_dFrequency =
    FitHumFrequency(data.data(), POINTS, m_nMaxFrequency, m_dFrequency, m_nHarmonics, m_nMultiplicity);
  UpdateData(FALSE);
  if (!m_bPlotDisabled) {
    m_plot.SetSpacing(double(POINTS) * m_dFrequency / m_nMaxFrequency);
    MarkChanged(TRUE);
  }
}

void OnRestoreDeHum(CWaveWnd* pWnd, LPCSTR lpszDestination)
{
  CString strDestination = lpszDestination;
  CNotcherParams committed;
  int nRange;
  {
    CDeHumDlg dialog(FALSE, pWnd);
    dialog.SetDestination(lpszDestination);
    if (dialog.DoModal() != IDOK) return;
    // The choices are copied out, so that the dialog is destroyed before the run begins.
    committed = dialog.GetCommitted();
    nRange = dialog.m_nRange;
    strDestination = dialog.GetDestination();
  }
  // A first frame of -1 tells RunDeHum to process the whole file.
  int nFirst = -1, nLast = -1;
  if (nRange == 1) {
    pWnd->GetVisibleRange(nFirst, nLast);
  } else if (nRange == 2) {
    LONG nStart = -1, nEnd = -1;
    pWnd->GetBlock(nStart, nEnd);
    nFirst = int(nStart);
    nLast = int(nEnd);
  }
  // Has to be asked before the run, which may delete or create the file; RemoveUnwritten needs the
  // earlier state.
  const BOOL bExisted = FileExists(strDestination);
  const CRunResult run = RunDeHum(pWnd, committed, nFirst, nLast, strDestination, TRUE);
  run.Report();
  run.RemoveUnwritten(strDestination, bExisted);
  CChartWnd* pShown = run.Show(strDestination, EChartKind::wave);
  BYTE record[DEHUM_RECORD_SIZE];
  MakeDeHumRecord(committed, record);
  run.Register(pWnd, strDestination, HISTORY_DEHUM, record, TRUE);
  // Only a finished run makes its window the destination. The cast gives null if no wave window
  // was shown.
  if (!run.IsDone()) return;
  CMainFrame* pFrame = GetMainFrame();
  if (auto* pWave = dynamic_cast<CWaveWnd*>(pShown); pWave && pFrame) pFrame->SetDestinationWnd(pWave);
}

void OnTestDeHum(CWaveWnd* pWnd)
{
  CDeHumDlg dialog(TRUE, pWnd);
  dialog.DoModal();
}
