// CFilterItem: a node of a user filter graph. The base keeps a parameter block (each kind uses its
// first GetParamSize bytes, the only ones stored and copied), the grid cell and pixel geometry of the
// last layout, the bypass flag and the run number. CFilterStart and CFilterEnd open and close every
// filter; CFilterFile stands for the file between two steps and carries the connector where steps are
// inserted; CFilterSingleIO is the base of the processing kinds (FilterKinds.h).
#pragma once

#include <cstring>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/afxwin/Rect.h"
#include "resources/resource.h"

class CArchive;
class CDC;
class CFont;
class CWnd;
class CWaveFile;
class CWaveHeader;
class CFilterItem;

// The one that a run reports to (the Filter Builder dialog): the step that starts, and the progress
// of the running step, whose non-zero answer asks the run to stop.
class CFilterRunOwner {
 public:
  virtual ~CFilterRunOwner() = default;
  virtual void ShowCurrentTool(CFilterItem* pItem) = 0;
  virtual int OnProgress(double dFraction) = 0;
};

enum {
  IDB_FILTER_ITEM = 317,
  IDB_FILTER_ITEM_SEL = 318,
  IDB_FILTER_START = 319,
  IDB_FILTER_END_SEL = 320,
  IDB_FILTER_START_SEL = 321,
  IDB_FILTER_END = 322,
  IDB_FILTER_CONNECTOR = 323,
  IDB_FILTER_CONNECTOR_HOT = 324,
  IDB_FILTER_CONNECTOR_KEEP = 330,
  IDB_FILTER_BYPASS_SEL = 372,
  IDB_FILTER_BYPASS = 373,
  IDR_FILTER_ITEM_MENU = 320,
  IDR_FILTER_STEP_MENU = 321,
  FILTER_STORE_MARKER = -1234,
  FILTER_BLOCK_SIZE = 256
};

// The two label fonts shared by every filter's drawing, made on first use; DeleteFilterFonts frees them.
CFont* GetFilterLabelFont();
CFont* GetFilterNumberFont();
void DeleteFilterFonts();

// The size of one of the builder's bitmaps; the drawn size when the bitmap is there, else the size it
// is made with.
CSize GetFilterBitmapSize(int nBitmapId);

class CFilterItem : public CObject {
  DECLARE_SERIAL(CFilterItem)
 public:
  CFilterItem();
  void Serialize(CArchive& ar) override;

  virtual void SetDefaults() { std::memset(m_block, 0, sizeof(m_block)); }
  virtual void CopyFrom(const CFilterItem& other);
  virtual int GetParamSize() const { return 1; }
  virtual CSize GetBitmapSize() const { return GetFilterBitmapSize(GetBitmapId(FALSE)); }
  virtual int GetBitmapId(BOOL bSelected) const;
  virtual int GetMenuId() const { return IDR_FILTER_ITEM_MENU; }
  virtual void Draw(CDC* pDC, BOOL bSelected, BOOL bConnectorHighlight, int* pCounter);
  // The point relative to the item's centre lies on the bitmap.
  virtual BOOL HitTest(int x, int y) const;
  virtual BOOL HasInputConnector() const { return FALSE; }
  virtual BOOL HasOutputConnector() const { return FALSE; }
  virtual void DrawConnector(CDC* pDC, BOOL bHighlight);
  virtual int GetConnectorBitmapId(BOOL bHighlight) const
  {
    return bHighlight ? IDB_FILTER_CONNECTOR_HOT : IDB_FILTER_CONNECTOR;
  }
  CRect GetRect() const { return m_rect; }
  CRect GetConnectorRect() const { return m_connectorRect; }
  CSize GetConnectorSize() const { return m_connectorSize; }
  virtual CPoint GetConnectorPoint() const;
  virtual void SetPosition(int x, int y, int nCellWidth, int nCellHeight);
  virtual int EditProperties(CWnd* pParent);
  virtual BOOL IsProcessor() const { return FALSE; }
  virtual CString GetName() const { return CString(); }
  virtual BOOL WritesDetectionFile() const { return FALSE; }
  virtual BOOL CarriesDetectionFile() const { return FALSE; }
  virtual BOOL DropsDetectionFile() const { return FALSE; }
  virtual BOOL Prepare() { return TRUE; }
  // Passes the format of the step's input to its output; FALSE refuses the filter (with a message
  // when bAsk is set).
  virtual BOOL AdjustFormat(CWaveHeader* pFormat, BOOL bAsk) { return TRUE; }
  // Writes the step's history record; its kind, or -1 for none.
  virtual int FillHistoryItem(void* pRecord) { return -1; }
  // 0 off the bitmap, 1 on it, 2 on the bypass box (the flag is then toggled).
  virtual int HitTestBypass(int x, int y);

  // Block fields by byte offset.
  int GetInt(int nOffset) const
  {
    int n;
    std::memcpy(&n, m_block + nOffset, 4);
    return n;
  }
  void SetInt(int nOffset, int n) { std::memcpy(m_block + nOffset, &n, 4); }
  float GetFloat(int nOffset) const
  {
    float f;
    std::memcpy(&f, m_block + nOffset, 4);
    return f;
  }
  void SetFloat(int nOffset, float f) { std::memcpy(m_block + nOffset, &f, 4); }

  BYTE m_block[FILTER_BLOCK_SIZE];
  int m_nIndex = -1;
  int m_nColumn = 0;
  int m_nRow = 0;
  int m_nCentreX = 0;
  int m_nCentreY = 0;
  CRect m_rect;
  int m_nHalfWidth = 0;
  int m_nHalfHeight = 0;
  CRect m_connectorRect;
  CSize m_connectorSize;
  CString m_strDetectionPath;
  int m_bBypass = 0;
  int m_nRunNumber = 0;
};

class CFilterStart : public CFilterItem {
  DECLARE_SERIAL(CFilterStart)
 public:
  int GetBitmapId(BOOL bSelected) const override
  {
    return bSelected ? IDB_FILTER_START_SEL : IDB_FILTER_START;
  }
  int GetMenuId() const override { return -1; }
};

class CFilterEnd : public CFilterItem {
  DECLARE_SERIAL(CFilterEnd)
 public:
  int GetBitmapId(BOOL bSelected) const override { return bSelected ? IDB_FILTER_END_SEL : IDB_FILTER_END; }
  int GetMenuId() const override { return -1; }
};

// Block: int spare, int keep, int edge.
class CFilterFile : public CFilterItem {
  DECLARE_SERIAL(CFilterFile)
 public:
  enum { KEEP = 4, EDGE = 8 };
  int GetParamSize() const override { return 12; }
  int GetBitmapId(BOOL) const override { return -1; }
  int GetMenuId() const override { return -1; }
  BOOL HasOutputConnector() const override { return TRUE; }
  int GetConnectorBitmapId(BOOL bHighlight) const override;
  CPoint GetConnectorPoint() const override { return CPoint(m_nCentreX, m_nCentreY); }
  void SetPosition(int x, int y, int nCellWidth, int nCellHeight) override;
  int EditProperties(CWnd* pParent) override;
  void DrawConnectorEx(CDC* pDC, int, BOOL bHighlight) { DrawConnector(pDC, bHighlight); }
  BOOL IsKeep() const { return GetInt(KEEP) != 0; }
  BOOL IsEdge() const { return GetInt(EDGE) != 0; }
};

// Progress of the running step: forwards the fraction to the step owner; non-zero asks to stop.
int FilterProgressCallback(double dFraction);
int FilterProgressFirstHalf(double dFraction);
int FilterProgressSecondHalf(double dFraction);
// The dialog whose run the steps report to (none: the callbacks answer 0); returns the previous one.
CFilterRunOwner* SetFilterStepOwner(CFilterRunOwner* pOwner);

class CFilterSingleIO : public CFilterItem {
  DECLARE_SERIAL(CFilterSingleIO)
 public:
  int GetMenuId() const override { return IDR_FILTER_STEP_MENU; }
  int HitTestBypass(int x, int y) override;
  // Processes the input into the output; 0 for success.
  virtual int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner) { return 0; }
};
