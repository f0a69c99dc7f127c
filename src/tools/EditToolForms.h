// Helpers shared by the modeless editing tools (Smart Cut, Smart Mute, crossfade cut): the form switch
// and the texts they show about the block of their wave window.
#pragma once

#include "platform/afx/String.h"

class COrvaModelessDialog;
class CWnd;
class CWaveWnd;
struct CRuntimeClass;

// Opens the tool made by pfnMake on the wave window's block: with no block, says "select a block"
// first; with the tool already open, does nothing.
void OpenBlockTool(CWaveWnd* pWnd, CRuntimeClass* pClass, COrvaModelessDialog* (*pfnMake)(CWaveWnd*));
// Ends the tool once the handler that asks for it has returned, then runs the tool's command again on
// the active wave window, which opens the tool in its other form.
void SwitchToolForm(CWnd* pTool, unsigned nCommand);
// "%s sec [%d samples]" for a block of nFrames frames.
CString FormatBlockLength(CWaveWnd* pWnd, int nFrames);
