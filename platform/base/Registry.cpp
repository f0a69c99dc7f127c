/*
 * Implements the Win32 registry calls over one text file, held in memory as a sorted map from full
 * key path to that key's values. A call that looks up or changes keys takes the store's lock,
 * turns its handle into a path, and rereads the file if its stat data changed. A change is made on
 * the map after copying it; then the whole file is rewritten, and the copy is put back if that
 * fails. Handles hold a path rather than a pointer into the map, so they outlast a reload.
 */
#include "platform/base/Registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/ProgramFolder.h"
#include "platform/base/Text.h"

namespace {

// Case-insensitive order of names.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const
  {
    return OrvaCompareNoCase(a.c_str(), b.c_str()) < 0;
  }
};

struct Value {
  DWORD type = REG_NONE;
  std::string data;  // the bytes as given
};

struct Key {
  std::map<std::string, Value, NoCaseLess> values;
};

// An open key: the full path from its root ("HKEY_CURRENT_USER\\SOFTWARE\\...").
struct OpenKey {
  std::string path;
};

// The helpers that take a Store& do no locking: the caller must hold lock, which covers the map,
// the handle set and the file state alike.
struct Store {
  std::mutex lock;
  std::map<std::string, Key, NoCaseLess> keys;
  std::set<OpenKey*> open;
  std::string file;
  bool loaded = false;
  struct stat seen = {};
};

Store& TheStore()
{
  static Store* store = new Store;
  return *store;
}

const char* RootName(HKEY h)
{
  switch ((ULONG_PTR)h) {
    case 0x80000000:
      return "HKEY_CLASSES_ROOT";
    case 0x80000001:
      return "HKEY_CURRENT_USER";
    case 0x80000002:
      return "HKEY_LOCAL_MACHINE";
    case 0x80000003:
      return "HKEY_USERS";
    default:
      return nullptr;
  }
}

// The full path of an open or predefined key; false for an invalid handle.
bool BasePath(Store& s, HKEY h, std::string& path)
{
  if (const char* root = RootName(h)) {
    path = root;
    return true;
  }
  OpenKey* k = reinterpret_cast<OpenKey*>(h);
  // The handle is looked up as a bare pointer value first, so one that is not in the set gives
  // false without being dereferenced.
  if (!s.open.count(k)) return false;
  path = k->path;
  return true;
}

std::string JoinPath(const std::string& base, LPCSTR lpSubKey)
{
  std::string path = base;
  std::string part;
  for (const char* p = lpSubKey ? lpSubKey : "";; ++p) {
    if (*p == '\\' || *p == 0) {
      if (!part.empty()) path += "\\" + part;
      part.clear();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
  return path;
}

// Control characters become \xNN so that a value stays on one line of the file, and a backslash is
// doubled so that a literal \x41 is not read back as a hex escape. The bytes a, b and zero are
// written as "ab\x00".
std::string Quote(const std::string& s)
{
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

// Reads a quoted string at p; advances p past it. False when it is not one.
bool Unquote(const char*& p, std::string& out)
{
  if (*p != '"') return false;
  out.clear();
  for (++p; *p; ++p) {
    if (*p == '"') {
      ++p;
      return true;
    }
    if (*p == '\\') {
      ++p;
      if (*p == 'x' && std::isxdigit((unsigned char)p[1]) && std::isxdigit((unsigned char)p[2])) {
        out += (char)std::stoi(std::string(p + 1, 2), nullptr, 16);
        // Leaves p on the second hex digit; the loop's own step then moves past it.
        p += 2;
        continue;
      }
      // A backslash ended the line; without this test the loop would step past the terminating
      // zero.
      if (!*p) return false;
    }
    out += *p;
  }
  return false;
}

std::string StoreFile()
{
  return OrvaGetProgramFolder() + "registry.txt";
}

// Lines that fit no known form are skipped without an error, as are values before the first key
// line, and the next Save drops them from the file. A key listed twice is merged, the later of two
// equal value names winning.
void Parse(Store& s, std::istream& in)
{
  s.keys.clear();
  std::string line;
  Key* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file saved with CRLF line ends
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      current = &s.keys[line.substr(1, line.size() - 2)];
      continue;
    }
    const char* p = line.c_str();
    std::string name;
    if (!current || !Unquote(p, name) || *p++ != '=') continue;
    Value v;
    if (std::strncmp(p, "sz:", 3) == 0 || std::strncmp(p, "expand:", 7) == 0) {
      v.type = *p == 's' ? REG_SZ : REG_EXPAND_SZ;
      p += *p == 's' ? 3 : 7;
      if (!Unquote(p, v.data)) continue;
    } else if (std::strncmp(p, "dword:", 6) == 0) {
      v.type = REG_DWORD;
      DWORD dw = (DWORD)std::strtoul(p + 6, nullptr, 16);
      v.data.assign(reinterpret_cast<const char*>(&dw), 4);
    } else if (std::strncmp(p, "hex(", 4) == 0) {
      char* end;
      v.type = (DWORD)std::strtoul(p + 4, &end, 10);
      if (std::strncmp(end, "):", 2) != 0) continue;
      // Reads two-digit pairs with optional commas and stops at the first thing that is not a
      // pair: hex(3):0A,FF gives type 3 and the bytes 0A FF.
      for (p = end + 2; std::isxdigit((unsigned char)p[0]) && std::isxdigit((unsigned char)p[1]);) {
        v.data += (char)std::stoi(std::string(p, 2), nullptr, 16);
        p += 2;
        if (*p == ',') ++p;
      }
    } else {
      continue;
    }
    current->values[name] = v;
  }
}

// Reads the file again when it changed since it was last read or written.
void Refresh(Store& s)
{
  std::string file = StoreFile();
  struct stat st = {};
  bool exists = ::stat(file.c_str(), &st) == 0;
  // The path is compared too, because the program folder is worked out from the environment on
  // every call. A missing file leaves st all zero, so repeated calls without a file also match and
  // return here.
  if (s.loaded && file == s.file && st.st_ino == s.seen.st_ino && st.st_size == s.seen.st_size &&
      st.st_mtim.tv_sec == s.seen.st_mtim.tv_sec && st.st_mtim.tv_nsec == s.seen.st_mtim.tv_nsec)
    return;
  s.file = file;
  s.loaded = true;
  s.seen = st;
  if (!exists) {
    s.keys.clear();
    return;
  }
  std::ifstream in(file, std::ios::binary);
  Parse(s, in);
}

LONG Save(Store& s)
{
  std::ostringstream out;
  for (const auto& [path, key] : s.keys) {
    out << '[' << path << "]\n";
    for (const auto& [name, v] : key.values) {
      out << Quote(name) << '=';
      if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
        out << (v.type == REG_SZ ? "sz:" : "expand:") << Quote(v.data);
      } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD dw;
        std::memcpy(&dw, v.data.data(), 4);
        char hex[16];
        // Parse reads these digits back in base 16: 1033 is written as dword:00000409.
        std::snprintf(hex, sizeof(hex), "dword:%08X", dw);
        out << hex;
      } else {
        out << "hex(" << v.type << "):";
        for (size_t i = 0; i < v.data.size(); ++i) {
          char hex[4];
          std::snprintf(hex, sizeof(hex), "%02X", (unsigned char)v.data[i]);
          out << (i ? "," : "") << hex;
        }
      }
      out << '\n';
    }
  }
  std::string text = out.str();
  // In the same folder, so that rename stays within one file system and replaces the file in one
  // step; the process id keeps two programs from writing the same temporary file.
  std::string temp = s.file + ".new" + std::to_string(::getpid());
  FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fflush must come before fsync, which does not see what is still in the C buffer; the closing
  // ok keeps an earlier short write counted as a failure.
  ok = f && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0 && ok;
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(temp.c_str(), s.file.c_str()) != 0) {
    std::remove(temp.c_str());
    return ERROR_ACCESS_DENIED;
  }
  ::stat(s.file.c_str(), &s.seen);
  return ERROR_SUCCESS;
}

// Writes the store after a change; when the file cannot be written the change is taken back, so that
// what is read stays what the file holds.
LONG SaveOrUndo(Store& s, std::map<std::string, Key, NoCaseLess>&& kept)
{
  LONG result = Save(s);
  // kept must be copied after Refresh and before the change, or the undo would bring back stale or
  // already changed keys.
  if (result != ERROR_SUCCESS) s.keys = std::move(kept);
  return result;
}

HKEY NewOpenKey(Store& s, const std::string& path)
{
  OpenKey* k = new OpenKey{path};
  s.open.insert(k);
  return reinterpret_cast<HKEY>(k);
}

}  // namespace

void OrvaRegistryForgetCache()
{
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  // Makes the next Refresh parse the file even if its stat data is the same.
  s.loaded = false;
  s.keys.clear();
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult)
{
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  std::string base;
  if (!phkResult || !BasePath(s, hKey, base)) return ERROR_INVALID_HANDLE;
  Refresh(s);
  std::string path = JoinPath(base, lpSubKey);
  // An empty subkey opens the base itself without a lookup, so a root can be opened though the map
  // need not have an entry for it.
  if (path != base && !s.keys.count(path)) return ERROR_FILE_NOT_FOUND;
  *phkResult = NewOpenKey(s, path);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     PHKEY phkResult, LPDWORD lpdwDisposition)
{
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  std::string base;
  if (!phkResult || !BasePath(s, hKey, base)) return ERROR_INVALID_HANDLE;
  Refresh(s);
  std::string path = JoinPath(base, lpSubKey);
  for (char c : path)
    if ((unsigned char)c < 0x20) return ERROR_INVALID_PARAMETER;  // a key name is one line of the file
  bool bNew = path != base && !s.keys.count(path);
  if (bNew) {
    auto kept = s.keys;
    // The key and every missing key above it.
    size_t first = path.find('\\');
    // The search starts after the root's own backslash, so the root gets no entry: for
    // HKEY_CURRENT_USER\SOFTWARE\Orva\App the loop names the SOFTWARE and Orva keys, and the line
    // after it the full path. Keys that exist already keep their values.
    for (size_t pos = path.find('\\', first + 1); pos != std::string::npos; pos = path.find('\\', pos + 1))
      s.keys[path.substr(0, pos)];
    s.keys[path];
    LONG result = SaveOrUndo(s, std::move(kept));
    if (result != ERROR_SUCCESS) return result;
  }
  if (lpdwDisposition) *lpdwDisposition = bNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewOpenKey(s, path);
  return ERROR_SUCCESS;
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
  return RegOpenKeyExA(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
  return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey)
{
  // The predefined roots are constants, not members of the open set, so closing one does nothing
  // and succeeds.
  if (RootName(hKey)) return ERROR_SUCCESS;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  OpenKey* k = reinterpret_cast<OpenKey*>(hKey);
  if (!s.open.erase(k)) return ERROR_INVALID_HANDLE;
  delete k;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  std::string path;
  if (!BasePath(s, hKey, path)) return ERROR_INVALID_HANDLE;
  if (RootName(hKey)) return ERROR_ACCESS_DENIED;  // values live in keys under the roots
  if (cbData && !lpData) return ERROR_INVALID_PARAMETER;
  Refresh(s);
  Value v;
  v.type = dwType;
  v.data.assign(reinterpret_cast<const char*>(lpData), cbData);
  if (dwType == REG_DWORD && cbData != 4) return ERROR_INVALID_PARAMETER;
  auto kept = s.keys;
  s.keys[path].values[lpValueName ? lpValueName : ""] = v;
  return SaveOrUndo(s, std::move(kept));
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  std::string path;
  if (!BasePath(s, hKey, path)) return ERROR_INVALID_HANDLE;
  Refresh(s);
  auto key = s.keys.find(path);
  if (key == s.keys.end()) return ERROR_FILE_NOT_FOUND;
  auto it = key->second.values.find(lpValueName ? lpValueName : "");
  if (it == key->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& v = it->second;
  if (lpType) *lpType = v.type;
  // Without a size pointer the call can only test that the value exists and give its type; with
  // one but no buffer it gives the size needed.
  if (!lpcbData) return lpData ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD size = (DWORD)v.data.size();
  if (lpData) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, v.data.data(), size);
  }
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  std::string path;
  if (!BasePath(s, hKey, path)) return ERROR_INVALID_HANDLE;
  Refresh(s);
  auto kept = s.keys;
  auto key = s.keys.find(path);
  if (key == s.keys.end() || !key->second.values.erase(lpValueName ? lpValueName : ""))
    return ERROR_FILE_NOT_FOUND;
  return SaveOrUndo(s, std::move(kept));
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  std::string base;
  if (!BasePath(s, hKey, base)) return ERROR_INVALID_HANDLE;
  Refresh(s);
  std::string path = JoinPath(base, lpSubKey);
  auto key = s.keys.find(path);
  if (path == base || key == s.keys.end()) return ERROR_FILE_NOT_FOUND;
  // Subkeys share the prefix of path plus backslash and so lie together in the sorted map; the
  // first entry not below that prefix tells whether there are any. Looking at the entry right
  // after the key would not do, as a sibling such as "Orva Old" can sort between Orva and
  // Orva\App.
  auto sub = s.keys.lower_bound(path + "\\");
  if (sub != s.keys.end() &&
      OrvaCompareNoCaseN(sub->first.c_str(), (path + "\\").c_str(), path.size() + 1) == 0)
    return ERROR_ACCESS_DENIED;  // it has subkeys
  auto kept = s.keys;
  s.keys.erase(path);
  return SaveOrUndo(s, std::move(kept));
}
