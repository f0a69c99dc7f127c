/*
 * Maps handles to kernel objects in one table under a mutex, and keeps the last error per thread.
 * Registering stores a shared reference, a look-up copies it, and closing moves it out of the
 * table before running the object's CloseObject. The closing calls all go through
 * OrvaCloseHandleIf and differ only in the test they pass. Failed system calls reach the last
 * error through OrvaErrnoToWin32.
 */
#include "platform/base/Handle.h"

#include <cassert>
#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace {

// Guards only the map: no other lock is taken under it, and objects are closed and deleted outside it.
struct HandleTable {
  std::mutex lock;
  std::unordered_map<HANDLE, std::shared_ptr<OrvaKernelObject>> objects;
};

HandleTable& Table()
{
  static HandleTable* table = new HandleTable;  // outlives static destructors that close handles
  return *table;
}

thread_local DWORD t_dwLastError = 0;

}  // namespace

HANDLE OrvaRegisterHandle(OrvaKernelObject* pObject)
{
  return OrvaRegisterHandle(std::shared_ptr<OrvaKernelObject>(pObject));
}

HANDLE OrvaRegisterHandle(std::shared_ptr<OrvaKernelObject> object)
{
  // The object's address: no two live objects share it, and a handle in the table keeps its object alive.
  HANDLE h = object.get();
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // The handle was read above because this move empties object. An address may be in the table
  // once only; the assert stops debug builds that register an object twice.
  bool bAdded = table.objects.emplace(h, std::move(object)).second;
  assert(bAdded);
  (void)bAdded;
  return h;
}

void OrvaSetInvalidHandle()
{
  SetLastError(ERROR_INVALID_HANDLE);
}

// The reference is copied under the lock, so a close on another thread cannot delete the object
// between the find and the copy.
std::shared_ptr<OrvaKernelObject> OrvaReferenceHandle(HANDLE hObject)
{
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(hObject);
  if (it == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

OrvaKernelObject* OrvaLookupHandle(HANDLE hObject)
{
  // The table keeps the object; the reference only spans the look-up.
  return OrvaReferenceHandle(hObject).get();
}

BOOL OrvaCloseHandleIf(HANDLE hObject, bool (*pfnAccept)(const OrvaKernelObject&))
{
  std::shared_ptr<OrvaKernelObject> object;
  {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(hObject);
    // Tested under the same lock as the removal, so the handle cannot be closed and its address
    // reused in between. A refused handle stays open.
    if (it == table.objects.end() || (pfnAccept && !pfnAccept(*it->second))) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Once the entry is gone, a second close of the handle fails, which is why CloseObject runs
    // only once.
    object = std::move(it->second);
    table.objects.erase(it);
  }
  // Closed outside the table's lock: closing may take the object's own locks.
  return object->CloseObject();
}

BOOL OrvaCloseHandleObject(HANDLE hObject)
{
  return OrvaCloseHandleIf(hObject, nullptr);
}

BOOL CloseHandle(HANDLE hObject)
{
  return OrvaCloseHandleIf(hObject,
                           [](const OrvaKernelObject& o) { return o.IsClosedByCloseHandle() != FALSE; });
}

DWORD GetLastError()
{
  return t_dwLastError;
}

void SetLastError(DWORD dwErrCode)
{
  t_dwLastError = dwErrCode;
}

// ENOENT also covers a missing folder within the path, so that case gives ERROR_FILE_NOT_FOUND
// too. Values not listed become ERROR_GEN_FAILURE.
DWORD OrvaErrnoToWin32(int nErrno)
{
  switch (nErrno) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case EISDIR:
      return ERROR_DIRECTORY;
    case ELOOP:
      return ERROR_CANT_RESOLVE_FILENAME;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENOTSUP:
      return ERROR_NOT_SUPPORTED;
    case EIO:
      return ERROR_GEN_FAILURE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Call it straight after the failed call, before anything else can change errno.
BOOL OrvaFailErrno()
{
  SetLastError(OrvaErrnoToWin32(errno));
  return FALSE;
}
