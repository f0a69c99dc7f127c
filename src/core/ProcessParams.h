// CProcessParams: the base of the sound processors' parameter records. Records are plain objects
// copied by assignment and compared field by field; owners delete them through this base.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CProcessParams {
 public:
  CProcessParams() = default;
  CProcessParams(const CProcessParams&) = default;
  // Records are deleted through this base (a forker's saved child parameters, the Real-time
  // dialog's cache, what CreateParameters returns).
  virtual ~CProcessParams() = default;
  CProcessParams& operator=(const CProcessParams&) { return *this; }

  virtual BOOL IsEqual(const CProcessParams* pOther) const { return TRUE; }
  // Bytes of record data.
  virtual int GetSize() const { return 0; }
  virtual BOOL SupportsLinearPhase() const { return FALSE; }
  // The record asks for the two-pass (time-reversed) run.
  virtual BOOL IsLinearPhase() const { return FALSE; }
  // A record whose linear-phase flag is on halves here what two passes would double.
  virtual void AdjustForLinearPhase() {}
  // Prints the fields for the processing history.
  virtual void Format(CString* pText) const {}
  // String-table id of the record's name; -1: none.
  virtual int GetNameId() const { return -1; }
};
