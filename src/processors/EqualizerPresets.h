// The equalizer presets file "orvawin.eql" of the program folder: a 16-bit preset count, that
// many 128-byte names, then 30 rows each of the 10-, 9- and 8-band tables, 30 flag words (bit 1
// valid for 10 bands, bit 2 for 9, bit 4 for 8) and 30 gains, all 16-bit little-endian.
#pragma once

#include "platform/afx/File.h"
#include "platform/afx/String.h"

#include <vector>

struct EQUALIZERPRESETS {
  enum { MAX_PRESETS = 30, NAME_BYTES = 128 };

  std::vector<CString> names;  // one per preset; empty: no presets
  SHORT bands10[MAX_PRESETS][10] = {};
  SHORT bands9[MAX_PRESETS][9] = {};
  SHORT bands8[MAX_PRESETS][8] = {};
  WORD flags[MAX_PRESETS] = {};
  SHORT gains[MAX_PRESETS] = {};

  int GetCount() const { return int(names.size()); }
  // The row of a preset for a band count of 8, 9 or 10 (NULL otherwise) and its flag bit.
  const SHORT* Row(int nPreset, int nBands) const;
  static WORD FlagFor(int nBands) { return nBands == 10 ? 1 : nBands == 9 ? 2 : nBands == 8 ? 4 : 0; }
};

// Why a presets file was refused.
enum class EqualizerPresetsError {
  none,
  noCount,        // fewer than the 2 bytes of the count
  negativeCount,  // the count is below 0
  shortNames,     // the file ends inside the names
};

// Why a presets file was refused and where: the offset of the count, or the start of the block (the
// names or a skipped name) that runs short.
struct EqualizerPresetsFault {
  EqualizerPresetsError error = EqualizerPresetsError::none;
  LONGLONG nOffset = 0;
};

// Reads the whole file; a fault (and no presets) for an empty file, a negative count or a file that
// ends inside its names. A file that ends before its last tables gives the entries it lacks as 0. A
// count above 30 keeps the first 30 names (the others are skipped); every name ends at its field's
// end. No message.
EqualizerPresetsFault ParseEqualizerPresets(CFile& file, EQUALIZERPRESETS& presets);
// The same, FALSE for any fault.
BOOL ReadEqualizerPresets(CFile& file, EQUALIZERPRESETS& presets);
// Writes the presets (at most 30) as the file holds them: 1742 + 128 x count bytes.
void WriteEqualizerPresets(CFile& file, const EQUALIZERPRESETS& presets);
// Replaces the file at the path atomically (written beside, then renamed); FALSE when it cannot.
BOOL SaveEqualizerPresets(LPCSTR lpszPath, const EQUALIZERPRESETS& presets);
// The presets file at the path; no presets when it is missing, empty or damaged. A damaged file
// (there, not empty, refused by the reader) is renamed with ".bak" added and told once, naming both.
EQUALIZERPRESETS LoadEqualizerPresets(LPCSTR lpszPath);
// The presets file of the program folder, as above.
EQUALIZERPRESETS LoadEqualizerPresets();
CString GetEqualizerPresetsPath();
