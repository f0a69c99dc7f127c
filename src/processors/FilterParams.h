// CFilterParams: the record of the filter processor: the kind (1 low-pass, 2 high-pass,
// 3 band-pass, 4 notch, 5 band-stop) and a 16-byte block whose fields depend on the kind:
//   1, 2: cutoff (float), attenuation option (int), linear phase (int)
//   3, 5: lower edge (float), upper edge (float), attenuation option (int), linear phase (int)
//   4:    notch frequency (float), width index (int), linear phase (int)
#pragma once

#include "processors/ParamTable.h"

#pragma pack(push, 2)
struct FILTERBLOCK {
  union {
    struct {
      float fCutoff;
      int nOption;
      int nLinearPhase;
    } single;
    struct {
      float fLower;
      float fUpper;
      int nOption;
      int nLinearPhase;
    } band;
    struct {
      float fFrequency;
      int nWidth;
      int nLinearPhase;
    } notch;
  };
};
#pragma pack(pop)
static_assert(sizeof(FILTERBLOCK) == 16, "the filter block is 16 bytes");

class CFilterParams : public CProcessParams {
 public:
  // Kind 1, 1000 Hz, option and linear phase 0.
  CFilterParams();

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 24; }

  static BOOL IsValidKind(int nKind) { return nKind >= 1 && nKind <= 5; }
  static BOOL IsBandKind(int nKind) { return nKind == 3 || nKind == 5; }
  // The fields by kind (0 for fields a kind does not have).
  float GetFirstFrequency() const;
  float GetSecondFrequency() const;
  int GetOption() const;
  void SetOption(int nOption);
  static const PARAMTABLE& Table();
  // The low-pass, high-pass, band-pass and band-stop kinds run linear phase as two passes, each of
  // about half the order (m_nPassOrder, which is not part of the record).
  BOOL SupportsLinearPhase() const override { return m_nKind != 4; }
  BOOL IsLinearPhase() const override;
  void AdjustForLinearPhase() override;

  int m_nKind;
  FILTERBLOCK m_block;
  int m_nPassOrder = 0;  // the engine's order; 0: the order of the option
};
