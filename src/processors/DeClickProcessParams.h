// CDeClickProcessParams: the record of the DeClick processor, one CDeClickParams (54 bytes).
#pragma once

#include "processors/ParamTable.h"
#include "restoration/DeClickParams.h"

class CDeClickProcessParams : public CProcessParams {
 public:
  // All 54 bytes zero (a new record has a maximum alarm length of 0).
  CDeClickProcessParams();

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 58; }

  // The processor's defaults (the table's default column).
  static CDeClickParams ProcessorDefaults();
  static const PARAMTABLE& Table();

  CDeClickParams m_params;
};
