// ORVA_ASSERT checks an invariant that, broken, would corrupt data without a sign: a contract a
// header writes ("Owning thread.", an index inside its ring). It is on in debug builds and in the
// tests' build (ORVA_ASSERTS=ON) and compiles to nothing otherwise; the condition must have no
// side effects.
#pragma once

#ifndef ORVA_ASSERTS
#define ORVA_ASSERTS 0
#endif

// Writes the failed condition and where it stands to stderr and aborts.
[[noreturn]] void OrvaAssertionFailed(const char* pszCondition, const char* pszFile, int nLine);

#if ORVA_ASSERTS
#define ORVA_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : OrvaAssertionFailed(#condition, __FILE__, __LINE__))
#else
#define ORVA_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
