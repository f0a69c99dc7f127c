// CRealTimeDlg: a sound card or a wave file streamed through one chosen processor.
#include "dialogs/plugins/RealTimeDlg.h"

#include "core/RealTimePreview.h"
#include "core/SoundProcessor.h"
#include "core/WaveFile.h"
#include "core/WaveFileFeed.h"
#include "core/WaveFileSink.h"
#include "core/WavePlaySink.h"
#include "core/WaveRecordFeed.h"
#include "dialogs/ProcessingChoices.h"
#include "dialogs/process/RunResult.h"
#include "platform/afx/Exception.h"
#include "platform/afxwin/DataExchange.h"
#include "platform/afxwin/FileDialog.h"
#include "platform/base/Files.h"
#include "processors/DeHissProcessParams.h"
#include "processors/ProcessPage.h"
#include "processors/ProcessorKinds.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDlg.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// clang-format off
const REALTIMEENTRY kEntries[] = {
  {"declick",    "DeClick",         0},
  {"autodehiss", "DeHiss",          0},
  {"autodehiss", "DeNoise",         1},
  {"dehum",      "DeHum",           0},
  {"filter",     "LowPass Filter",  1},
  {"filter",     "HighPass Filter", 2},
  {"filter",     "BandPass Filter", 3},
  {"filter",     "BandStop Filter", 5},
  {"dehum",      "Notch Filter",    1},
  {"equalizer",  "Equalizer",       0},
  {"resample",   "Resampler",       0},
  {"trimlength", "Trim Length",     0},
  {"trimlength", "RPM Rate",        1},
  {"cdformat",   "CD Format",       0},
};
// clang-format on

// Program-wide choices and records, kept for the whole run.
int& g_nOutputChoice = ProcessingChoices().nRealTimeOutput;
int& g_nInputChoice = ProcessingChoices().nRealTimeInput;
// These references reach into ProcessingChoices; the dialog works on copies and writes them back
// when its data is saved.
CWaveHeader& g_soundcard = ProcessingChoices().realTimeSoundcard;

using RecordEntry = CRealTimeRecord;
// One set of parameters per entry name. Each set is held through an owning pointer, so m_pParams
// stays valid when the vector grows.
std::vector<RecordEntry>& Records()
{
  return ProcessingChoices().realTimeRecords;
}

// Splits at forward slashes, so "D:/a/x.wav" gives "x.wav" and a path without one comes back
// whole. An empty path gives a placeholder text from the resources or the built-in one.
CString FileNamePart(const CString& strPath)
{
  if (strPath.IsEmpty()) {
    CString s;
    s.LoadString(5391);
    return s.IsEmpty() ? CString("(none)") : s;
  }
  const char* p = std::strrchr(strPath, '/');
  return CString(p ? p + 1 : (LPCSTR)strPath);
}

// On FALSE the format is left unfilled, and the caller has to supply one of its own.
BOOL FileFormat(const CString& strPath, WAVEFORMATEX& format)
{
  if (strPath.IsEmpty()) return FALSE;
  CWaveFile file;
  if (!file.Open(strPath, CFile::modeRead)) return FALSE;
  file.GetFormat(format);
  return TRUE;
}

// Control moves when a page grows the dialog.
struct MOVEFLAGS {
  int nID;
  // Bits that LayoutPage tests: 2 moves right, 4 widens, 8 centres across, 0x20 moves down, 0x40
  // makes taller, 0x80 centres down. Bits 1 and 0x10 are not tested and mean no change, so 0x14
  // just widens and 0x22 moves right and down.
  int nFlags;
};
const MOVEFLAGS kMoves[] = {
  {1385, 0x14}, {1388, 0x14}, {1383, 0x11}, {1396, 0x11}, {1384, 0x11}, {1386, 0x11}, {1387, 0x11},
  {1389, 0x11}, {1390, 0x11}, {1391, 0x11}, {1392, 0x11}, {1380, 0x11}, {1377, 0x11}, {1393, 0x11},
  {1412, 0x11}, {1413, 0x11}, {1379, 0x44}, {1381, 0x44}, {1395, 0x48}, {1394, 0x21}, {1, 0x22},
};

}  // namespace

// Milliseconds that Stop waits for the processor to finish before it ends it by force.
DWORD CRealTimeDlg::s_dwStopWait = 5000;

BEGIN_MESSAGE_MAP(CRealTimeDlg, COwnerDialog)
ON_CONTROL(CBN_SELCHANGE, IDC_RT_TOOL, OnToolChanged)
ON_BN_CLICKED(IDC_RT_START, OnStartStop)
ON_BN_CLICKED(IDC_RT_OUT_CHANGE, OnChangeOutput)
ON_BN_CLICKED(IDC_RT_IN_CHANGE, OnChangeInput)
ON_BN_CLICKED(IDC_RT_BYPASS, OnBypass)
ON_MESSAGE(WM_PAGE_CHANGED, OnPageChanged)
ON_BN_CLICKED(IDC_RT_SETTINGS, OnSettings)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_RT_OUT_FILE, OnOutputFile)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_RT_IN_SOUNDCARD, OnInputSoundcard)
ON_BN_CLICKED(IDC_RT_IN_FILE, OnInputFile)
END_MESSAGE_MAP()

const REALTIMEENTRY* CRealTimeDlg::GetEntries(int* pnCount)
{
  *pnCount = int(sizeof(kEntries) / sizeof(kEntries[0]));
  return kEntries;
}

// Several entries share one kind and differ in nVariant, which selects the parameters page, as
// with the two "dehum" entries.
const PROCESSORKIND* CRealTimeDlg::KindOf(const REALTIMEENTRY& entry)
{
  return FindProcessorKind(entry.pszKind);
}

// The input "D:/a/song.wav" gives "D:/a/result.wav". An input already called result.wav, in any
// case, gives result1.wav, so that the default does not name the input itself.
CString CRealTimeDlg::DefaultOutput(LPCSTR lpszInput)
{
  CString strInput(lpszInput);
  int nSlash = strInput.ReverseFind('/');
  CString strFolder = nSlash >= 0 ? strInput.Left(nSlash + 1) : CString();
  CString strName = strInput.Mid(nSlash + 1);
  return strFolder + (strName.CompareNoCase("result.wav") == 0 ? "result1.wav" : "result.wav");
}

CRealTimeDlg::CRealTimeDlg(CWnd* pParent)
    : COwnerDialog(IDD_REALTIME, pParent, TRUE, 0, nullptr),
      m_nOutputChoice(g_nOutputChoice),
      m_nInputChoice(g_nInputChoice),
      m_soundcard(g_soundcard)
{
}

CRealTimeDlg::~CRealTimeDlg()
{
  // Stop needs the processor, the feed and the sink, so it comes before the rest is taken down. A
  // run is normally ended in OnDestroy already.
  if (m_nRunning) Stop();
  TerminateProcessor();
  delete m_pPage;
}

void CRealTimeDlg::TerminateProcessor()
{
  // The member is cleared before Terminate, so code that runs meanwhile finds no processor instead
  // of one that is ending.
  CSoundProcessor* pProcessor = m_pProcessor;
  m_pProcessor = nullptr;
  m_bTapped = FALSE;
  if (pProcessor) pProcessor->Terminate();
}

void CRealTimeDlg::DoDataExchange(CDataExchange* pDX)
{
  COwnerDialog::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate) {
    // The dialog shows bare file names. The full paths live in their own members and are not read
    // back from these fields.
    m_strInputDisplay = FileNamePart(m_strInputPath);
    if (!m_strInputPath.IsEmpty()) GiveInputFormat();
    m_strOutputDisplay = FileNamePart(m_strOutputPath);
  }
  DDX_Check(pDX, IDC_RT_BYPASS, m_nBypass);
  DDX_Text(pDX, IDC_RT_OUT_NAME, m_strOutputDisplay);
  DDX_Radio(pDX, IDC_RT_OUT_SOUNDCARD, m_nOutputChoice);
  DDX_Text(pDX, IDC_RT_IN_NAME, m_strInputDisplay);
  DDX_Radio(pDX, IDC_RT_IN_SOUNDCARD, m_nInputChoice);
  DDX_CBIndex(pDX, IDC_RT_TOOL, m_nSelected);
  if (pDX->m_bSaveAndValidate) {
    // The choices become program-wide whenever the data is saved, which includes Start and a click
    // on Bypass, not just OK.
    g_nOutputChoice = m_nOutputChoice;
    g_nInputChoice = m_nInputChoice;
    g_soundcard = m_soundcard;
  }
}

void CRealTimeDlg::GiveInputFormat()
{
  if (!m_pPage) return;
  WAVEFORMATEX format;
  // With the sound card chosen the file is not opened. A file that cannot be read also falls back
  // to the sound card's format.
  if (m_nInputChoice == 0 || !FileFormat(m_strInputPath, format)) m_soundcard.GetFormat(format);
  m_pPage->SetFormatInfo(format);
}

BOOL CRealTimeDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  // File output needs a path, so a remembered choice of it is dropped when there is none.
  if (m_nOutputChoice == 1 && m_strOutputPath.IsEmpty()) m_nOutputChoice = 0;
  CWnd* pHolder = GetDlgItem(IDC_RT_PLACEHOLDER);
  pHolder->GetWindowRect(&m_rcPlaceholder);
  ScreenToClient(&m_rcPlaceholder);
  // The placeholder and the window size are recorded before the first page. LayoutPage measures
  // from them, so a page's growth does not add to that of the page before.
  GetWindowRect(&m_rcInitial);
  m_ready.Attach(::GetDlgItem(m_hWnd, IDC_RT_READY));
  m_overflow.Attach(::GetDlgItem(m_hWnd, IDC_RT_OVERFLOW));
  m_ready.SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
  m_overflow.SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
  FillToolCombo();
  SelectProcess(0);
  UpdateControls();
  // Tries the numbers 1 to 999 until a timer is granted, with a tick of 100 ms. A value of 0 in
  // m_nTimer means that there is no timer.
  for (UINT_PTR n = 1; n < 1000 && !m_nTimer; ++n) m_nTimer = SetTimer(n, 100, nullptr) ? n : 0;
  UpdateData(FALSE);
  return TRUE;
}

// The row for no processor comes first, so row n stands for kEntries[n - 1]. The combo box has to
// keep this order.
void CRealTimeDlg::FillToolCombo()
{
  ::SendDlgItemMessageA(m_hWnd, IDC_RT_TOOL, CB_RESETCONTENT, 0, 0);
  CString strNone;
  strNone.LoadString(5266);
  ::SendDlgItemMessageA(m_hWnd, IDC_RT_TOOL, CB_ADDSTRING, 0,
                        LPARAM(strNone.IsEmpty() ? "None" : (LPCSTR)strNone));
  for (const REALTIMEENTRY& entry : kEntries)
    ::SendDlgItemMessageA(m_hWnd, IDC_RT_TOOL, CB_ADDSTRING, 0, LPARAM(entry.pszName));
}

void CRealTimeDlg::OnOK()
{
  if (!UpdateData(TRUE)) return;
  COwnerDialog::OnOK();
}

void CRealTimeDlg::OnToolChanged()
{
  int nIndex = int(::SendDlgItemMessageA(m_hWnd, IDC_RT_TOOL, CB_GETCURSEL, 0, 0));
  // Also covers -1, which the combo box gives when nothing is selected.
  if (nIndex == m_nSelected || nIndex < 0) return;
  // The new page takes the focus as it is made; a user walking the list with the keys stays in it.
  const HWND hList = ::GetDlgItem(m_hWnd, IDC_RT_TOOL);
  const HWND hFocus = ::GetFocus();
  const BOOL bInList = hFocus && (hFocus == hList || ::IsChild(hList, hFocus));
  SelectProcess(nIndex);
  // The window that had the focus may have gone with the old page, so it is checked first.
  if (bInList && ::IsWindow(hFocus)) ::SetFocus(hFocus);
}

// Gives null for the "None" row and for a kind that is not registered. The caller stores the
// result in m_pProcessor, and TerminateProcessor ends it.
CSoundProcessor* CRealTimeDlg::StartProcessor()
{
  if (m_nSelected <= 0) return nullptr;
  const PROCESSORKIND* pKind = KindOf(kEntries[m_nSelected - 1]);
  CSoundProcessor* pProcessor = pKind ? pKind->pfnStart() : nullptr;
  if (pProcessor) pProcessor->SetBufferSizes(131072, 8192);
  return pProcessor;
}

// Starts a processor just long enough to make its page and fetch its first parameters, then ends
// it; Start makes a fresh one for the run. The parameters outlive both in Records.
void CRealTimeDlg::SelectProcess(int nIndex)
{
  CMainFrame* pFrame = GetMainFrame();
  if (pFrame) pFrame->RefreshOpenFiles(FALSE);
  TerminateProcessor();
  if (m_pPage) {
    m_pPage->DestroyWindow();
    delete m_pPage;
    m_pPage = nullptr;
  }
  m_nSelected = nIndex;
  if (nIndex > 0) m_pProcessor = StartProcessor();
  if (m_pProcessor && m_pProcessor->HasParametersPage()) {
    CWnd* pPage = m_pProcessor->CreateParametersPage(this, kEntries[nIndex - 1].nVariant);
    m_pPage = dynamic_cast<CProcessPage*>(pPage);
    if (m_pPage && m_pPage->CreateModeless(this)) {
      LayoutPage();
      GiveInputFormat();
    }
    CenterWindow();
  }
  // Asked of the temporary processor, so this has to happen before it is ended below.
  GetDlgItem(IDC_RT_BYPASS)->EnableWindow(m_pProcessor && m_pProcessor->CanBypassInPlace());
  GetDlgItem(IDC_RT_NO_PARAMS)->ShowWindow(m_pPage ? SW_HIDE : SW_SHOW);
  GetDlgItem(IDC_RT_START)->EnableWindow(m_pProcessor != nullptr);
  m_pParams = nullptr;
  if (m_pProcessor) {
    const CString strName = kEntries[nIndex - 1].pszName;
    for (RecordEntry& record : Records())
      if (record.strName == strName) m_pParams = record.pParams.get();
    if (!m_pParams) {
      RecordEntry record;
      // On first use the processor's own starting values fill the record. DeNoise shares its kind
      // with DeHiss and differs by starting at strength 1.0.
      record.pParams.reset(m_pProcessor->CreateParameters());
      m_pProcessor->GetParameters(record.pParams.get());
      if (strName == "DeNoise")
        if (auto* pDeHiss = dynamic_cast<CDeHissProcessParams*>(record.pParams.get()))
          pDeHiss->m_params.m_fStrength = 1.0f;
      record.strName = strName;
      // Fetched before the record is moved into the vector; the move hands over the pointer and
      // the parameters stay where they are.
      m_pParams = record.pParams.get();
      Records().push_back(std::move(record));
    }
    if (m_pPage) m_pPage->SetParameters(*m_pParams);
    TerminateProcessor();
  }
  if (pFrame) pFrame->RefreshOpenFiles(TRUE);
}

// Fits the dialog to the page, moves its controls to suit and puts the page at the placeholder.
void CRealTimeDlg::LayoutPage()
{
  CRect rcHolder = m_rcPlaceholder;
  rcHolder.InflateRect(-3, -3);
  CRect rcPage;
  m_pPage->GetWindowRect(&rcPage);
  // The extra size the page needs. A placeholder 300 wide has 294 inside its 3-pixel margin, so a
  // page of 350 gives dx = 56. A negative value means the page is smaller.
  int dx = rcPage.Width() - rcHolder.Width();
  int dy = rcPage.Height() - rcHolder.Height();
  CRect rcOld;
  GetWindowRect(&rcOld);
  SetWindowPos(nullptr, 0, 0, m_rcInitial.Width() + std::max(dx, 0), m_rcInitial.Height() + std::max(dy, 0),
               SWP_NOMOVE | SWP_NOZORDER);
  CRect rcNew;
  GetWindowRect(&rcNew);
  // The controls stand where the last page left them, so they move by the change since then. If
  // that page added 56 and this one adds 20, gw is -36.
  int gw = rcNew.Width() - rcOld.Width();
  int gh = rcNew.Height() - rcOld.Height();
  // Drawing is off while the controls move one by one. Turning it on again repaints nothing, hence
  // the Invalidate at the end.
  SetRedraw(FALSE);
  for (const MOVEFLAGS& move : kMoves) {
    HWND hItem = ::GetDlgItem(m_hWnd, move.nID);
    if (!hItem) continue;
    CRect rc;
    ::GetWindowRect(hItem, &rc);
    ScreenToClient(&rc);
    int x = rc.left, y = rc.top, w = rc.Width(), h = rc.Height();
    if (move.nFlags & 2) x += gw;
    if (move.nFlags & 4) w += gw;
    if (move.nFlags & 8) x = (rcNew.Width() - w) / 2;
    if (move.nFlags & 0x20) y += gh;
    if (move.nFlags & 0x40) h += gh;
    if (move.nFlags & 0x80) y = (rcNew.Height() - h) / 2;
    ::MoveWindow(hItem, x, y, w, h, FALSE);
  }
  // A smaller page is centred in the placeholder: with dx = -40 it starts 20 pixels further in.
  int x = rcHolder.left + (dx < 0 ? -dx / 2 : 0);
  int y = rcHolder.top + (dy < 0 ? -dy / 2 : 0);
  m_pPage->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_pPage->ShowWindow(SW_SHOW);
  SetRedraw(TRUE);
  Invalidate();
}

void CRealTimeDlg::UpdateControls()
{
  // The settings that define a run, and the OK button, are disabled while one is in progress.
  static const int kLocked[] = {1383, 1387, 1389, 1392, 1377, 1, 1396, 1384, 1390};
  for (int nID : kLocked)
    if (CWnd* pItem = GetDlgItem(nID)) pItem->EnableWindow(!m_nRunning);
  CString strText;
  strText.LoadString(m_nRunning ? 5393 : 5392);
  SetDlgItemText(IDC_RT_START, strText);
}

void CRealTimeDlg::OnStartStop()
{
  if (m_nRunning)
    Stop();
  else
    Start();
}

// Builds the chain of feed, processor and sink, then starts the processor's thread. Any two ends
// can be combined; when both are files the call stays here with a progress dialog until the run is
// over, otherwise it returns with the run going on.
void CRealTimeDlg::Start()
{
  // Fetches the choices and the bypass state as they stand on the screen.
  if (!UpdateData(TRUE)) return;
  if (m_nSelected <= 0) return;
  const BOOL bFileIn = m_nInputChoice == 1, bFileOut = m_nOutputChoice == 1;
  if (bFileOut) {
    // The output file replaces what is there: never the input, and never without asking.
    if (bFileIn && OrvaSameFile(m_strInputPath, m_strOutputPath)) {
      ErrorBoxId(5399);
      return;
    }
    if (_access(m_strOutputPath, 0) == 0 && NamedQuestionBoxId(5027, m_strOutputPath, 0) != IDYES) return;
  }
  try {
    TerminateProcessor();
    m_pProcessor = StartProcessor();
    if (!m_pProcessor) return;
    CWaveFileFeed* pFileFeed = nullptr;
    if (!bFileIn) {
      auto* pRecord = new CWaveRecordFeed;
      m_pFeed = pRecord;
      WAVEFORMATEX format;
      pRecord->SetFormat(&m_soundcard.GetFormat(format));
    } else {
      pFileFeed = new CWaveFileFeed;
      m_pFeed = pFileFeed;
      pFileFeed->Open(m_strInputPath);
      // Into the sound card a file repeats until stopped. Into a file it must end, or the run
      // would not finish.
      pFileFeed->m_bLoop = !bFileOut;
    }
    // The same 8192 that StartProcessor gives as its second buffer size.
    m_pFeed->m_nBlock = 8192;
    if (!bFileOut) {
      m_pSink = new CWavePlaySink;
    } else {
      // The user has agreed to the replacement above, so the old file goes before the sink creates
      // the new one.
      DeleteFileA(m_strOutputPath);
      auto* pFileSink = new CWaveFileSink;
      m_pSink = pFileSink;
      pFileSink->Open(m_strOutputPath, nullptr);
      // Tests whether the processor keeps positions: frame 100000 must come out as frame 100000.
      // One that changes the length, such as a resampler, gets neither padding nor a write window.
      if (pFileFeed && m_pProcessor->MapInputToOutput(100000) == 100000) {
        int nLength = pFileFeed->GetLength();
        // The sound continues past its end for the processor's look-ahead, so that the last frames
        // are processed as the middle ones are.
        pFileFeed->SetPadding(m_pProcessor->GetLatency(), CWaveFileFeed::Padding::continued);
        // With 441000 frames and a latency of 2048, the feed delivers 443048 frames while the
        // window stays 0 to 441000, so the padding is not part of the result.
        pFileSink->SetWriteWindow(TRUE, 0, nLength);
      }
    }
    // m_nRunning is still 0 at this point, so the handler below deletes the feed and the sink
    // itself.
    if (!m_pFeed->AttachTo(m_pProcessor) || !m_pSink->AttachTo(m_pProcessor)) AfxThrowNotSupportedException();
    if (m_pPage) {
      m_pPage->SetLocked(TRUE);
      WAVEFORMATEX format;
      // The page now gets the format the processor really receives, in place of the one estimated
      // from the choices.
      m_pPage->SetFormatInfo(*m_pProcessor->GetInputBufferFormat(&format));
    }
    if (m_pParams && (!m_pPage || m_pPage->GetParameters(*m_pParams))) {
      m_pProcessor->SetParameters(m_pParams);
      // Lies below any count of played frames, so OnTimer shows the settings as ready from the
      // start.
      m_nChangeMark = -10000;
    }
    // To the sound card the tap gives the source while bypassed, from the next block after a click.
    // Into a file, bypassed from the first frame: a processor that bypasses by swapping its child
    // swaps it before any frame has gone through the child.
    if (!bFileOut)
      m_bTapped = CRealTimePreview::PrepareHeardOutput(m_pProcessor, m_nBypass);
    else if (m_nBypass)
      m_pProcessor->SetBypass(TRUE);
    // The counters are cleared before the thread is told to start, as the marks for readiness are
    // compared with them.
    m_pProcessor->ResetCounters();
    PostThreadMessage(m_pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
    m_nRunning = 1;
    if (bFileIn && bFileOut) {
      CProgressDlg progress(this);
      progress.Create(this);
      // The processor is tested on each pass because a Stop from elsewhere clears it. Stop may
      // then run a second time below, where it finds null pointers and has little left to do.
      while (m_pProcessor && !m_pProcessor->IsFinished()) {
        long long nTotal = std::max<long long>(1, (long long)pFileFeed->GetLength() + pFileFeed->m_nPadding);
        // The multiplication is done in 64 bits, since 100 times the position passes the 32-bit
        // range after about 21 million frames. The total is at least 1, which keeps the division
        // valid for an empty file.
        if (progress.SetPercent(int(pFileFeed->GetPosition() * 100LL / nTotal), TRUE)) break;
        m_pProcessor->WaitFinished(50);
      }
      Stop();
      progress.Close();
    }
  } catch (CException* e) {
    e->Delete();
    // After the start the full Stop is needed, as the thread may be using the feed and the sink.
    // Before it, the parts can be dropped directly.
    if (m_nRunning) {
      Stop();
    } else {
      TerminateProcessor();
      delete m_pFeed;
      m_pFeed = nullptr;
      delete m_pSink;
      m_pSink = nullptr;
      if (m_pPage) m_pPage->SetLocked(FALSE);
    }
  }
  UpdateControls();
}

void CRealTimeDlg::Stop()
{
  // A file run that ends before the processor has taken the whole input did not finish.
  const BOOL bFileIn = dynamic_cast<CWaveFileFeed*>(m_pFeed) != nullptr;
  // Asked before the processor is told to stop, because a stopped one also counts as finished.
  // Recorded input has no end of its own and is not called unfinished.
  const BOOL bUnfinished = bFileIn && (!m_pProcessor || !m_pProcessor->IsFinished());
  if (m_pProcessor) {
    m_pProcessor->Stop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(s_dwStopWait);
    // Waits in slices of at most 100 ms, so the deadline is checked regularly.
    while (!m_pProcessor->IsFinished() && std::chrono::steady_clock::now() < deadline)
      m_pProcessor->WaitFinished(100);
    if (!m_pProcessor->IsFinished()) {
      // A processor that does not end (a stalled device) is terminated before its feed and sink go.
      TerminateProcessor();
      ErrorBoxId(0x7E7D);  // "The process did not stop in time and was ended."
    }
  }
  // Noted while the sink still exists; it is deleted before the result is shown.
  const BOOL bFileOut = dynamic_cast<CWaveFileSink*>(m_pSink) != nullptr;
  // The processor goes first, because it reads from the feed and writes to the sink until it has
  // ended.
  TerminateProcessor();
  delete m_pFeed;
  m_pFeed = nullptr;
  delete m_pSink;
  m_pSink = nullptr;
  m_nRunning = 0;
  if (m_pPage) m_pPage->SetLocked(FALSE);
  if (bFileOut) {
    // Stopped by the program's end, its part of the result keeps a note that its next opening tells.
    if (bUnfinished) CRunResult(CRunResult::cancelled).NoteUnfinished(m_strInputPath, m_strOutputPath);
    if (CMainFrame* pFrame = GetMainFrame()) pFrame->ShowRunResult(m_strOutputPath, EChartKind::wave);
  }
  // The destructor can call this after the window has gone, and then there are no controls to
  // update.
  if (m_hWnd) UpdateControls();
}

void CRealTimeDlg::OnBypass()
{
  UpdateData(TRUE);
  if (m_pProcessor) {
    // A run to the sound card that has a tap switches what is heard; otherwise the processor
    // itself is bypassed.
    if (m_bTapped)
      m_pProcessor->SetSourceHeard(m_nBypass);
    else
      m_pProcessor->SetBypass(m_nBypass);
    // Marks the click by the frames read so far. With 200000 read and 190000 played, the ready
    // light returns once more than 200000 have been played.
    m_nChangeMark = m_pProcessor->GetFramesRead();
    m_ready.SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

LRESULT CRealTimeDlg::OnPageChanged(WPARAM, LPARAM)
{
  MSG msg;
  // A newer change is already waiting, so this one is skipped. Dragging a slider then costs one
  // update for the latest position instead of one for each step.
  if (::PeekMessageA(&msg, m_hWnd, WM_PAGE_CHANGED, WM_PAGE_CHANGED, PM_NOREMOVE)) return 0;
  // The order matters: the page is read into m_pParams even when nothing runs, so the values are
  // kept for the next start.
  if (m_pPage && m_pParams && m_pPage->GetParameters(*m_pParams) && m_nRunning && m_pProcessor) {
    m_ready.SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
    m_pProcessor->SetParameters(m_pParams);
    m_nChangeMark = m_pProcessor->GetFramesRead();
  }
  return 0;
}

void CRealTimeDlg::OnTimer(UINT_PTR nIDEvent)
{
  MSG msg;
  // A tick is skipped when another is already queued, so a slow update does not build up a
  // backlog.
  if (nIDEvent == m_nTimer && !::PeekMessageA(&msg, m_hWnd, WM_TIMER, WM_TIMER, PM_NOREMOVE)) {
    if (m_nRunning && m_pProcessor) {
      BOOL bReady;
      // Ready means that the last change can be heard. A processor that changes the length has no
      // matching frame counts and is asked directly; file output has nothing to hear and counts as
      // ready.
      if (m_pProcessor->ChangesLength())
        bReady = m_pProcessor->IsOutputComplete();
      else if (auto* pPlay = dynamic_cast<CWavePlaySink*>(m_pSink))
        bReady = pPlay->GetFramesPlayed() > m_nChangeMark;
      else
        bReady = TRUE;
      m_ready.ShowWindow(SW_SHOW);
      m_ready.SendMessage(BM_SETCHECK, bReady ? BST_CHECKED : BST_UNCHECKED, 0);
      m_overflow.ShowWindow(SW_SHOW);
      m_overflow.SendMessage(BM_SETCHECK, m_pSink && m_pSink->IsDrained() ? BST_CHECKED : BST_UNCHECKED, 0);
      if (m_pPage) m_pPage->ShowProcessorState(m_pProcessor);
    } else {
      m_ready.SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
      m_overflow.SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  COwnerDialog::OnTimer(nIDEvent);
}

void CRealTimeDlg::OnChangeOutput()
{
  // Saved first, otherwise the UpdateData(FALSE) at the end would put old choices back over what
  // the user has just clicked.
  if (!UpdateData(TRUE)) return;
  CFileDialog dlg(FALSE, "wav", m_strOutputPath, OFN_HIDEREADONLY, "Wave files (*.wav)|*.wav||", this);
  dlg.m_ofn.lpstrTitle = "Select the file";
  if (dlg.DoModal() == IDOK) m_strOutputPath = dlg.GetPathName();
  UpdateData(FALSE);
}

void CRealTimeDlg::OnChangeInput()
{
  if (!UpdateData(TRUE)) return;
  CFileDialog dlg(TRUE, "wav", m_strInputPath, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                  "Wave files (*.wav)|*.wav||", this);
  dlg.m_ofn.lpstrTitle = "Select the file";
  if (dlg.DoModal() == IDOK) m_strInputPath = dlg.GetPathName();
  // File input can be chosen only when the file exists.
  GetDlgItem(IDC_RT_IN_FILE)->EnableWindow(_access(m_strInputPath, 0) == 0);
  UpdateData(FALSE);
}

void CRealTimeDlg::OnOutputFile()
{
  // File output without a name asks for one. If the user cancels, both the buttons and the member
  // go back to the sound card.
  if (m_strOutputPath.IsEmpty()) OnChangeOutput();
  if (m_strOutputPath.IsEmpty()) {
    CheckRadioButton(IDC_RT_OUT_SOUNDCARD, IDC_RT_OUT_FILE, IDC_RT_OUT_SOUNDCARD);
    m_nOutputChoice = 0;
  }
}

void CRealTimeDlg::OnInputSoundcard()
{
  // The choice must be saved first, because GiveInputFormat decides by m_nInputChoice.
  UpdateData(TRUE);
  GiveInputFormat();
}

void CRealTimeDlg::OnInputFile()
{
  UpdateData(TRUE);
  GiveInputFormat();
}

void CRealTimeDlg::OnSettings()
{
  CSoundcardParamsDlg dlg(this);
  // The three common rates have buttons of their own; any other goes to the fourth with its number
  // in the edit.
  switch (m_soundcard.m_nSamplesPerSec) {
    case 11025:
      dlg.m_nRate = 0;
      break;
    case 22050:
      dlg.m_nRate = 1;
      break;
    case 44100:
      dlg.m_nRate = 2;
      break;
    default:
      dlg.m_nRate = 3;
      dlg.m_nOtherRate = int(m_soundcard.m_nSamplesPerSec);
  }
  if (m_soundcard.m_nChannels == 1) dlg.m_nChannels = 0;
  if (m_soundcard.m_nChannels == 2) dlg.m_nChannels = 1;
  if (m_soundcard.m_wBitsPerSample == 8) dlg.m_nBits = 0;
  if (dlg.DoModal() != IDOK) return;
  static const DWORD kRates[] = {11025, 22050, 44100};
  m_soundcard.m_nSamplesPerSec = dlg.m_nRate < 3 ? kRates[dlg.m_nRate] : DWORD(dlg.m_nOtherRate);
  m_soundcard.m_nChannels = WORD(dlg.m_nChannels + 1);
  m_soundcard.m_wBitsPerSample = WORD(dlg.m_nBits ? 16 : 8);
  // The derived fields must follow the new format: 16 bits and 2 channels give 16 * 2 / 8 = 4
  // bytes a frame, and 4 * 44100 = 176400 bytes a second.
  m_soundcard.m_nBlockAlign = WORD(m_soundcard.m_wBitsPerSample * m_soundcard.m_nChannels / 8);
  m_soundcard.m_nAvgBytesPerSec = m_soundcard.m_nBlockAlign * m_soundcard.m_nSamplesPerSec;
  // Kept for the program at once, so the format survives even if the real-time dialog is then
  // cancelled.
  g_soundcard = m_soundcard;
  if (m_nInputChoice == 0) GiveInputFormat();
}

void CRealTimeDlg::OnDestroy()
{
  // The timer stops first, so that no tick arrives while the run is being taken down. Stop follows
  // while the window still exists.
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  if (m_nRunning) Stop();
  COwnerDialog::OnDestroy();
}

BEGIN_MESSAGE_MAP(CSoundcardParamsDlg, COwnerDialog)
ON_BN_CLICKED(101, OnRateRadio)
ON_BN_CLICKED(103, OnRateRadio)
ON_BN_CLICKED(104, OnRateRadio)
ON_BN_CLICKED(111, OnRateRadio)
END_MESSAGE_MAP()

CSoundcardParamsDlg::CSoundcardParamsDlg(CWnd* pParent) : COwnerDialog(388, pParent, TRUE, 0, nullptr) {}

void CSoundcardParamsDlg::DoDataExchange(CDataExchange* pDX)
{
  COwnerDialog::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate) {
    static const int kRadios[] = {101, 103, 104, 111};
    // The rate buttons are not numbered in a row, so they are set by hand. This call clears the
    // other buttons from 101 to 111, which takes in 105 and 108, so the DDX_Radio calls have to
    // come after it.
    CheckRadioButton(101, 111, kRadios[std::clamp(m_nRate, 0, 3)]);
  } else {
    m_nRate = IsDlgButtonChecked(101) ? 0 : IsDlgButtonChecked(103) ? 1 : IsDlgButtonChecked(104) ? 2 : 3;
  }
  DDX_Radio(pDX, 108, m_nBits);
  DDX_Radio(pDX, 105, m_nChannels);
  // On saving, the number is read and checked for the fourth button alone. Whatever stands in the
  // disabled edit cannot then block OK.
  if (!pDX->m_bSaveAndValidate || m_nRate == 3) {
    DDX_Text(pDX, 1119, m_nOtherRate);
    DDV_MinMaxInt(pDX, m_nOtherRate, 1, 200000);
  }
}

BOOL CSoundcardParamsDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  // Brings the edit into line with the button selected at the start, before any click.
  OnRateRadio();
  return TRUE;
}

void CSoundcardParamsDlg::OnRateRadio()
{
  // Enabling follows the buttons themselves, since m_nRate is otherwise not updated until the data
  // is saved.
  m_nRate = IsDlgButtonChecked(101) ? 0 : IsDlgButtonChecked(103) ? 1 : IsDlgButtonChecked(104) ? 2 : 3;
  GetDlgItem(1119)->EnableWindow(m_nRate == 3);
}
