/*
 * Prints the failed condition with its place to stderr, then aborts the process.
 */
#include "platform/base/Assert.h"

#include <cstdio>
#include <cstdlib>

void OrvaAssertionFailed(const char* pszCondition, const char* pszFile, int nLine)
{
  std::fprintf(stderr, "%s:%d: ORVA_ASSERT(%s) failed\n", pszFile, nLine, pszCondition);
  std::fflush(stderr);
  std::abort();
}
