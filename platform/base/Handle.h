// Kernel handles and the calling thread's last error.
// Every kernel object (files, find searches, and what other modules add) derives from OrvaKernelObject and
// lives in one table; CloseHandle closes whatever kind a handle is.
#pragma once

#include "platform/base/WinTypes.h"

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
  // Releases what the object holds; FALSE with the last error set when that fails. The object is deleted
  // by the table afterwards either way.
  virtual BOOL CloseObject() { return TRUE; }
  // FALSE for objects that CloseHandle must refuse (find searches end with FindClose).
  virtual BOOL IsClosedByCloseHandle() const { return TRUE; }
};

// Puts the object in the table (the table owns it) and returns its handle.
HANDLE OrvaRegisterHandle(OrvaKernelObject* pObject);
void OrvaSetInvalidHandle();
// The object of a live handle, nullptr (last error ERROR_INVALID_HANDLE) for anything else.
OrvaKernelObject* OrvaLookupHandle(HANDLE hObject);
template <class T>
T* OrvaLookupHandleAs(HANDLE hObject)
{
  T* p = dynamic_cast<T*>(OrvaLookupHandle(hObject));
  if (!p) OrvaSetInvalidHandle();
  return p;
}
// Takes the handle out of the table, closes and deletes its object.
BOOL OrvaCloseHandleObject(HANDLE hObject);

BOOL CloseHandle(HANDLE hObject);

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
// The Windows error code for an errno value.
DWORD OrvaErrnoToWin32(int nErrno);
// Sets the last error from errno and returns FALSE, for the common failure path.
BOOL OrvaFailErrno();
