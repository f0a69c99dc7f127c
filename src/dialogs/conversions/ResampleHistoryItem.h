// CResampleHistoryItem: the record of a resampling or trim-length run (history kind 15), 16 bytes,
// little-endian: destination rate, quality (the anti-alias low-pass's order: 8 "Very good", 4 "Good"),
// source rate, mode (0 resampling, 1 trim length). The same record is the resample and trim-length
// dialogs' parameters; g_resampleSettings holds the resample settings last accepted.
#pragma once

#include "filerecords/HistoryItem.h"

enum { RESAMPLE_RECORD_SIZE = 16, RESAMPLE_MODE_RESAMPLE = 0, RESAMPLE_MODE_TRIM = 1 };

class CResampleHistoryItem : public CHistoryItem {
 public:
  CResampleHistoryItem(int nDestinationRate = 44100, int nQuality = 8, int nSourceRate = 22050,
                       int nMode = RESAMPLE_MODE_RESAMPLE);

  int GetDestinationRate() const;
  int GetQuality() const;
  int GetSourceRate() const;
  int GetMode() const;
  void Set(int nDestinationRate, int nQuality, int nSourceRate, int nMode);
  void SetDestinationRate(int nRate);
  void SetQuality(int nQuality);
  void SetSourceRate(int nRate);
  void SetMode(int nMode);

  // "Source frequency: %d\r\nDestination frequency: %d\r\nQuality: %s" of a 16-byte blob.
  static void DescribeBlob(const BYTE* pBlob, CString& strText);
  // Puts the row of kind 15 (its name by mode and its description) in the list of history kinds.
  static void RegisterKind();
};

extern CResampleHistoryItem& g_resampleSettings;
