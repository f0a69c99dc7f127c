// CRecordDlg: the recording dialog (template 208), a tape deck over one wave file. A counter in
// frames is where playback reads and recording writes; Record overwrites and extends the file from
// there, Pause pauses a recording (or, when idle, monitors the input without writing), Play plays the
// file from the counter. Two level meters with peak hold and clip indicators follow the input (or the
// playback). The devices post their buffers to the dialog, so all work runs on its thread.
#pragma once

#include "core/WaveFile.h"
#include "platform/mm/WaveApi.h"
#include "ui/ImageButton.h"
#include "ui/OwnerDialog.h"
#include "ui/RememberedChoices.h"

#include <vector>

class CWaveWnd;

enum {
  IDD_RECORD = 208,
  IDD_RECORD_EXISTS = 213,
  IDC_RECORD_MODIFY = 7,
  IDC_RATE_11 = 101,
  IDC_RATE_22 = 103,
  IDC_RATE_44 = 104,
  IDC_RATE_OTHER = 111,
  IDC_RATE_OTHER_EDIT = 1119,
  IDC_CHANNELS_MONO = 105,
  IDC_CHANNELS_STEREO = 106,
  IDC_BITS_8 = 108,
  IDC_BITS_16 = 109,
  IDC_RECORD_FREE = 1013,
  IDC_RECORD_LENGTH = 1014,
  IDC_RECORD_COUNTER = 1015,
  IDC_TAPE_REWIND = 1020,
  IDC_TAPE_STOP = 1021,
  IDC_TAPE_PLAY = 1022,
  IDC_TAPE_FORWARD = 1023,
  IDC_TAPE_RECORD = 1024,
  IDC_TAPE_PAUSE = 1025,
  IDC_METER_LEFT = 1039,
  IDC_METER_RIGHT = 1040,
  IDC_CLIP_LEFT = 1018,
  IDC_CLIP_RIGHT = 1019,
  IDC_SCALE_LEFT = 1045,
  IDC_SCALE_RIGHT = 1041,
};

// The settings the dialog works with (the frame's preferences).
struct CRecordSettings {
  int nRecordDevice = -1;  // -1 the wave mapper
  int nPlayDevice = -1;
  int nRecordBuffersPerSecond = 8;
  int nPlayBuffersPerSecond = 16;
  BOOL bFakeVU = FALSE;
  BOOL bPeakHold = TRUE;
  BOOL bClippingLock = TRUE;
};

class CRecordDlg : public COwnerDialog {
 public:
  enum { kBuffers = 16, kLevels = 12 };
  // The format of new recordings, kept while the program runs.
  using Format = CRecordFormat;
  static Format& s_newFormat;

  // Opens the file read-write (creates it when missing); check IsFileOpen() before DoModal.
  CRecordDlg(LPCSTR lpszPath, CWaveWnd* pWnd, BOOL bNewFile, BOOL bFullPath, const CRecordSettings& settings);
  ~CRecordDlg() override;
  BOOL IsFileOpen() { return m_file.IsOpened(); }

  // Bytes of each device buffer: blockAlign x rate / buffers per second in whole 256-byte steps,
  // at least 256 and at most 64000.
  static int GetDeviceBufferBytes(int nBlockAlign, int nRate, int nBuffersPerSecond);
  // The meter level 0..11 of a peak (0..32767).
  static int LevelOfPeak(int nPeak);
  // Peaks of each channel of interleaved frames (8-bit unsigned or 16-bit signed), every frame or,
  // with bFake, one in 128 (mono) or 64 (stereo) from the end; levels and clips per channel.
  static void Measure(const BYTE* pData, int nFrames, int nChannels, BOOL b8Bit, BOOL bFake, int* pLevel,
                      BOOL* pClip);
  // "hh:mm:ss" of the counter: the last frame's time at the end.
  static CString FormatCounter(int nPosition, int nLength, int nRate);

  virtual void OnRecordButton();
  virtual void OnStop();
  virtual void OnPause();
  virtual void OnPlay();
  virtual void StepBack();
  virtual void StepForward();
  virtual void GoToStart();
  virtual void GoToEnd();
  virtual void OnFormatChanged();
  void DrawOwnerButton(int nID, LPDRAWITEMSTRUCT pDis) override;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}

  // The rate of the controls; FALSE (after message 5338) for an invalid "Other" value.
  BOOL ReadRate(int& nRate);
  BOOL ReadFormatControls();
  void EnableFormatControls(BOOL bEnable);
  BOOL OpenInput();
  BOOL CloseInput();
  BOOL StartInput();
  void StopInput();
  BOOL StartPlayback();
  void StopPlayback();
  // Reads the next frames at the counter into an output buffer and queues it; FALSE when none were read.
  BOOL QueuePlayBuffer(int nIndex);
  void SeekToPosition();
  void DiscardDeviceMessages(UINT nMessage);
  void UpdateLevels(const int* pLevel, const BOOL* pClip);
  void DrawMeters(int nLeft, int nRight);
  void SetClipIndicators(BOOL bLeft, BOOL bRight, BOOL bForce);
  void LayoutMeters();
  void ShowCounter();
  void ShowLength();
  void ShowFreeSpace();
  void ShowDeviceError(MMRESULT nError, BOOL bInput);
  void StartRepeat(int nIndex, UINT nElapse);
  void StopRepeat(int nIndex);

  afx_msg LRESULT OnWimData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWomDone(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnFormatCommand(UINT nID);
  afx_msg void OnResetClip();
  afx_msg void OnResetPeak();

  struct Buffer {
    std::vector<BYTE> data;
    WAVEHDR hdr{};
  };

  CWaveWnd* m_pWnd;
  CString m_strPath;
  CRecordSettings m_settings;
  BOOL m_bMono = TRUE;
  int m_nRate = 22050;
  int m_nOtherRate = 22050;
  int m_nBits = 16;
  LONGLONG m_nFreeBytes = 0;
  BOOL m_bArmed = FALSE;
  BOOL m_bPlaying = FALSE;
  BOOL m_bInputRunning = FALSE;
  BOOL m_bPlaybackPaused = FALSE;
  BOOL m_bWriting = FALSE;
  BOOL m_bPlaybackEnded = FALSE;
  int m_nShownLevel[2] = {0, 0};
  int m_nPeakLevel[2] = {0, 0};
  BOOL m_bClip[2] = {FALSE, FALSE};
  int m_nPlayBufferBytes = 0;
  int m_nQueued = 0;
  int m_nQueuedFrames = 0;  // frames handed to the output device past the counter
  BOOL m_bBlink = FALSE;
  BOOL m_bFormatLocked = FALSE;
  CBitmap m_levelBitmaps[kLevels];
  CBitmap m_peakBitmap;
  CWaveFile m_file;
  CWaveHeader m_format;
  int m_nPosition = 0;
  int m_nLength = 0;
  Buffer m_input[kBuffers];
  Buffer m_output[kBuffers];
  HWAVEIN m_hWaveIn = nullptr;
  HWAVEOUT m_hWaveOut = nullptr;
  int m_nMeasuredLevel[2] = {0, 0};
  BOOL m_bMeasuredClip[2] = {FALSE, FALSE};
  RECT m_rcInitial[6] = {};  // meters, clip indicators and scales as laid out in the template
  int m_nHalfMeterDistance = 0;
  BOOL m_bInitialised = FALSE;
  UINT_PTR m_nRepeatTimer[2] = {0, 0};  // forward, rewind
  int m_nRepeatTicks[2] = {0, 0};
  BOOL m_bArrowPressed[2] = {FALSE, FALSE};
  BOOL m_bNewFile;
  BOOL m_bFullPath;
  CImageButton m_clip[2];

  DECLARE_MESSAGE_MAP()
};
