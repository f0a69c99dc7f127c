// CRestoreEngine: the interface of every DeClick/ReTouch engine and engine pair.
#pragma once

#include "restoration/DeClickParams.h"

#include <functional>

class CRestoreIO;

// Progress callback: takes the done fraction, returns nonzero to stop the run.
typedef std::function<int(double)> RestoreProgressCallback;

// The interface of every DeClick/ReTouch engine and engine pair. An engine
// runs synchronously on the calling thread: build it, give it its I/O, call
// Run (a ReTouch command may call it twice), read the results, destroy it.
class CRestoreEngine {
 public:
  virtual ~CRestoreEngine() = default;
  // 0 done, -1 interrupted (cancel), 1 failed (out of memory, a run that could
  // not start, a numerical error, a failed write or close).
  virtual int Run(CDeClickParams* pParams, CDeClickResults* pResults, const char* pszSource,
                  const char* pszOutput, const char* pszDetection) = 0;
  // Result bits: 1 a marked run longer than nMaxAlarm, 2 a large block longer
  // than 1500 frames, 4 large blocks close to each other, 8 no large block.
  virtual int CheckDetectionFile(LONG nFirst, LONG nLast, int nMaxAlarm, const char* pszDetection) = 0;
  virtual void SetProgressCallback(RestoreProgressCallback callback) = 0;
  // The I/O of the run (not owned); it stays valid while the engine runs.
  virtual void SetIO(CRestoreIO* pIO) = 0;
};
