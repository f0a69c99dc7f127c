// Butterworth low-pass, high-pass, band-pass and band-stop cascades and the notch section.
// One object filters one channel: mono data or the left or right channel of interleaved
// stereo. Samples are 8-bit unsigned or 16-bit signed; results are
// clamped to the format's range and truncated toward zero.
#pragma once

#include "platform/base/WinTypes.h"

enum { FILTER_MAX_SECTIONS = 20, NOTCH_MAX_SECTIONS = 10 };

// The channel a filter object runs on.
enum class ChannelMode { Mono, Left, Right };

// Coefficients of a cascade of second-order sections.
struct BUTTERWORTHCHAIN {
  float alpha[FILTER_MAX_SECTIONS];
  float beta[FILTER_MAX_SECTIONS];
  float gamma[FILTER_MAX_SECTIONS];
};

// Running state of a cascade: the first section's two previous inputs and every section's
// two previous outputs.
struct BUTTERWORTHSTATE {
  float x1, x2;
  float y1[FILTER_MAX_SECTIONS];
  float y2[FILTER_MAX_SECTIONS];
};

// Fields shared by the five classes.
class CFilterChannel {
 public:
  int m_nSections = 0;
  int m_nStride = 1;
  int m_nStart = 0;

 protected:
  void SetChannelMode(ChannelMode mode);
  // Sections a cascade of the given order runs: order / 2, at least 1 and at most the room.
  static int SectionCount(int nOrder, int nMax);
};

class CButterworthLP : public CFilterChannel {
 public:
  CButterworthLP* Init(ChannelMode mode, int nOrder, float w);
  void ComputeSections();
  void Reset();
  int Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut, int nOutOffset);
  // Both channels of interleaved stereo frames in one loop: the same results as Filter on
  // the left and the right object. Returns 1 when either
  // clipped.
  static int FilterStereo(CButterworthLP& left, CButterworthLP& right, BOOL b16Bit, const void* pIn,
                          int nInOffset, int nFrames, void* pOut, int nOutOffset);

  BOOL m_b16Bit = TRUE;
  float m_d[FILTER_MAX_SECTIONS] = {};
  BUTTERWORTHCHAIN m_chain = {};
  BUTTERWORTHSTATE m_state = {};
  int m_nOrder = 0;
  float m_w = 0;
};

class CButterworthHP : public CFilterChannel {
 public:
  CButterworthHP* Init(ChannelMode mode, int nOrder, float w);
  void ComputeSections();
  void Reset();
  int Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut, int nOutOffset);
  // As CButterworthLP::FilterStereo.
  static int FilterStereo(CButterworthHP& left, CButterworthHP& right, BOOL b16Bit, const void* pIn,
                          int nInOffset, int nFrames, void* pOut, int nOutOffset);

  float m_d[FILTER_MAX_SECTIONS] = {};
  BUTTERWORTHCHAIN m_chain = {};
  BUTTERWORTHSTATE m_state = {};
  int m_nOrder = 0;
  float m_w = 0;
};

// Low-pass at the upper edge w2 followed by a high-pass at the lower edge w1.
class CButterworthBP : public CFilterChannel {
 public:
  CButterworthBP* Init(ChannelMode mode, int nOrder, float w1, float w2);
  void ComputeSections();
  void Reset();
  int Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut, int nOutOffset);
  // As CButterworthLP::FilterStereo.
  static int FilterStereo(CButterworthBP& left, CButterworthBP& right, BOOL b16Bit, const void* pIn,
                          int nInOffset, int nFrames, void* pOut, int nOutOffset);

  float m_d[FILTER_MAX_SECTIONS] = {};
  BUTTERWORTHCHAIN m_lowChain = {}, m_highChain = {};
  BUTTERWORTHSTATE m_lowState = {}, m_highState = {};
  int m_nOrder = 0;
  float m_w1 = 0, m_w2 = 0;
};

// Sum of a low-pass at the lower edge w1 and a high-pass at the upper edge w2.
class CButterworthBS : public CButterworthBP {
 public:
  CButterworthBS* Init(ChannelMode mode, int nOrder, float w1, float w2);
  void ComputeSections();
  int Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut, int nOutOffset);
  // As CButterworthLP::FilterStereo.
  static int FilterStereo(CButterworthBS& left, CButterworthBS& right, BOOL b16Bit, const void* pIn,
                          int nInOffset, int nFrames, void* pOut, int nOutOffset);
};

// Notch at w with quality q = f / bandwidth, in double precision.
class CNotchSection : public CFilterChannel {
 public:
  CNotchSection* Init(ChannelMode mode, int nOrder, double w, double q);
  void ComputeSections();
  void Reset();
  int Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut, int nOutOffset);
  // As CButterworthLP::FilterStereo.
  static int FilterStereo(CNotchSection& left, CNotchSection& right, BOOL b16Bit, const void* pIn,
                          int nInOffset, int nFrames, void* pOut, int nOutOffset);

  double m_d[NOTCH_MAX_SECTIONS] = {};
  double m_alpha[NOTCH_MAX_SECTIONS] = {};
  double m_beta[NOTCH_MAX_SECTIONS] = {};
  double m_gamma[NOTCH_MAX_SECTIONS] = {};
  double m_delta[NOTCH_MAX_SECTIONS] = {};
  double m_x1 = 0, m_x2 = 0;
  double m_y1[NOTCH_MAX_SECTIONS] = {};
  double m_y2[NOTCH_MAX_SECTIONS] = {};
  int m_nOrder = 0;
  float m_w = 0;
  float m_q = 0;
};
