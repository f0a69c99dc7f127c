// The processing steps of a user filter, one class per kind, and the one list that registers them
// (tool list text and runtime class, in the order of the builder's tool list). Each kind has its
// parameter block, defaults taken from the Toolbox tool of the same purpose, a property sheet, a format
// change, a detection-file behaviour, a history record and Process.
#pragma once

#include "filterbuilder/FilterItem.h"
#include "processors/NotcherParams.h"

struct FILTERKIND {
  LPCSTR lpszToolText;
  CRuntimeClass* pClass;
};
// The fifteen kinds; nCount receives their number.
const FILTERKIND* GetFilterKinds(int& nCount);

// Base of the kinds: a processor with the step menu and the bypass box.
class CFilterStep : public CFilterSingleIO {
 public:
  BOOL IsProcessor() const override { return TRUE; }
};

#define FILTER_KIND(name) \
  DECLARE_SERIAL(name)    \
                          \
 public:                  \
  name()                  \
  {                       \
    name::SetDefaults();  \
  }

class CFilterReverse : public CFilterStep {
  FILTER_KIND(CFilterReverse)
  CString GetName() const override { return "Reverse"; }
  BOOL CarriesDetectionFile() const override { return TRUE; }
  int FillHistoryItem(void*) override { return 16; }
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
};

class CFilterMaximize : public CFilterStep {
  FILTER_KIND(CFilterMaximize)
  CString GetName() const override { return "Maximize"; }
  int FillHistoryItem(void*) override { return 24; }
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
};

// LowPass, HighPass: 0 cutoff Hz, 4 attenuation index, 8 linear phase. BandStop, BandPass: 0 lower,
// 4 higher, 8 attenuation index, 12 linear phase. Notch: 0 frequency, 4 rejection band in Hz,
// 8 linear phase.
class CFilterFrequencyStep : public CFilterStep {
 public:
  // The processor's kind: 1 low-pass, 2 high-pass, 3 band-pass, 4 notch, 5 band-stop.
  virtual int GetFilterType() const = 0;
  int GetParamSize() const override { return IsBand() ? 16 : 12; }
  BOOL IsBand() const { return GetFilterType() == 3 || GetFilterType() == 5; }
  void SetDefaults() override;
  // The highest frequency of the block.
  int GetTopFrequency() const { return GetInt(IsBand() ? 4 : 0); }
  BOOL AdjustFormat(CWaveHeader* pFormat, BOOL bAsk) override;
  int FillHistoryItem(void* pRecord) override;
  int EditProperties(CWnd* pParent) override;
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
};

class CFilterLowPass : public CFilterFrequencyStep {
  FILTER_KIND(CFilterLowPass)
  CString GetName() const override { return "LowPass"; }
  int GetFilterType() const override { return 1; }
};
class CFilterHighPass : public CFilterFrequencyStep {
  FILTER_KIND(CFilterHighPass)
  CString GetName() const override { return "HighPass"; }
  int GetFilterType() const override { return 2; }
};
class CFilterBandStop : public CFilterFrequencyStep {
  FILTER_KIND(CFilterBandStop)
  CString GetName() const override { return "BandStop"; }
  int GetFilterType() const override { return 5; }
};
class CFilterBandPass : public CFilterFrequencyStep {
  FILTER_KIND(CFilterBandPass)
  CString GetName() const override { return "BandPass"; }
  int GetFilterType() const override { return 3; }
};
class CFilterNotch : public CFilterFrequencyStep {
  FILTER_KIND(CFilterNotch)
  CString GetName() const override { return "Notch"; }
  int GetFilterType() const override { return 4; }
};

// 0 smoothing, 4 threshold, 8 post-filter factor (negative: off), 12 mode (1 speech and music),
// 16 maximum alarm length.
class CFilterDeClick : public CFilterStep {
  FILTER_KIND(CFilterDeClick)
  CString GetName() const override { return "DeClick"; }
  int GetParamSize() const override { return 20; }
  void SetDefaults() override;
  BOOL WritesDetectionFile() const override { return TRUE; }
  int FillHistoryItem(void* pRecord) override;
  int EditProperties(CWnd* pParent) override;
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
  float m_fTimeRatio = 0.0f;
  int m_nInterventions = 0;
  int m_bStereo = 0;
};

// 0 gain or weight, 4 preset, 8 smoothing range, 12 carving, 16 frame size, 20 overlay.
class CFilterDeHiss : public CFilterStep {
  FILTER_KIND(CFilterDeHiss)
  CString GetName() const override { return "DeHiss"; }
  int GetParamSize() const override { return 24; }
  void SetDefaults() override;
  int FillHistoryItem(void* pRecord) override;
  int EditProperties(CWnd* pParent) override;
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
  float m_fTimeRatio = 0.0f;
};

class CFilterDeNoise : public CFilterDeHiss {
  FILTER_KIND(CFilterDeNoise)
  CString GetName() const override { return "DeNoise"; }
  void SetDefaults() override;
  BOOL Prepare() override;
  BOOL AdjustFormat(CWaveHeader* pFormat, BOOL bAsk) override;
  int FillHistoryItem(void* pRecord) override;
  int EditProperties(CWnd* pParent) override;
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
  CString m_strNoisePrint;
};

// The comb filter's settings travel in the 36-byte block (an all-zero block reads as the defaults).
class CDeHumFilterItem : public CFilterStep {
  FILTER_KIND(CDeHumFilterItem)
  CString GetName() const override;
  int GetParamSize() const override { return 36; }
  void SetDefaults() override;
  void CopyFrom(const CFilterItem& other) override;
  void Serialize(CArchive& ar) override;
  BOOL AdjustFormat(CWaveHeader* pFormat, BOOL bAsk) override;
  int FillHistoryItem(void* pRecord) override;
  int EditProperties(CWnd* pParent) override;
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
  // The embedded settings into the block and back.
  void StoreSettings();
  void LoadSettings();
  CNotcherParams m_params;
};

// 0 phase inversion (0 none, 1 left, 2 right).
class CFilterStereo : public CFilterStep {
  FILTER_KIND(CFilterStereo)
  CString GetName() const override { return "Stereo"; }
  int GetParamSize() const override { return 4; }
  void SetDefaults() override;
  BOOL CarriesDetectionFile() const override { return TRUE; }
  BOOL AdjustFormat(CWaveHeader* pFormat, BOOL bAsk) override;
  int FillHistoryItem(void* pRecord) override;
  int EditProperties(CWnd* pParent) override;
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
};

// 0 balance 0..100, 4 invert left, 8 invert right.
class CFilterMono : public CFilterStep {
  FILTER_KIND(CFilterMono)
  CString GetName() const override { return "Mono"; }
  int GetParamSize() const override { return 12; }
  void SetDefaults() override;
  BOOL CarriesDetectionFile() const override { return TRUE; }
  BOOL AdjustFormat(CWaveHeader* pFormat, BOOL bAsk) override;
  int FillHistoryItem(void* pRecord) override;
  int EditProperties(CWnd* pParent) override;
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
};

// 0 quality as filter order (8 or 4), 4 new rate.
class CFilterResample : public CFilterStep {
  FILTER_KIND(CFilterResample)
  CString GetName() const override { return "Resample"; }
  int GetParamSize() const override { return 8; }
  void SetDefaults() override;
  BOOL DropsDetectionFile() const override { return TRUE; }
  BOOL AdjustFormat(CWaveHeader* pFormat, BOOL bAsk) override;
  int FillHistoryItem(void* pRecord) override;
  int EditProperties(CWnd* pParent) override;
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
  int m_nInputRate = 0;
};

// 0 quality as filter order, 4 phase inversion.
class CFilterCDFormat : public CFilterStep {
  FILTER_KIND(CFilterCDFormat)
  CString GetName() const override { return "CD format"; }
  int GetParamSize() const override { return 8; }
  void SetDefaults() override;
  BOOL DropsDetectionFile() const override { return TRUE; }
  BOOL AdjustFormat(CWaveHeader* pFormat, BOOL bAsk) override;
  int FillHistoryItem(void* pRecord) override;
  int EditProperties(CWnd* pParent) override;
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) override;
};

#undef FILTER_KIND
