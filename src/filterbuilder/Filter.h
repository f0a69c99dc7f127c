// CFilter: a user filter, a small directed graph of items (FilterItem.h) with four parallel link
// arrays (next, next2, prev, prev2; 0xFFFF for none), highlight flags, a name, a description, head and
// tail, and a grid layout for the canvas. Every walk along the links keeps a set of the items it has
// visited, so a damaged graph cannot recurse without end. Run processes a source file into a
// destination through the active steps.
#pragma once

#include <set>
#include <vector>

#include "core/WaveFile.h"
#include "filterbuilder/FilterItem.h"

class CFilter : public CObject {
  DECLARE_SERIAL(CFilter)
 public:
  enum { NO_LINK = 0xFFFF };
  enum ELink { NEXT = 0, NEXT2 = 1, PREV = 2, PREV2 = 3 };

  CFilter();
  ~CFilter() override;
  CFilter(const CFilter&) = delete;
  CFilter& operator=(const CFilter&) = delete;
  void Serialize(CArchive& ar) override;

  // Editing ---------------------------------------------------------------------------------------
  int AddItem(const CFilterItem* pPrototype, int nNext, int nNext2, int nPrev, int nPrev2);
  int InsertAfter(int nIndex, const CFilterItem* pPrototype);
  int InsertBefore(int nIndex, const CFilterItem* pPrototype);
  // A processing item of the class and its File item at the item's connector; the tool's index or -1.
  int InsertTool(int nIndex, const CRuntimeClass* pClass);
  void RemoveAt(int nIndex);
  int RemoveTool(int nIndex);
  void CopyFrom(const CFilter& other);
  void RemoveAll();
  int GetCount() const { return int(m_items.size()); }
  CFilterItem* GetItem(int nIndex) const { return m_items[size_t(nIndex)]; }
  // A link as int, -1 for none.
  int GetLink(ELink link, int nIndex) const;
  int GetNext(int nIndex) const { return GetLink(NEXT, nIndex); }
  int GetPrev(int nIndex) const { return GetLink(PREV, nIndex); }
  // Why a graph read from a file cannot be used; empty when it can (links in range, prev mirroring
  // next, head and tail in range, no cycle, indexes in order).
  CString Check() const;

  // Layout -----------------------------------------------------------------------------------------
  void Layout();
  int ComputeDepth(int nIndex, int nDepth);
  void PlaceItem(int nIndex, int nColumn);
  int NumberItems(int nIndex, int nNumber);
  int GetGridCell(int nColumn, int nRow) const;

  // Canvas geometry and drawing -------------------------------------------------------------------
  void SetGeometry(int nOriginX, int nOriginY, int nCellWidth, int nCellHeight);
  // File items next to End or Start are edges; every other one loses its edge and keep flags.
  void UpdateEdgeFlags();
  void Draw(CDC* pDC, const CRect& clip, int nFirstItem, int nFirstNumber);
  // Point relative to the grid origin: the item's index, -2 when a bypass box was toggled, else -1.
  int HitTest(int x, int y);
  int HighlightItem(int nIndex, BOOL bKeep, std::vector<CRect>& rects);
  int FindNearestConnector(int x, int y) const;
  void DrawItemConnector(CDC* pDC, int nIndex, BOOL bHighlight);

  // Run --------------------------------------------------------------------------------------------
  // 0 when every step succeeded, -1 for an empty filter, else the first non-zero step result. The
  // destination (and its detection file) is replaced only when the run succeeds; every temporary file
  // is gone when Run returns.
  int Run(LPCSTR lpszSource, LPCSTR lpszDestination, CFilterRunOwner* pOwner);
  // The format of the result: the source format passed through every step that is not bypassed.
  BOOL PropagateFormat(CWaveHeader* pFormat, BOOL bAsk);
  BOOL RegisterResult(LPCSTR lpszSource, LPCSTR lpszDestination, BOOL bWholeFile);
  // The kind-17 record of the last run.
  void MakeRunRecord(BYTE record[72]) const;

  CString m_strName;
  std::vector<CFilterItem*> m_items;
  std::vector<WORD> m_links[4];
  std::vector<WORD> m_highlight;
  CString m_strDescription;
  int m_nHead = -1;
  int m_nTail = -1;
  int m_nDepth = 0;
  int m_nMaxColumn = -1;
  BOOL m_bLayoutValid = FALSE;
  std::vector<WORD> m_grid;
  int m_nGridColumns = 0;
  int m_nGridRows = 0;
  CRect m_clip;
  int m_nOriginX = 0;
  int m_nOriginY = 0;
  int m_nCellWidth = 160;
  int m_nCellHeight = 15;

  // Run state.
  CString m_strSource;
  CString m_strDestination;
  CString m_strDetection;
  int m_bDetectionPresent = 0;
  std::vector<WORD> m_processed;
  double m_dTimeRatio = 0.0;

 private:
  CFilterItem* Clone(const CFilterItem* pPrototype) const;
  void SetLink(ELink link, int nIndex, int nValue)
  {
    m_links[link][size_t(nIndex)] = WORD(nValue < 0 ? NO_LINK : nValue);
  }
  BOOL IsValid(int nIndex) const { return nIndex >= 0 && nIndex < GetCount(); }
  int ComputeDepthFrom(int nIndex, int nDepth, std::set<int>& path);
  void PlaceFrom(int nIndex, int nColumn, std::set<int>& visited);
  int NumberFrom(int nIndex, int nNumber, std::set<int>& visited);
  void DrawBranch(CDC* pDC, int nIndex, int& nCounter, BOOL bAlone, std::set<int>& visited);
  int RunItem(CFilterRunOwner* pOwner, int nIndex, std::set<int>& visited);
  int PrepareStepOutput(BOOL bTemporary, BOOL bEdge);
  void ForgetTemp(const CString& strName);
  BOOL MergeDetection(LPCSTR lpszStep);

  // Files of one run.
  CWaveFile m_input;
  CWaveFile m_output;
  int m_bInputTemp = 0;
  int m_bOutputTemp = 0;
  CString m_strCurrent;
  CString m_strPrevious;
  CString m_strWorkOutput;     // the destination's work name, renamed into place on success
  CString m_strWorkDetection;  // the same for the detection file
  std::vector<CString> m_temps;
};
