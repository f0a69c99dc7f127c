/*
 * Turns the equalizer presets file into memory and back. Loading opens the file, parses it in one
 * pass into a local set and hands that over at the end; a refused file is closed, renamed and
 * reported, and the caller gets no presets. Saving builds the whole image in memory, writes it to
 * a temporary file and moves that over the old one. Reader and writer must agree on the order and
 * size of the tables, as nothing in the file marks where one begins.
 */
#include "processors/EqualizerPresets.h"

#include "platform/base/ProgramFolder.h"

#include "platform/afx/Exception.h"
#include "platform/base/Files.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/RefusedFiles.h"

#include <algorithm>
#include <cstring>

namespace {

// 870 values of two bytes, 1740 bytes: the three band tables, the flags and the gains, at full
// size whatever the preset count.
const UINT TABLES_BYTES = 2 * (30 * 10 + 30 * 9 + 30 * 8 + 30 + 30);

SHORT ShortAt(const BYTE* p)
{
  // The cast to SHORT brings the sign back: bytes F1 FF make FFF1, which is -15.
  return SHORT(WORD(p[0] | (p[1] << 8)));
}

void PutShort(std::vector<BYTE>& out, SHORT n)
{
  out.push_back(BYTE(WORD(n) & 0xFF));
  out.push_back(BYTE(WORD(n) >> 8));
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

EqualizerPresetsFault ParseEqualizerPresets(CFile& file, EQUALIZERPRESETS& presets)
{
  using E = EqualizerPresetsError;
  presets = EQUALIZERPRESETS();
  BYTE head[2];
  if (file.Read(head, 2) != 2) return {E::noCount, 0};
  const int nStated = ShortAt(head);
  if (nStated < 0) return {E::negativeCount, 0};
  // The store has 30 rows: the names beyond are skipped, the tables follow all the stated names.
  const int nCount = std::min<int>(nStated, EQUALIZERPRESETS::MAX_PRESETS);
  BYTE skipped[EQUALIZERPRESETS::NAME_BYTES];
  const UINT nNameBytes = UINT(nCount) * EQUALIZERPRESETS::NAME_BYTES;
  std::vector<BYTE> data(nNameBytes + TABLES_BYTES);
  if (file.Read(data.data(), nNameBytes) != nNameBytes) return {E::shortNames, 2};
  for (int i = nCount; i < nStated; ++i)
    if (file.Read(skipped, sizeof skipped) != sizeof skipped)
      return {E::shortNames, 2 + LONGLONG(i) * EQUALIZERPRESETS::NAME_BYTES};
  // A file that ends before its last tables leaves the entries it lacks at 0.
  BYTE* pTables = data.data() + nNameBytes;
  // An odd last byte is half a value and is dropped: 1001 bytes read count as 1000, and the fill
  // below clears the rest.
  const UINT nTableBytes = file.Read(pTables, TABLES_BYTES) / 2 * 2;
  std::fill(pTables + nTableBytes, pTables + TABLES_BYTES, BYTE(0));

  EQUALIZERPRESETS read;
  const BYTE* p = data.data();
  for (int i = 0; i < nCount; ++i, p += EQUALIZERPRESETS::NAME_BYTES) {
    const char* name = reinterpret_cast<const char*>(p);
    // The length stops at 127, so a field with no zero byte still gives a name that ends inside
    // it.
    read.names.emplace_back(name, int(strnlen(name, EQUALIZERPRESETS::NAME_BYTES - 1)));
  }
  // Each call moves the shared pointer p on, so the calls below must stand in file order.
  auto table = [&p](SHORT* pOut, int nValues) {
    for (int i = 0; i < nValues; ++i, p += 2) pOut[i] = ShortAt(p);
  };
  table(&read.bands10[0][0], 300);
  table(&read.bands9[0][0], 270);
  table(&read.bands8[0][0], 240);
  table(reinterpret_cast<SHORT*>(read.flags), 30);
  table(read.gains, 30);
  presets = read;
  return {};
}

BOOL ReadEqualizerPresets(CFile& file, EQUALIZERPRESETS& presets)
{
  return ParseEqualizerPresets(file, presets).error == EqualizerPresetsError::none;
}

CString GetEqualizerPresetsPath()
{
  return CString((OrvaGetProgramFolder() + "orvawin.eql").c_str());
}

EQUALIZERPRESETS LoadEqualizerPresets(LPCSTR lpszPath)
{
  EQUALIZERPRESETS presets;
  BOOL bRefused = FALSE;
  {
    // The inner block closes the file before KeepRefusedFile has to rename it.
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone) || file.GetLength() == 0) return presets;
    bRefused = !ReadEqualizerPresets(file, presets);
  }
  if (bRefused) {
    // The refused file stays as it was under the name ".bak", so that no later save replaces it.
    presets = EQUALIZERPRESETS();
    const CKeptFile kept = KeepRefusedFile(lpszPath);
    CString text;
    text.Format(LoadProgramString(IDS_EQ_PRESETS_DAMAGED), lpszPath);
    ErrorBox(text + " " + kept.strSentence);
  }
  return presets;
}

EQUALIZERPRESETS LoadEqualizerPresets()
{
  return LoadEqualizerPresets(GetEqualizerPresetsPath());
}

void WriteEqualizerPresets(CFile& file, const EQUALIZERPRESETS& presets)
{
  const int nCount = std::min<int>(presets.GetCount(), EQUALIZERPRESETS::MAX_PRESETS);
  std::vector<BYTE> out;
  out.reserve(2 + size_t(nCount) * EQUALIZERPRESETS::NAME_BYTES + TABLES_BYTES);
  PutShort(out, SHORT(nCount));
  for (int i = 0; i < nCount; ++i) {
    BYTE field[EQUALIZERPRESETS::NAME_BYTES] = {};
    const CString& name = presets.names[size_t(i)];
    // At most 127 characters are copied into the zeroed field, so its last byte stays 0.
    std::memcpy(field, LPCSTR(name), std::min<size_t>(name.GetLength(), EQUALIZERPRESETS::NAME_BYTES - 1));
    out.insert(out.end(), field, field + sizeof field);
  }
  auto table = [&out](const SHORT* p, int nValues) {
    for (int i = 0; i < nValues; ++i) PutShort(out, p[i]);
  };
  table(&presets.bands10[0][0], 300);
  table(&presets.bands9[0][0], 270);
  table(&presets.bands8[0][0], 240);
  table(reinterpret_cast<const SHORT*>(presets.flags), 30);
  table(presets.gains, 30);
  file.Write(out.data(), UINT(out.size()));
}

BOOL SaveEqualizerPresets(LPCSTR lpszPath, const EQUALIZERPRESETS& presets)
{
  std::string strDir, strTemp;
  // The temporary file goes into the target's own folder, because MoveFileExA without the copy
  // flag cannot move a file to another volume.
  OrvaSplitPath(lpszPath, &strDir, nullptr, nullptr);
  if (!OrvaCreateTempFile(strDir.empty() ? "." : strDir.c_str(), "eql", 0, strTemp)) return FALSE;
  BOOL bOk = FALSE;
  try {
    CFile file;
    if (file.Open(strTemp.c_str(), CFile::modeCreate | CFile::modeWrite)) {
      WriteEqualizerPresets(file, presets);
      // Flush and Close come before success is noted, so a write error thrown by either ends in
      // the handler, and the file is closed before it is moved.
      file.Flush();
      file.Close();
      bOk = TRUE;
    }
  } catch (CException* e) {
    e->Delete();
    bOk = FALSE;
  }
  if (bOk) bOk = MoveFileExA(strTemp.c_str(), lpszPath, MOVEFILE_REPLACE_EXISTING);
  if (!bOk) DeleteFileA(strTemp.c_str());
  return bOk;
}
