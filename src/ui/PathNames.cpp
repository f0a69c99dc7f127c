/*
 * Takes path texts apart, joins them and asks the file system about them. GetFolder, GetFileName
 * and ChangeExtension work on the parts from Split, which keep their '/' and '.', so that plain
 * concatenation gives a path again. Nothing is kept between calls, and a null path counts as empty
 * or as not found.
 */
#include "ui/PathNames.h"

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/afx/File.h"
#include "platform/base/Files.h"
#include "platform/base/Text.h"

namespace {

bool IsSeparator(char c)
{
  return c == '/' || c == '\\';
}

bool EndsWithSeparator(const CString& s)
{
  return !s.IsEmpty() && IsSeparator(s[s.GetLength() - 1]);
}

struct PathParts {
  std::string folder, name, ext;
};

PathParts Split(LPCSTR lpszPath)
{
  PathParts p;
  OrvaSplitPath(lpszPath ? lpszPath : "", &p.folder, &p.name, &p.ext);
  return p;
}

}  // namespace

void SplitPath(LPCSTR lpszPath, std::vector<CString>& parts)
{
  PathParts p = Split(lpszPath);
  parts.resize(4);
  parts[0] = "";
  parts[1] = p.folder.c_str();
  parts[2] = p.name.c_str();
  parts[3] = p.ext.c_str();
}

// "/home//sounds/" gives "home" and "sounds" and returns 2. The leading '/' leaves no trace, so
// the caller cannot tell an absolute folder from a relative one afterwards.
int SplitFolder(LPCSTR lpszFolder, std::vector<CString>& parts, BOOL bConvert)
{
  parts.clear();
  std::string folder = lpszFolder ? lpszFolder : "";
  std::string part;
  for (char c : folder) {
    if (c == '/' || (bConvert && c == '\\')) {
      if (!part.empty()) parts.push_back(part.c_str());
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part.c_str());
  return (int)parts.size();
}

// "snd" and "a.wav" give "snd/a.wav"; "snd/" and "/a.wav" keep both separators and give
// "snd//a.wav".
CString JoinPath(LPCSTR lpszFirst, LPCSTR lpszSecond)
{
  CString a = lpszFirst ? lpszFirst : "";
  CString b = lpszSecond ? lpszSecond : "";
  if (!a.IsEmpty() && !b.IsEmpty() && !EndsWithSeparator(a) && !IsSeparator(b[0])) return a + "/" + b;
  return a + b;
}

CString MakePath(LPCSTR lpszDrive, LPCSTR lpszFolder, LPCSTR lpszName, LPCSTR lpszExt)
{
  CString s = lpszDrive ? lpszDrive : "";
  if (lpszFolder) s = JoinPath(s, lpszFolder);
  // An empty but non-null name still puts a '/' after the folder.
  if (lpszName) {
    if (!s.IsEmpty() && !EndsWithSeparator(s)) s += '/';
    s += lpszName;
  }
  if (lpszExt && *lpszExt) {
    if ((s.IsEmpty() || s[s.GetLength() - 1] != '.') && lpszExt[0] != '.') s += '.';
    s += lpszExt;
  }
  return s;
}

CString GetFolder(LPCSTR lpszPath, BOOL bWithSeparator)
{
  CString s = Split(lpszPath).folder.c_str();
  if (s.IsEmpty()) return s;
  // The length test below keeps the root: "/" stays "/" instead of becoming empty, which would
  // mean no folder.
  if (bWithSeparator) {
    if (!EndsWithSeparator(s)) s += '/';
  } else if (EndsWithSeparator(s) && s.GetLength() > 1) {
    s = s.Left(s.GetLength() - 1);
  }
  return s;
}

CString GetFileName(LPCSTR lpszPath)
{
  PathParts p = Split(lpszPath);
  return (p.name + p.ext).c_str();
}

CString GetFileNameWithExt(LPCSTR lpszPath)
{
  return GetFileName(lpszPath);
}

CString ChangeExtensionToWav(LPCSTR lpszPath)
{
  return ChangeExtension(lpszPath, ".WAV");
}

// A null extension removes the old one; no dot is added to the given text.
CString ChangeExtension(LPCSTR lpszPath, LPCSTR lpszExt)
{
  PathParts p = Split(lpszPath);
  return (p.folder + p.name + (lpszExt ? lpszExt : "")).c_str();
}

CString GetDetFileName(LPCSTR lpszPath)
{
  PathParts p = Split(lpszPath);
  return OrvaMakePath(p.folder.c_str(), p.name.c_str(), "det").c_str();
}

CString BackslashesToSlashes(LPCSTR lpszPath)
{
  CString s = lpszPath ? lpszPath : "";
  s.Replace('\\', '/');
  return s;
}

CString GetCurrentFolder()
{
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  // On failure the empty text makes MakePathInCurrentDir return the bare name.
  return ec ? CString() : CString(cwd.string());
}

CString MakePathInCurrentDir(LPCSTR lpszName)
{
  CString strName = lpszName ? lpszName : "";
  // The cut counts the extension too: "recording_long.wav" becomes "recording_lo".
  return JoinPath(GetCurrentFolder(), strName.Left(12));
}

BOOL FileExists(LPCSTR lpszPath)
{
  CFileStatus status;
  return lpszPath && *lpszPath && CFile::GetStatus(lpszPath, status);
}

BOOL IsWriteProtectedFile(LPCSTR lpszPath)
{
  if (!lpszPath || !*lpszPath) return FALSE;
  const DWORD dwAttributes = ::GetFileAttributesA(lpszPath);
  return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (dwAttributes & FILE_ATTRIBUTE_READONLY);
}

BOOL IsFolder(LPCSTR lpszPath)
{
  if (!lpszPath || !*lpszPath) return FALSE;
  const DWORD dwAttributes = ::GetFileAttributesA(lpszPath);
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a path that is not there
  // would pass as a folder.
  return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL HasWavExtension(LPCSTR lpszPath)
{
  return OrvaCompareNoCase(Split(lpszPath).ext.c_str(), ".wav") == 0;
}

// The last dot of the whole text counts, folders included: "take.1.wav" is FILE_KIND_WAV, while
// "a.b/take" yields "b/take" and so FILE_KIND_OTHER.
int GetFileKind(LPCSTR lpszPath)
{
  std::string path = lpszPath ? lpszPath : "";
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return FILE_KIND_OTHER;
  std::string ext = path.substr(dot + 1);
  static const struct {
    const char* ext;
    int kind;
  } kinds[] = {
    {"WAV", FILE_KIND_WAV}, {"DET", FILE_KIND_DET}, {"SFM", FILE_KIND_SFM}, {"DGR", FILE_KIND_DGR}};
  for (const auto& k : kinds)
    if (OrvaCompareNoCase(ext.c_str(), k.ext) == 0) return k.kind;
  return FILE_KIND_OTHER;
}

BOOL SamePath(LPCSTR lpszFirst, LPCSTR lpszSecond)
{
  return lpszFirst && lpszSecond && *lpszFirst && *lpszSecond && OrvaSameFile(lpszFirst, lpszSecond);
}
