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
  // Bits of CheckDetectionFile's result.
  enum {
    CHECK_LONG_RUN = 1,      // a marked run longer than nMaxAlarm
    CHECK_LONG_BLOCK = 2,    // a large block longer than CHECK_BLOCK_FRAMES
    CHECK_CLOSE_BLOCKS = 4,  // large blocks close to each other
    CHECK_NO_BLOCK = 8,      // no large block
    CHECK_BLOCK_FRAMES = 1500
  };
  virtual int CheckDetectionFile(LONG nFirst, LONG nLast, int nMaxAlarm, const char* pszDetection) = 0;
  virtual void SetProgressCallback(RestoreProgressCallback callback) = 0;
  // The I/O of the run (not owned); it stays valid while the engine runs.
  virtual void SetIO(CRestoreIO* pIO) = 0;
};
