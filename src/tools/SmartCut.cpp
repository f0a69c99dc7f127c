/*
 * Arranges the frames around a cut so that one matcher serves both edges: the history leads up to
 * the join and the candidates carry on from it. For the left edge both run backwards in time.
 * Every return of N means that no continuation was found.
 */
#include "tools/SmartCut.h"

#include "tools/SmartCutMatcher.h"
#include "tools/WaveFrames.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <vector>

namespace {

void ReverseElements(std::vector<SHORT>& v)
{
  std::reverse(v.begin(), v.end());
}

}  // namespace

int FindSmartCutPoint(CWaveWnd* pWnd, int nEdge, int nOtherEdge, int N, int nPrecision, BOOL bInward,
                      int nChannel)
{
  if (!pWnd || N <= 0) return N;
  CWaveFile& file = pWnd->GetWaveFile();
  WAVEFORMATEX format;
  file.GetFormat(format);
  const int C = format.nChannels;
  if (C != 1 && C != 2) return N;
  int L = 0, g = 0;
  GetSmartCutPrecision(nPrecision, L, g);
  const int H = SMARTCUT_HISTORY;
  const BOOL bRight = nEdge > nOtherEdge;
  const int s = std::min(nEdge, nOtherEdge), e = std::max(nEdge, nOtherEdge);
  // An inward move cannot pass the block's other edge.
  const int M = bInward ? std::min(N, e - s) : N;
  if (M <= 0) return N;

  std::vector<SHORT> history(size_t(H) * C), candidates(size_t(M + L) * C);
  if (bRight) {
    ReadFrames16(file, s - H, H, history.data());
    if (bInward)
      ReadFrames16(file, e - M, M + L, candidates.data());
    else
      ReadFrames16(file, e + 1, N, candidates.data());
  } else {
    ReadFrames16(file, e + 1, H, history.data());
    ReverseElements(history);
    if (bInward) {
      ReadFrames16(file, s - L, M + L, candidates.data());
    } else {
      candidates.resize(size_t(N) * C);
      ReadFrames16(file, s - N, N, candidates.data());
      // Outward, the L frames after the N real ones stay zero. Only the first N frames are
      // reversed, so these zeros remain at the end.
      candidates.resize(size_t(M + L) * C, 0);
      std::reverse(candidates.begin(), candidates.begin() + size_t(N) * C);
    }
    if (bInward) ReverseElements(candidates);
  }
  int nCode = nChannel == 0 ? 2 : nChannel == 1 ? 1 : 0;
  CSmartCutMatcher matcher(H, SMARTCUT_ORDER, g, L, nCode);
  matcher.SetFormat(format);
  int i = matcher.Match(history.data(), candidates.data(), M, bInward);
  // Inward, M can be smaller than N, so a failed match is mapped to N, the value the caller tests
  // for.
  return i < M ? i : N;
}
