/*
 * Opens a folder, puts a flock lock on the descriptor and wraps the descriptor in a kernel object,
 * so that closing the handle closes the descriptor and with it drops the lock.
 */
#include "platform/base/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct FolderLockObject : OrvaKernelObject {
  int fd = -1;
  ~FolderLockObject() override
  {
    if (fd >= 0) ::close(fd);
  }
  BOOL CloseObject() override
  {
    if (fd >= 0) ::close(fd);
    // The destructor runs after this and would otherwise close the same number again, perhaps once
    // it belongs to another file.
    fd = -1;
    return TRUE;
  }
};

}  // namespace

HANDLE OrvaLockFolder(LPCSTR lpPathName, DWORD dwFlags)
{
  if (!lpPathName || !*lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const int fd = ::open(lpPathName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    OrvaFailErrno();
    return INVALID_HANDLE_VALUE;
  }
  int nOperation = (dwFlags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH;
  if (dwFlags & LOCKFILE_FAIL_IMMEDIATELY) nOperation |= LOCK_NB;
  while (::flock(fd, nOperation) != 0) {
    if (errno == EINTR) continue;
    // Saved first, because close may overwrite errno.
    const int nError = errno;
    ::close(fd);
    if (nError == EWOULDBLOCK) {
      SetLastError(ERROR_LOCK_VIOLATION);
    } else {
      errno = nError;
      OrvaFailErrno();
    }
    return INVALID_HANDLE_VALUE;
  }
  FolderLockObject* pLock = new FolderLockObject;
  pLock->fd = fd;
  return OrvaRegisterHandle(pLock);
}
