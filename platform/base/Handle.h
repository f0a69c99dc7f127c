// Kernel handles and the calling thread's last error.
// Every kernel object (files, find searches, events, threads) derives from OrvaKernelObject and lives in
// one table; CloseHandle closes whatever kind a handle is. The table shares ownership of its objects: one
// that a thread holds (a wait in progress) outlives the closing of its handle.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>

// Error codes of the kernel services beyond those of WinTypes.h.
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_BAD_FORMAT 11L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_GEN_FAILURE 31L
#define ERROR_CANNOT_MAKE 82L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_NOT_LOCKED 158L

class OrvaKernelObject {
 public:
  virtual ~OrvaKernelObject() = default;
  // Releases what the object holds, once, when its handle is closed (outside the table's lock); FALSE with
  // the last error set when that fails. The object is deleted with its last reference either way.
  virtual BOOL CloseObject() { return TRUE; }
  // FALSE for objects that CloseHandle must refuse (find searches end with FindClose).
  virtual BOOL IsClosedByCloseHandle() const { return TRUE; }
};

// Puts the object in the table (the table owns it, or shares it) and returns its handle, unique while the
// object lives.
HANDLE OrvaRegisterHandle(OrvaKernelObject* pObject);
HANDLE OrvaRegisterHandle(std::shared_ptr<OrvaKernelObject> object);
void OrvaSetInvalidHandle();
// The object of a live handle, nullptr (last error ERROR_INVALID_HANDLE) for anything else. The pointer is
// good until the handle is closed.
OrvaKernelObject* OrvaLookupHandle(HANDLE hObject);
template <class T>
T* OrvaLookupHandleAs(HANDLE hObject)
{
  T* p = dynamic_cast<T*>(OrvaLookupHandle(hObject));
  if (!p) OrvaSetInvalidHandle();
  return p;
}
// A reference to the object of a live handle, which keeps it alive when another thread closes the handle;
// empty (last error ERROR_INVALID_HANDLE) for anything else, and for objects that are not a T.
std::shared_ptr<OrvaKernelObject> OrvaReferenceHandle(HANDLE hObject);
template <class T>
std::shared_ptr<T> OrvaReferenceHandleAs(HANDLE hObject)
{
  std::shared_ptr<T> p = std::dynamic_pointer_cast<T>(OrvaReferenceHandle(hObject));
  if (!p) OrvaSetInvalidHandle();
  return p;
}
// Takes the handle out of the table, closes its object and drops the table's reference.
BOOL OrvaCloseHandleObject(HANDLE hObject);
// The same for a handle whose object pfnAccept accepts, tested under the table's lock; FALSE with
// ERROR_INVALID_HANDLE and nothing done for any other.
BOOL OrvaCloseHandleIf(HANDLE hObject, bool (*pfnAccept)(const OrvaKernelObject&));
template <class T>
BOOL OrvaCloseHandleAs(HANDLE hObject)
{
  return OrvaCloseHandleIf(hObject,
                           [](const OrvaKernelObject& o) { return dynamic_cast<const T*>(&o) != nullptr; });
}

BOOL CloseHandle(HANDLE hObject);

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
// The Windows error code for an errno value.
DWORD OrvaErrnoToWin32(int nErrno);
// Sets the last error from errno and returns FALSE, for the common failure path.
BOOL OrvaFailErrno();
