/*
 * Edits the gaps of one column: one method adds a gap ending at a height, the other removes what
 * lies below it.
 */
#include "tools/IntervalList.h"

void CIntervalList::InsertOpen(int h)
{
  int lo = 0;
  size_t i = 0;
  while (i < m_intervals.size() && m_intervals[i].second < h) lo = m_intervals[i++].second;
  // With (2, 5) present, h = 9 adds (5, 9).
  m_intervals.insert(m_intervals.begin() + long(i), {lo, h});
}

void CIntervalList::InsertCovered(int h)
{
  if (m_nTop < h) {
    m_nTop = h;
    m_intervals.clear();
    return;
  }
  size_t n = 0;
  while (n < m_intervals.size() && m_intervals[n].second < h) ++n;
  m_intervals.erase(m_intervals.begin(), m_intervals.begin() + long(n));
  if (!m_intervals.empty() && m_intervals.front().first < h) m_intervals.front().first = h;
}
