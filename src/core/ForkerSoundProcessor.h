// CForkerSoundProcessor: runs a child processor on the child's own thread, relays its input to the
// child through a CWaveBufferFeed and the child's output back through a CWaveBufferSink, and can
// replace the child while running without a gap: the old child is drained of the frames it still
// owes while the new one already receives the input. Parameter changes the child cannot take while
// running, and bypass for a child that cannot pass sound through in place, switch children.
//
// At the end of the input the child feed is closed, the child finishes, and what it still holds is
// collected before Process returns.
#pragma once

#include "core/SoundProcessor.h"

class CWaveBufferFeed;
class CWaveBufferSink;

class CForkerSoundProcessor : public CSoundProcessor {
  DECLARE_SERIAL(CForkerSoundProcessor)
 public:
  CForkerSoundProcessor();
  // Terminates the old child and the child, deletes their feeds and sinks and the saved parameters.
  ~CForkerSoundProcessor() override;

  int Process() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void SetBypass(BOOL bBypass) override;
  int AttachFeed(CFeed* pFeed) override;
  int InitOutputFormat() override;

  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override;
  CProcessParams* CreateParameters() override;
  CString* GetName(CString* pName) override;
  BOOL HasParametersPage() override;
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;
  BOOL AcceptsEightBit() override;
  BOOL ChangesLength() override;
  BOOL IsOutputComplete() override;
  BOOL CanApplyParameters(CProcessParams* pParams) override;
  int GetLatency() override;
  int MapInputToOutput(int nFrames) override;

  // Replaces the child (a started, idle processor thread) under the engine lock.
  void SetChild(CSoundProcessor* pChild);
  CSoundProcessor* GetChild() const { return m_pChild; }
  BOOL IsSwitching() const { return m_bSwitching; }

  afx_msg void OnForkerStart(WPARAM wParam, LPARAM lParam);

  CSoundProcessor* m_pChild = nullptr;
  CSoundProcessor* m_pOldChild = nullptr;
  CWaveBufferFeed* m_pChildFeed = nullptr;
  CWaveBufferFeed* m_pOldChildFeed = nullptr;
  CWaveBufferSink* m_pChildSink = nullptr;
  CWaveBufferSink* m_pOldChildSink = nullptr;
  LONG m_nDrainTotal = 0;
  LONG m_nDrained = 0;
  std::atomic<BOOL> m_bSwitching{FALSE};
  PROCESSORFACTORY m_pfnChildFactory = nullptr;
  CProcessParams* m_pChildParams = nullptr;
  CRuntimeClass* m_pChildClass = nullptr;

 protected:
  // Ends a switch: the old child is terminated, its feed and sink deleted.
  void EndSwitch();
  BOOL IsOfChildClass(CSoundProcessor* pProcessor) const;

  DECLARE_MESSAGE_MAP()
};
