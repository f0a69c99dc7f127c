// CSilenceDetector: finds the silent gaps between the tracks of a recording. The level of each
// channel is followed through a high-pass, a short moving mean of W samples and a slow follower;
// where it stays at or under the threshold for at least the minimum separation, the middle of the
// silence is a cut point (in stereo, the middle of the part where both channels are quiet). Cuts in
// the first and last five seconds are dropped. In learn mode the detector measures a threshold of
// 1.5 times the level of frames 100 to 1100 of the range instead.
#pragma once

#include "core/WaveFile.h"
#include "platform/afx/Object.h"

#include <memory>
#include <vector>

class CProgressDlg;

// The program-wide Unpack settings: the detection threshold and the minimum separation in seconds.
struct CUnpackSettings {
  double m_dThreshold = 100.0;
  double m_dSeparation = 1.0;
};
CUnpackSettings& GetUnpackSettings();

class CSilenceDetector : public CObject {
  DECLARE_DYNCREATE(CSilenceDetector)
 public:
  CSilenceDetector();
  ~CSilenceDetector() override;

  // FALSE when the file does not open, or (after "File too short.") holds less than a second.
  BOOL Open(LPCSTR lpszPath);
  // Frames first .. last - 1 (-1: from 0, to the end). 1 when scanned, 0 when refused.
  int FindGaps(int nFirst, int nLast, BOOL bLearn);
  // Learns the threshold over the range; the threshold member becomes it (stereo: the mean).
  int Run(int nFirst, int nLast);

  // The window length of a sampling rate.
  static int WindowFor(int nRate);

  std::vector<DWORD> m_cuts;
  int m_nThreshold = 100;
  // Shown while scanning when set; owned.
  std::unique_ptr<CProgressDlg> m_pProgress;

 private:
  struct Channel {
    double ring[25] = {};
    int nIndex = 1;
    double dHold = 0, dStart = 0, dEnd = 0;
    BOOL bReported = FALSE;
    double dFast = 0, dSum = 0, dMean = 0, dSlow = 0, dLearn = 0, dThreshold = 0;
  };

  CWaveFile m_file;
  Channel m_channels[2];
  double m_dMinGap = 0;
  double m_dHold = 0;
  int m_nWindow = 22;
  double m_a1 = 0, m_a2 = 0;
  int m_nRate = 44100;
  int m_nChannels = 1;
  std::vector<SHORT> m_block;
  enum { BLOCK_FRAMES = 4096 };
};
