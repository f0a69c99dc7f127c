// Messages of the DeHiss/DeNoise engine and the noiseprint code: their string ids (the texts are
// in the program's string table, resources/orvapro.rc) and the one place that shows them.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"
#include "resources/resource.h"  // IDS_NOISEPRINT_NONE

enum : UINT {
  IDS_DEHISS_DISK_FULL = 5017,  // "Disk full."
  IDS_DEHISS_STEREO = 5143,     // "stereo"
  IDS_DEHISS_MONO = 5144,       // "mono"
  IDS_DEHISS_SAME_FILE = 5246,
  IDS_NOISEPRINT_BLOCK_TOO_SMALL = 5254,
  IDS_DEHISS_NO_PARENT_WINDOW = 5255,
  IDS_DEHISS_RESULT_OPEN_FAILED = 5256,
  IDS_NOISEPRINT_MARK_BLOCK = 5258,
  IDS_NOISEPRINT_NAME_EXISTS = 5262,
  IDS_NOISEPRINT_ANONYMOUS = 5272,
  IDS_NOISEPRINT_INVALID_NAME = 5274,
  IDS_NOISEPRINT_RATE = 5278,  // "%ld Hz"
  IDS_NOISEPRINT_BITS = 5279,  // "%d bits/sample"
  IDS_NOISEPRINT_INCOMPATIBLE = 5280,
  IDS_DEHISS_OUT_OF_MEMORY = 5281,
  IDS_DEHISS_RIGHT_TOO_SHORT = 5301,
  IDS_DEHISS_LEFT_TOO_SHORT = 5302,
  IDS_NOISEPRINT_EXPORTED = 5375,
  IDS_NOISEPRINT_NOT_A_PRINT = 5376,
  IDS_NOISEPRINT_DEFAULT = 5431,
  // Messages of this code that have no id of their own elsewhere.
  IDS_NOISEPRINT_READ_FAILED = 0x7E01,
  IDS_NOISEPRINT_WRITE_FAILED = 0x7E02,
  IDS_NOISEPRINT_LIBRARY_DAMAGED = 0x7E03,
  IDS_NOISEPRINT_NAME_TOO_LONG = 0x7E04,
  IDS_NOISEPRINT_NO_CURVES = 0x7E05,
  IDS_NOISEPRINT_NO_SAMPLE = 0x7E06,
  IDS_DEHISS_READ_FAILED = 0x7E07,
  IDS_DEHISS_BAD_FORMAT = 0x7E08,
};

// The text of a string-table id; empty when the table has none.
CString DeHissLoadString(UINT nId);

// Error box (stop icon) and information box with the program's caption.
void DeHissErrorBox(UINT nId);
void DeHissErrorText(const char* pszText);
void DeHissInfoText(const char* pszText);
