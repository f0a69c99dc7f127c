#include "processors/ProcessorPages.h"

CWnd* CreateProcessorPage(EProcessorPage kind, CWnd* pParent)
{
  switch (kind) {
    default:
      // FIXME: the parameter pages on their templates join here; until then a host gets no page.
      return nullptr;
  }
}
