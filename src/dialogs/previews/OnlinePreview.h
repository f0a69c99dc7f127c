// COnlinePreview: the on-line audition of a processing dialog. It plays the source through the
// dialog's processor over a CRealTimePreview in three states: stopped, playing the result (bypass
// off) and playing the source (the same processor in bypass). Its two buttons read "#@Stop" while
// their side plays. While it runs, values out of range are not reported in message boxes: the
// dialog marks the offending edits, which then draw their text in red (OnCtlColor). A button that
// stops reading "#@Stop" gets its own caption back, with the letter the form gave it.
#pragma once

#include "core/ProcessParams.h"
#include "core/RealTimePreview.h"
#include "platform/afxwin/Wnd.h"

#include <functional>
#include <memory>
#include <vector>

class CWaveWnd;

// The four ranges of an on-line preview (the items of list 4007).
enum { RANGE_FROM_CURSOR, RANGE_ENTIRE_FILE, RANGE_LOCAL, RANGE_BLOCK };
// Whether the range list offers the block.
enum class RangeItems { all, withoutBlock };

class COnlinePreview {
 public:
  enum EState { stopped, playingResult, playingSource };

  // The dialog's window exists; its Play source and Play result buttons.
  void Attach(CWnd* pDialog, int nSourceButton, int nResultButton);
  // The source file and the processor the preview runs.
  void SetSource(LPCSTR lpszPath, PROCESSORFACTORY pfnFactory);
  // Fills the dialog's processor record from its controls; FALSE when a value is invalid.
  std::function<BOOL(CProcessParams& params)> m_readParams;
  // Makes the dialog's processor record (passed to the processor, which copies it).
  std::function<CProcessParams*()> m_makeParams;
  // Gives the preview the range of a mode on the window: the whole file from the cursor or from 0,
  // the "Local" window of fSeconds (1.0 when not above 0) shifted inside the file, or the block
  // (nothing changes without one).
  static void ApplyRange(CRealTimePreview& preview, int nMode, CWaveWnd* pSource, float fSeconds);

  // The range list: its items (Block only when offered) if it has none yet, and the mode selected.
  static void FillRangeList(HWND hList, RangeItems items, int nMode);

  // Applies the dialog's range choice to the preview before a Play starts it.
  std::function<void(CRealTimePreview& preview)> m_applyRange;

  void OnPlayResult();
  void OnPlaySource();
  // Stops a running preview and restores both captions (the on-line switch turned off, closing).
  void Stop();
  // While the result plays: the controls' values go to the processor.
  void PassParameters();
  // For the dialog's timer: while the preview runs, the strip nStripId shows where it plays in a
  // file of nLength frames and the lamp nLampId is lit once the last change is heard; when it has
  // stopped, the lamp goes out.
  void ShowProgress(int nStripId, int nLampId, int nLength);
  EState GetState() const { return m_state; }
  BOOL IsRunning() const { return m_state != stopped; }
  CRealTimePreview& GetPreview() { return *m_pPreview; }
  // Another kind of preview (a two-input mix), while stopped; SetSource follows.
  void UsePreview(std::unique_ptr<CRealTimePreview> pPreview) { m_pPreview = std::move(pPreview); }

  // Edits shown in red while their value is invalid.
  BOOL MarkValid(int nID, BOOL bValid);
  BOOL IsMarked(int nID) const;
  // For the dialog's OnCtlColor: sets the text colour of a marked control; the brush is unchanged.
  void ColorText(CDC* pDC, CWnd* pWnd) const;

 private:
  BOOL StartProcessor(BOOL bBypass);
  void SetCaptions();
  // The button reads "#@Stop" while its side plays, else the caption it had before (strOwn keeps
  // it), or string nDefaultId when it never had one.
  void SetCaption(int nButton, BOOL bPlaying, CString& strOwn, UINT nDefaultId);

  CWnd* m_pDialog = nullptr;
  int m_nSourceButton = 0;
  int m_nResultButton = 0;
  CString m_strSourceCaption, m_strResultCaption;
  EState m_state = stopped;
  std::unique_ptr<CRealTimePreview> m_pPreview = std::make_unique<CRealTimePreview>();
  std::vector<int> m_marked;
};
