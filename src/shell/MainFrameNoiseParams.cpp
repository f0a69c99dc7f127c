/*
 * Hands out references to the frame's two noise reduction records, each built from its own
 * defaults on the first call and owned by the frame.
 */
#include "shell/MainFrame.h"

CNoiseReductionParams& CMainFrame::GetNoiseReductionParams()
{
  if (!m_pDeHissParams)
    m_pDeHissParams = std::make_unique<CNoiseReductionParams>(CNoiseReductionParams::DeHissDefaults());
  return *m_pDeHissParams;
}

CNoiseReductionParams& CMainFrame::GetNoiseprintHolderRecord()
{
  if (!m_pDeNoiseParams)
    m_pDeNoiseParams = std::make_unique<CNoiseReductionParams>(CNoiseReductionParams::DeNoiseDefaults());
  // Tested on every call, so an emptied name is filled again.
  if (m_strNoisePrintName.IsEmpty()) m_strNoisePrintName.LoadString(5273);
  return *m_pDeNoiseParams;
}
