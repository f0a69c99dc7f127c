// CIntervalList: the coverage record of one pixel column of the 3-D surface: the highest height drawn
// so far (-1 when none) and the open intervals (lo, hi) below it through which lower lines still show,
// sorted upwards.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class CIntervalList {
 public:
  void Reset()
  {
    m_nTop = -1;
    m_intervals.clear();
  }
  // A height is visible above the top or strictly inside an open interval.
  bool IsVisible(int h) const
  {
    if (h > m_nTop) return true;
    for (const auto& iv : m_intervals) {
      if (iv.first < h && h < iv.second) return true;
      if (iv.first >= h) break;
    }
    return false;
  }
  void InsertOpen(int h);
  void InsertCovered(int h);
  int GetTop() const { return m_nTop; }
  const std::vector<std::pair<int, int>>& Intervals() const { return m_intervals; }

 private:
  int m_nTop = -1;
  std::vector<std::pair<int, int>> m_intervals;
};
