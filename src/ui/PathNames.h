// File names: splitting and composing paths, folders, extensions, comparisons and kinds.
// Paths follow the POSIX conventions of the platform: '/' separates, the drive part is always empty.
// '\' is still taken as a separator where the functions compare or join texts.
#pragma once

#include <vector>

#include "platform/afx/String.h"

// parts becomes exactly 4 long: drive (empty), folder (with its trailing '/'), name, extension (with its
// dot).
void SplitPath(LPCSTR lpszPath, std::vector<CString>& parts);
// The folder's components split at '/', empty ones skipped; with bConvert every '\' counts as '/'.
int SplitFolder(LPCSTR lpszFolder, std::vector<CString>& parts, BOOL bConvert);
// a + '/' + b, unless a separator already stands at the joint or one part is empty.
CString JoinPath(LPCSTR lpszFirst, LPCSTR lpszSecond);
// Any argument may be NULL.
CString MakePath(LPCSTR lpszDrive, LPCSTR lpszFolder, LPCSTR lpszName, LPCSTR lpszExt);
// Drive and folder of the path; with bWithSeparator ending with '/', else without a final separator.
// A bare name has the empty folder either way.
CString GetFolder(LPCSTR lpszPath, BOOL bWithSeparator);
// Name and extension of the path.
CString GetFileName(LPCSTR lpszPath);
CString GetFileNameWithExt(LPCSTR lpszPath);
// Folder and name of the path with the extension ".WAV", or the given one (with its dot).
CString ChangeExtensionToWav(LPCSTR lpszPath);
CString ChangeExtension(LPCSTR lpszPath, LPCSTR lpszExt);
// The companion detection file of a sound file: the extension replaced by "det".
CString GetDetFileName(LPCSTR lpszPath);
CString BackslashesToSlashes(LPCSTR lpszPath);
CString GetCurrentFolder();
// The current folder joined with at most the first 12 characters of the name.
CString MakePathInCurrentDir(LPCSTR lpszName);

BOOL FileExists(LPCSTR lpszPath);
// An existing file (not a folder) that the user may not write: write-protected or another user's.
BOOL IsWriteProtectedFile(LPCSTR lpszPath);
// An existing folder.
BOOL IsFolder(LPCSTR lpszPath);
// The same file, by its identity (two names that differ only in case are two files); names of
// files not there are the same when they resolve to one path.
BOOL SamePath(LPCSTR lpszFirst, LPCSTR lpszSecond);
BOOL HasWavExtension(LPCSTR lpszPath);

enum { FILE_KIND_OTHER = 0, FILE_KIND_WAV = 1, FILE_KIND_DET = 2, FILE_KIND_SFM = 3, FILE_KIND_DGR = 4 };
// By the text after the last '.', in any case.
int GetFileKind(LPCSTR lpszPath);
