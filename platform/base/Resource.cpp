/*
 * Keeps resource data registered at run time in one process-wide table and serves it through the
 * Win32 resource calls, which ignore the module handle. An HRSRC is a pointer to the table entry;
 * LoadResource turns it into the registered data pointer, which LockResource passes on. Entries
 * are added or updated but not removed, and the data is not copied, so the registered memory must
 * outlive its use.
 */
#include "platform/base/Resource.h"

#include "platform/base/CodePage1252.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A type or name: an integer id or a string compared without regard to case, as Windows does.
struct ResourceKey {
  WORD id = 0;
  std::string name;

  static ResourceKey From(LPCSTR p)
  {
    ResourceKey key;
    // Tested first, because an integer id is not an address and p[0] would read through it.
    if (IS_INTRESOURCE(p)) {
      key.id = (WORD)(ULONG_PTR)p;
    } else if (p[0] == '#') {
      // The text #123 gives the same key as the integer id 123.
      key.id = (WORD)std::strtoul(p + 1, nullptr, 10);
    } else {
      for (const char* s = p; *s; ++s) key.name += (char)((*s >= 'a' && *s <= 'z') ? *s - 32 : *s);
    }
    return key;
  }
  bool operator==(const ResourceKey& other) const { return id == other.id && name == other.name; }
};

const WORD kProgramLanguage = 0x0409;

struct ResourceEntry {
  ResourceKey type;
  ResourceKey name;
  WORD language;
  const void* data;
  DWORD size;
};

struct ResourceTable {
  std::mutex lock;
  std::vector<ResourceEntry*> entries;  // never freed: handles point at them
};

// Lives to the end of the process, as the handles into it do.
ResourceTable& Resources()
{
  static ResourceTable* table = new ResourceTable;
  return *table;
}

}  // namespace

void OrvaRegisterResourceLanguage(LPCSTR lpType, LPCSTR lpName, WORD wLanguage, const void* pData,
                                  DWORD dwSize)
{
  ResourceTable& table = Resources();
  std::lock_guard<std::mutex> guard(table.lock);
  ResourceKey type = ResourceKey::From(lpType);
  ResourceKey name = ResourceKey::From(lpName);
  for (ResourceEntry* e : table.entries) {
    if (e->type == type && e->name == name && e->language == wLanguage) {
      // Updated in place, so handles found earlier stay valid and give the new data.
      e->data = pData;
      e->size = dwSize;
      return;
    }
  }
  table.entries.push_back(new ResourceEntry{type, name, wLanguage, pData, dwSize});
}

void OrvaRegisterResource(LPCSTR lpType, LPCSTR lpName, const void* pData, DWORD dwSize)
{
  OrvaRegisterResourceLanguage(lpType, lpName, kProgramLanguage, pData, dwSize);
}

HINSTANCE OrvaGetInstanceHandle()
{
  static int instance;
  return reinterpret_cast<HINSTANCE>(&instance);
}

HRSRC FindResourceA(HMODULE, LPCSTR lpName, LPCSTR lpType)
{
  if (!lpName || !lpType) return nullptr;
  ResourceTable& table = Resources();
  std::lock_guard<std::mutex> guard(table.lock);
  ResourceKey type = ResourceKey::From(lpType);
  ResourceKey name = ResourceKey::From(lpName);
  ResourceEntry* found = nullptr;
  // Lower is better: language 0, then kProgramLanguage, then the rest. On a tie the entry
  // registered first stays, as only a strictly lower rank replaces it.
  auto rank = [](WORD language) { return language == 0 ? 0 : language == kProgramLanguage ? 1 : 2; };
  for (ResourceEntry* e : table.entries)
    if (e->type == type && e->name == name && (!found || rank(e->language) < rank(found->language)))
      found = e;
  return reinterpret_cast<HRSRC>(found);
}

// Takes the type before the name, unlike FindResourceA, and matches the language exactly, with no
// fallback.
HRSRC FindResourceExA(HMODULE, LPCSTR lpType, LPCSTR lpName, WORD wLanguage)
{
  if (!lpName || !lpType) return nullptr;
  ResourceTable& table = Resources();
  std::lock_guard<std::mutex> guard(table.lock);
  ResourceKey type = ResourceKey::From(lpType);
  ResourceKey name = ResourceKey::From(lpName);
  for (ResourceEntry* e : table.entries)
    if (e->type == type && e->name == name && e->language == wLanguage) return reinterpret_cast<HRSRC>(e);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
  return hResInfo ? const_cast<void*>(reinterpret_cast<ResourceEntry*>(hResInfo)->data) : nullptr;
}

LPVOID LockResource(HGLOBAL hResData)
{
  return hResData;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
  return hResInfo ? reinterpret_cast<ResourceEntry*>(hResInfo)->size : 0;
}

BOOL FreeResource(HGLOBAL)
{
  // LoadResource allocated nothing to release, and FALSE is how Win32 reports success here.
  return FALSE;
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
  if (!lpBuffer || cchBufferMax <= 0) return 0;
  lpBuffer[0] = '\0';
  // String 100 is in block 7 (100 >> 4 is 6, plus 1), at place 4 (100 & 15).
  HRSRC hRes = FindResourceA(hInstance, MAKEINTRESOURCE((uID >> 4) + 1), RT_STRING);
  if (!hRes) return 0;
  const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, hRes)));
  const BYTE* end = p + SizeofResource(hInstance, hRes);
  // A block holds 16 strings, each a WORD count followed by that many UTF-16 units.
  for (UINT i = 0; i < 16; ++i) {
    if (end - p < 2) return 0;
    WORD count = (WORD)(p[0] | (p[1] << 8));
    p += 2;
    // A block cut short gives 0 and an empty buffer instead of a read past its end.
    if ((size_t)(end - p) < (size_t)count * 2) return 0;
    if (i == (uID & 15)) {
      int n = 0;
      // Writes one byte per UTF-16 unit and leaves room for the zero: a buffer of 4 takes the
      // first 3 units of a longer string.
      for (; n < count && n < cchBufferMax - 1; ++n)
        lpBuffer[n] = orva1252::FromUnicode((WORD)(p[2 * n] | (p[2 * n + 1] << 8)));
      lpBuffer[n] = '\0';
      return n;
    }
    p += 2 * count;
  }
  return 0;
}
