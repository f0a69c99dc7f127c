/*
 * Forwards wave window events to the Spectrum dialog's static handlers and registers that
 * forwarder together with the Find Pattern listener.
 */
#include "tools/ToolListeners.h"

#include "tools/SpectrumDlg.h"
#include "windows/WaveToolHooks.h"

void RegisterFindPatternListener();

namespace {
// The Spectrum dialog follows the wave windows.
class CSpectrumListener : public CWaveToolListener {
 public:
  void OnCursorMoved(CWaveWnd* pWnd, int nPosition) override { CSpectrumDlg::OnCursorMoved(pWnd, nPosition); }
  void OnWaveActivated(CWaveWnd* pWnd) override { CSpectrumDlg::OnWaveActivated(pWnd); }
  void OnChannelViewChanged(CWaveWnd* pWnd, int nView) override
  {
    CSpectrumDlg::OnChannelViewChanged(pWnd, nView);
  }
};
}  // namespace

void RegisterToolListeners()
{
  // Static, so the pointer handed over stays valid after this function returns.
  static CSpectrumListener spectrum;
  RegisterWaveToolListener(&spectrum);
  RegisterFindPatternListener();
}
