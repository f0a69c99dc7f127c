#include "processors/EqualizerPresets.h"

#include "platform/base/ProgramFolder.h"

#include <cstring>

namespace {

const UINT TABLES_BYTES = 2 * (30 * 10 + 30 * 9 + 30 * 8 + 30 + 30);

SHORT ShortAt(const BYTE* p)
{
  return SHORT(WORD(p[0] | (p[1] << 8)));
}

}  // namespace

const SHORT* EQUALIZERPRESETS::Row(int nPreset, int nBands) const
{
  if (nPreset < 0 || nPreset >= GetCount()) return nullptr;
  switch (nBands) {
    case 10:
      return bands10[nPreset];
    case 9:
      return bands9[nPreset];
    case 8:
      return bands8[nPreset];
    default:
      return nullptr;
  }
}

BOOL ReadEqualizerPresets(CFile& file, EQUALIZERPRESETS& presets)
{
  presets = EQUALIZERPRESETS();
  BYTE head[2];
  if (file.Read(head, 2) != 2) return FALSE;
  const int nCount = ShortAt(head);
  if (nCount < 0 || nCount > EQUALIZERPRESETS::MAX_PRESETS) return FALSE;
  const UINT nBytes = UINT(nCount) * EQUALIZERPRESETS::NAME_BYTES + TABLES_BYTES;
  std::vector<BYTE> data(nBytes);
  if (file.Read(data.data(), nBytes) != nBytes) return FALSE;

  EQUALIZERPRESETS read;
  const BYTE* p = data.data();
  for (int i = 0; i < nCount; ++i, p += EQUALIZERPRESETS::NAME_BYTES) {
    const char* name = reinterpret_cast<const char*>(p);
    read.names.emplace_back(name, int(strnlen(name, EQUALIZERPRESETS::NAME_BYTES)));
  }
  auto table = [&p](SHORT* pOut, int nValues) {
    for (int i = 0; i < nValues; ++i, p += 2) pOut[i] = ShortAt(p);
  };
  table(&read.bands10[0][0], 300);
  table(&read.bands9[0][0], 270);
  table(&read.bands8[0][0], 240);
  table(reinterpret_cast<SHORT*>(read.flags), 30);
  table(read.gains, 30);
  presets = read;
  return TRUE;
}

EQUALIZERPRESETS LoadEqualizerPresets()
{
  EQUALIZERPRESETS presets;
  CFile file;
  std::string path = OrvaGetProgramFolder() + "orvawin.eql";
  if (file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone)) ReadEqualizerPresets(file, presets);
  return presets;
}
