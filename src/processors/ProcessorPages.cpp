#include "processors/ProcessorPages.h"

#include "processors/DeClickPage.h"
#include "processors/DeHissPages.h"
#include "processors/EqualizerPage.h"
#include "processors/NotcherPages.h"

CWnd* CreateProcessorPage(EProcessorPage kind, CWnd* pParent)
{
  switch (kind) {
    case PAGE_COMBFILTER:
      return new CCombFilterPage(pParent);
    case PAGE_NOTCH:
      return new CNotchPage(pParent);
    case PAGE_DECLICK:
      return new CDeClickPage(pParent);
    case PAGE_DEHISS:
      return new CDeHissPage(-1, pParent);
    case PAGE_DENOISE:
      return new CDeNoisePage(pParent);
    case PAGE_EQUALIZER:
      return new CEqualizerPage(pParent);
    default:
      // FIXME: the pages of the other processors join here; until then a host gets no page.
      return nullptr;
  }
}
