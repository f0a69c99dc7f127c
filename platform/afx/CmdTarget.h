// CCmdTarget and message maps.
//
// A message map is a static table of entries, one per handled message, chained to the map of
// the base class. An entry holds the message (and for WM_COMMAND the notification code and the
// range of ids), a signature telling how to call the handler, and the handler as a type-erased
// member-function pointer. The dispatcher of each kind of target (threads here, windows in the
// window layer) finds the entry, casts the pointer back to the type its signature names and
// calls it. New kinds of handlers add a signature to AfxSig and their ON_ macro.
//
//   class CMyThread : public CWinThread {
//     afx_msg void OnStart(WPARAM wParam, LPARAM lParam);
//     DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyThread, CWinThread)
//     ON_THREAD_MESSAGE(WM_APP + 1, OnStart)
//   END_MESSAGE_MAP()
#pragma once

#include "platform/afx/Object.h"
#include "platform/base/MessageQueue.h"

class CCmdTarget;
class CCmdUI;
class CWinThread;

#define afx_msg

// The type-erased handler of an entry.
typedef void (CCmdTarget::*AFX_PMSG)();

// Handler signatures. Letters name the return type, then the arguments:
// v void, b BOOL, l LRESULT, w WPARAM/UINT, l (after the first) LPARAM.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_vv,     // void (CCmdTarget::*)()                          ON_COMMAND
  AfxSig_vw,     // void (CCmdTarget::*)(UINT nID)                  ON_COMMAND_RANGE
  AfxSig_cmdui,  // void (CCmdTarget::*)(CCmdUI*)                ON_UPDATE_COMMAND_UI
  AfxSig_vwl,    // void (CWinThread::*)(WPARAM, LPARAM)           ON_THREAD_MESSAGE
  // Window messages; the ON_ macros of platform/afxwin/Wnd.h name the handler types.
  AfxSig_lwl,     // LRESULT (WPARAM, LPARAM)                       ON_MESSAGE, ON_REGISTERED_MESSAGE
  AfxSig_is,      // int (LPCREATESTRUCT)                            OnCreate
  AfxSig_bs,      // BOOL (LPCREATESTRUCT)                           OnNcCreate
  AfxSig_vwii,    // void (UINT, int, int)                         OnSize
  AfxSig_vii,     // void (int, int)                                OnMove
  AfxSig_vwp,     // void (UINT, CPoint)                            mouse buttons and moves, OnNcLButtonDown
  AfxSig_vwWb,    // void (UINT, CWnd*, BOOL)                      OnActivate
  AfxSig_vbt,     // void (BOOL, DWORD)                             OnActivateApp
  AfxSig_bb,      // BOOL (BOOL)                                     OnNcActivate
  AfxSig_vW,      // void (CWnd*)                                    OnSetFocus, OnKillFocus, OnCaptureChanged
  AfxSig_vwww,    // void (UINT, UINT, UINT)                       keys and characters
  AfxSig_vt,      // void (UINT_PTR)                                 OnTimer
  AfxSig_bD,      // BOOL (CDC*)                                     OnEraseBkgnd
  AfxSig_vwwS,    // void (UINT, UINT, CScrollBar*)                OnHScroll, OnVScroll
  AfxSig_vOWNER,  // void (int, LPDRAWITEMSTRUCT) / (int, LPMEASUREITEMSTRUCT)
  AfxSig_hDWw,    // HBRUSH (CDC*, CWnd*, UINT)                    OnCtlColor
  AfxSig_bWww,    // BOOL (CWnd*, UINT, UINT)                      OnSetCursor
  AfxSig_lp,      // LRESULT (CPoint)                                OnNcHitTest
  AfxSig_vs,      // void (void*): MINMAXINFO*, WINDOWPOS*           OnGetMinMaxInfo, OnWindowPos...
  AfxSig_vwl_w,   // void (UINT, LPARAM)                          OnSysCommand, OnParentNotify
  AfxSig_vD,      // void (HDROP)                                    OnDropFiles
  AfxSig_iWww,    // int (CWnd*, UINT, UINT)                       OnMouseActivate
  AfxSig_vb,      // void (BOOL)                                     OnEnable
  AfxSig_vbw,     // void (BOOL, UINT)                              OnShowWindow
  AfxSig_vWp,     // void (CWnd*, CPoint)                           OnContextMenu
  AfxSig_bwsp,    // BOOL (UINT, short, CPoint)                    OnMouseWheel
  AfxSig_wv,      // UINT ()                                         OnGetDlgCode
  AfxSig_vbn,     // void (BOOL, NCCALCSIZE_PARAMS*)                OnNcCalcSize
  AfxSig_notify,  // void (NMHDR*, LRESULT*)                     ON_NOTIFY
  AfxSig_vM,      // void (CMenu*)                                   OnInitMenu
  AfxSig_vMwb,    // void (CMenu*, UINT, BOOL)                     OnInitMenuPopup
  AfxSig_vwwh,    // void (UINT, UINT, HMENU)                      OnMenuSelect
  AfxSig_vbWW,    // void (BOOL, CWnd*, CWnd*)                     OnMDIActivate
  AfxSig_notify_range,  // void (UINT nID, NMHDR*, LRESULT*)           ON_NOTIFY_RANGE
};

// Converts handler pointers to and from AFX_PMSG. A pointer cast back to its own type is the
// pointer it was, which is all the dispatchers do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
template <class TTo, class TFrom>
inline TTo AfxCastHandler(TFrom pfn)
{
  return reinterpret_cast<TTo>(pfn);
}
#pragma GCC diagnostic pop

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window or thread message; WM_COMMAND for commands
  UINT nCode;     // notification code of WM_COMMAND entries (CN_COMMAND, CN_UPDATE_COMMAND_UI)
  UINT nID;       // first command id
  UINT nLastID;   // last command id (== nID for a single command)
  UINT_PTR nSig;  // AfxSig
  AFX_PMSG pfn;
  const UINT* pnRegisteredMessage;  // entries of registered messages: the variable holding the number
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// nMessage of the entries of registered messages (the number is read from pnRegisteredMessage).
#define AFX_REGISTERED_MESSAGE 0xC000

#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// Filled by OnCmdMsg when it is asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)           \
  const AFX_MSGMAP* theClass::GetMessageMap() const      \
  {                                                      \
    return GetThisMessageMap();                          \
  }                                                      \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() \
  {                                                      \
    typedef theClass ThisClass;                          \
    typedef baseClass TheBaseClass;                      \
    (void)sizeof(ThisClass);                             \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                       \
  {                                                                                             \
    0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0, nullptr                                                \
  }                                                                                             \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// Thread messages: afx_msg void memberFxn(WPARAM, LPARAM) of a CWinThread class.
#define ON_THREAD_MESSAGE(message, memberFxn)                                                          \
  {message,                                                                                            \
   0,                                                                                                  \
   0,                                                                                                  \
   0,                                                                                                  \
   AfxSig_vwl,                                                                                         \
   AfxCastHandler<AFX_PMSG>(static_cast<void (CWinThread::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn)), \
   nullptr},
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                                      \
  {AFX_REGISTERED_MESSAGE,                                                                             \
   0,                                                                                                  \
   0,                                                                                                  \
   0,                                                                                                  \
   AfxSig_vwl,                                                                                         \
   AfxCastHandler<AFX_PMSG>(static_cast<void (CWinThread::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn)), \
   &nMessageVariable},

// Commands: afx_msg void memberFxn(); ranges take afx_msg void memberFxn(UINT nID); command UI
// updates afx_msg void memberFxn(CCmdUI*).
#define ON_COMMAND(id, memberFxn)                                                                            \
  {WM_COMMAND, CN_COMMAND, (UINT)(id),                                                                       \
   (UINT)(id), AfxSig_vv,  static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::memberFxn)), \
   nullptr},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                          \
  {WM_COMMAND, CN_COMMAND,                                                                               \
   (UINT)(id), (UINT)(idLast),                                                                           \
   AfxSig_vw,  AfxCastHandler<AFX_PMSG>(static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn)), \
   nullptr},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                   \
  {WM_COMMAND,   CN_UPDATE_COMMAND_UI,                                                                        \
   (UINT)(id),   (UINT)(id),                                                                                  \
   AfxSig_cmdui, AfxCastHandler<AFX_PMSG>(static_cast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::memberFxn)), \
   nullptr},

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;

  // Routes a command (nCode CN_COMMAND) or a command UI update (CN_UPDATE_COMMAND_UI, pExtra the
  // CCmdUI*) to this object's handler for nID; TRUE when one handled it. When pHandlerInfo is
  // not NULL the handler is only looked up and reported there, not called.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The first entry of a map (without its base maps) for nMessage, or for WM_COMMAND the entry
  // with that code whose id range holds nID.
  static const AFX_MSGMAP_ENTRY* PASCAL FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMessage,
                                                         UINT nCode, UINT nID);
  // The same through this object's map and its bases.
  const AFX_MSGMAP_ENTRY* FindEntry(UINT nMessage, UINT nCode, UINT nID) const;

 protected:
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};
