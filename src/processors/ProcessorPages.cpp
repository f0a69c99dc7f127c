#include "processors/ProcessorPages.h"

#include "processors/NotcherPages.h"

CWnd* CreateProcessorPage(EProcessorPage kind, CWnd* pParent)
{
  switch (kind) {
    case PAGE_COMBFILTER:
      return new CCombFilterPage(pParent);
    case PAGE_NOTCH:
      return new CNotchPage(pParent);
    default:
      // FIXME: the pages of the other processors join here; until then a host gets no page.
      return nullptr;
  }
}
