// The processors that change the sampling rate of a stream, on the resampler engines in port
// mode: CResampleSoundProcessor converts to a new rate (fixed at the first record after the
// engine exists; later records change only the filter order), CCDFormatSoundProcessor
// converts to 44100 Hz stereo 16-bit, and CTrimLengthSoundProcessor converts to one rate and
// declares another in the output format (every record changes both). They change the stream's
// length and cannot be bypassed in place.
#pragma once

#include "core/SoundProcessor.h"
#include "processors/ResampleParams.h"

#include <memory>

class CResampler;
class CCDFormatResampler;

// What the rate-changing processors share: they change the stream's length, cannot be bypassed in
// place and test their ports for a stop; their output is complete once more than an engine block
// has been written since the last record or bypass change that reached the engine. The end of the
// input is not a stop for them: the engine converts the frames it holds and ends by itself, so the
// last block of a finite input reaches the output.
class CRateChangeSoundProcessor : public CSoundProcessor {
 public:
  void SetBypass(BOOL bBypass) override;
  BOOL CanBypassInPlace() override { return FALSE; }
  BOOL ChangesLength() override { return TRUE; }
  BOOL IsOutputComplete() override;
  int PortRead(void* pFrames, int nFrames) override;
  int PortWrite(const void* pFrames, int nFrames) override { return PortWriteChecked(pFrames, nFrames); }

 protected:
  LONG m_nWrittenMark = 0;
};

class CResampleSoundProcessor : public CRateChangeSoundProcessor {
  DECLARE_SERIAL(CResampleSoundProcessor)
 public:
  CResampleSoundProcessor() = default;
  ~CResampleSoundProcessor() override;

  int Process() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 12; }
  CProcessParams* CreateParameters() override { return new CResampleParams; }
  int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages) override;
  int InitOutputFormat() override;
  int MapInputToOutput(int nFrames) override;
  CString* GetName(CString* pName) override;
  BOOL HasParametersPage() override { return TRUE; }
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;
  int GetLatency() override { return 4096; }

  BOOL IsRateFixed() const { return m_bRateFixed; }

 protected:
  // The rate the samples are converted to and the rate the output declares.
  virtual int GetConvertedRate() const { return m_params.m_nOutFreq; }
  virtual int GetDeclaredRate() const { return m_params.m_nOutFreq; }
  // Output buffer and result format at the declared rate.
  void SetOutputRate(int nRate);
  BOOL ApplyResampleParams(const CResampleParams& params);

  std::unique_ptr<CResampler> m_pEngine;
  CTrimLengthParams m_params;  // the Resample processor uses its first two fields
  BOOL m_bRateFixed = FALSE;
};

class CTrimLengthSoundProcessor : public CResampleSoundProcessor {
  DECLARE_SERIAL(CTrimLengthSoundProcessor)
 public:
  CTrimLengthSoundProcessor() = default;

  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 16; }
  CProcessParams* CreateParameters() override { return new CTrimLengthParams; }
  int MapInputToOutput(int nFrames) override;
  CString* GetName(CString* pName) override;
  // Variant 0 the trim-length page, 1 the RPM page.
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;

 protected:
  int GetDeclaredRate() const override;
};

class CCDFormatSoundProcessor : public CRateChangeSoundProcessor {
  DECLARE_SERIAL(CCDFormatSoundProcessor)
 public:
  CCDFormatSoundProcessor() = default;
  ~CCDFormatSoundProcessor() override;

  int Process() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 12; }
  CProcessParams* CreateParameters() override { return new CCDFormatParams; }
  int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages) override;
  int InitOutputFormat() override;
  // The input's frames at 44100 Hz: a stream of another rate changes its length.
  int MapInputToOutput(int nFrames) override;
  CString* GetName(CString* pName) override;
  BOOL HasParametersPage() override { return TRUE; }
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;

 private:
  std::unique_ptr<CCDFormatResampler> m_pEngine;
  CCDFormatParams m_params;
};

// n frames at rate nFrom as frames at rate nTo, in 64 bits, limited to 0 .. INT_MAX; n itself for
// a rate of 0 or below.
int MapFramesToRate(int nFrames, int nFrom, int nTo);

CSoundProcessor* StartResampleProcessor();
CSoundProcessor* StartCDFormatProcessor();
CSoundProcessor* StartTrimLengthProcessor();
