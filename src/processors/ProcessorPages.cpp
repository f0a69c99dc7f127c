/*
 * Turns a page kind into a newly allocated page of the matching class, so that callers need only
 * the enum and CWnd, not the headers of the page classes. The parent is passed on to the page's
 * constructor.
 */
#include "processors/ProcessorPages.h"

#include "processors/FilterPages.h"
#include "processors/DeClickPage.h"
#include "processors/DeHissPages.h"
#include "processors/EqualizerPage.h"
#include "processors/NotcherPages.h"
#include "processors/ResamplePages.h"
#include "processors/SuppressVocalPage.h"

CWnd* CreateProcessorPage(EProcessorPage kind, CWnd* pParent)
{
  switch (kind) {
    case PAGE_COMBFILTER:
      return new CCombFilterPage(pParent);
    case PAGE_NOTCH:
      return new CNotchPage(pParent);
    case PAGE_LOWPASS:
      return new CLowPassPage(pParent);
    case PAGE_HIGHPASS:
      return new CHighPassPage(pParent);
    case PAGE_BANDPASS:
      return new CBandPassPage(pParent);
    case PAGE_BANDSTOP:
      return new CBandStopPage(pParent);
    case PAGE_FILTERTYPE:
      return new CFilterTypePage(pParent);
    case PAGE_RESAMPLE:
      return new CResamplePage(pParent);
    case PAGE_CDFORMAT:
      return new CCDFormatPage(pParent);
    case PAGE_TRIMLENGTH:
      return new CTrimLengthPage(pParent);
    case PAGE_RPM:
      return new CRpmPage(pParent);
    case PAGE_SUPPRESSVOCAL:
      return new CSuppressVocalPage(pParent);
    case PAGE_DECLICK:
      return new CDeClickPage(pParent);
    case PAGE_DEHISS:
      return new CDeHissPage(-1, pParent);
    case PAGE_DENOISE:
      return new CDeNoisePage(pParent);
    case PAGE_EQUALIZER:
      return new CEqualizerPage(pParent);
    // Each enumerator of EProcessorPage has its own case, so only a value outside the enum gets
    // here. An enumerator added without a case would also end here and give no page, so callers
    // have to check for null.
    default:
      return nullptr;
  }
}
