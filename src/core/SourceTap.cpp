/*
 * Ring rows are stream frame numbers modulo the capacity, so two running counts align input with
 * output. Keep advances the input count; Replace overwrites held output but moves neither count.
 * Passed must follow each sink transfer, or later replacements shift.
 */
#include "core/SourceTap.h"

#include "core/LockScope.h"
#include "core/WaveBuffer.h"

#include <algorithm>
#include <cstring>

void CSourceTap::Allocate(int nFrames, int nAlign)
{
  // A zero size or alignment leaves the ring empty, which turns the tap off and keeps the modulo
  // divisors nonzero.
  m_nFrames = nFrames > 0 && nAlign > 0 ? nFrames : 0;
  m_nAlign = m_nFrames > 0 ? nAlign : 0;
  m_ring.assign(size_t(m_nFrames) * size_t(m_nAlign), 0);
  Restart();
}

void CSourceTap::Restart()
{
  m_nIn = 0;
  m_nOut = 0;
}

void CSourceTap::Keep(CWaveBuffer& input, int nFirst)
{
  if (!IsOn() || input.GetBlockAlign() != m_nAlign) return;
  input.Seek(nFirst);
  int nLeft = input.GetFrameCount() - nFirst;
  while (nLeft > 0) {
    const int nRow = int(m_nIn % m_nFrames);
    // Capped at the ring's end: with 1000 rows and 900 frames kept, 300 new ones go 100 to row
    // 900, then 200 to row 0.
    const int nGot = input.Read(&m_ring[size_t(nRow) * m_nAlign], std::min(nLeft, m_nFrames - nRow));
    if (nGot <= 0) break;
    m_nIn += nGot;
    nLeft -= nGot;
  }
}

void CSourceTap::Replace(CWaveBuffer& output)
{
  if (!IsOn() || output.GetBlockAlign() != m_nAlign) return;
  CCountedLockScope scope(output.m_lock);
  const LONGLONG nEnd = std::min<LONGLONG>(m_nOut + output.GetFrameCount(), m_nIn);
  // Overwritten frames are skipped: with 1000 rows, 1500 kept and 400 passed, replacement starts
  // at 500.
  for (LONGLONG k = std::max<LONGLONG>(m_nOut, m_nIn - m_nFrames); k < nEnd;) {
    output.Seek(int(k - m_nOut));
    int n = int(nEnd - k);
    BYTE* p = output.GetHeldSpan(n);
    if (n <= 0) {
      ++k;  // a frame split at the storage's end keeps the processor's output
      continue;
    }
    CopyOut(k, p, n);
    k += n;
  }
  output.Seek(0);
}

void CSourceTap::CopyOut(LONGLONG nFrame, BYTE* pOut, int nFrames) const
{
  while (nFrames > 0) {
    const int nRow = int(nFrame % m_nFrames);
    const int n = std::min(nFrames, m_nFrames - nRow);
    std::memcpy(pOut, &m_ring[size_t(nRow) * m_nAlign], size_t(n) * m_nAlign);
    pOut += size_t(n) * m_nAlign;
    nFrame += n;
    nFrames -= n;
  }
}
