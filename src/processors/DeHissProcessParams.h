// CDeHissProcessParams: the record of the DeHiss processor, one CDeHissParams.
#pragma once

#include "processors/ParamTable.h"
#include "restoration/DeHissParams.h"

class CDeHissProcessParams : public CProcessParams {
 public:
  // The engine record's own defaults (not the processor's).
  CDeHissProcessParams() = default;

  // The eight settings: smoothing range, frame size, overlay, carving, selector, mode,
  // strength and gain index.
  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 88; }

  static CDeHissParams ProcessorDefaults();
  static const PARAMTABLE& Table();

  CDeHissParams m_params;
};
