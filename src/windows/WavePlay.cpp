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

// The LED of the button bar (control 115 marks its place), drawn only when its state changes.
class CPlayLed {
 public:
  explicit CPlayLed(CWnd* pBar)
  {
    if (!pBar || !pBar->m_hWnd) return;
    CWnd* pPlace = pBar->GetDlgItem(kLedPlace);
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
  enum { kLedPlace = 115 };
  HWND m_hBar = nullptr;
  POINT m_place = {0, 0};
  int m_nState = -1;
};

// Whether a click (a message's client point in its window) lies on the button bar's Play button.
BOOL IsOnPlayButton(const MSG& msg)
{
  CWnd* pBar = GetChartHost().GetButtonBar();
  CWnd* pPlay = pBar && pBar->m_hWnd ? pBar->GetDlgItem(107) : nullptr;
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

void CWaveWnd::Play(int nFirst, int nLast, LPCSTR lpszPath, CWnd* pOwner, const POINT* pPosition,
                    BOOL bShowName, BOOL bLoopable, const CWaveHeader* pRawFormat, BOOL bFollow,
                    const int* pRangeList)
{
  CChartHost& host = GetChartHost();
  if (!host.IsPlayAndShow() || lpszPath) bFollow = FALSE;
  // The windows in use are kept from being destroyed until the request ends; a close that came
  // meanwhile is carried out then.
  struct PlayUse {
    CWaveWnd* pWnds[2];
    PlayUse(CWaveWnd* a, CWaveWnd* b) : pWnds{a, b != a ? b : nullptr}
    {
      for (CWaveWnd* p : pWnds)
        if (p && p->m_nPlayUse++ == 0) p->m_bStopRequested = FALSE;
    }
    ~PlayUse()
    {
      for (CWaveWnd* p : pWnds) {
        if (!p || --p->m_nPlayUse > 0) continue;
        p->m_bStopRequested = FALSE;
        if (p->m_bCloseAfterPlay && p->m_hWnd) {
          p->m_bCloseAfterPlay = FALSE;
          p->PostMessage(WM_CLOSE);
        }
        GetChartHost().OnPlayEnded(p);
      }
    }
  } use(this, m_bMixMode && !lpszPath ? m_pMixWnds[1] : nullptr);
  if (pRangeList) {
    nFirst = pRangeList[0];
    nLast = pRangeList[1];
    bLoopable = FALSE;
  }
  // A named file plays behind the progress dialog, which goes with the request however it ends.
  std::unique_ptr<CProgressDlg> pProgress;
  std::unique_ptr<CWaveFile> pPathFile;
  CWaveFile* pFile = &m_file;
  FileStates states;
  if (lpszPath) {
    CWnd* pParent = pOwner ? pOwner : (m_hWnd ? this : nullptr);
    pProgress = std::make_unique<CProgressDlg>();
    if (!pProgress->Create(pParent)) {
      pProgress.reset();
    } else {
      if (pPosition)
        pProgress->SetWindowPos(nullptr, pPosition->x, pPosition->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      pProgress->SetWindowText(bShowName ? PlayCaption(lpszPath) : LoadProgramString(IDS_PLAYING));
      pProgress->ShowWindow(SW_SHOW);
      pProgress->UpdateWindow();
    }
    pPathFile = std::make_unique<CWaveFile>();
    // A file that cannot be played is passed over silently.
    BOOL bShow = g_bShowFileErrors;
    g_bShowFileErrors = FALSE;
    BOOL bOk = pPathFile->OpenAs(lpszPath, DISKFILE_MODE_READ, pRawFormat) && pPathFile->GetLength() >= 1;
    g_bShowFileErrors = bShow;
    if (!bOk) return;
    pFile = pPathFile.get();
  } else if (!m_file.IsOpened() || GetLength() < 1) {
    return;
  }
  // In mix mode the two files are read at the same frames; Tab switches between them.
  const BOOL bMix = m_bMixMode && !lpszPath && m_pMixFiles[0] && m_pMixFiles[1];
  FileStates mixStates;
  if (bMix) pFile = m_pMixFiles[m_nMixIndex];
  auto stopAsked = [&] {
    return m_bStopRequested || (bMix && m_pMixWnds[1] && m_pMixWnds[1]->m_bStopRequested);
  };
  states.Take(pFile);

  for (;;) {
    // ---- one pass
    const int nRate = m_nSampleRate;
    const int nDelayFrames = int(LONGLONG(nRate) * host.GetResponseDelay() / 1000);
    if (waveOutGetNumDevs() == 0) {
      ErrorBoxId(IDS_NO_PLAY_DEVICE);
      return;
    }
    pFile->ReadHeader();
    const int nLength = pFile->GetLength();
    int first = nFirst < 0 ? 0 : nFirst;
    // The frame at last is not played; a last that is negative or past the end plays to the end.
    int last = nLast < 0 || nLast > nLength ? nLength : nLast;
    if (first >= last) return;

    const CWaveHeader header = pFile->Header();
    WAVEFORMATEX fmt = {};
    header.GetFormat(fmt);
    fmt.cbSize = 0;
    const int fileAlign = std::max<int>(1, header.m_nBlockAlign);
    const int view = lpszPath ? 0 : GetChannelView();
    if (header.m_nChannels == 2 && view != 0) {
      fmt.nChannels = 1;
      fmt.nAvgBytesPerSec /= 2;
      fmt.nBlockAlign /= 2;
    }
    const int outAlign = std::max<int>(1, fmt.nBlockAlign);
    const int sampleBytes = header.m_wBitsPerSample == 8 ? 1 : 2;

    // A block holds at least one frame, whatever the rate and the buffers per second.
    int buffersPerSecond = lpszPath ? 5 : std::max(1, host.GetPlayBuffersPerSecond());
    LONGLONG blockSize = LONGLONG(fileAlign) * nRate / buffersPerSecond;
    if (blockSize > 65535) blockSize = 64000;
    const int framesPerBlock = std::max<int>(1, int(blockSize / fileAlign));
    const size_t blockBytes = size_t(framesPerBlock) * fileAlign;

    // The blocks are taken before the device is opened: without them there is nothing to undo.
    std::vector<BYTE> buffers[kBlocks];
    WAVEHDR headers[kBlocks] = {};
    try {
      for (int i = 0; i < kBlocks; ++i) {
        buffers[i].assign(blockBytes, 0);
        headers[i].lpData = reinterpret_cast<LPSTR>(buffers[i].data());
        headers[i].dwBufferLength = DWORD(blockBytes);
      }
    } catch (const std::bad_alloc&) {
      ErrorBoxId(IDS_OUT_OF_MEMORY);
      m_bPlayFlag = FALSE;
      return;
    }

    HWND hCallback = pOwner      ? pOwner->GetSafeHwnd()
                     : m_hWnd    ? m_hWnd
                     : pProgress ? pProgress->m_hWnd
                                 : nullptr;
    HWAVEOUT hwo = nullptr;
    MMRESULT rc = waveOutOpen(&hwo, UINT(host.GetPlayDevice()), &fmt, DWORD_PTR(hCallback), 0,
                              CALLBACK_WINDOW | WAVE_ALLOWSYNC);
    if (rc != MMSYSERR_NOERROR) {
      MciErrorBox(rc);
      return;
    }
    m_hWaveOut = hwo;
    BOOL bSync = m_bSyncOn;
    const int nSavedCursor = m_nCursor;
    if (!lpszPath) m_bSyncOn = FALSE;
    if (hCallback) ::SetCapture(hCallback);

    int next = first, remaining = last - first, queued = 0, played = 0, position = first;
    int listPos = 2;
    BOOL done = FALSE, stopped = FALSE, restart = FALSE, keepPosition = FALSE;
    m_bPlayFlag = remaining >= 1;
    const int visibleFirst = m_nFirstVisible;
    const int visibleLast =
      m_hWnd ? int(std::min<LONGLONG>(
                 INT_MAX, m_nFirstVisible + LONGLONG(m_nClientWidth - m_nLeftMargin - 2) * m_nResolution))
             : visibleFirst;

    // The play indicator in the left margin (in mix mode one in each window, shown in the one heard)
    // and the LED of the button bar.
    CStatic indicators[2];
    HBITMAP hIndicator = nullptr;
    auto makeIndicator = [&](CWaveWnd* pWnd, CStatic& indicator, BOOL bShow) {
      if (!pWnd || !pWnd->m_hWnd) return;
      const int h = pWnd->m_nClientHeight;
      int y = h > 80 ? (h - pWnd->m_nBottomMargin) / 2 - 8 : (h - 20) / 2 + 12;
      if (!indicator.Create("", 0x5000020E, CRect(32, y, 42, y + 17), pWnd, IDC_PLAY_INDICATOR)) return;
      if (!hIndicator)
        hIndicator = ::LoadBitmapA(OrvaGetInstanceHandle(), MAKEINTRESOURCE(IDB_PLAY_INDICATOR));
      indicator.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(hIndicator));
      if (!bShow) indicator.ShowWindow(SW_HIDE);
    };
    if (bMix) {
      makeIndicator(m_pMixWnds[0], indicators[0], m_nMixIndex == 0);
      makeIndicator(m_pMixWnds[1], indicators[1], m_nMixIndex == 1);
    } else if (!lpszPath) {
      makeIndicator(this, indicators[0], TRUE);
    }
    CPlayLed led(lpszPath ? nullptr : host.GetButtonBar());
    int lastQueuedFrames = 0;

    auto fill = [&](int i) {
      BYTE* p = buffers[i].data();
      int n = std::min(framesPerBlock, remaining);
      int got = 0;
      if (n > 0 && pFile->Seek(next, 0) >= 0) got = std::max(0, pFile->Read(p, n));
      // A short read ends the range instead of queueing empty blocks for ever.
      remaining = got < n ? 0 : remaining - got;
      if (remaining < 1) m_bPlayFlag = FALSE;
      for (auto& filter : m_playFilters) filter.first(this, p, next, next + got, filter.second);
      if (!lpszPath) ApplyClickMarkers(p, got, next, fileAlign);
      if (outAlign != fileAlign) {
        for (int j = 0; j < got; ++j)
          std::memmove(p + size_t(j) * sampleBytes, p + size_t(2 * j + 2 - view) * sampleBytes, sampleBytes);
      }
      headers[i].dwBufferLength = DWORD(got * outAlign);
      next += got;
      lastQueuedFrames = got;
      if (!m_bPlayFlag && pRangeList && pRangeList[listPos] >= 0) {
        m_bPlayFlag = TRUE;
        next = pRangeList[listPos];
        remaining = pRangeList[listPos + 1] - pRangeList[listPos];
        position = next;
        listPos += 2;
      }
      return got;
    };
    auto showPosition = [&]() {
      if (lpszPath) {
        int percent = last > first ? int(double(position - first) * 100.0 / double(last - first)) : 100;
        if (pProgress && pProgress->m_hWnd) {
          if (pProgress->SetPercent(percent, FALSE)) {
            waveOutReset(hwo);
            m_bPlayFlag = FALSE;
          }
          pProgress->UpdateWindow();
        }
        return;
      }
      if (!m_hWnd) return;
      BOOL bImmediate = m_bImmediateLineUpdate;
      m_bImmediateLineUpdate = FALSE;
      CChartWnd::SetCursor(position, bFollow, 1, 1);
      m_bImmediateLineUpdate = bImmediate;
      UpdateWindow();
      CSetFrameDlg::NotifyCursorMoved(this, m_nCursor);
      host.SetPlayMark(m_nCursor);
      led.Show(std::max(visibleFirst, position) < std::min(position + lastQueuedFrames, visibleLast));
    };

    for (int i = 0; i < kBlocks && m_bPlayFlag; ++i) {
      int got = fill(i);
      ++queued;
      if (i == 0) {
        position = first + got / 2;
        showPosition();
      }
    }
    PumpMessages();
    // A close or another tool may have stopped the request while the first blocks were read.
    if (stopAsked()) {
      m_bPlayFlag = FALSE;
      stopped = TRUE;
      queued = 0;
    }
    for (int i = 0; i < queued; ++i) {
      waveOutPrepareHeader(hwo, &headers[i], sizeof(WAVEHDR));
      waveOutWrite(hwo, &headers[i], sizeof(WAVEHDR));
    }
    if (queued == 0) done = TRUE;

    while (!done) {
      MSG msg;
      if (!::PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE) &&
          !::PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE) &&
          !::PeekMessage(&msg, nullptr, WM_RBUTTONDOWN, WM_RBUTTONUP, PM_REMOVE) &&
          !::PeekMessage(&msg, nullptr, MM_WOM_CLOSE, MM_WIM_OPEN, PM_REMOVE)) {
        // Only the progress dialog is repainted while a named file plays.
        if (pProgress && pProgress->m_hWnd &&
            ::PeekMessage(&msg, pProgress->m_hWnd, WM_PAINT, WM_PAINT, PM_REMOVE)) {
          ::DispatchMessage(&msg);
          continue;
        }
        ::WaitMessage();
        continue;
      }
      switch (msg.message) {
        case WM_KEYDOWN:
          if (msg.wParam == VK_SPACE || msg.wParam == VK_ESCAPE) {
            waveOutReset(hwo);
            m_bPlayFlag = FALSE;
            stopped = TRUE;
            if (msg.wParam == VK_ESCAPE) keepPosition = TRUE;
          } else if (msg.wParam == VK_TAB && bMix) {
            // The other file from the next block on, at the same frames.
            if (indicators[m_nMixIndex].m_hWnd) indicators[m_nMixIndex].ShowWindow(SW_HIDE);
            m_nMixIndex = WORD(1 - m_nMixIndex);
            pFile = m_pMixFiles[m_nMixIndex];
            if (m_nMixIndex == 1) {
              states.Release();
              mixStates.Take(pFile);
            } else {
              mixStates.Release();
              states.Take(pFile);
            }
            if (indicators[m_nMixIndex].m_hWnd) indicators[m_nMixIndex].ShowWindow(SW_SHOW);
            if (m_pMixWnds[m_nMixIndex] && m_pMixWnds[m_nMixIndex]->m_hWnd) {
              m_pMixWnds[m_nMixIndex]->Invalidate();
              m_pMixWnds[m_nMixIndex]->UpdateWindow();
            }
          } else if (msg.wParam == VK_RETURN && !lpszPath) {
            // A numbered marker where the user heard the sound, allowing for the response delay.
            m_numberedMarkers.push_back(std::max(0, position - nDelayFrames));
            UpdateOverview();
          }
          break;
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDOWN:
          if (msg.message == WM_RBUTTONDOWN) keepPosition = TRUE;
          waveOutReset(hwo);
          m_bPlayFlag = FALSE;
          stopped = TRUE;
          // The button bar's Play button starts the request again.
          if (!lpszPath && IsOnPlayButton(msg)) restart = TRUE;
          break;
        case MM_WOM_DONE: {
          if (HWAVEOUT(msg.wParam) != hwo) break;
          WAVEHDR* pHdr = reinterpret_cast<WAVEHDR*>(msg.lParam);
          int i = int(pHdr - headers);
          if (i < 0 || i >= kBlocks) break;
          waveOutUnprepareHeader(hwo, pHdr, sizeof(WAVEHDR));
          ++played;
          position += int(pHdr->dwBufferLength / outAlign);
          if (m_bPlayFlag && !stopped) {
            fill(i);
            waveOutPrepareHeader(hwo, pHdr, sizeof(WAVEHDR));
            waveOutWrite(hwo, pHdr, sizeof(WAVEHDR));
            ++queued;
          }
          if ((!m_bPlayFlag || stopped) && played == queued) done = TRUE;
          if (!stopped && position < last) showPosition();
          break;
        }
        default:
          break;
      }
      if (stopAsked() && !stopped) {
        waveOutReset(hwo);
        m_bPlayFlag = FALSE;
        stopped = TRUE;
        if (played == queued) done = TRUE;
      }
    }

    // ---- end of the pass
    waveOutReset(hwo);
    for (auto& h : headers)
      if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(hwo, &h, sizeof(WAVEHDR));
    rc = waveOutClose(hwo);
    if (rc != MMSYSERR_NOERROR) MciErrorBox(rc);
    m_hWaveOut = nullptr;
    if (hCallback && ::GetCapture() == hCallback) ::ReleaseCapture();
    if (!lpszPath) {
      m_bSyncOn = bSync;
      if (keepPosition) {
        UpdateCursorLine();
        if (m_bCursorInView)
          Synchronize(syncCursor);
        else
          CenterOnCursor();
      } else {
        CChartWnd::SetCursor(nSavedCursor, bFollow, 1, 1);
      }
      Synchronize(syncMarkers);
      Invalidate();
    }
    led.Show(FALSE);
    for (CStatic& indicator : indicators)
      if (indicator.m_hWnd) indicator.DestroyWindow();
    if (hIndicator) ::DeleteObject(hIndicator);
    m_bPlayFlag = FALSE;
    if (!((!stopped && s_bLoop && bLoopable) || restart)) break;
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
  Play(GetBlockStart(), GetBlockEnd(), nullptr, nullptr, nullptr, FALSE, TRUE, nullptr, FALSE);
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
  SetCursor(int((LONGLONG(nStart) + end) / 2), 1, 1, 1);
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
  SetBlock(first, last, 0, 1);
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
  float h = float(m_nSampleRate) * GetChartHost().GetLocalPlayTime() / 2.0f;
  int list[5] = {std::max(0, int(float(nFirst) - h)), nFirst, nLast,
                 int(std::min<double>(double(float(nLast) + h), GetLength() - 1)), -1};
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
