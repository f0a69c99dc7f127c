// CSuppressVocalSoundProcessor: weakens what both channels of a stereo stream share by
// subtracting a band-limited copy of the other channel: L' = L - a band(R), R' = R - a band(L).
// It works on half-overlapping frames of N = 512, 1024 or 2048 points (by the rate) with its
// own real FFT; the band leaves out the bass and treble positions of the record, each count
// limited to half a frame. The output follows the input by half a frame. Mono input is refused.
// The object may be made without starting its thread (a dialog that only wants its page).
#pragma once

#include "core/SoundProcessor.h"
#include "dsp/RealFFT.h"
#include "processors/SuppressVocalParams.h"

#include <vector>

class CSuppressVocalSoundProcessor : public CSoundProcessor {
  DECLARE_SERIAL(CSuppressVocalSoundProcessor)
 public:
  CSuppressVocalSoundProcessor() = default;

  int Process() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 16; }
  CProcessParams* CreateParameters() override { return new CSuppressVocalParams; }
  // Refuses input that is not stereo ("This function works only with stereo soundfiles.").
  int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages) override;
  CString* GetName(CString* pName) override;
  BOOL HasParametersPage() override { return TRUE; }
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;
  int GetLatency() override { return 4096; }

  // The frame size for an input rate: 512 up to 11025 Hz, 1024 up to 22050 Hz, else 2048.
  static int FrameSizeForRate(DWORD nRate);
  int GetFrameSize() const { return m_nN; }

 private:
  void BandLimit(float* pX, float* pY, int nBass, int nTreble);
  void WriteHalf(const float* pA, const float* pB, const float* pOtherL, const float* pOtherR,
                 const float* pOtherL2, const float* pOtherR2, int nFrames, float a);

  CSuppressVocalParams m_params;
  CRealFFT m_fft;
  int m_nN = 0;
  int m_nM = 0;
  // Arrays addressed from position 1 (position 0 spare), as the transform sees them.
  std::vector<float> m_A0, m_A1, m_A2, m_B0, m_B1, m_B2, m_X1, m_X2, m_Y1, m_Y2, m_w;
  std::vector<SHORT> m_in, m_out;
};

CSoundProcessor* StartSuppressVocalProcessor();
