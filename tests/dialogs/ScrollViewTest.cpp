// A scroll view on a document inside a dialog (no frame): the view joins its document, scrolls its
// drawing, takes the focus when clicked, and leaves the document when the dialog goes.
#include "platform/afx/Archive.h"
#include "platform/afxwin/Document.h"
#include "platform/afxwin/ScrollView.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <cstdio>
#include <filesystem>

namespace {

class CRowsDoc : public CDocument {
 public:
  std::vector<int> m_rows;
  void DeleteContents() override { m_rows.clear(); }
  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring()) {
      ar << DWORD(m_rows.size());
      for (int r : m_rows) ar << LONG(r);
    } else {
      DWORD n = 0;
      ar >> n;
      for (DWORD i = 0; i < n; ++i) {
        LONG r = 0;
        ar >> r;
        m_rows.push_back(int(r));
      }
    }
  }
};

// Draws one black bar 10 pixels high at each row's y of a drawing 400 x 1000.
class CRowsView : public CScrollView {
 public:
  int m_updates = 0;
  void OnUpdate(CView*, LPARAM, CObject*) override
  {
    ++m_updates;
    SetScrollSizes(MM_TEXT, CSize(400, 1000), CSize(100, 100), CSize(10, 10));
    Invalidate();
  }
  void OnDraw(CDC* pDC) override
  {
    for (int y : static_cast<CRowsDoc*>(GetDocument())->m_rows) {
      CRect rc(0, y, 50, y + 10);
      pDC->FillRect(&rc, CBrush::FromHandle((HBRUSH)::GetStockObject(BLACK_BRUSH)));
    }
  }
};

TEST_F(DialogTest, ScrollViewOnADocumentInsideADialog)
{
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_EVERY, CWnd::FromHandle(m_hOwner)));
  dlg.ShowWindow(SW_SHOW);
  CRowsDoc doc;
  doc.m_rows = {300};
  CCreateContext context;
  context.m_pCurrentDoc = &doc;
  auto* view = new CRowsView;
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 210, 160), &dlg,
                           2000, &context));
  view->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // over the dialog's controls
  POSITION pos = doc.GetFirstViewPosition();
  EXPECT_EQ(view, doc.GetNextView(pos));
  EXPECT_EQ(nullptr, pos);
  view->SendMessage(WM_INITIALUPDATE);
  EXPECT_EQ(1, view->m_updates);
  EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
  EXPECT_TRUE(view->GetStyle() & WS_HSCROLL) << "400 does not fit in 200";

  // Scrolled down by three pages the row at y = 300 shows at the top.
  view->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  view->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  view->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(CPoint(0, 300), view->GetScrollPosition());
  OrvaRunUntilIdle();
  CPoint inView(5, 5);
  view->ClientToScreen(&inView);
  EXPECT_EQ(0x000000u, OrvaScreenPixel(inView.x, inView.y));
  EXPECT_EQ(0xFFFFFFu, OrvaScreenPixel(inView.x, inView.y + 12));
  view->ScrollToPosition(CPoint(0, 5000));
  CRect client;
  view->GetClientRect(&client);
  EXPECT_EQ(1000 - client.Height(), view->GetScrollPosition().y) << "no further than the end";

  // A click gives the view the focus; an update of the document reaches it.
  OrvaClick(inView.x, inView.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(view->m_hWnd, ::GetFocus());
  doc.UpdateAllViews(nullptr);
  EXPECT_EQ(2, view->m_updates);
  doc.UpdateAllViews(view);
  EXPECT_EQ(2, view->m_updates) << "not the sender";

  // The view goes with the dialog and leaves the document.
  dlg.DestroyWindow();
  EXPECT_EQ(nullptr, doc.GetFirstViewPosition());
}

TEST_F(DialogTest, DocumentSavesAndOpensAndADamagedFileLoadsNothing)
{
  std::string path = ::testing::TempDir() + "orva_rows_doc.bin";
  CRowsDoc doc;
  doc.m_rows = {1, 2, 3};
  doc.SetModifiedFlag();
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  EXPECT_FALSE(doc.IsModified());
  CRowsDoc read;
  ASSERT_TRUE(read.OnOpenDocument(path.c_str()));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), read.m_rows);
  std::filesystem::resize_file(path, 8);  // the count says 3, one row is there
  read.m_rows = {9};
  EXPECT_FALSE(read.OnOpenDocument(path.c_str()));
  EXPECT_TRUE(read.m_rows.empty());
  EXPECT_FALSE(read.OnOpenDocument((path + ".missing").c_str()));
  std::remove(path.c_str());
}

}  // namespace
