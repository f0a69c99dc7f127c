#include "core/WorkRecords.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/EditMark.h"
#include "core/TempFolderLock.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/ProgramFolder.h"
#include "ui/PathNames.h"

namespace {

const char kKindCopy[] = "copy";
const char kKindEdit[] = "edit";

std::string RecordFolder()
{
  const std::string folder = OrvaGetProgramFolder() + "running/";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

struct WorkRecord {
  std::string path;  // the record itself
  OrvaProcessId writer;
  std::string kind, work, kept;
};

// A record's writer comes from its name ("id-start-number.rec"), so that a record cut short by a
// kill is still judged; its lines give the work.
BOOL ReadRecord(const std::string& folder, const std::string& name, WorkRecord& record)
{
  unsigned long dwId = 0;
  unsigned long long nStart = 0;
  char tail[8] = {};
  if (std::sscanf(name.c_str(), "%lu-%llu-%*u.%3s", &dwId, &nStart, tail) != 3 || std::string(tail) != "rec")
    return FALSE;
  record.path = folder + name;
  record.writer.dwId = (DWORD)dwId;
  record.writer.nStart = nStart;
  std::ifstream in(record.path, std::ios::binary);
  std::getline(in, record.kind);
  std::getline(in, record.work);
  std::getline(in, record.kept);
  return TRUE;
}

std::vector<WorkRecord> ReadRecords()
{
  std::vector<WorkRecord> records;
  const std::string folder = RecordFolder();
  WIN32_FIND_DATAA found;
  HANDLE hFind = FindFirstFileA((folder + "*.rec").c_str(), &found);
  if (hFind == INVALID_HANDLE_VALUE) return records;
  do {
    WorkRecord record;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        ReadRecord(folder, found.cFileName, record))
      records.push_back(record);
  } while (FindNextFileA(hFind, &found));
  FindClose(hFind);
  return records;
}

// Only the program's own files go because of a record: a partial copy's name ends in ".orvacopy" and
// a number; an undo copy has a temporary name (CTempFolderLock::IsTempFile).
BOOL IsPartialCopyName(const std::string& path)
{
  const size_t nAt = path.rfind(".orvacopy");
  if (nAt == std::string::npos || nAt + 9 >= path.size()) return FALSE;
  return path.find_first_not_of("0123456789", nAt + 9) == std::string::npos;
}

// A partial copy is locked by the copy that writes it (another process may have taken the same name
// since this record's writer was killed).
BOOL IsLockedByWriter(const std::string& path)
{
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  const BOOL bFree = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr);
  CloseHandle(h);
  return !bFree;
}

}  // namespace

CString CWorkRecords::Add(Work work, LPCSTR lpszPath, LPCSTR lpszKept)
{
  static std::atomic<unsigned> s_nNext{0};
  const OrvaProcessId self = OrvaThisProcess();
  const std::string folder = RecordFolder();
  const std::string name =
    std::to_string(self.dwId) + "-" + std::to_string(self.nStart) + "-" + std::to_string(s_nNext++) + ".rec";
  const std::string text = std::string(work == Work::copy ? kKindCopy : kKindEdit) + "\n" + lpszPath + "\n" +
                           (lpszKept ? lpszKept : "") + "\n";
  HANDLE h = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return CString();
  DWORD dwWritten = 0;
  const BOOL bOk =
    WriteFile(h, text.data(), (DWORD)text.size(), &dwWritten, nullptr) && dwWritten == text.size();
  CloseHandle(h);
  if (!bOk) {
    const DWORD dwError = GetLastError();
    DeleteFileA((folder + name).c_str());
    SetLastError(dwError);
    return CString();
  }
  return CString((folder + name).c_str());
}

void CWorkRecords::Remove(const CString& strRecord)
{
  if (!strRecord.IsEmpty()) DeleteFileA(strRecord);
}

void CWorkRecords::RemoveEdit(LPCSTR lpszMark)
{
  for (const WorkRecord& record : ReadRecords()) {
    if (record.kind != kKindEdit || !OrvaSameFile(record.work.c_str(), lpszMark)) continue;
    if (CTempFolderLock::IsTempFile(record.kept.c_str())) DeleteFileA(record.kept.c_str());
    DeleteFileA(record.path.c_str());
  }
}

std::set<std::string> CWorkRecords::SettleAbandoned()
{
  std::set<std::string> kept;
  for (const WorkRecord& record : ReadRecords()) {
    const BOOL bRuns = OrvaProcessRuns(record.writer);
    if (record.kind == kKindEdit) {
      // A mark that stands still names the copy that gives its file back.
      const BOOL bNeeded = !record.work.empty() && !record.kept.empty() && FileExists(record.work.c_str()) &&
                           std::string((LPCSTR)CEditMark::UndoCopyOf(record.work.c_str())) == record.kept;
      if (bRuns || bNeeded) {
        if (!record.kept.empty()) kept.insert(record.kept);
        continue;
      }
    } else if (bRuns) {
      continue;
    } else if (record.kind == kKindCopy && IsPartialCopyName(record.work) && !IsLockedByWriter(record.work)) {
      DeleteFileA(record.work.c_str());
    }
    DeleteFileA(record.path.c_str());
  }
  return kept;
}
