/*
 * Writes one string value under the current user by walking down key by key, creating each missing
 * one, and gives up silently at the first failure.
 */
#include "shell/RegistryString.h"

#include "platform/base/Registry.h"

#include <cstring>

void WriteRegistryString(LPCSTR lpszSubKey, LPCSTR lpszValueName, LPCSTR lpszText)
{
  const REGSAM access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
  HKEY hSoftware = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, access, &hSoftware) != ERROR_SUCCESS &&
      RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, nullptr, 0, access, nullptr, &hSoftware, nullptr) !=
        ERROR_SUCCESS)
    return;
  LPCSTR path[] = {"BRL", "OrvaPro 98", lpszSubKey};
  HKEY hKey = hSoftware;
  for (LPCSTR lpszName : path) {
    HKEY hNext = nullptr;
    LONG nResult = RegCreateKeyExA(hKey, lpszName, 0, nullptr, 0, access, nullptr, &hNext, nullptr);
    // Closed before the result is tested, so the early return leaves no handle open.
    RegCloseKey(hKey);
    if (nResult != ERROR_SUCCESS) return;
    hKey = hNext;
  }
  // The size includes the terminating null: "on" takes 3 bytes.
  RegSetValueExA(hKey, lpszValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszText),
                 DWORD(std::strlen(lpszText) + 1));
  RegCloseKey(hKey);
}
