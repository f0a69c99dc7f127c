// The parameter pages of the processors, by kind: CreateProcessorPage makes a page object (not
// yet a window; the caller owns it).
#pragma once

class CWnd;

enum EProcessorPage {
  PAGE_DECLICK,
  PAGE_DEHISS,
  PAGE_DENOISE,
  PAGE_EQUALIZER,
  PAGE_LOWPASS,
  PAGE_HIGHPASS,
  PAGE_BANDPASS,
  PAGE_BANDSTOP,
  PAGE_FILTERTYPE,
  PAGE_COMBFILTER,
  PAGE_NOTCH,
  PAGE_RESAMPLE,
  PAGE_CDFORMAT,
  PAGE_TRIMLENGTH,
  PAGE_RPM,
  PAGE_SUPPRESSVOCAL,
};

// NULL for a kind whose page is not built.
CWnd* CreateProcessorPage(EProcessorPage kind, CWnd* pParent);
