// The DeHiss/DeNoise spectral engine: removes broadband hiss (DeHiss) or a measured noise
// (DeNoise, against a noiseprint) by short-time spectral attenuation. Each sample is split into a
// slowly varying low part that bypasses the processing and a high part that is transformed in
// frames of N = 128..2048 points stepping by S = N - O; gains by power subtraction are averaged
// over R frames of a ring of 33, shaped by frequency carving; frames are joined through an AR(4)
// model and scaled by a running level match.
//
// Lifecycle: construct -> Init -> Process once (UpdateParameters between frames in port mode,
// under the frame lock) -> destroy. Everything runs on the caller's thread; the engine reaches
// files, ports, progress and messages only through its CDeHissIO.
#pragma once

#include <memory>
#include <vector>

#include "dsp/RealFFT.h"
#include "dsp/SpectralEstimator.h"
#include "restoration/DeHissIO.h"
#include "restoration/DeHissParams.h"

class CNoisePrint;

// The range plan of a run, in frames.
struct CDeHissPlan {
  LONG m_nStart = 0;
  LONG m_nReadStart = 0;
  LONGLONG m_nEnd = 0;
  LONGLONG m_nSourceFrames = 0;
  int m_nPre = 0;  // look-back frames, 0..16
  LONGLONG m_nFirstRead = 0;
  LONGLONG m_nSteps = 0;  // n
  LONGLONG m_nPlannedEnd = 0;
  LONGLONG m_nRemainder = 0;
  int m_nPost = 0;        // look-ahead frames, 0..16
  LONGLONG m_nTotal = 0;  // frames of the run
  LONGLONG m_nShortLength = 0;
  char m_cShortFlag = 0;  // 'A', 'B', 'C' or 0
  BOOL m_bLookBack = FALSE;
};

class CDeHissEngine {
 public:
  enum { RING_ROWS = 33, MAX_LOOK = 16 };

  explicit CDeHissEngine(CDeHissIO& io);
  CDeHissEngine(CDeHissIO& io, CDeHissParams* pParams);
  virtual ~CDeHissEngine();
  CDeHissEngine(const CDeHissEngine&) = delete;
  CDeHissEngine& operator=(const CDeHissEngine&) = delete;

  // The print DeNoise works against; the current noiseprint unless set before Init.
  void SetNoisePrint(const CNoisePrint* pPrint) { m_pPrint = pPrint; }
  // The program-wide print-channel switch unless set before Init.
  void SetPrintChannelSwitch(int nSwitch) { m_nPrintChannelSwitch = nSwitch; }

  BOOL Init(CDeHissParams* pParams);
  // Runs the plan; TRUE also after a cancel (IsInterrupted tells). pRatio receives the
  // processing time per play time (0 when nothing was written).
  BOOL Process(float* pRatio);
  // New settings between two frames; the frame size stays that of Init.
  void UpdateParameters(CDeHissParams* pParams);

  BOOL IsInitialised() const { return m_bInitialised; }
  BOOL IsInterrupted() const { return m_bInterrupted; }
  const CDeHissPlan& GetPlan() const { return m_plan; }
  LONGLONG GetFramesWritten() const { return m_nWritten; }
  // Level match ratio C/P of a channel as it stands.
  float GetLevelRatio(int nChannel) const;
  int GetFrameSize() const { return m_nN; }
  int GetStep() const { return m_nS; }
  int GetOverlap() const { return m_nO; }
  int GetSmoothing() const { return m_nR; }

 private:
  struct Channel {
    std::vector<float> lowRing, specRing, powRing, gainRing, highRing;
    std::vector<float> frameHigh, frameLow, transform, noise, gainSum, carriedHigh, carriedLow, weights,
      joinOut;
    float a[4] = {};
    float hist[4] = {};      // y[-4] .. y[-1]
    float readHist[4] = {};  // the four values before the read start
    float lowState = 0.0f;
    float P = 1.0f, C = 1.0f;
  };

  BOOL SetupSettings(BOOL bInit);
  BOOL SetupNoiseReference();
  BOOL PlanRange();
  void Allocate();
  void Cleanup();

  float* Row(std::vector<float>& ring, int nRow, int nStride) { return ring.data() + size_t(nRow) * nStride; }
  int RowOf(LONGLONG nFrame) const { return int(nFrame % RING_ROWS); }
  float SampleAt(const BYTE* pFrames, int nFrame, int nChannel) const;
  int ReadFrames(BYTE* pBuffer, int nFrames);
  void ReadFirstBlocks();
  int ReadNextBlock();
  template <int kChannels, bool k16Bit>
  void SplitBlock();
  void AnalyseFrame(int nRow);
  void ComputeGains(int nRow);
  void RecomputeGainSum();
  void CopyGainRow(int nFrom, int nTo);
  void AddGainRow(int nRow, float fSign);
  void SynthesiseRow(int nRow);
  // nLast: the last position joined; 0 for S + O/2.
  void SmoothJunction(int nMode, int nLast = 0);
  int ConvertOutput(int nRow, int nFirst, int nLast, BOOL bRamp, int nRampBase);
  BOOL WriteOutput(int nFrames);
  template <int kChannels, bool k16Bit>
  int JoinAndConvert(int nRow);
  BOOL WriteSteadyFrame(int nRow);
  BOOL BuildExtraFrame(int nRow, int& nFramesRead);
  BOOL StartupOutput(BOOL& bFinished);
  BOOL WriteFrameRange(LONGLONG nFirst, LONGLONG nLast);
  BOOL FlushTail();
  BOOL Finish(BOOL bInterrupted, float* pRatio, double dStart);  // FALSE when the result did not close

  CDeHissIO& m_io;
  const CNoisePrint* m_pPrint = nullptr;
  int m_nPrintChannelSwitch = -1;
  BOOL m_bInitialised = FALSE;
  BOOL m_bInterrupted = FALSE;
  CDeHissParams* m_pParams = nullptr;
  CRealFFT m_fft;
  std::unique_ptr<CSpectralEstimator> m_pEstimator;
  Channel m_ch[2];
  int m_nChannels = 1;
  std::vector<BYTE> m_input, m_output;
  WAVEFORMATEX m_format = {};
  BOOL m_bMono = TRUE, m_b16Bit = TRUE, m_bDeNoise = FALSE, m_bTemp = FALSE, m_bLeaveOpen = FALSE;
  BOOL m_bWriteExisting = FALSE, m_bPortMode = FALSE, m_bResultOpen = FALSE;
  int m_nN = 512, m_nL = 512, m_nB = 257, m_nR = 15, m_nO = 128, m_nS = 384, m_nO2 = 64;
  int m_nRowN = 0, m_nRowB = 0;
  int m_nSizeIndex = 2;  // frame-size index of Init; a run keeps its frame size
  float m_fA = 0.98f, m_fInvR = 1.0f / 15;
  float m_fColour = 0.0f, m_fK = 1.0f, m_fT = 0.0f;
  BOOL m_bWhite = TRUE;
  float m_fMax = 32767.0f, m_fMin = -32768.0f;
  CDeHissPlan m_plan;
  LONGLONG m_nWritten = 0;
  LONGLONG m_nWriteLimit = 0;
  LONGLONG m_nFrame = 0;  // f
  LONGLONG m_nRunFrames = 0;
  int m_nCentre = 0;
  BOOL m_bWriteFailed = FALSE;
  BOOL m_bReadFailed = FALSE;
};
