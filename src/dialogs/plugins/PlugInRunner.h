// The audio plug-in host: Toolbox > Direct X lists the plug-ins the source can run through, lets the user
// pick one and set it, and runs the source file through it into the destination with a progress dialog.
#pragma once

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/afxwin/Wnd.h"

class CWaveWnd;

enum { PLUGIN_RECORD_SIZE = 256 };

// Progress of DirectXProcess: the fraction done (0 to 1) and the caller's context; non-zero stops.
typedef int (*PLUGINPROGRESSPROC)(double dFraction, void* pContext);

// Runs frames nFirst .. nLast - 1 of the source wave file (-1/-1: the whole file) through the plug-in
// (a COrvaPlugIn made for the source's rate and channels) into a destination wave file of the source's
// format. Samples go to float and back clipped; a latency the plug-in reports is taken out, so that the
// result lines up with the source. The result is written beside the destination and takes its name
// only when the run ends well: a failed or cancelled run leaves the destination as it was. 1 when the
// destination was written, 0 otherwise.
int DirectXProcess(void* pFilter, LPCSTR lpszSource, LPCSTR lpszDestination, PLUGINPROGRESSPROC pfnProgress,
                   void* pContext, int nFirst, int nLast);

// The history record of a run: the name cut to 255 bytes, zero-terminated and padded.
void MakePlugInRecord(LPCSTR lpszName, BYTE (&record)[PLUGIN_RECORD_SIZE]);

// The preview length of the plug-in dialogs, in seconds, kept for the run of the program.
extern double& g_dPlugInPreviewTime;

class CPlugInRunner : public CObject {
 public:
  explicit CPlugInRunner(CWnd* pOwner) : m_pOwner(pOwner) {}

  // Lists the plug-ins, lets the user choose and set one and runs it over the whole source. 1 when the
  // selection ran to its end (whether or not anything was processed), 0 when there was nothing to
  // choose from or the plug-in could not be made.
  int SelectAndProcess(LPCSTR lpszSource, LPCSTR lpszDestination);
  // A run with a progress dialog over the owner; DirectXProcess's result.
  int ProcessRange(void* pFilter, LPCSTR lpszSource, LPCSTR lpszDestination, int nFirst, int nLast);

  CWnd* m_pOwner;
  CString m_strDestination;  // set when the user chose Process
  CString m_strPlugInName;
  BOOL m_bProcessed = FALSE;  // the destination was written by this run
};

// Plays a whole wave file with a progress dialog over the owner (Abort stops it).
void PlayPlugInPreview(LPCSTR lpszFile, CWnd* pOwner);

// The source window's Direct X command: runs the selection and, after a run that wrote the destination,
// registers it (when the source has an information file) and shows it as the destination.
void DoToolboxDirectX(CWaveWnd* pSource, LPCSTR lpszDestination);
