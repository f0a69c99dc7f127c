/*
 * Records from a wave input device into a wave file and plays the file back, with level meters,
 * clip lamps and a position counter. Both directions run on window messages: the devices are
 * opened with this dialog as callback, and OnWimData or OnWomDone measures each finished buffer
 * and puts it to use again. m_nPosition and m_nLength, counted in frames, are shared by recording,
 * playback and the tape buttons. Each direction closes the other before it opens its own device.
 * CloseInput gives the file header its final sizes, so it comes before playback and before the
 * dialog ends.
 */
#include "shell/RecordDlg.h"

#include "platform/afxwin/Dc.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"
#include "platform/base/TemporaryChange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Indexed by the level that LevelOfPeak returns, 0 first, so the order must match its thresholds.
const UINT kLevelBitmaps[CRecordDlg::kLevels] = {159, 160, 161, 162, 163, 164, 165, 166, 167, 194, 272, 271};
const int kMeterHeight = 146;
const int kMeterWidth = 24;
// Pixels between the peak mark positions of neighbouring levels.
const int kLevelStep = 13;
// The controls whose places the mono layout changes, in the order of m_rcInitial.
const int kLayoutIds[6] = {IDC_METER_LEFT, IDC_METER_RIGHT, IDC_CLIP_LEFT,
                           IDC_CLIP_RIGHT, IDC_SCALE_LEFT,  IDC_SCALE_RIGHT};
// Enabled and disabled together by EnableFormatControls.
const int kFormatIds[] = {IDC_RATE_11,         IDC_RATE_22,         IDC_RATE_44,
                          IDC_RATE_OTHER,      IDC_RATE_OTHER_EDIT, IDC_CHANNELS_MONO,
                          IDC_CHANNELS_STEREO, IDC_BITS_8,          IDC_BITS_16};
// Device messages seen while the program runs; their low two bits pace the text updates.
unsigned g_nInputMessages = 0;
unsigned g_nOutputMessages = 0;

}  // namespace

// A reference, not a copy: what OnCancel assigns goes straight into the remembered choices.
CRecordDlg::Format& CRecordDlg::s_newFormat = RememberedChoices().newRecordFormat;

BEGIN_MESSAGE_MAP(CRecordDlg, COwnerDialog)
ON_BN_CLICKED(IDC_TAPE_RECORD, OnRecordButton)
ON_BN_CLICKED(IDC_TAPE_STOP, OnStop)
ON_BN_CLICKED(IDC_TAPE_PAUSE, OnPause)
ON_BN_CLICKED(IDC_TAPE_PLAY, OnPlay)
ON_COMMAND_RANGE(IDC_RATE_11, IDC_BITS_16, OnFormatCommand)
ON_COMMAND_RANGE(IDC_RATE_OTHER, IDC_RATE_OTHER, OnFormatCommand)
ON_BN_CLICKED(IDC_CLIP_LEFT, OnResetClip)
ON_BN_CLICKED(IDC_CLIP_RIGHT, OnResetClip)
ON_BN_CLICKED(IDC_METER_LEFT, OnResetPeak)
ON_BN_CLICKED(IDC_METER_RIGHT, OnResetPeak)
ON_MESSAGE(MM_WIM_DATA, OnWimData)
ON_MESSAGE(MM_WOM_DONE, OnWomDone)
ON_WM_TIMER()
END_MESSAGE_MAP()

// ---- pure parts

int CRecordDlg::GetDeviceBufferBytes(int nBlockAlign, int nRate, int nBuffersPerSecond)
{
  // One buffer's share of a second, multiplied in 64 bits so that a large typed rate cannot
  // overflow. Frame size 4 at 44100 Hz with 10 buffers per second gives 17640, cut to 17408, a
  // multiple of 256. That step holds whole frames for the frame sizes 1, 2 and 4 that StartInput
  // can set.
  LONGLONG n = LONGLONG(std::max(nBlockAlign, 1)) * std::max(nRate, 0) / std::max(nBuffersPerSecond, 1);
  if (n > 65535) return 64000;
  // Never below one step: a buffer of 0 bytes would record and play nothing.
  return std::max(int(n & ~LONGLONG(255)), 256);
}

// Turns a peak into a meter level from 0 to 11 by the first threshold its decibel value exceeds. A
// peak of 16383 is about -6.1 dB against 33000; it fails -3 and -6 but exceeds -9 at index 2, so
// the level is 9. The added 1 keeps the logarithm defined for silence, which comes out near -90 dB
// and gives level 0.
int CRecordDlg::LevelOfPeak(int nPeak)
{
  static const float kThresholds[kLevels] = {-3, -6, -9, -12, -15, -20, -35, -40, -50, -60, -80, -100};
  if (nPeak > 32000) return 11;
  float fDb = 20.0f * std::log10((float(std::max(nPeak, 0)) + 1.0f) / 33000.0f);
  for (int i = 0; i < kLevels; ++i)
    if (fDb > kThresholds[i]) return 11 - i;
  return 0;
}

void CRecordDlg::Measure(const BYTE* pData, int nFrames, int nChannels, BOOL b8Bit, BOOL bFake, int* pLevel,
                         BOOL* pClip)
{
  // The fake meter looks at every 128th frame in mono and every 64th in stereo, which costs less
  // but can miss a short peak.
  const int nStride = bFake ? (nChannels == 1 ? 128 : 64) : 1;
  for (int c = 0; c < nChannels; ++c) {
    int nLargest = INT_MIN, nSmallest = INT_MAX;
    // Runs from the last frame backwards, so the newest frame is looked at even with a wide
    // stride.
    for (int f = nFrames - 1; f >= 0; f -= nStride) {
      int s = b8Bit
                ? int(pData[f * nChannels + c])
                : int(int16_t(pData[(f * nChannels + c) * 2] | (pData[(f * nChannels + c) * 2 + 1] << 8)));
      nLargest = std::max(nLargest, s);
      nSmallest = std::min(nSmallest, s);
    }
    int nPeak = 0;
    // With no frames the extremes still hold INT_MIN and INT_MAX, which must not reach abs; the
    // peak stays 0.
    if (nFrames > 0) {
      // 8-bit samples are unsigned around 128 and are scaled by 256 to the 16-bit range, so a
      // deviation of 126 gives 32256 and counts as clipping while 125 gives 32000 and does not.
      // For 16 bits the added 1 turns -32768 into a peak of 32767.
      if (b8Bit)
        nPeak = std::min(std::max(std::abs(nLargest - 128), std::abs(nSmallest - 128)), 127) * 256;
      else
        nPeak = std::max(std::abs(nLargest), std::abs(nSmallest + 1));
    }
    nPeak = std::max(nPeak, 0);
    pClip[c] = nPeak > 32000;
    pLevel[c] = LevelOfPeak(nPeak);
  }
}

CString CRecordDlg::FormatCounter(int nPosition, int nLength, int nRate)
{
  long p = nPosition;
  // At the end the counter shows the second of the last frame: position 88200 of 88200 at 44100 Hz
  // reads 00:00:01, not 00:00:02.
  if (p >= nLength && p > 0) --p;
  long t = nRate > 0 ? p / nRate : 0;
  long h = t / 3600, m = t / 60 % 60, s = t % 60;
  CString text;
  text.Format("%1ld%1ld:%1ld%1ld:%1ld%1ld", h / 10 % 10, h % 10, m / 10, m % 10, s / 10, s % 10);
  return text;
}

namespace {

// The wide form prints the byte count in 64 bits and serves the free disk space; minutes are not
// split into hours.
CString FormatBytesAndTime(LONGLONG nBytes, LONGLONG nSeconds, BOOL bWide)
{
  long m = long(nSeconds / 60), s = long(nSeconds % 60);
  CString text;
  if (bWide)
    text.Format("%10lld bytes (%3ld:%1ld%1ld)", nBytes, m, s / 10, s % 10);
  else
    text.Format("%10ld bytes (%3ld:%1ld%1ld)", long(nBytes), m, s / 10, s % 10);
  return text;
}

// The RIFF and data sizes of a wave file whose data at nOffset runs to the end of the file (in
// whole frames).
void WriteFinalSizes(LPCSTR lpszPath, int nOffset, int nAlign)
{
  CDiskFile file;
  if (!file.Open(lpszPath, DISKFILE_MODE_READWRITE)) return;
  LONGLONG nSize = file.GetSize64();
  // An incomplete last frame is left out of the data size. With data at 44, a file of 1047 bytes
  // and frames of 4, the data size is 1000 and the RIFF size 1039.
  DWORD dwData = DWORD(std::max<LONGLONG>(nSize - nOffset, 0) / nAlign * nAlign);
  DWORD dwRiff = DWORD(std::max<LONGLONG>(nSize - 8, 0));
  // RIFF files store their sizes with the lowest byte first.
  BYTE riff[4], data[4];
  for (int i = 0; i < 4; ++i) {
    riff[i] = BYTE(dwRiff >> (8 * i));
    data[i] = BYTE(dwData >> (8 * i));
  }
  // The RIFF size sits at byte 4 and the data size in the four bytes just before the samples;
  // every other header byte is left as it is.
  if (file.Seek(4, FILE_BEGIN) != -1) file.Write(riff, 4);
  if (file.Seek(nOffset - 4, FILE_BEGIN) != -1) file.Write(data, 4);
  file.Close();
}

}  // namespace

// ---- construction

CRecordDlg::CRecordDlg(LPCSTR lpszPath, CWaveWnd* pWnd, BOOL bNewFile, BOOL bFullPath,
                       const CRecordSettings& settings)
    : COwnerDialog(IDD_RECORD, pWnd, TRUE, 0, nullptr),
      m_pWnd(pWnd),
      m_strPath(lpszPath),
      m_settings(settings),
      m_bNewFile(bNewFile),
      m_bFullPath(bFullPath),
      m_clip{CImageButton(192, 193), CImageButton(192, 193)}
{
  m_nHelpId = 20044;
  UINT nMode = DISKFILE_MODE_READWRITE | (FileExists(lpszPath) ? 0 : DISKFILE_MODE_CREATE);
  // If the file cannot be opened, the constructor stops here, before the format is read and the
  // meter pictures are loaded.
  if (!m_file.Open(lpszPath, nMode)) return;
  m_nFreeBytes = GetDiskFreeBytes(lpszPath);
  m_file.GetHeader(m_format);
  if (bNewFile) {
    m_bMono = s_newFormat.bMono;
    m_nRate = s_newFormat.nRate;
    m_nOtherRate = s_newFormat.nOtherRate;
    m_nBits = s_newFormat.nBits;
  } else {
    m_bMono = m_format.m_nChannels == 1;
    m_nRate = m_nOtherRate = int(m_format.m_nSamplesPerSec);
    m_nBits = m_format.m_wBitsPerSample;
    m_nLength = m_file.GetLength();
  }
  // An existing file already has a format that new sound must share, so its format controls are
  // locked from the start.
  m_bFormatLocked = !bNewFile;
  for (int i = 0; i < kLevels; ++i) m_levelBitmaps[i].LoadBitmap(kLevelBitmaps[i]);
  m_peakBitmap.LoadBitmap(392);
}

// The devices are closed here because the driver may still hold pointers to the buffers, which are
// members and vanish with the dialog.
CRecordDlg::~CRecordDlg()
{
  if (m_hWaveIn) CloseInput();
  if (m_hWaveOut) StopPlayback();
  DiscardDeviceMessages(MM_WOM_DONE);
  DiscardDeviceMessages(MM_WIM_DATA);
}

BOOL CRecordDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  CRect rc;
  GetWindowRect(&rc);
  SetWindowPos(nullptr, rc.left, 85, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The stereo places are noted before OnFormatChanged moves anything, in client coordinates
  // because MoveWindow expects those for child windows. Later layouts start from them, so repeated
  // switching does not drift.
  for (int i = 0; i < 6; ++i) {
    HWND hCtl = ::GetDlgItem(m_hWnd, kLayoutIds[i]);
    ::GetWindowRect(hCtl, &m_rcInitial[i]);
    ScreenToClient(&m_rcInitial[i]);
  }
  m_nHalfMeterDistance = (m_rcInitial[1].left - m_rcInitial[0].left) / 2;
  int nRateId = m_nRate == 11025   ? IDC_RATE_11
                : m_nRate == 22050 ? IDC_RATE_22
                : m_nRate == 44100 ? IDC_RATE_44
                                   : IDC_RATE_OTHER;
  if (nRateId == IDC_RATE_OTHER) m_nOtherRate = m_nRate;
  CheckRadioButton(IDC_RATE_11, IDC_RATE_OTHER, nRateId);
  SetItemInt(IDC_RATE_OTHER_EDIT, m_nOtherRate);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RATE_OTHER_EDIT), nRateId == IDC_RATE_OTHER);
  CheckRadioButton(IDC_BITS_8, IDC_BITS_16, m_nBits == 8 ? IDC_BITS_8 : IDC_BITS_16);
  CheckRadioButton(IDC_CHANNELS_MONO, IDC_CHANNELS_STEREO, m_bMono ? IDC_CHANNELS_MONO : IDC_CHANNELS_STEREO);
  // Must come before the next call, since OnFormatChanged returns at once while the flag is down.
  m_bInitialised = TRUE;
  OnFormatChanged();
  ShowLength();
  ShowCounter();
  if (m_bFormatLocked) EnableFormatControls(FALSE);
  CString strCaption;
  if (m_bFullPath)
    strCaption.Format(LoadProgramString(5149), (LPCSTR)m_strPath);
  else {
    CString strName = GetFileName(m_strPath), strFull = GetFileNameWithExt(m_strPath);
    strCaption.Format(LoadProgramString(5150), (LPCSTR)strName, (LPCSTR)strFull.Mid(strName.GetLength()));
  }
  SetWindowText(strCaption);
  for (int c = 0; c < 2; ++c) {
    m_clip[c].Attach(::GetDlgItem(m_hWnd, c ? IDC_CLIP_RIGHT : IDC_CLIP_LEFT));
    m_clip[c].SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
  }
  return TRUE;
}

// ---- format

BOOL CRecordDlg::ReadRate(int& nRate)
{
  if (IsDlgButtonChecked(IDC_RATE_11)) {
    nRate = 11025;
  } else if (IsDlgButtonChecked(IDC_RATE_22)) {
    nRate = 22050;
  } else if (IsDlgButtonChecked(IDC_RATE_44)) {
    nRate = 44100;
  } else {
    BOOL bTextFollows = FALSE;
    int nValue = GetItemInt(IDC_RATE_OTHER_EDIT, &bTextFollows);
    // Zero, a negative number or trailing text is refused with a message, and the caller's rate is
    // left unchanged. Callers may therefore divide by the rate after success.
    if (nValue <= 0 || bTextFollows) {
      ErrorBoxId(5338);
      return FALSE;
    }
    // A valid typed rate is also remembered, so it returns to the edit field after a fixed rate
    // was chosen.
    nRate = m_nOtherRate = nValue;
  }
  return TRUE;
}

BOOL CRecordDlg::ReadFormatControls()
{
  // The rate is read first because it alone can fail; a failure then leaves channels and bits
  // untouched too.
  if (!ReadRate(m_nRate)) return FALSE;
  m_bMono = IsDlgButtonChecked(IDC_CHANNELS_MONO) != 0;
  m_nBits = IsDlgButtonChecked(IDC_BITS_8) ? 8 : 16;
  return TRUE;
}

void CRecordDlg::EnableFormatControls(BOOL bEnable)
{
  for (int nID : kFormatIds) ::EnableWindow(::GetDlgItem(m_hWnd, nID), bEnable);
  // The loop has enabled the rate field as well, but it may only be open while "Other" is chosen.
  if (bEnable && !IsDlgButtonChecked(IDC_RATE_OTHER))
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RATE_OTHER_EDIT), FALSE);
}

void CRecordDlg::OnFormatCommand(UINT)
{
  OnFormatChanged();
}

void CRecordDlg::OnFormatChanged()
{
  if (!m_bInitialised) return;
  HWND hOther = ::GetDlgItem(m_hWnd, IDC_RATE_OTHER);
  BOOL bOther = IsDlgButtonChecked(IDC_RATE_OTHER) != 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RATE_OTHER_EDIT), bOther && ::IsWindowEnabled(hOther));
  // When a fixed rate is chosen, a valid number in the field is kept for later and invalid text is
  // replaced by the last good one.
  if (!bOther) {
    BOOL bTextFollows = FALSE;
    int nValue = GetItemInt(IDC_RATE_OTHER_EDIT, &bTextFollows);
    if (nValue > 0 && !bTextFollows) m_nOtherRate = nValue;
    SetItemInt(IDC_RATE_OTHER_EDIT, m_nOtherRate);
  }
  int nRate = 0;
  if (!ReadRate(nRate)) return;
  BOOL bMono = IsDlgButtonChecked(IDC_CHANNELS_MONO) != 0;
  int nChannels = bMono ? 1 : 2;
  int nBytesPerFrame = IsDlgButtonChecked(IDC_BITS_8) ? nChannels : 2 * nChannels;
  // Remaining time is free bytes over bytes per second. 1764000000 free bytes in 16-bit stereo at
  // 44100 Hz, 176400 per second, last 10000 seconds, shown as 166:40.
  CString text = FormatBytesAndTime(m_nFreeBytes, m_nFreeBytes / (LONGLONG(nBytesPerFrame) * nRate), TRUE);
  SetDlgItemText(IDC_RECORD_FREE, text);
  // Mono shows one meter, centred between the two stereo places.
  int nShift = bMono ? m_nHalfMeterDistance : 0;
  // Same order as kLayoutIds. With meters at 20 and 80 the half distance is 30: in mono the left
  // meter, its clip lamp and the left scale move 30 to the right, the right scale 30 to the left.
  const int kShift[6] = {nShift, 0, nShift, 0, nShift, -nShift};
  for (int i = 0; i < 6; ++i) {
    HWND hCtl = ::GetDlgItem(m_hWnd, kLayoutIds[i]);
    const RECT& r = m_rcInitial[i];
    ::MoveWindow(hCtl, r.left + kShift[i], r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_METER_RIGHT), bMono ? SW_HIDE : SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CLIP_RIGHT), bMono ? SW_HIDE : SW_SHOW);
  Invalidate();
}

// ---- input

void CRecordDlg::ShowDeviceError(MMRESULT nError, BOOL bInput)
{
  char text[MAXERRORLENGTH] = "";
  if (bInput)
    waveInGetErrorText(nError, text, sizeof text);
  else
    waveOutGetErrorText(nError, text, sizeof text);
  ErrorBox(text);
}

BOOL CRecordDlg::OpenInput()
{
  // Playback and recording share the file and the position, so playback ends first.
  if (m_hWaveOut) StopPlayback();
  if (waveInGetNumDevs() == 0) {
    ErrorBoxId(5148);
    return FALSE;
  }
  m_nFreeBytes = GetDiskFreeBytes(m_strPath);
  WAVEFORMATEX fmt{};
  fmt.wFormatTag = WAVE_FORMAT_PCM;
  fmt.nChannels = m_format.m_nChannels;
  fmt.nSamplesPerSec = m_format.m_nSamplesPerSec;
  fmt.nAvgBytesPerSec = m_format.m_nAvgBytesPerSec;
  fmt.nBlockAlign = m_format.m_nBlockAlign;
  fmt.wBitsPerSample = m_format.m_wBitsPerSample;
  MMRESULT nResult = waveInOpen(&m_hWaveIn, UINT(m_settings.nRecordDevice), &fmt, DWORD_PTR(m_hWnd), 0,
                                CALLBACK_WINDOW | WAVE_ALLOWSYNC);
  // The handle doubles as the "input is open" mark for the other methods, so it is cleared on
  // failure.
  if (nResult != MMSYSERR_NOERROR) {
    m_hWaveIn = nullptr;
    ShowDeviceError(nResult, TRUE);
    return FALSE;
  }
  int nBytes =
    GetDeviceBufferBytes(fmt.nBlockAlign, int(fmt.nSamplesPerSec), m_settings.nRecordBuffersPerSecond);
  for (Buffer& b : m_input) {
    // Each buffer is prepared and queued before waveInStart, so the device has somewhere to record
    // from the beginning. If memory runs out, CloseInput takes back the buffers already queued.
    try {
      b.data.assign(size_t(nBytes), 0);
    } catch (const std::bad_alloc&) {
      ErrorBoxId(5281);
      CloseInput();
      return FALSE;
    }
    b.hdr = WAVEHDR{};
    b.hdr.lpData = reinterpret_cast<LPSTR>(b.data.data());
    b.hdr.dwBufferLength = DWORD(nBytes);
    waveInPrepareHeader(m_hWaveIn, &b.hdr, sizeof(WAVEHDR));
    waveInAddBuffer(m_hWaveIn, &b.hdr, sizeof(WAVEHDR));
  }
  return TRUE;
}

void CRecordDlg::DiscardDeviceMessages(UINT nMessage)
{
  // Without a window nothing can be waiting for it (and no filter would keep other windows' messages).
  if (!m_hWnd) return;
  MSG msg;
  while (::PeekMessageA(&msg, m_hWnd, nMessage, nMessage, PM_REMOVE)) {
  }
}

BOOL CRecordDlg::CloseInput()
{
  if (!m_hWaveIn) return TRUE;
  // The order matters: the reset makes the driver return every buffer, their waiting messages are
  // removed because they point to headers about to be cleared, and only returned buffers may be
  // unprepared and freed. The device closes last.
  waveInReset(m_hWaveIn);
  DiscardDeviceMessages(MM_WIM_DATA);
  for (Buffer& b : m_input) {
    if (b.hdr.dwFlags & WHDR_PREPARED) waveInUnprepareHeader(m_hWaveIn, &b.hdr, sizeof(WAVEHDR));
    b.hdr = WAVEHDR{};
    std::vector<BYTE>().swap(b.data);
  }
  MMRESULT nResult = waveInClose(m_hWaveIn);
  if (nResult != MMSYSERR_NOERROR) {
    ShowDeviceError(nResult, TRUE);
    return FALSE;
  }
  // The recording is final: the header gets the sizes of what was written. A failed write leaves
  // the file object refusing every transfer, so the sizes then go in through a plain opening.
  if (m_file.IsOk()) {
    m_file.GetLength();
    m_file.FlushHeader();
  } else {
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    // The offset is taken before the file object is closed, as WriteFinalSizes needs it to find
    // the data size field.
    const int nOffset = m_file.GetDataOffset();
    m_file.Close();
    WriteFinalSizes(m_strPath, nOffset, std::max<int>(m_format.m_nBlockAlign, 1));
    // Opened again so that the dialog can go on playing and recording after a failed write.
    m_file.Open(m_strPath, DISKFILE_MODE_READWRITE);
  }
  m_hWaveIn = nullptr;
  return TRUE;
}

BOOL CRecordDlg::StartInput()
{
  // The chosen format goes into the file header and into m_format before OpenInput, which copies
  // m_format for the device. 16-bit stereo at 44100 Hz gives a frame size of 4 and 176400 bytes
  // per second.
  if (!m_bArmed) {
    if (!ReadFormatControls()) return FALSE;
    m_file.GetHeader(m_format);
    m_format.m_nChannels = WORD(m_bMono ? 1 : 2);
    m_format.m_wBitsPerSample = WORD(m_nBits);
    m_format.m_nBlockAlign = WORD(m_format.m_nChannels * m_nBits / 8);
    m_format.m_nSamplesPerSec = DWORD(m_nRate);
    m_format.m_nAvgBytesPerSec = DWORD(m_format.m_nBlockAlign) * DWORD(m_nRate);
    m_file.SetHeader(m_format);
  }
  if (m_hWaveIn) CloseInput();
  if (!OpenInput()) return FALSE;
  // Both flags are set here; OnPause clears m_bArmed again when it only wants to monitor.
  m_bInputRunning = TRUE;
  m_bArmed = TRUE;
  for (int nID : {IDC_TAPE_REWIND, IDC_TAPE_PLAY, IDC_TAPE_FORWARD})
    ::EnableWindow(::GetDlgItem(m_hWnd, nID), FALSE);
  return waveInStart(m_hWaveIn) == MMSYSERR_NOERROR;
}

void CRecordDlg::StopInput()
{
  // Cleared first, so a buffer that arrives late no longer moves the meters.
  m_bInputRunning = FALSE;
  m_bArmed = FALSE;
  SetClipIndicators(FALSE, FALSE, FALSE);
  m_nPeakLevel[0] = m_nPeakLevel[1] = 0;
  DrawMeters(0, 0);
  for (int nID : {IDC_TAPE_REWIND, IDC_TAPE_PLAY, IDC_TAPE_FORWARD})
    ::EnableWindow(::GetDlgItem(m_hWnd, nID), TRUE);
  Invalidate();
  // The device stops but stays open. waveInStop hands back the partly filled buffer, and OnWimData
  // can still write it because m_bWriting is not touched here.
  if (m_hWaveIn) waveInStop(m_hWaveIn);
  ShowCounter();
  ShowLength();
  UpdateWindow();
}

LRESULT CRecordDlg::OnWimData(WPARAM wParam, LPARAM lParam)
{
  auto* pwh = reinterpret_cast<LPWAVEHDR>(lParam);
  // Skips messages of a device that has been closed or replaced, and headers the driver has not
  // finished.
  if (!m_hWaveIn || HWAVEIN(wParam) != m_hWaveIn || !pwh || !(pwh->dwFlags & WHDR_DONE)) return 0;
  // The last buffer after a stop may be partly filled, so the frame count comes from the recorded
  // bytes, not from the buffer size.
  const int nAlign = std::max<int>(m_format.m_nBlockAlign, 1);
  const int nFrames = int(pwh->dwBytesRecorded) / nAlign;
  Measure(reinterpret_cast<const BYTE*>(pwh->lpData), nFrames, m_format.m_nChannels,
          m_format.m_wBitsPerSample == 8, m_settings.bFakeVU, m_nMeasuredLevel, m_bMeasuredClip);
  if (m_bWriting && nFrames > 0) {
    int nWritten;
    {
      CStoredSamplesScope stored(&m_file);
      TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
      // Writing starts at the current position, so recording in the middle of a file replaces what
      // was there.
      m_file.Seek(m_nPosition, FILE_BEGIN);
      nWritten = m_file.Write(pwh->lpData, nFrames);
    }
    // A short write usually means a full disk. CloseInput comes first because it repairs the
    // header and reopens the file, so GetLength works again; the position then advances by what
    // was written, and OnStop resets the buttons.
    if (nWritten < nFrames) {
      m_bWriting = FALSE;
      CloseInput();
      m_bWriting = TRUE;
      m_nLength = m_file.GetLength();
      m_nPosition = std::min(m_nPosition + std::max(nWritten, 0), m_nLength);
      ErrorBoxId(5017);
      OnStop();
      return 0;
    }
  }
  // The buffer goes back to the device only now, after measuring and writing, because the driver
  // will overwrite its contents.
  waveInUnprepareHeader(m_hWaveIn, pwh, sizeof(WAVEHDR));
  waveInPrepareHeader(m_hWaveIn, pwh, sizeof(WAVEHDR));
  waveInAddBuffer(m_hWaveIn, pwh, sizeof(WAVEHDR));
  ++g_nInputMessages;
  if (m_bWriting) {
    m_nPosition += nFrames;
    // Replacing frames inside the file leaves the length alone: position 1000 of 5000 plus 400
    // frames gives 1400 of 5000.
    m_nLength = std::max(m_nLength, m_nPosition);
    // The texts are refreshed on every fourth buffer only, to keep the handling of each buffer
    // short.
    if ((g_nInputMessages & 3) == 0) {
      ShowLength();
      ShowCounter();
    }
  } else if (m_bArmed && (g_nInputMessages & 3) == 0) {
    // Record pause: the Record button blinks.
    m_bBlink = !m_bBlink;
    SetButtonFlat(IDC_TAPE_RECORD, m_bBlink);
    ::RedrawWindow(::GetDlgItem(m_hWnd, IDC_TAPE_RECORD), nullptr, nullptr, RDW_INVALIDATE);
  }
  if (m_bInputRunning) UpdateLevels(m_nMeasuredLevel, m_bMeasuredClip);
  return 0;
}

// ---- meters

void CRecordDlg::UpdateLevels(const int* pLevel, const BOOL* pClip)
{
  // In mono Measure fills the first channel only, so the second entry may be old and is replaced
  // by zero.
  SetClipIndicators(pClip[0], m_bMono ? FALSE : pClip[1], FALSE);
  DrawMeters(pLevel[0], m_bMono ? 0 : pLevel[1]);
}

void CRecordDlg::DrawMeters(int nLeft, int nRight)
{
  int nLevel[2] = {nLeft, nRight};
  for (int c = 0; c < 2; ++c) {
    // A level out of range becomes 11, since it later serves as an index into the level pictures.
    if (nLevel[c] < 0 || nLevel[c] >= kLevels) nLevel[c] = 11;
    if (m_settings.bPeakHold) m_nPeakLevel[c] = std::max(m_nPeakLevel[c], nLevel[c]);
  }
  for (int c = 0; c < (m_bMono ? 1 : 2); ++c) {
    // A meter is repainted only when its level changes; the painting itself happens in
    // DrawOwnerButton, from m_nShownLevel and m_nPeakLevel.
    if (nLevel[c] == m_nShownLevel[c]) continue;
    m_nShownLevel[c] = nLevel[c];
    if (m_hWnd) ::InvalidateRect(::GetDlgItem(m_hWnd, c ? IDC_METER_RIGHT : IDC_METER_LEFT), nullptr, FALSE);
  }
}

void CRecordDlg::SetClipIndicators(BOOL bLeft, BOOL bRight, BOOL bForce)
{
  BOOL bNew[2] = {bLeft, bRight};
  for (int c = 0; c < 2; ++c) {
    BOOL bWas = m_bClip[c];
    // With clipping lock on, a lit lamp ignores new values until bForce is passed, as OnResetClip
    // does on a click. The control is enabled only while such a locked lamp is lit, so there is
    // nothing to click otherwise.
    if (!(m_settings.bClippingLock && m_bClip[c] && !bForce)) m_bClip[c] = bNew[c];
    if (!m_hWnd) continue;
    HWND hCtl = ::GetDlgItem(m_hWnd, c ? IDC_CLIP_RIGHT : IDC_CLIP_LEFT);
    ::EnableWindow(hCtl, m_settings.bClippingLock && m_bClip[c]);
    if (m_bClip[c] != bWas && (c == 0 || !m_bMono))
      ::SendMessageA(hCtl, BM_SETCHECK, m_bClip[c] ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void CRecordDlg::OnResetClip()
{
  SetClipIndicators(FALSE, FALSE, TRUE);
}

void CRecordDlg::OnResetPeak()
{
  m_nPeakLevel[0] = m_nPeakLevel[1] = 0;
  for (int nID : {IDC_METER_LEFT, IDC_METER_RIGHT})
    ::InvalidateRect(::GetDlgItem(m_hWnd, nID), nullptr, FALSE);
}

void CRecordDlg::DrawOwnerButton(int nID, LPDRAWITEMSTRUCT pDis)
{
  COwnerDialog::DrawOwnerButton(nID, pDis);
  if (nID == IDC_METER_LEFT || nID == IDC_METER_RIGHT) {
    // The level picture centred in the meter, then the peak mark.
    int c = nID == IDC_METER_RIGHT;
    const RECT& r = pDis->rcItem;
    int x = r.left + (r.right - r.left - kMeterWidth) / 2;
    int y = r.top + (r.bottom - r.top - kMeterHeight) / 2;
    CDC* pDC = CDC::FromHandle(pDis->hDC);
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    CBitmap* pOld = memory.SelectObject(&m_levelBitmaps[m_nShownLevel[c]]);
    pDC->BitBlt(x, y, kMeterWidth, kMeterHeight, &memory, 0, 0, SRCCOPY);
    if (m_nPeakLevel[c] > 0) {
      memory.SelectObject(&m_peakBitmap);
      // Level 11 puts the mark 2 pixels below the top of the picture (145 - 143), level 1 at 132.
      // Level 0 draws no mark.
      pDC->BitBlt(x + 2, y + 145 - kLevelStep * m_nPeakLevel[c], 20, 2, &memory, 0, 0, SRCCOPY);
    }
    // The old bitmap is selected back before the memory DC goes away, because a member bitmap must
    // not stay selected in it.
    memory.SelectObject(pOld);
    return;
  }
  if (nID != IDC_TAPE_FORWARD && nID != IDC_TAPE_REWIND) return;
  // Rewind and Forward act when they are drawn: at once on the press, then repeated by a timer
  // while held; with Ctrl to the start or the end.
  int i = nID == IDC_TAPE_REWIND;
  BOOL bPressed = (pDis->itemState & ODS_SELECTED) != 0;
  // With Ctrl the jump happens once, on the change from released to pressed; no repeat timer is
  // started.
  if (::GetKeyState(VK_CONTROL) < 0) {
    if (bPressed && !m_bArrowPressed[i]) i ? GoToStart() : GoToEnd();
    m_bArrowPressed[i] = bPressed;
    return;
  }
  // Buttons are also repainted for other reasons, so only a change of the pressed state counts as
  // a press or a release.
  if (bPressed == m_bArrowPressed[i]) return;
  m_bArrowPressed[i] = bPressed;
  if (bPressed) {
    if (!m_nRepeatTimer[i]) {
      StartRepeat(i, 500);
      m_nRepeatTicks[i] = 0;
    }
    i ? StepBack() : StepForward();
  } else {
    StopRepeat(i);
  }
}

void CRecordDlg::StartRepeat(int nIndex, UINT nElapse)
{
  StopRepeat(nIndex);
  for (UINT_PTR nID = 260; nID < 1000; ++nID) {
    // The other button's timer id is skipped, because SetTimer with an id in use would replace
    // that timer.
    if (nID == m_nRepeatTimer[1 - nIndex]) continue;
    if (SetTimer(nID, nElapse)) {
      m_nRepeatTimer[nIndex] = nID;
      return;
    }
  }
}

void CRecordDlg::StopRepeat(int nIndex)
{
  if (m_nRepeatTimer[nIndex]) KillTimer(m_nRepeatTimer[nIndex]);
  m_nRepeatTimer[nIndex] = 0;
}

void CRecordDlg::OnTimer(UINT_PTR nIDEvent)
{
  for (int i = 0; i < 2; ++i) {
    if (!m_nRepeatTimer[i] || nIDEvent != m_nRepeatTimer[i]) continue;
    i ? StepBack() : StepForward();
    // The first tick replaces the 500 ms timer by one of 100 ms: a held button steps at once,
    // after about 500 ms, and then about every 100 ms.
    if (m_nRepeatTicks[i]++ == 0) StartRepeat(i, 100);
    return;
  }
}

// ---- position and texts

void CRecordDlg::SeekToPosition()
{
  m_file.Seek(m_nPosition, FILE_BEGIN);
  ShowCounter();
}

void CRecordDlg::StepForward()
{
  // One step is one second of frames, held within the file: at 44100 Hz, position 60000 of 100000
  // moves to 100000.
  m_nPosition = std::max(std::min(m_nPosition + int(m_format.m_nSamplesPerSec), m_nLength), 0);
  SeekToPosition();
}

void CRecordDlg::StepBack()
{
  m_nPosition = std::max(std::min(m_nPosition - int(m_format.m_nSamplesPerSec), m_nLength), 0);
  SeekToPosition();
}

void CRecordDlg::GoToStart()
{
  m_nPosition = 0;
  SeekToPosition();
}

void CRecordDlg::GoToEnd()
{
  // Stands on the last frame, or at 0 in an empty file.
  m_nPosition = std::max(m_nLength - 1, 0);
  SeekToPosition();
}

void CRecordDlg::ShowCounter()
{
  if (m_hWnd)
    SetDlgItemText(IDC_RECORD_COUNTER, FormatCounter(m_nPosition, m_nLength, int(m_format.m_nSamplesPerSec)));
}

void CRecordDlg::ShowLength()
{
  if (!m_hWnd) return;
  // At least 1, so a header without a rate cannot cause a division by zero.
  int nRate = std::max<int>(int(m_format.m_nSamplesPerSec), 1);
  SetDlgItemText(IDC_RECORD_LENGTH,
                 FormatBytesAndTime(LONGLONG(m_format.m_nBlockAlign) * m_nLength, m_nLength / nRate, FALSE));
  UpdateWindow();
}

// ---- buttons

void CRecordDlg::OnRecordButton()
{
  if (m_bArmed) return;
  if (!StartInput()) return;
  EnableFormatControls(FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TAPE_RECORD), FALSE);
  SetButtonFlat(IDC_TAPE_RECORD, TRUE);
  ::SetFocus(::GetDlgItem(m_hWnd, IDC_TAPE_STOP));
  // Set after StartInput without losing sound: buffers arrive as posted messages, which are
  // handled only after this method returns.
  m_bWriting = TRUE;
  // From now on the file holds sound in this format, so the format controls stay locked even after
  // a stop.
  m_bFormatLocked = TRUE;
}

void CRecordDlg::OnPause()
{
  // The button has four uses: it pauses or resumes playback, pauses or resumes writing during a
  // recording, ends monitoring, or starts monitoring when nothing runs.
  if (m_bPlaying) {
    if (m_bPlaybackPaused)
      waveOutRestart(m_hWaveOut);
    else
      waveOutPause(m_hWaveOut);
    m_bPlaybackPaused = !m_bPlaybackPaused;
  } else if (m_bInputRunning && m_bArmed) {
    m_bWriting = !m_bWriting;
    if (m_bWriting) {
      SetButtonFlat(IDC_TAPE_RECORD, m_bBlink);
      ::InvalidateRect(::GetDlgItem(m_hWnd, IDC_TAPE_RECORD), nullptr, FALSE);
    }
  } else if (m_bInputRunning) {
    StopInput();
    if (!m_bFormatLocked) EnableFormatControls(TRUE);
  } else {
    m_bWriting = FALSE;
    if (StartInput()) EnableFormatControls(FALSE);
    // StartInput has armed the recording; taking that back leaves input running for the meters
    // alone, with no buffer written.
    m_bArmed = FALSE;
  }
}

void CRecordDlg::OnStop()
{
  if (m_bArmed) {
    StopInput();
    SetButtonFlat(IDC_TAPE_RECORD, FALSE);
    for (int nID : {int(IDCANCEL), int(IDC_TAPE_RECORD)}) ::EnableWindow(::GetDlgItem(m_hWnd, nID), TRUE);
    ::InvalidateRect(::GetDlgItem(m_hWnd, IDC_TAPE_RECORD), nullptr, FALSE);
  } else if (m_bInputRunning) {
    // Input that runs unarmed is monitoring, which OnPause ends in its third branch.
    OnPause();
  } else if (m_bPlaying && m_hWaveOut) {
    // Set before the reset, so that OnWomDone does not refill the returned buffers and closes the
    // device after the last one.
    m_bPlaybackEnded = TRUE;
    waveOutReset(m_hWaveOut);
  }
  ShowLength();
}

void CRecordDlg::OnPlay()
{
  if (!m_hWaveOut) StartPlayback();
  if (m_bPlaying) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TAPE_RECORD), FALSE);
}

void CRecordDlg::OnCancel()
{
  OnStop();
  // OnStop leaves the input device open; closing it here puts the final sizes into the file header
  // before the dialog ends.
  if (m_hWaveIn) CloseInput();
  if (m_hWaveOut) StopPlayback();
  // An invalid "Other" value keeps the rate remembered before.
  Format remembered = s_newFormat;
  int nRate = 0;
  if (ReadRate(nRate)) {
    remembered.nRate = nRate;
    remembered.nOtherRate = m_nOtherRate;
  }
  remembered.bMono = IsDlgButtonChecked(IDC_CHANNELS_MONO) != 0;
  remembered.nBits = IsDlgButtonChecked(IDC_BITS_8) ? 8 : 16;
  s_newFormat = remembered;
  EndDialog(IDCANCEL);
}

// ---- playback

BOOL CRecordDlg::QueuePlayBuffer(int nIndex)
{
  Buffer& b = m_output[nIndex];
  const int nAlign = std::max<int>(m_format.m_nBlockAlign, 1);
  int nRead;
  {
    CStoredSamplesScope stored(&m_file);
    // The position counts frames already played and m_nQueuedFrames those still with the device,
    // so their sum is the next frame to read: 10000 played and 8000 queued continue at 18000.
    m_file.Seek(m_nPosition + m_nQueuedFrames, FILE_BEGIN);
    nRead = m_file.Read(b.data.data(), int(b.data.size()) / nAlign);
  }
  if (nRead <= 0) return FALSE;
  m_nQueuedFrames += nRead;
  b.hdr = WAVEHDR{};
  b.hdr.lpData = reinterpret_cast<LPSTR>(b.data.data());
  b.hdr.dwBufferLength = DWORD(nRead * nAlign);
  waveOutPrepareHeader(m_hWaveOut, &b.hdr, sizeof(WAVEHDR));
  waveOutWrite(m_hWaveOut, &b.hdr, sizeof(WAVEHDR));
  ++m_nQueued;
  // A partly filled buffer means the file has ended, so no further buffer is asked for.
  if (nRead * nAlign < int(b.data.size())) m_bPlaybackEnded = TRUE;
  return TRUE;
}

BOOL CRecordDlg::StartPlayback()
{
  if (m_hWaveIn) CloseInput();
  // With 100 frames or fewer left there is too little to play, and no device is opened.
  if (m_nPosition >= m_nLength - 100) return FALSE;
  if (waveOutGetNumDevs() == 0) {
    ErrorBoxId(5195);
    return FALSE;
  }
  m_nFreeBytes = GetDiskFreeBytes(m_strPath);
  WAVEFORMATEX fmt{};
  fmt.wFormatTag = WAVE_FORMAT_PCM;
  fmt.nChannels = m_format.m_nChannels;
  fmt.nSamplesPerSec = m_format.m_nSamplesPerSec;
  fmt.nAvgBytesPerSec = m_format.m_nAvgBytesPerSec;
  fmt.nBlockAlign = m_format.m_nBlockAlign;
  fmt.wBitsPerSample = m_format.m_wBitsPerSample;
  MMRESULT nResult = waveOutOpen(&m_hWaveOut, UINT(m_settings.nPlayDevice), &fmt, DWORD_PTR(m_hWnd), 0,
                                 CALLBACK_WINDOW | WAVE_ALLOWSYNC);
  if (nResult != MMSYSERR_NOERROR) {
    m_hWaveOut = nullptr;
    ShowDeviceError(nResult, FALSE);
    return FALSE;
  }
  m_nPlayBufferBytes =
    GetDeviceBufferBytes(fmt.nBlockAlign, int(fmt.nSamplesPerSec), m_settings.nPlayBuffersPerSecond);
  for (Buffer& b : m_output) {
    try {
      b.data.assign(size_t(m_nPlayBufferBytes), 0);
    } catch (const std::bad_alloc&) {
      ErrorBoxId(5281);
      StopPlayback();
      return FALSE;
    }
  }
  m_nQueued = 0;
  m_nQueuedFrames = 0;
  m_bPlaybackEnded = FALSE;
  // A short file may fill only some of the buffers; the loop ends as soon as the end of the file
  // is reached.
  for (int i = 0; i < kBuffers && !m_bPlaybackEnded; ++i)
    if (!QueuePlayBuffer(i)) {
      m_bPlaybackEnded = TRUE;
      break;
    }
  // Nothing could be read, so no finished buffer would ever arrive to close the device.
  if (m_nQueued == 0) {
    StopPlayback();
    return FALSE;
  }
  m_bPlaying = TRUE;
  m_bPlaybackPaused = FALSE;
  return TRUE;
}

LRESULT CRecordDlg::OnWomDone(WPARAM wParam, LPARAM lParam)
{
  auto* pwh = reinterpret_cast<LPWAVEHDR>(lParam);
  if (!m_hWaveOut || HWAVEOUT(wParam) != m_hWaveOut || !pwh || !(pwh->dwFlags & WHDR_DONE)) return 0;
  waveOutUnprepareHeader(m_hWaveOut, pwh, sizeof(WAVEHDR));
  const int nAlign = std::max<int>(m_format.m_nBlockAlign, 1);
  const int nFrames = int(pwh->dwBufferLength) / nAlign;
  // Played frames move from the queued count to the position; the sum that QueuePlayBuffer reads
  // from stays the same.
  m_nPosition += nFrames;
  m_nQueuedFrames -= nFrames;
  if (nFrames > 0) {
    Measure(reinterpret_cast<const BYTE*>(pwh->lpData), nFrames, m_format.m_nChannels,
            m_format.m_wBitsPerSample == 8, m_settings.bFakeVU, m_nMeasuredLevel, m_bMeasuredClip);
    UpdateLevels(m_nMeasuredLevel, m_bMeasuredClip);
  }
  if ((g_nOutputMessages++ & 3) == 3) ShowCounter();
  --m_nQueued;
  if (!m_bPlaybackEnded) {
    int nIndex = 0;
    // The message carries only the header, so its address tells which buffer is free to be filled
    // again.
    for (int i = 0; i < kBuffers; ++i)
      if (&m_output[i].hdr == pwh) nIndex = i;
    if (!QueuePlayBuffer(nIndex)) m_bPlaybackEnded = TRUE;
  }
  // The device closes when the last queued buffer has come back, not when the file ends, or the
  // tail would be cut off.
  if (m_bPlaybackEnded && m_nQueued == 0) StopPlayback();
  return 0;
}

void CRecordDlg::StopPlayback()
{
  if (!m_hWaveOut) return;
  // As in CloseInput, the buffers must be returned and their messages removed before headers are
  // unprepared and memory is freed.
  waveOutReset(m_hWaveOut);
  DiscardDeviceMessages(MM_WOM_DONE);
  for (Buffer& b : m_output) {
    if (b.hdr.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(m_hWaveOut, &b.hdr, sizeof(WAVEHDR));
    b.hdr = WAVEHDR{};
    std::vector<BYTE>().swap(b.data);
  }
  m_bPlaying = FALSE;
  m_nQueued = 0;
  m_nPosition = std::min(m_nPosition, m_nLength);
  for (int nID : {int(IDCANCEL), int(IDC_TAPE_RECORD)}) ::EnableWindow(::GetDlgItem(m_hWnd, nID), TRUE);
  m_nMeasuredLevel[0] = m_nMeasuredLevel[1] = 0;
  m_bMeasuredClip[0] = m_bMeasuredClip[1] = FALSE;
  ShowCounter();
  Invalidate();
  waveOutClose(m_hWaveOut);
  // Cleared last; OnPlay can then start a new playback.
  m_hWaveOut = nullptr;
}
