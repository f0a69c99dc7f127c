// The Find pattern tool follows the active wave window through the wave windows' tool hooks.
#include "tools/FindPatternDlgBase.h"
#include "tools/ToolListeners.h"
#include "windows/WaveToolHooks.h"

namespace {

class CFindPatternListener : public CWaveToolListener {
 public:
  void OnWaveActivated(CWaveWnd* pWnd) override { CFindPatternDlgBase::UpdateTarget(pWnd); }
  void OnWaveViewChanged(CWaveWnd* pWnd) override
  {
    CFindPatternDlgBase* pTool = CFindPatternDlgBase::GetOpenTool();
    if (pTool && pWnd && pTool->GetTarget() == pWnd) CFindPatternDlgBase::UpdateTarget(pWnd);
  }
};

}  // namespace

void RegisterFindPatternListener()
{
  static CFindPatternListener listener;
  RegisterWaveToolListener(&listener);
}
