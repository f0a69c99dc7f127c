// Which vector builds this processor runs: the filters that come in builds for wider vectors
// (the same operations, the same results) choose theirs by it.
#pragma once

enum { VECTORS_GENERIC = 0, VECTORS_AVX2 = 1, VECTORS_AVX512 = 2 };

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ORVA_WIDE_VECTOR_BUILDS 1
#else
#define ORVA_WIDE_VECTOR_BUILDS 0
#endif

// The widest of VECTORS_AVX512, VECTORS_AVX2 and VECTORS_GENERIC this processor runs (only
// VECTORS_GENERIC where the wider builds are not made).
inline int WideVectorIsa()
{
#if ORVA_WIDE_VECTOR_BUILDS
  static const int nIsa = __builtin_cpu_supports("avx512f") ? VECTORS_AVX512
                          : __builtin_cpu_supports("avx2")  ? VECTORS_AVX2
                                                            : VECTORS_GENERIC;
  return nIsa;
#else
  return VECTORS_GENERIC;
#endif
}

// The build a chooser asks for (-1: the widest there is), within what the processor runs.
inline int ChosenVectorIsa(int nChosen)
{
  return nChosen < 0 || nChosen > WideVectorIsa() ? WideVectorIsa() : nChosen;
}
