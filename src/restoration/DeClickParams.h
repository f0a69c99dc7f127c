// CDeClickParams: the parameter record of the DeClick and ReTouch engines.
#pragma once

#include "platform/base/WinTypes.h"

// Parameter record of the DeClick/ReTouch engines: 54 bytes, 2-byte packing,
// copied whole by the dialogs, processors and the filter builder.
#pragma pack(push, 2)
struct CDeClickParams {
  SHORT m_nInitialised = 1;  // not read by the engine
  SHORT m_bSpeechMusic = 1;  // pulse mode
  SHORT m_bRangeGiven = 0;
  SHORT m_bDetectAnew = 1;  // 1 DeClick, 0 repair the marks of a detection file
  SHORT m_nReserved = 0;    // copied, never read
  SHORT m_bSecondOutput = 0;
  SHORT m_bDetectionOff = 0;
  SHORT m_nLargeBlockMode = -1;  // -1 none, 0 from the signal before, 1 from the signal after
  FLOAT m_fSmoothing = 0.0f;
  FLOAT m_fThreshold = 3.5f;
  FLOAT m_fPostFilterThreshold = 0.4f;
  FLOAT m_fPostFilterStepDown = -0.005f;
  FLOAT m_fPostFilterStepUp = 0.0005f;
  FLOAT m_fPreEmphasis = 0.0f;
  LONG m_nRangeStart = 0;
  LONG m_nRangeEnd = 0;
  SHORT m_bSmoothingOff = 0;
  SHORT m_bPostFilterOff = 0;
  SHORT m_nMaxAlarmLength = 50;
};
#pragma pack(pop)
static_assert(sizeof(CDeClickParams) == 54, "CDeClickParams is a stored 54-byte record");

// The record the program's DeClick tools start from when no file has set one: no pulse mode, large
// blocks from both sides, some smoothing and a lower post-filter threshold.
inline CDeClickParams FirstStartDeClickParams()
{
  CDeClickParams p;
  p.m_bSpeechMusic = 0;
  p.m_nLargeBlockMode = 2;
  p.m_fSmoothing = 0.05f;
  p.m_fPostFilterThreshold = 0.2f;
  return p;
}

// Results of one run, filled when the caller passes a record.
struct CDeClickResults {
  FLOAT m_fTimeRatio = 0.0f;  // processing time / play time
  LONG m_nInterventions = 0;  // closed alarms
  LONG m_bInterrupted = 0;    // the loop stopped before the end of its range
};

// Results of CRestoreEngine::Run.
enum {
  RESTORE_DONE = 0,
  RESTORE_INTERRUPTED = -1,
  RESTORE_OUT_OF_MEMORY = 1,  // a buffer could not be allocated
  RESTORE_FAILED = 2          // a run that could not start, a numerical error, a failed read, write or close
};
// Every failure has shown its own message before Run returns; only RESTORE_OUT_OF_MEMORY leaves the
// caller's memory message to show.
