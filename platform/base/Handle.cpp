#include "platform/base/Handle.h"

#include "platform/base/Sync.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<HANDLE, std::unique_ptr<OrvaKernelObject>> objects;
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
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  HANDLE h = pObject;
  table.objects[h].reset(pObject);
  return h;
}

void OrvaSetInvalidHandle()
{
  SetLastError(ERROR_INVALID_HANDLE);
}

OrvaKernelObject* OrvaLookupHandle(HANDLE hObject)
{
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(hObject);
  if (it == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

BOOL OrvaCloseHandleObject(HANDLE hObject)
{
  std::unique_ptr<OrvaKernelObject> object;
  {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(hObject);
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    table.objects.erase(it);
  }
  return object->CloseObject();
}

BOOL CloseHandle(HANDLE hObject)
{
  // Events and threads live in the synchronisation module's own table.
  if (OrvaCloseSyncHandle(hObject)) return TRUE;
  OrvaKernelObject* p = OrvaLookupHandle(hObject);
  if (!p) return FALSE;
  if (!p->IsClosedByCloseHandle()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return OrvaCloseHandleObject(hObject);
}

DWORD GetLastError()
{
  return t_dwLastError;
}

void SetLastError(DWORD dwErrCode)
{
  t_dwLastError = dwErrCode;
}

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
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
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

BOOL OrvaFailErrno()
{
  SetLastError(OrvaErrnoToWin32(errno));
  return FALSE;
}
