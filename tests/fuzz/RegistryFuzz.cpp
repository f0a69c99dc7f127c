// The registry file of any content: read, queried, and written back with a new value.
#include <vector>

#include "FuzzSupport.h"
#include "platform/base/Registry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string& folder = FuzzScratchFolder();
  ::setenv("ORVA_HOME", folder.c_str(), 1);
  if (!FuzzWriteFile(folder + "registry.txt", data, size)) return 0;
  // Drops contents held from the input before, so the file just written is the one read.
  OrvaRegistryForgetCache();
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orva\\Settings", 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
    // The empty name asks for the key's default value.
    for (const char* name : {"Folder", "Count", "Data", ""}) {
      DWORD type = 0, cb = 0;
      RegQueryValueExA(hKey, name, nullptr, &type, nullptr, &cb);
      // Two reads follow the size query: one into 4 bytes, too small for a longer value, and one
      // into a byte more than reported, which also keeps the buffer non-empty when cb is 0.
      std::vector<BYTE> small(4), big(cb + 1);
      DWORD cbSmall = DWORD(small.size()), cbBig = DWORD(big.size());
      RegQueryValueExA(hKey, name, nullptr, &type, small.data(), &cbSmall);
      RegQueryValueExA(hKey, name, nullptr, &type, big.data(), &cbBig);
    }
    RegCloseKey(hKey);
  }
  if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Orva\\Fuzz", &hKey) == ERROR_SUCCESS) {
    const DWORD value = DWORD(size);
    RegSetValueExA(hKey, "Size", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    RegCloseKey(hKey);
  }
  return 0;
}
