// FFT and autoregressive power spectra of a region of a wave window's file: one frame around
// a centre, or the average over the consecutive frames of a range. Linear power values.
#pragma once

#include <vector>

#include "dsp/WaveView.h"
#include "platform/base/WinTypes.h"
#include "ui/ProgressSink.h"

class CComplexFFT;
class CSpectralEstimator;

struct CSpectrumRequest {
  int m_nCentre = 0;  // frame analysed when no range is given
  int m_nFFTFrameLength = 1024;
  int m_nARFrameLength = 1024;
  int m_nRangeStart = -1;   // -1: one frame at the centre
  int m_nRangeEnd = -1;     // last frame of the range
  int m_nAROrderIndex = 0;  // 0: order 20 with averaging; k > 0: order 4k
  int m_nPoints = 512;      // values per curve; 2 x points <= 2048
  BOOL m_bFFT = TRUE;
  BOOL m_bAR = FALSE;
  BOOL m_bWindowing = FALSE;
  int m_nScale = 0;  // the clients' display scale; not read here
  double* m_pFFTLeft = nullptr;
  double* m_pFFTRight = nullptr;
  double* m_pARLeft = nullptr;
  double* m_pARRight = nullptr;
  BOOL m_bNormalise = FALSE;
  // Both centred frames must hold more than 50 samples, also the frame of a method that is off.
  BOOL m_bCheckBothFrames = FALSE;
  // Reports the averaging (per cent of the frames, from 0 again for the AR frames); a cancel ends the
  // average after the current frame, over the frames done.
  CProgressSink* m_pProgress = nullptr;
};

class CSpectrumJob {
 public:
  enum { CURVE_FFT_LEFT = 0, CURVE_FFT_RIGHT = 1, CURVE_AR_LEFT = 2, CURVE_AR_RIGHT = 3 };

  CSpectrumJob(CWaveView& view, const CSpectrumRequest& request);
  ~CSpectrumJob();
  CSpectrumJob(const CSpectrumJob&) = delete;
  CSpectrumJob& operator=(const CSpectrumJob&) = delete;

  // 1 when the curves are computed; 0 on any failure (the outputs are then undefined).
  int Run();
  // After Run: the curve was silent (every value the floor).
  BOOL IsSilent(int nCurve) const { return m_bSilent[nCurve]; }

 private:
  void ExtractChannel(int nCurve, const BYTE* pRaw, int nFrames);
  void FFTFrame(int nCurve, BOOL bAccumulate, BOOL bSingle);
  void ARFrame(int nCurve, BOOL bAccumulate, BOOL bSingle);
  void AverageFFT(int nCurve, int nFrames);
  void AverageAR(int nCurve, int nFrames);
  void Normalize();
  double* Output(int nCurve) const { return m_pOutputs[nCurve]; }
  void FillFloor(int nCurve, BOOL bAccumulate);
  void RaiseNormaliser(int nChannel, float fValue, BOOL bAR);
  int ReadFrame(LONG nFirst, int nFrames, std::vector<BYTE>& raw);

  CSpectrumRequest m_request;
  CWaveView& m_view;
  BOOL m_bMono;
  BOOL m_b16Bit;
  int m_nFrameBytes;
  std::vector<SHORT> m_fftSamples, m_arSamples;
  BOOL m_bNormalise;
  BOOL m_bSilent[4] = {};
  double* m_pOutputs[4];
  float m_fNormaliser[2] = {};
  float m_fFFTMax[2] = {};
  float m_fARMax[2] = {};
  BOOL m_bConstructed = FALSE;
  int m_nTransform = 0;
  CComplexFFT* m_pFFT = nullptr;
  CSpectralEstimator* m_pEstimator = nullptr;
};
