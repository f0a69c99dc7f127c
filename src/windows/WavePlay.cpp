// Playback of a wave window: the play commands and the one play routine behind them, which queues
// five blocks on the wave output device and refills them in its own message loop.
#include "platform/afxwin/Controls.h"
#include "platform/afxwin/Menu.h"
#include "platform/afxwin/WinApp.h"
#include "platform/mm/WaveApi.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/ProgressDlg.h"
#include "windows/SetFrameDlg.h"
#include "windows/ChartHost.h"
#include "windows/WaveWnd.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>

#ifndef WAVE_ALLOWSYNC
#define WAVE_ALLOWSYNC 0x0002
#endif
#ifndef MM_WIM_OPEN
#define MM_WIM_OPEN 0x3BE
#endif

namespace {
const int kBlocks = 5;

// A file read by a request: its 8-bit widening is off while it is read (raw bytes go to the device)
// and its handle is not parked; Release gives both back as they were.
struct FileStates {
  CWaveFile* pFile = nullptr;
  BOOL bConvert = TRUE;
  BOOL bParking = TRUE;
  void Take(CWaveFile* p)
  {
    if (pFile == p) return;
    Release();
    pFile = p;
    bConvert = p->SetConvert8Bit(FALSE);
    bParking = p->SetParking(FALSE);
  }
  void Release()
  {
    if (!pFile) return;
    pFile->SetConvert8Bit(bConvert);
    pFile->SetParking(bParking);
    pFile = nullptr;
  }
  ~FileStates() { Release(); }
};

// The LED of the button bar (control IDC_BUTTONBAR_LED marks its place), drawn only when its state
// changes.
class CPlayLed {
 public:
  explicit CPlayLed(CWnd* pBar)
  {
    if (!pBar || !pBar->m_hWnd) return;
    CWnd* pPlace = pBar->GetDlgItem(IDC_BUTTONBAR_LED);
    if (!pPlace) return;
    CRect r;
    pPlace->GetWindowRect(&r);
    pBar->ScreenToClient(&r);
    m_hBar = pBar->m_hWnd;
    m_place = r.TopLeft();
  }
  ~CPlayLed() { Show(FALSE); }
  void Show(BOOL bLit)
  {
    if (!m_hBar || !::IsWindow(m_hBar) || bLit == m_nState) return;
    m_nState = bLit;
    HBITMAP hBitmap = ::LoadBitmapA(OrvaGetInstanceHandle(), bLit ? "BMP_LEDA" : "BMP_LED");
    if (!hBitmap) return;
    HDC hdc = ::GetDC(m_hBar);
    HDC hMem = ::CreateCompatibleDC(hdc);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hdc, m_place.x, m_place.y, 22, 21, hMem, 0, 0, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    ::ReleaseDC(m_hBar, hdc);
    ::DeleteObject(hBitmap);
  }

 private:
  HWND m_hBar = nullptr;
  POINT m_place = {0, 0};
  int m_nState = -1;
};

// Whether a click (a message's client point in its window) lies on the button bar's Play button.
BOOL IsOnPlayButton(const MSG& msg)
{
  CWnd* pBar = GetChartHost().GetButtonBar();
  CWnd* pPlay = pBar && pBar->m_hWnd ? pBar->GetDlgItem(IDC_BUTTONBAR_PLAY) : nullptr;
  if (!pPlay || !msg.hwnd) return FALSE;
  POINT pt = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  ::ClientToScreen(msg.hwnd, &pt);
  CRect r;
  pPlay->GetWindowRect(&r);
  return r.PtInRect(pt);
}

// "Play: name.ext" of a path.
CString PlayCaption(LPCSTR lpszPath)
{
  CString path = lpszPath;
  int n = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
  CString name = path.Mid(n + 1), ext;
  int dot = name.ReverseFind('.');
  if (dot >= 0) {
    ext = name.Mid(dot);
    name = name.Left(dot);
  }
  CString caption;
  caption.Format("Play: %s%s", (LPCSTR)name, (LPCSTR)ext);
  return caption;
}
}  // namespace

void CWaveWnd::AddPlayFilter(PlayFilterProc pfn, void* pContext)
{
  m_playFilters.emplace_back(pfn, pContext);
}

void CWaveWnd::RemovePlayFilter(PlayFilterProc pfn, void* pContext)
{
  for (auto it = m_playFilters.begin(); it != m_playFilters.end(); ++it) {
    if (it->first == pfn && it->second == pContext) {
      m_playFilters.erase(it);
      return;
    }
  }
}

void CWaveWnd::ApplyClickMarkers(BYTE* pBlock, int nFrames, int nFirst, int nBytesPerFrame)
{
  int done[16];
  int nDone = 0;
  for (int i = 0; i <= m_nHighestClickMarker && i < 16; ++i) {
    int pos = m_markerPos[i];
    if (pos < nFirst || pos >= nFirst + nFrames) continue;
    BOOL bSeen = FALSE;
    for (int k = 0; k < nDone; ++k) bSeen |= done[k] == pos;
    if (bSeen) continue;
    done[nDone++] = pos;
    int value = m_markerValue[i] < 0 ? -int(m_markerValue[i]) : m_markerValue[i];
    BYTE* p = pBlock + size_t(pos - nFirst) * nBytesPerFrame;
    if (m_b8Bit) {
      for (int c = 0; c < nBytesPerFrame; ++c) p[c] = BYTE(p[c] >= 128 ? p[c] - value : p[c] + value);
    } else {
      for (int c = 0; c < nBytesPerFrame / 2; ++c) {
        short s;
        std::memcpy(&s, p + 2 * c, 2);
        s = short(WORD(s >= 0 ? int(s) - value : int(s) + value));
        std::memcpy(p + 2 * c, &s, 2);
      }
    }
  }
}

// What a play request plays (the window's file, a named file or a list of ranges), from where and
// how it loops.
struct CWavePlayRequest {
  int nFirst;
  int nLast;
  LPCSTR lpszPath;
  CWnd* pOwner;
  const POINT* pPosition;
  BOOL bShowName;
  BOOL bLoopable;
  const CWaveHeader* pRawFormat;
  BOOL bFollow;
  const int* pRangeList;
};

// Carries out a play request: its source, then one pass over the device for each time it loops.
class CWavePlayer {
 public:
  CWavePlayer(CWaveWnd& wnd, const CWavePlayRequest& request) : w(wnd), host(GetChartHost()), r(request) {}
  // FALSE when there is nothing to play.
  BOOL OpenSource();
  // One pass over the device; TRUE when another pass follows.
  BOOL PlayPass();

 private:
  // The state of one pass; a pass that loops starts from a new one.
  struct Pass {
    // The range, the response delay and the layouts of the file and of the device.
    int first = 0, last = 0, nDelayFrames = 0;
    WAVEFORMATEX fmt = {};
    int fileAlign = 1, outAlign = 1, view = 0, sampleBytes = 2, framesPerBlock = 1;
    std::vector<BYTE> buffers[kBlocks];
    WAVEHDR headers[kBlocks] = {};
    HWND hCallback = nullptr;
    HWAVEOUT hwo = nullptr;
    // What the pass changes in the window and gives back at its end.
    BOOL bSync = FALSE;
    int nSavedCursor = 0;
    // Where the reading and the playing stand.
    int next = 0, remaining = 0, queued = 0, played = 0, position = 0, listPos = 2;
    BOOL done = FALSE, stopped = FALSE, restart = FALSE, keepPosition = FALSE;
    // The program quits: the sound stops and the quit is posted again once the pass has ended.
    BOOL quit = FALSE;
    int quitCode = 0;
    int visibleFirst = 0, visibleLast = 0, lastQueuedFrames = 0;
    CStatic indicators[2];
    HBITMAP hIndicator = nullptr;
    std::optional<CPlayLed> led;
  };

  BOOL StopAsked() const;
  BOOL ReadFormat(Pass& p);
  BOOL TakeBlocks(Pass& p);
  BOOL OpenDevice(Pass& p);
  void MakeIndicator(Pass& p, CWaveWnd* pWnd, CStatic& indicator, BOOL bShow);
  void ShowIndicators(Pass& p);
  int Fill(Pass& p, int i);
  void ShowPosition(Pass& p);
  void QueueFirstBlocks(Pass& p);
  BOOL NextMessage(MSG& msg);
  void OnKey(Pass& p, const MSG& msg);
  void SwitchMixFile(Pass& p);
  void OnClick(Pass& p, const MSG& msg);
  void OnBlockDone(Pass& p, const MSG& msg);
  void Stop(Pass& p);
  void EndPass(Pass& p);

  CWaveWnd& w;
  CChartHost& host;
  CWavePlayRequest r;
  // A named file plays behind the progress dialog, which goes with the request however it ends.
  std::unique_ptr<CProgressDlg> pProgress;
  std::unique_ptr<CWaveFile> pPathFile;
  CWaveFile* pFile = nullptr;
  FileStates states;
  // In mix mode the two files are read at the same frames; Tab switches between them.
  BOOL bMix = FALSE;
  FileStates mixStates;
};

BOOL CWavePlayer::OpenSource()
{
  pFile = &w.m_file;
  if (r.lpszPath) {
    CWnd* pParent = r.pOwner ? r.pOwner : (w.m_hWnd ? &w : nullptr);
    pProgress = std::make_unique<CProgressDlg>();
    if (!pProgress->Create(pParent)) {
      pProgress.reset();
    } else {
      if (r.pPosition)
        pProgress->SetWindowPos(nullptr, r.pPosition->x, r.pPosition->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      pProgress->SetWindowText(r.bShowName ? PlayCaption(r.lpszPath) : LoadProgramString(IDS_PLAYING));
      pProgress->ShowWindow(SW_SHOW);
      pProgress->UpdateWindow();
    }
    pPathFile = std::make_unique<CWaveFile>();
    // A file that cannot be played is passed over silently.
    BOOL bShow = g_bShowFileErrors;
    g_bShowFileErrors = FALSE;
    BOOL bOk = pPathFile->OpenAs(r.lpszPath, DISKFILE_MODE_READ, r.pRawFormat) && pPathFile->GetLength() >= 1;
    g_bShowFileErrors = bShow;
    if (!bOk) return FALSE;
    pFile = pPathFile.get();
  } else if (!w.m_file.IsOpened() || w.GetLength() < 1) {
    return FALSE;
  }
  bMix = w.m_bMixMode && !r.lpszPath && w.m_pMixFiles[0] && w.m_pMixFiles[1];
  if (bMix) pFile = w.m_pMixFiles[w.m_nMixIndex];
  states.Take(pFile);
  return TRUE;
}

BOOL CWavePlayer::StopAsked() const
{
  return w.m_bStopRequested || (bMix && w.m_pMixWnds[1] && w.m_pMixWnds[1]->m_bStopRequested);
}

BOOL CWavePlayer::PlayPass()
{
  Pass p;
  if (!ReadFormat(p) || !TakeBlocks(p) || !OpenDevice(p)) return FALSE;
  ShowIndicators(p);
  QueueFirstBlocks(p);
  while (!p.done) {
    MSG msg;
    if (!NextMessage(msg)) continue;
    switch (msg.message) {
      case WM_KEYDOWN:
        OnKey(p, msg);
        break;
      case WM_RBUTTONDOWN:
      case WM_LBUTTONDOWN:
        OnClick(p, msg);
        break;
      case MM_WOM_DONE:
        OnBlockDone(p, msg);
        break;
      case WM_QUIT:
        p.quit = TRUE;
        p.quitCode = int(msg.wParam);
        break;
      default:
        break;
    }
    if ((StopAsked() || p.quit) && !p.stopped) {
      Stop(p);
      if (p.played == p.queued) p.done = TRUE;
    }
  }
  EndPass(p);
  if (p.quit) {
    ::PostQuitMessage(p.quitCode);
    return FALSE;
  }
  return (!p.stopped && CWaveWnd::s_bLoop && r.bLoopable) || p.restart;
}

// The range and the device format of the file as it is now; FALSE ends the request.
BOOL CWavePlayer::ReadFormat(Pass& p)
{
  const int nRate = w.m_nSampleRate;
  p.nDelayFrames = int(LONGLONG(nRate) * host.GetResponseDelay() / 1000);
  if (waveOutGetNumDevs() == 0) {
    ErrorBoxId(IDS_NO_PLAY_DEVICE);
    return FALSE;
  }
  pFile->ReadHeader();
  const int nLength = pFile->GetLength();
  p.first = r.nFirst < 0 ? 0 : r.nFirst;
  // The frame at last is not played; a last that is negative or past the end plays to the end.
  p.last = r.nLast < 0 || r.nLast > nLength ? nLength : r.nLast;
  if (p.first >= p.last) return FALSE;

  const CWaveHeader header = pFile->Header();
  header.GetFormat(p.fmt);
  p.fmt.cbSize = 0;
  p.fileAlign = std::max<int>(1, header.m_nBlockAlign);
  p.view = r.lpszPath ? 0 : w.GetChannelView();
  if (header.m_nChannels == 2 && p.view != 0) {
    p.fmt.nChannels = 1;
    p.fmt.nAvgBytesPerSec /= 2;
    p.fmt.nBlockAlign /= 2;
  }
  p.outAlign = std::max<int>(1, p.fmt.nBlockAlign);
  p.sampleBytes = header.m_wBitsPerSample == 8 ? 1 : 2;

  // A block holds at least one frame, whatever the rate and the buffers per second.
  int buffersPerSecond = r.lpszPath ? 5 : std::max(1, host.GetPlayBuffersPerSecond());
  LONGLONG blockSize = LONGLONG(p.fileAlign) * nRate / buffersPerSecond;
  if (blockSize > 65535) blockSize = 64000;
  p.framesPerBlock = std::max<int>(1, int(blockSize / p.fileAlign));
  return TRUE;
}

// The blocks are taken before the device is opened: without them there is nothing to undo.
BOOL CWavePlayer::TakeBlocks(Pass& p)
{
  const size_t blockBytes = size_t(p.framesPerBlock) * p.fileAlign;
  try {
    for (int i = 0; i < kBlocks; ++i) {
      p.buffers[i].assign(blockBytes, 0);
      p.headers[i].lpData = reinterpret_cast<LPSTR>(p.buffers[i].data());
      p.headers[i].dwBufferLength = DWORD(blockBytes);
    }
  } catch (const std::bad_alloc&) {
    ErrorBoxId(IDS_OUT_OF_MEMORY);
    w.m_bPlayFlag = FALSE;
    return FALSE;
  }
  return TRUE;
}

BOOL CWavePlayer::OpenDevice(Pass& p)
{
  p.hCallback = r.pOwner    ? r.pOwner->GetSafeHwnd()
                : w.m_hWnd  ? w.m_hWnd
                : pProgress ? pProgress->m_hWnd
                            : nullptr;
  MMRESULT rc = waveOutOpen(&p.hwo, UINT(host.GetPlayDevice()), &p.fmt, DWORD_PTR(p.hCallback), 0,
                            CALLBACK_WINDOW | WAVE_ALLOWSYNC);
  if (rc != MMSYSERR_NOERROR) {
    MciErrorBox(rc);
    return FALSE;
  }
  w.m_hWaveOut = p.hwo;
  p.bSync = w.m_bSyncOn;
  p.nSavedCursor = w.m_nCursor;
  if (!r.lpszPath) w.m_bSyncOn = FALSE;
  if (p.hCallback) ::SetCapture(p.hCallback);

  p.next = p.position = p.first;
  p.remaining = p.last - p.first;
  w.m_bPlayFlag = p.remaining >= 1;
  p.visibleFirst = w.m_nFirstVisible;
  p.visibleLast =
    w.m_hWnd
      ? int(std::min<LONGLONG>(
          INT_MAX, w.m_nFirstVisible + LONGLONG(w.m_nClientWidth - w.m_nLeftMargin - 2) * w.m_nResolution))
      : p.visibleFirst;
  return TRUE;
}

void CWavePlayer::MakeIndicator(Pass& p, CWaveWnd* pWnd, CStatic& indicator, BOOL bShow)
{
  if (!pWnd || !pWnd->m_hWnd) return;
  const int h = pWnd->m_nClientHeight;
  int y = h > 80 ? (h - pWnd->m_nBottomMargin) / 2 - 8 : (h - 20) / 2 + 12;
  if (!indicator.Create("", 0x5000020E, CRect(32, y, 42, y + 17), pWnd, IDC_PLAY_INDICATOR)) return;
  if (!p.hIndicator)
    p.hIndicator = ::LoadBitmapA(OrvaGetInstanceHandle(), MAKEINTRESOURCE(IDB_PLAY_INDICATOR));
  indicator.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(p.hIndicator));
  if (!bShow) indicator.ShowWindow(SW_HIDE);
}

// The play indicator in the left margin (in mix mode one in each window, shown in the one heard)
// and the LED of the button bar.
void CWavePlayer::ShowIndicators(Pass& p)
{
  p.led.emplace(r.lpszPath ? nullptr : host.GetButtonBar());
  if (bMix) {
    MakeIndicator(p, w.m_pMixWnds[0], p.indicators[0], w.m_nMixIndex == 0);
    MakeIndicator(p, w.m_pMixWnds[1], p.indicators[1], w.m_nMixIndex == 1);
  } else if (!r.lpszPath) {
    MakeIndicator(p, &w, p.indicators[0], TRUE);
  }
}

// Reads the next frames into block i; the number of frames read.
int CWavePlayer::Fill(Pass& p, int i)
{
  BYTE* pData = p.buffers[i].data();
  int n = std::min(p.framesPerBlock, p.remaining);
  int got = 0;
  if (n > 0 && pFile->Seek(p.next, 0) >= 0) got = std::max(0, pFile->Read(pData, n));
  // A short read ends the range instead of queueing empty blocks for ever.
  p.remaining = got < n ? 0 : p.remaining - got;
  if (p.remaining < 1) w.m_bPlayFlag = FALSE;
  for (auto& filter : w.m_playFilters) filter.first(&w, pData, p.next, p.next + got, filter.second);
  if (!r.lpszPath) w.ApplyClickMarkers(pData, got, p.next, p.fileAlign);
  if (p.outAlign != p.fileAlign) {
    for (int j = 0; j < got; ++j)
      std::memmove(pData + size_t(j) * p.sampleBytes, pData + size_t(2 * j + 2 - p.view) * p.sampleBytes,
                   p.sampleBytes);
  }
  p.headers[i].dwBufferLength = DWORD(got * p.outAlign);
  p.next += got;
  p.lastQueuedFrames = got;
  const int* pList = r.pRangeList;
  if (!w.m_bPlayFlag && pList && pList[p.listPos] >= 0) {
    w.m_bPlayFlag = TRUE;
    p.next = pList[p.listPos];
    p.remaining = pList[p.listPos + 1] - pList[p.listPos];
    p.position = p.next;
    p.listPos += 2;
  }
  return got;
}

// The position heard: the progress dialog's percentage, or the window's cursor and the LED.
void CWavePlayer::ShowPosition(Pass& p)
{
  if (r.lpszPath) {
    int percent =
      p.last > p.first ? int(double(p.position - p.first) * 100.0 / double(p.last - p.first)) : 100;
    if (pProgress && pProgress->m_hWnd) {
      if (pProgress->SetPercent(percent, FALSE)) {
        waveOutReset(p.hwo);
        w.m_bPlayFlag = FALSE;
      }
      pProgress->UpdateWindow();
    }
    return;
  }
  if (!w.m_hWnd) return;
  BOOL bImmediate = w.m_bImmediateLineUpdate;
  w.m_bImmediateLineUpdate = FALSE;
  w.CChartWnd::SetCursor(p.position, r.bFollow, 1, 1);
  w.m_bImmediateLineUpdate = bImmediate;
  w.UpdateWindow();
  CSetFrameDlg::NotifyCursorMoved(&w, w.m_nCursor);
  host.SetPlayMark(w.m_nCursor);
  p.led->Show(std::max(p.visibleFirst, p.position) <
              std::min(p.position + p.lastQueuedFrames, p.visibleLast));
}

void CWavePlayer::QueueFirstBlocks(Pass& p)
{
  for (int i = 0; i < kBlocks && w.m_bPlayFlag; ++i) {
    int got = Fill(p, i);
    ++p.queued;
    if (i == 0) {
      p.position = p.first + got / 2;
      ShowPosition(p);
    }
  }
  // Keys and clicks are left for the play loop: an Esc pressed while the first blocks were read (a
  // slow seek into a long file) stops the playback instead of reaching the window.
  PumpMessages(PumpInput::leave);
  // A close or another tool may have stopped the request while the first blocks were read.
  if (StopAsked()) {
    w.m_bPlayFlag = FALSE;
    p.stopped = TRUE;
    p.queued = 0;
  }
  for (int i = 0; i < p.queued; ++i) {
    waveOutPrepareHeader(p.hwo, &p.headers[i], sizeof(WAVEHDR));
    waveOutWrite(p.hwo, &p.headers[i], sizeof(WAVEHDR));
  }
  if (p.queued == 0) p.done = TRUE;
}

// Takes the next click, key or device message; FALSE when there was none to act on.
BOOL CWavePlayer::NextMessage(MSG& msg)
{
  if (::PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE) ||
      ::PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE) ||
      ::PeekMessage(&msg, nullptr, WM_RBUTTONDOWN, WM_RBUTTONUP, PM_REMOVE) ||
      ::PeekMessage(&msg, nullptr, MM_WOM_CLOSE, MM_WIM_OPEN, PM_REMOVE))
    return TRUE;
  // Only the progress dialog is repainted while a named file plays.
  if (pProgress && pProgress->m_hWnd &&
      ::PeekMessage(&msg, pProgress->m_hWnd, WM_PAINT, WM_PAINT, PM_REMOVE)) {
    ::DispatchMessage(&msg);
    return FALSE;
  }
  ::WaitMessage();
  return FALSE;
}

void CWavePlayer::Stop(Pass& p)
{
  waveOutReset(p.hwo);
  w.m_bPlayFlag = FALSE;
  p.stopped = TRUE;
}

void CWavePlayer::OnKey(Pass& p, const MSG& msg)
{
  if (msg.wParam == VK_SPACE || msg.wParam == VK_ESCAPE) {
    Stop(p);
    if (msg.wParam == VK_ESCAPE) p.keepPosition = TRUE;
  } else if (msg.wParam == VK_TAB && bMix) {
    SwitchMixFile(p);
  } else if (msg.wParam == VK_RETURN && !r.lpszPath) {
    // A numbered marker where the user heard the sound, allowing for the response delay.
    w.m_numberedMarkers.push_back(std::max(0, p.position - p.nDelayFrames));
    w.UpdateOverview();
  }
}

// The other file of a mix from the next block on, at the same frames.
void CWavePlayer::SwitchMixFile(Pass& p)
{
  if (p.indicators[w.m_nMixIndex].m_hWnd) p.indicators[w.m_nMixIndex].ShowWindow(SW_HIDE);
  w.m_nMixIndex = WORD(1 - w.m_nMixIndex);
  pFile = w.m_pMixFiles[w.m_nMixIndex];
  if (w.m_nMixIndex == 1) {
    states.Release();
    mixStates.Take(pFile);
  } else {
    mixStates.Release();
    states.Take(pFile);
  }
  if (p.indicators[w.m_nMixIndex].m_hWnd) p.indicators[w.m_nMixIndex].ShowWindow(SW_SHOW);
  CWaveWnd* pHeard = w.m_pMixWnds[w.m_nMixIndex];
  if (pHeard && pHeard->m_hWnd) {
    pHeard->Invalidate();
    pHeard->UpdateWindow();
  }
}

void CWavePlayer::OnClick(Pass& p, const MSG& msg)
{
  if (msg.message == WM_RBUTTONDOWN) p.keepPosition = TRUE;
  Stop(p);
  // The button bar's Play button starts the request again.
  if (!r.lpszPath && IsOnPlayButton(msg)) p.restart = TRUE;
}

// A block has played: it is refilled and queued again while the range lasts.
void CWavePlayer::OnBlockDone(Pass& p, const MSG& msg)
{
  if (HWAVEOUT(msg.wParam) != p.hwo) return;
  WAVEHDR* pHdr = reinterpret_cast<WAVEHDR*>(msg.lParam);
  int i = int(pHdr - p.headers);
  if (i < 0 || i >= kBlocks) return;
  waveOutUnprepareHeader(p.hwo, pHdr, sizeof(WAVEHDR));
  ++p.played;
  p.position += int(pHdr->dwBufferLength / p.outAlign);
  if (w.m_bPlayFlag && !p.stopped) {
    Fill(p, i);
    waveOutPrepareHeader(p.hwo, pHdr, sizeof(WAVEHDR));
    waveOutWrite(p.hwo, pHdr, sizeof(WAVEHDR));
    ++p.queued;
  }
  if ((!w.m_bPlayFlag || p.stopped) && p.played == p.queued) p.done = TRUE;
  if (!p.stopped && p.position < p.last) ShowPosition(p);
}

// Closes the device and puts the cursor where the pass leaves it.
void CWavePlayer::EndPass(Pass& p)
{
  waveOutReset(p.hwo);
  for (auto& h : p.headers)
    if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(p.hwo, &h, sizeof(WAVEHDR));
  MMRESULT rc = waveOutClose(p.hwo);
  if (rc != MMSYSERR_NOERROR) MciErrorBox(rc);
  w.m_hWaveOut = nullptr;
  if (p.hCallback && ::GetCapture() == p.hCallback) ::ReleaseCapture();
  if (!r.lpszPath) {
    w.m_bSyncOn = p.bSync;
    if (p.keepPosition) {
      w.UpdateCursorLine();
      if (w.m_bCursorInView)
        w.Synchronize(syncCursor);
      else
        w.CenterOnCursor();
      // The bar shows where the cursor stays (in view now), which a pass that did not follow never
      // told it.
      w.UpdateInfoField(1);
      w.UpdateInfoField(3);
    } else {
      w.CChartWnd::SetCursor(p.nSavedCursor, r.bFollow, 1, 1);
    }
    w.Synchronize(syncMarkers);
    w.Invalidate();
  }
  p.led->Show(FALSE);
  for (CStatic& indicator : p.indicators)
    if (indicator.m_hWnd) indicator.DestroyWindow();
  if (p.hIndicator) ::DeleteObject(p.hIndicator);
  w.m_bPlayFlag = FALSE;
}

// The windows in use are kept from being destroyed until the request ends; a close that came
// meanwhile is carried out then.
class CWavePlayUse {
 public:
  CWavePlayUse(CWaveWnd* a, CWaveWnd* b) : m_pWnds{a, b != a ? b : nullptr}
  {
    for (CWaveWnd* p : m_pWnds)
      if (p && p->m_nPlayUse++ == 0) p->m_bStopRequested = FALSE;
  }
  ~CWavePlayUse()
  {
    for (CWaveWnd* p : m_pWnds) {
      if (!p || --p->m_nPlayUse > 0) continue;
      p->m_bStopRequested = FALSE;
      if (p->m_bCloseAfterPlay && p->m_hWnd) {
        p->m_bCloseAfterPlay = FALSE;
        p->PostMessage(WM_CLOSE);
      }
      GetChartHost().OnPlayEnded(p);
    }
  }

 private:
  CWaveWnd* m_pWnds[2];
};

void CWaveWnd::Play(int nFirst, int nLast, LPCSTR lpszPath, CWnd* pOwner, const POINT* pPosition,
                    BOOL bShowName, BOOL bLoopable, const CWaveHeader* pRawFormat, BOOL bFollow,
                    const int* pRangeList)
{
  if (!GetChartHost().IsPlayAndShow() || lpszPath) bFollow = FALSE;
  CWavePlayUse use(this, m_bMixMode && !lpszPath ? m_pMixWnds[1] : nullptr);
  CWavePlayRequest request = {nFirst,    nLast,     lpszPath,   pOwner,  pPosition,
                              bShowName, bLoopable, pRawFormat, bFollow, pRangeList};
  if (pRangeList) {
    request.nFirst = pRangeList[0];
    request.nLast = pRangeList[1];
    request.bLoopable = FALSE;
  }
  CWavePlayer player(*this, request);
  if (!player.OpenSource()) return;
  while (player.PlayPass()) {
  }
}

// ---------------------------------------------------------------- commands

void CWaveWnd::StopPlaying()
{
  if (!IsPlaying()) return;
  m_bStopRequested = TRUE;
  m_bPlayFlag = FALSE;
  if (m_hWaveOut) waveOutReset(m_hWaveOut);
}

void CWaveWnd::OnClose()
{
  if (IsPlaying()) {
    StopPlaying();
    m_bCloseAfterPlay = TRUE;
    m_bClosing = TRUE;
    return;
  }
  CChartWnd::OnClose();
}

void CWaveWnd::SetLastPlayCommand(int nCommand)
{
  m_nLastPlayCommand = s_nLastPlayCommand = nCommand;
}

namespace {
// The main frame's menu bar, NULL when there is none.
CMenu* FrameMenu()
{
  CWnd* pMain = AfxGetMainWnd();
  return pMain && pMain->m_hWnd ? pMain->GetMenu() : nullptr;
}
}  // namespace

void CWaveWnd::SetPlayCommandCheck(int nCommand)
{
  CMenu* pMenu = FrameMenu();
  if (pMenu) pMenu->CheckMenuItem(UINT(m_nLastPlayCommand), MF_BYCOMMAND | MF_UNCHECKED);
  SetLastPlayCommand(nCommand);
  if (pMenu) pMenu->CheckMenuItem(UINT(nCommand), MF_BYCOMMAND | MF_CHECKED);
}

void CWaveWnd::LocalHalf(int& h, int& w)
{
  double t = double(m_nSampleRate) * GetChartHost().GetLocalPlayTime();
  w = int(t);
  h = int(t / 2);
}

void CWaveWnd::OnPlayAll()
{
  SetPlayCommandCheck(ID_PLAY_ALL);
  Play(0, -1, nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, TRUE);
}

void CWaveWnd::OnPlayBlock()
{
  if (!m_bBlock) return;
  SetPlayCommandCheck(ID_PLAY_BLOCK);
  // Both block ends are heard: the frame at the larger end is played too.
  Play(GetBlockStart(), GetBlockEnd() + 1, nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, FALSE);
}

void CWaveWnd::OnPlayWindow()
{
  SetPlayCommandCheck(ID_PLAY_WINDOW);
  int first, last;
  GetVisibleRange(first, last);
  Play(first, last, nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, FALSE);
}

void CWaveWnd::OnPlayLocal()
{
  SetPlayCommandCheck(ID_PLAY_LOCAL);
  int h, w;
  LocalHalf(h, w);
  int first = std::max(0, m_nCursor - h);
  int last = int(std::min<LONGLONG>(LONGLONG(m_nCursor) + h, GetLength() - 1));
  Play(first, last, nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, FALSE);
  m_nLastLocalStart = first;
}

void CWaveWnd::OnPlayFromCursor()
{
  SetPlayCommandCheck(ID_PLAY_FROM_CURSOR);
  Play(m_nCursor, -1, nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, TRUE);
}

void CWaveWnd::PlayLocalStep(int nStart, int nWidth)
{
  int end = int(std::min<LONGLONG>(LONGLONG(nStart) + nWidth, GetLength() - 1));
  SetCursor(int((LONGLONG(nStart) + end) / 2), CursorMove::all);
  Play(nStart, end, nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, FALSE);
  m_nLastLocalStart = nStart;
}

void CWaveWnd::OnPlayNextLocal()
{
  SetPlayCommandCheck(ID_PLAY_NEXT_LOCAL);
  int h, w;
  LocalHalf(h, w);
  int start;
  if (m_nLastLocalStart == -1) {
    start = std::max(0, m_nCursor - h);
  } else {
    LONGLONG s = LONGLONG(m_nLastLocalStart) + w;
    if (s >= GetLength()) {
      ErrorBoxId(IDS_ALREADY_AT_END);
      return;
    }
    start = int(s);
  }
  PlayLocalStep(start, w);
}

void CWaveWnd::OnPlayPreviousLocal()
{
  SetPlayCommandCheck(ID_PLAY_PREVIOUS_LOCAL);
  int h, w;
  LocalHalf(h, w);
  int start;
  if (m_nLastLocalStart == -1) {
    start = m_nCursor - h;
  } else if (m_nLastLocalStart == 0) {
    ErrorBoxId(IDS_ALREADY_AT_BEGINNING);
    return;
  } else {
    start = m_nLastLocalStart - w;
  }
  PlayLocalStep(std::max(0, start), w);
}

void CWaveWnd::OnLoop()
{
  s_bLoop = !s_bLoop;
  if (CMenu* pMenu = FrameMenu())
    pMenu->CheckMenuItem(ID_PLAY_LOOP, MF_BYCOMMAND | (s_bLoop ? MF_CHECKED : MF_UNCHECKED));
}

void CWaveWnd::OnRepeatPlay()
{
  // The main frame routes the command back to the active wave window.
  CWnd* pMain = AfxGetMainWnd();
  CWnd* pTarget = pMain && pMain->m_hWnd ? pMain : this;
  pTarget->SendMessage(WM_COMMAND, WPARAM(m_nLastPlayCommand), 0);
}

void CWaveWnd::OnPlayPasteBuffer()
{
  CWaveFile* pBuffer = GetChartHost().GetWavePasteBuffer();
  if (!pBuffer || !pBuffer->IsOpened()) return;
  pBuffer->FlushHeader();
  int nLength = pBuffer->GetLength();
  if (nLength < 1) return;
  CString name = pBuffer->GetName();
  pBuffer->SetParking(TRUE);
  Play(0, -1, name, this);
  pBuffer->SetParking(FALSE);
}

void CWaveWnd::OnSelectLocalBlock()
{
  int h, w;
  LocalHalf(h, w);
  int first = std::max(0, m_nCursor - h);
  int last = int(std::min<LONGLONG>(LONGLONG(m_nCursor) + h, GetLength() - 1));
  SetBlock(first, last, Redraw::yes);
}

void CWaveWnd::PlayRange(int nFirst, int nLast)
{
  if (nFirst < 0) {
    if (!m_bBlock) {
      OnPlayLocal();
      return;
    }
    nFirst = GetBlockStart();
    nLast = GetBlockEnd();
  }
  // Ranges are first and end frames; the block's own last frame is skipped with the rest of it.
  float h = float(m_nSampleRate) * GetChartHost().GetLocalPlayTime() / 2.0f;
  int list[5] = {std::max(0, int(float(nFirst) - h)), nFirst, nLast + 1,
                 int(std::min<double>(double(float(nLast) + h), GetLength() - 1)) + 1, -1};
  Play(-1, -1, m_hWnd ? nullptr : (LPCSTR)m_strPath, nullptr, nullptr, FALSE, TRUE, nullptr, FALSE, list);
}

void CWaveWnd::PlayMix(CWaveWnd* pDestination)
{
  if (!pDestination || !m_file.IsOpened() || !pDestination->m_file.IsOpened()) return;
  m_nMixIndex = 0;
  m_pMixFiles[0] = &m_file;
  m_pMixFiles[1] = &pDestination->m_file;
  m_pMixWnds[0] = this;
  m_pMixWnds[1] = pDestination;
  const CWaveHeader& a = m_file.Header();
  const CWaveHeader& b = pDestination->m_file.Header();
  BOOL bEmptyDestination = b.m_dwDataSize == 0;
  if (!bEmptyDestination && (a.m_nChannels != b.m_nChannels || a.m_nSamplesPerSec != b.m_nSamplesPerSec ||
                             a.m_wBitsPerSample != b.m_wBitsPerSample)) {
    ErrorBoxId(IDS_MIX_NOT_COMPATIBLE);
    return;
  }
  int nLengthA = GetLength(), nLengthB = pDestination->GetLength();
  if (nLengthA < 2 || nLengthB < 2) return;
  SetPlayCommandCheck(ID_PLAY_MIX);
  pDestination->m_nLastPlayCommand = ID_PLAY_MIX;
  int last = std::min(nLengthA, nLengthB) - 1;
  m_bMixMode = TRUE;
  if (m_nCursor < last) Play(m_nCursor, last, nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, FALSE);
  m_bMixMode = FALSE;
  m_pMixFiles[0] = m_pMixFiles[1] = nullptr;
  m_pMixWnds[0] = m_pMixWnds[1] = nullptr;
}
