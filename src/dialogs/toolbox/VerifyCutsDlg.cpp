/*
 * Takes a wave window through the split of its recording into pieces. UnpackWaveWindow asks for
 * the settings, lets the detector propose cuts, shows them in CVerifyCutsDlg and copies the
 * stretches between the remaining cuts into numbered files. The dialog works on its own cut list,
 * with m_nCurrent counting from 1; rejecting shortens the list, and an empty list ends the dialog
 * as cancelled. Reject, Play and OK first call UpdateData so that a typed number is checked.
 */
#include "dialogs/toolbox/VerifyCutsDlg.h"

#include "core/WaveFile.h"
#include "dialogs/process/OutputChooser.h"
#include "dialogs/toolbox/SilenceDetector.h"
#include "dialogs/toolbox/UnpackDlg.h"
#include "platform/afxwin/FileDialog.h"
#include "platform/base/Files.h"
#include "dialogs/ProcessingChoices.h"
#include "platform/user/CommCtrl.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/ProgressDlg.h"
#include "ui/TimeTexts.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

enum : int {
  IDC_TOTAL = 1090,
  IDC_CUT_NUMBER = 1091,
  IDC_CUT_SPIN = 1092,
  IDC_CUT_POSITION = 1093,
  IDC_PLAY = 1094,
  IDC_REJECT = 1095,
  IDC_NAMES = 1096,
  IDC_CHANGE = 1097,
  IDC_TIME = 1098,
  IDC_TIME_SPIN = 1100,
  IDS_NO_SILENCE = 5409,
  IDS_OVERWRITE = 5027,
};

// Folder (with its trailing separator) and prefix (the name before its first dot) of a path.
void SplitPrefix(const CString& path, CString& folder, CString& prefix)
{
  // Without a slash ReverseFind gives -1, so the folder is empty and the whole name goes on as the
  // prefix. /rec/side.a.wav splits into /rec/ and side.
  const int nSlash = path.ReverseFind('/');
  folder = path.Left(nSlash + 1);
  prefix = path.Mid(nSlash + 1);
  const int nDot = prefix.Find('.');
  if (nDot >= 0) prefix = prefix.Left(nDot);
}

}  // namespace

double& GetVerifyCutsPlayTime()
{
  return ProcessingChoices().dVerifyCutsPlayTime;
}

// clang-format off
BEGIN_MESSAGE_MAP(CVerifyCutsDlg, COwnerDialog)
  ON_BN_CLICKED(IDC_REJECT, OnReject)
  ON_BN_CLICKED(IDC_PLAY, OnPlay)
  ON_BN_CLICKED(IDC_CHANGE, OnChangePrefix)
  ON_NOTIFY(UDN_DELTAPOS, IDC_CUT_SPIN, OnDeltaposCut)
  ON_CONTROL(EN_CHANGE, IDC_CUT_NUMBER, OnChangeCutNumber)
  ON_NOTIFY(UDN_DELTAPOS, IDC_TIME_SPIN, OnDeltaposTime)
  ON_CONTROL(EN_CHANGE, IDC_TIME, OnChangeTime)
END_MESSAGE_MAP()
// clang-format on

CVerifyCutsDlg::CVerifyCutsDlg(CWaveWnd* pWnd)
    : COwnerDialog(IDD_VERIFY_CUTS, pWnd, TRUE, 1, nullptr),
      m_dPlayTime(GetVerifyCutsPlayTime()),
      m_pWnd(pWnd)
{
}

// Snaps to a tenth first, then moves half a second per step: 3.04 goes up to 3.5 and down to 2.6.
// Down from 0.5 ends at the floor of 0.1; there is no upper limit.
double CVerifyCutsDlg::StepTime(double t, int nStep)
{
  if (nStep < 1)
    t = std::ceil(10 * t) / 10 - std::abs(nStep) * 0.5;
  else
    t = std::floor(10 * t) / 10 + std::abs(nStep) * 0.5;
  return t <= 0.1 ? 0.1 : t;
}

BOOL CVerifyCutsDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  CWaveFile file;
  if (file.Open(m_strSource, DISKFILE_MODE_READ)) {
    WAVEFORMATEX format = {};
    file.GetFormat(format);
    if (format.nSamplesPerSec) m_nRate = int(format.nSamplesPerSec);
  }
  char caption[128] = "";
  ::GetWindowTextA(m_hWnd, caption, sizeof caption);
  SetWindowText(CString(caption) + ": " + m_strSource);
  SplitPrefix(m_strSource, m_strFolder, m_strPrefix);
  NextCut();
  if (!m_hWnd) return TRUE;
  SetItemFloat(IDC_TIME, float(m_dPlayTime));
  ::SendDlgItemMessageA(m_hWnd, IDC_TIME_SPIN, UDM_SETRANGE32, 0, 10000);
  ::SendDlgItemMessageA(m_hWnd, IDC_TIME_SPIN, UDM_SETPOS32, 0, 5000);
  return TRUE;
}

void CVerifyCutsDlg::ShowNames()
{
  ::SetDlgItemTextA(m_hWnd, IDC_NAMES,
                    FitTextToWidth(m_strPrefix + "XX.wav", ::GetDlgItem(m_hWnd, IDC_NAMES)));
}

void CVerifyCutsDlg::NextCut()
{
  const int n = int(m_cuts.size());
  ::SetDlgItemInt(m_hWnd, IDC_TOTAL, UINT(n), FALSE);
  if (n == 0) {
    InfoBox("No more cuts.");
    EndDialog(IDCANCEL);
    return;
  }
  // After a rejection the following cut has moved into the same number. Only when the last one
  // went does the number drop, from 5 to 4 for example.
  m_nCurrent = std::min(m_nCurrent, n);
  ::SendDlgItemMessageA(m_hWnd, IDC_CUT_SPIN, UDM_SETRANGE32, 1, n);
  ::SendDlgItemMessageA(m_hWnd, IDC_CUT_SPIN, UDM_SETPOS32, 0, m_nCurrent);
  ShowCutPosition();
  UpdateData(FALSE);
}

void CVerifyCutsDlg::ShowCutPosition()
{
  if (m_nCurrent < 1 || m_nCurrent > int(m_cuts.size())) return;
  CString text = FormatSampleTime(LONG(m_cuts[size_t(m_nCurrent - 1)]), m_nRate);
  if (text.GetLength() >= 2) text = text.Left(text.GetLength() - 2);
  ::SetDlgItemTextA(m_hWnd, IDC_CUT_POSITION, text);
}

void CVerifyCutsDlg::DoDataExchange(CDataExchange* pDX)
{
  COwnerDialog::DoDataExchange(pDX);
  const int n = int(m_cuts.size());
  if (!pDX->m_bSaveAndValidate) {
    ::SetDlgItemInt(m_hWnd, IDC_CUT_NUMBER, UINT(m_nCurrent), FALSE);
    ShowNames();
    return;
  }
  char text[32] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_CUT_NUMBER, text, sizeof text);
  char* end = nullptr;
  const long k = std::strtol(text, &end, 10);
  if (end == text || *end || k < 1 || k > n) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "There is no cut with such number. Please enter an integer between %d and %d.", 1, n);
    ErrorBox(message);
    pDX->Fail();
  }
  m_nCurrent = int(k);
}

void CVerifyCutsDlg::OnReject()
{
  if (!UpdateData(TRUE)) return;
  m_cuts.erase(m_cuts.begin() + (m_nCurrent - 1));
  NextCut();
}

void CVerifyCutsDlg::OnPlay()
{
  if (!UpdateData(TRUE) || !m_pWnd) return;
  const int c = int(m_cuts[size_t(m_nCurrent - 1)]);
  // At 3.0 s and 44100 Hz this is 132300 frames on each side of the cut; the part before it is
  // shorter when the cut lies nearer to the start.
  const int d = int(m_dPlayTime * m_nRate);
  m_pWnd->Play(std::max(0, c - d), c);
  m_pWnd->Play(c, c + d);
}

void CVerifyCutsDlg::OnChangePrefix()
{
  CFileDialog dialog(FALSE, "wav", m_strFolder + m_strPrefix + ".wav", OFN_HIDEREADONLY,
                     "Wave files (*.wav)|*.wav||", this);
  dialog.m_ofn.lpstrTitle = "Select new file prefix";
  if (dialog.DoModal() != IDOK) return;
  // Only the folder and prefix of the chosen name are kept, since the pieces get their own numbers
  // and extension; live.2.wav gives the prefix live.
  SplitPrefix(dialog.GetPathName(), m_strFolder, m_strPrefix);
  ShowNames();
}

void CVerifyCutsDlg::OnDeltaposCut(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  *pResult = 0;
  // The notification comes before the position changes, so the new number is the old position plus
  // the step. The max keeps the upper bound from falling below 1, which clamp needs.
  m_nCurrent = std::clamp(pUpDown->iPos + pUpDown->iDelta, 1, std::max(1, int(m_cuts.size())));
  ShowCutPosition();
}

void CVerifyCutsDlg::OnChangeCutNumber()
{
  const UINT k = ::GetDlgItemInt(m_hWnd, IDC_CUT_NUMBER, nullptr, FALSE);
  // Empty input reads as 0 and is passed over without a message, as is a number beyond the list,
  // so the position shown stays that of the last valid number.
  if (k >= 1 && k <= m_cuts.size()) {
    m_nCurrent = int(k);
    ShowCutPosition();
  }
}

void CVerifyCutsDlg::OnDeltaposTime(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  *pResult = 0;
  const float t = GetItemFloat(IDC_TIME);
  if (t > 0) m_dPlayTime = t;
  m_dPlayTime = StepTime(m_dPlayTime, pUpDown->iDelta);
  SetItemFloat(IDC_TIME, float(m_dPlayTime));
}

void CVerifyCutsDlg::OnChangeTime()
{
  const float t = GetItemFloat(IDC_TIME);
  if (t > 0) m_dPlayTime = t;
}

void CVerifyCutsDlg::OnOK()
{
  if (!UpdateData(TRUE)) return;
  // Stored only on OK; a cancelled dialog leaves the program-wide time as it was.
  GetVerifyCutsPlayTime() = m_dPlayTime;
  EndDialog(IDOK);
}

void UnpackWaveWindow(CWaveWnd* pWnd)
{
  if (!pWnd) return;
  CUnpackSettings& settings = GetUnpackSettings();
  CUnpackDlg settingsDlg(pWnd);
  settingsDlg.m_nThreshold = int(settings.m_dThreshold);
  settingsDlg.m_fSeparation = float(settings.m_dSeparation);
  if (settingsDlg.DoModal() != IDOK) return;
  // Has to be stored before the detector opens the file, because Open reads the separation from
  // these settings.
  settings.m_dThreshold = settingsDlg.m_nThreshold;
  settings.m_dSeparation = settingsDlg.m_fSeparation;

  const CString source = pWnd->GetPathName();
  std::vector<DWORD> cuts;
  {
    CSilenceDetector detector;
    detector.m_nThreshold = int(settings.m_dThreshold);
    detector.m_pProgress.reset(new CProgressDlg(pWnd));
    // Cancelling this scan keeps the cuts found so far, and they go on to be verified. The
    // detector owns the progress dialog, so both are gone before the next dialog opens.
    if (detector.Open(source)) detector.FindGaps(-1, -1, FALSE);
    cuts = detector.m_cuts;
  }
  if (cuts.empty()) {
    InfoBoxId(IDS_NO_SILENCE);
    return;
  }
  CVerifyCutsDlg verify(pWnd);
  verify.m_strSource = source;
  verify.m_cuts = cuts;
  if (verify.DoModal() != IDOK || verify.m_cuts.empty()) return;

  CProgressDlg progress(pWnd);
  PumpMessages();
  CWaveFile in;
  if (!in.Open(source, DISKFILE_MODE_READ)) return;
  const int nLength = in.GetLength();
  const int n = int(verify.m_cuts.size());
  int nFrom = 0;
  // n cuts make n + 1 pieces: cuts at 1000000 and 2500000 in 4000000 frames give lengths of
  // 1000000, 1500000 and 1500000.
  for (int i = 0; i <= n; ++i) {
    progress.SetPercent(n ? i * 100 / n : 100, TRUE);
    // The clamp keeps each end between the previous cut and the length of the file, so no piece
    // gets a negative length.
    const int nTo = i < n ? std::clamp(int(verify.m_cuts[size_t(i)]), nFrom, nLength) : nLength;
    char name[32];
    std::snprintf(name, sizeof name, "-%02d.wav", i + 1);
    const CString piece = verify.m_strFolder + verify.m_strPrefix + name;
    // A piece never replaces the source, nor an existing file unasked.
    BOOL bWrite = !OrvaSameFile(piece, source);
    if (bWrite && FileExists(piece)) {
      bWrite = NamedQuestionBoxId(IDS_OVERWRITE, piece, 0) == IDYES;
    }
    if (bWrite) {
      CWaveFile out;
      if (out.Open(piece, 0x1002)) CopySampleRangeAny(in, out, nFrom, nTo - nFrom, 0, FALSE, 0, 0, nullptr);
    }
    // Moves on past a piece that was not written too, so declining one file does not shift the
    // others.
    nFrom = nTo;
  }
}
