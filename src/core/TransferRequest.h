// CTransferRequest: what a processor passes to CFeed::Transfer or CSink::Transfer; the callee may
// change it.
#pragma once

#include "platform/base/WinTypes.h"

class CSoundProcessor;
class CWaveBuffer;

struct CTransferRequest {
  CSoundProcessor* m_pProcessor;  // the calling processor
  CWaveBuffer* m_pInput;          // its input buffer
  CWaveBuffer* m_pOutput;         // its output buffer
  BOOL m_bAbort;                  // set by the callee to stop the processor
  BOOL m_bEnd;                    // set by a feed when its data are exhausted
  double m_dProgress;             // the processor's progress, stored back after the call
  LONG m_nReserved;
};
