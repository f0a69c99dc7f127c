// CRealTimePreview: plays a source wave file (or a range of it, over and over) through a sound
// processor to the sound card, while its owner (a processing dialog) adjusts the process. The owner
// sets the source name and the processor's starter function, calls CreateProcessor, optionally
// SetRange and Seek, Start; while playing SetParameters, SetBypass (source or result), Seek and
// ToggleSource (pause), and polls GetPosition and IsFinished; then Stop. A new Start needs a new
// CreateProcessor. Every call comes from the owner's thread.
//
// A processor whose output keeps the input's length and frame size plays the source through its
// tap (CSoundProcessor::EnableSourceTap) while bypassed: it runs on, and either side is heard from
// the next block the device is given. The device gets blocks of about 50 ms, so that a switch is
// heard within a quarter of a second. Other processors are bypassed by their own SetBypass.
#pragma once

#include "core/SoundProcessor.h"
#include "core/WaveFileFeed.h"
#include "core/WavePlaySink.h"
#include "platform/afx/String.h"

class CRealTimePreview : public CObject {
  DECLARE_DYNAMIC(CRealTimePreview)
 public:
  CRealTimePreview();
  // Terminates the processor, closes the device.
  ~CRealTimePreview() override;

  virtual void CreateProcessor();
  // FALSE when the source cannot be opened, the processor refuses its format, the device cannot be
  // opened or there is no processor.
  virtual BOOL Start();
  virtual int Stop();
  // Pauses or resumes the delivery of source frames.
  virtual int ToggleSource();
  virtual int SetParameters(CProcessParams* pParams);
  // Before Start the choice is kept and applied as the processor starts.
  virtual int SetBypass(BOOL bBypass);
  virtual void Seek(int nFrame);
  // The frame being heard.
  virtual int GetPosition();
  virtual void SetRange(int nFirst, int nEnd);
  // TRUE once the last change is audible (for a length-changing process: its output is complete).
  virtual BOOL IsFinished();

  CSoundProcessor* GetProcessor() const { return m_pProcessor; }

  // For any processor heard on the sound card, after both attachments and before the start
  // message: the source tap where the output keeps the input's length and frame size (the source
  // then heard while bSourceHeard), else the processor's own bypass when bSourceHeard; device
  // blocks of about 50 ms. TRUE when tapped: SetSourceHeard then switches between the sides.
  static BOOL PrepareHeardOutput(CSoundProcessor* pProcessor, BOOL bSourceHeard);

  CString m_strSource;
  CWaveFileFeed m_feed;
  CWavePlaySink m_sink;
  PROCESSORFACTORY m_pfnFactory = nullptr;
  CSoundProcessor* m_pProcessor = nullptr;
  LONG m_nFirst = -1;
  LONG m_nEnd = -1;
  LONG m_nSeekStart = -1;
  LONG m_nChangeMark = 0;

 protected:
  void TerminateProcessor();
  // After the attachments, before the start message: the tap or the processor's own bypass as
  // chosen, and the device's block length.
  void PrepareStart();

  BOOL m_bSourceHeard = FALSE;  // the side chosen with SetBypass
  BOOL m_bStarted = FALSE;      // the processor has had its start message
};

// The preview of the two-input mix: a second source file and feed, attached as the processor's
// second input.
class CMixRealTimePreview : public CRealTimePreview {
 public:
  CMixRealTimePreview();
  ~CMixRealTimePreview() override;

  BOOL Start() override;
  int ToggleSource() override;
  void Seek(int nFrame) override;
  void SetRange(int nFirst, int nEnd) override;
  int Stop() override;

  CString m_strSecondSource;
  CWaveFileFeed m_secondFeed;
};
