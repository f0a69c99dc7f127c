/*
 * Scans a wave file block by block and turns long quiet stretches into cut positions. Open has to
 * come first: it reads the rate and channel count, derives the filter constants and clears the
 * state of each channel. FindGaps then passes each sample through that state, and Run is the same
 * scan in learn mode, after which the measured level becomes the member threshold. The minimum gap
 * is taken from the program-wide settings at the time of Open.
 */
#include "dialogs/toolbox/SilenceDetector.h"

#include "dialogs/ProcessingChoices.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDlg.h"

#include <algorithm>
#include <cmath>

namespace {

enum : UINT { IDS_BLOCK_TOO_SHORT = 5420 };

}  // namespace

IMPLEMENT_DYNCREATE(CSilenceDetector, CObject)

CUnpackSettings& GetUnpackSettings()
{
  return ProcessingChoices().unpack;
}

CSilenceDetector::CSilenceDetector() = default;

CSilenceDetector::~CSilenceDetector() = default;

int CSilenceDetector::WindowFor(int nRate)
{
  // Of the listed rates only 11025 differs from the formula, which would give 5. 48000 gives 23,
  // and the cap of 25 is the size of a channel's ring.
  switch (nRate) {
    case 11025:
      return 6;
    case 22050:
      return 11;
    case 44100:
      return 22;
    default:
      return std::clamp(int((long long)nRate * 11 / 22050), 3, 25);
  }
}

BOOL CSilenceDetector::Open(LPCSTR lpszPath)
{
  if (!m_file.Open(lpszPath, DISKFILE_MODE_READ) || !m_file.IsHeaderValid()) return FALSE;
  WAVEFORMATEX format = {};
  m_file.GetFormat(format);
  if (format.nSamplesPerSec == 0 || m_file.GetLength() < int(format.nSamplesPerSec)) {
    ErrorBox("File too short.");
    m_file.Close();
    return FALSE;
  }
  m_nRate = int(format.nSamplesPerSec);
  m_nChannels = format.nChannels == 2 ? 2 : 1;
  m_dMinGap = m_nRate * GetUnpackSettings().m_dSeparation;
  // The integer division keeps the hold a whole number, so counting it down by ones in FindGaps
  // meets zero exactly.
  m_dHold = double(m_nRate / 4);
  m_nWindow = WindowFor(m_nRate);
  // The factors are 0.98 and 0.999 at 44100 Hz, 0.96 and 0.998 at 22050 Hz, so the followers react
  // in about the same time at either rate.
  m_a1 = 1.0 - (22050.0 / m_nRate) * 0.04;
  m_a2 = 1.0 - (22050.0 / m_nRate) * 0.002;
  for (Channel& c : m_channels) {
    c = Channel();
    c.dThreshold = m_nThreshold;
  }
  m_block.assign(size_t(BLOCK_FRAMES) * m_nChannels, 0);
  return TRUE;
}

int CSilenceDetector::FindGaps(int nFirst, int nLast, BOOL bLearn)
{
  for (Channel& c : m_channels) c.dThreshold = m_nThreshold;
  if (bLearn && nFirst >= 0 && nLast - nFirst < 1000) {
    ErrorBoxId(IDS_BLOCK_TOO_SHORT);
    for (Channel& c : m_channels) c.dThreshold = 100.0;
    return 0;
  }
  const int nLength = m_file.GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nLast < 0 || nLast > nLength) nLast = nLength;
  m_cuts.clear();
  if (m_block.empty() || m_file.Seek(nFirst, 0) < 0) return 0;
  const int nDetectFrom = bLearn ? 1000 : 100;
  BOOL bCancelled = FALSE;
  for (int nPos = nFirst; nPos < nLast && !bCancelled;) {
    const int nWant = std::min<int>(BLOCK_FRAMES, nLast - nPos);
    const int nRead = m_file.Read(m_block.data(), nWant);
    if (nRead <= 0) break;
    for (int k = 0; k < nRead; ++k, ++nPos) {
      const int i = nPos - nFirst;
      for (int ch = 0; ch < m_nChannels; ++ch) {
        Channel& c = m_channels[ch];
        const double x = m_block[size_t(k) * m_nChannels + size_t(ch)];
        c.dFast = (c.dFast - x) * m_a1 + x;
        const double h = x - c.dFast;
        if (++c.nIndex > m_nWindow) c.nIndex = 1;
        const double out = c.ring[c.nIndex - 1];
        c.ring[c.nIndex - 1] = h;
        c.dSum = c.dSum + h - out;
        // The running sum is rebuilt from the ring every 1000 frames so that rounding errors do
        // not pile up.
        if (i % 1000 == 999) {
          c.dSum = 0;
          for (int w = 0; w < m_nWindow; ++w) c.dSum += c.ring[w];
        }
        c.dMean = c.dSum / m_nWindow;
        const double level = std::fabs(c.dMean);
        c.dSlow = (c.dSlow - level) * m_a2 + level;
        if (bLearn && nPos >= nFirst + 100 && nPos <= nFirst + 1100) {
          c.dLearn += level;
          // A sum of 40000 gives an average of 40 and a threshold of 60.
          if (nPos == nFirst + 1100) c.dThreshold = c.dLearn / 1000.0 * 1.5;
        }
        if (i <= nDetectFrom) continue;
        // Louder frames use up the hold and a quiet one refills it, so a noise shorter than a
        // quarter second stays inside the gap. A quiet frame after the hold has run out starts a
        // new gap.
        if (c.dSlow > c.dThreshold) {
          if (c.dHold > 0) c.dHold -= 1;
        } else {
          if (c.dHold == 0) {
            c.dStart = i;
            c.bReported = FALSE;
          } else {
            c.dEnd = i;
          }
          c.dHold = m_dHold;
        }
        if (i == nLast - 1) c.dHold = 0;
        if (c.dHold == 0 && !c.bReported) {
          c.bReported = TRUE;
          if (bLearn) continue;
          // In stereo the channel that gets loud first adds the cut; the other then sees it as
          // reported, so the same stretch is not cut twice.
          if (m_nChannels == 1) {
            if (c.dEnd - c.dStart >= m_dMinGap) m_cuts.push_back(DWORD(nFirst + (c.dStart + c.dEnd) / 2));
          } else if (!m_channels[1 - ch].bReported) {
            // Both channels quiet: from the later start to this channel's end.
            const double s = std::max(c.dStart, m_channels[1 - ch].dStart);
            if (c.dEnd - s >= m_dMinGap) m_cuts.push_back(DWORD(nFirst + (c.dEnd + s) / 2));
          }
        }
      }
    }
    if (m_pProgress && nLast > nFirst &&
        m_pProgress->SetPercent(int(double(nPos - nFirst) / (nLast - nFirst) * 100), TRUE))
      bCancelled = TRUE;
  }
  // No cut within five seconds of either end.
  const double dEdge = m_nRate * 5.0;
  m_cuts.erase(
    std::remove_if(m_cuts.begin(), m_cuts.end(), [&](DWORD n) { return n <= dEdge || n >= nLength - dEdge; }),
    m_cuts.end());
  return 1;
}

int CSilenceDetector::Run(int nFirst, int nLast)
{
  const int nResult = FindGaps(nFirst, nLast, TRUE);
  m_nThreshold = m_nChannels == 2 ? int((m_channels[0].dThreshold + m_channels[1].dThreshold) / 2)
                                  : int(m_channels[0].dThreshold);
  return nResult;
}
