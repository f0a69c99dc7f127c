// Complex FFT of up to 2048 points in natural order. From 16 points on, complex frames run
// through the radix-4 core CRadix4FFT and real frames through CRealFFT (which uses the same
// core); smaller sizes take radix-2 passes in constant-geometry form (bit-reversed loading,
// then passes that read adjacent pairs and write the two halves).
#pragma once

#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"

class CRadix4FFT;
class CRealFFT;

struct FFTCOMPLEX {
  float re;
  float im;
};

class CComplexFFT {
 public:
  enum { MAX_POINTS = 2048 };

  CComplexFFT();
  ~CComplexFFT();
  CComplexFFT(const CComplexFFT&) = delete;
  CComplexFFT& operator=(const CComplexFFT&) = delete;

  // Allocates the work arrays; reports "Out of memory." and clears the ok flag on failure.
  BOOL Init();
  void Free();
  BOOL IsOk() const { return m_bOk; }

  // Above 2048 reports "The size of the FFT window is too large !" and sets size 0, with
  // which the transforms do nothing. inverse 0 gives e^(-i...), else e^(+i...).
  void SetSize(int nPoints, int bInverse);
  FFTCOMPLEX Twiddle(int nPoints, int k, int bNegate) const;
  int BitReverse(int i) const;

  void TransformShort(const SHORT* pFrame);
  void TransformReal(const float* pFrame);
  // Divides every result by n.
  void TransformComplex(const FFTCOMPLEX* pData);

  // The result of the last transform (current A) and the second work array (current B).
  FFTCOMPLEX* GetResult() const { return m_pA; }
  FFTCOMPLEX* GetWork() const { return m_pB; }
  int GetPoints() const { return m_nPoints; }

 private:
  void RunPasses();
  // The spectrum of a real frame already in m_realFrame (positions 1 .. n) into current A.
  void TransformRealFrame();

  BOOL m_bOk = FALSE;
  int m_nPoints = 0;
  int m_nLog2Points = 0;
  std::vector<FFTCOMPLEX> m_arrayA, m_arrayB, m_twiddles;
  FFTCOMPLEX* m_pA = nullptr;
  FFTCOMPLEX* m_pB = nullptr;
  std::vector<WORD> m_bitReverse;
  int m_nTablePoints = 0;
  int m_nTableInverse = -1;
  BOOL m_bInverse = FALSE;
  std::unique_ptr<CRadix4FFT> m_pCore;
  std::unique_ptr<CRealFFT> m_pReal;
  std::vector<float> m_realFrame;  // positions 1 .. n
};
