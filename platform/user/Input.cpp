// Mouse and keyboard input from the display, capture, focus, activation, cursors and key state.
//
// Input events wait in the user-interface thread's input source as they came from the display. When
// the thread looks at its queue, events are turned into messages one at a time, in order: the mouse
// is hit-tested against the windows as they are at that moment, so a click that follows a click which
// opened a window lands in that window.
#include "platform/user/UserPrivate.h"
#include "platform/backends/DisplayBackend.h"
#include "platform/base/ResourceFormats.h"
#include "platform/user/DragDrop.h"
#include "platform/user/Display.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace user {

namespace {

// These three are kept as handles, not as Wnd pointers. A handler run by Send can destroy any
// window, so the code resolves the handle again with Live after sending and treats null as a
// window that is gone.
HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_active = nullptr;
// Written by the interface thread, read by any thread that posts a message (its MSG::pt). Both
// coordinates share one lock-free word, so no build needs the atomic library for it.
class CursorPosition {
 public:
  POINT load() const
  {
    const uint64_t bits = m_bits.load();
    // The step through int32_t brings the sign back: an x of -1 is stored as 0xFFFFFFFF and must
    // come out as -1 even where LONG is wider than 32 bits.
    return POINT{LONG(int32_t(uint32_t(bits))), LONG(int32_t(uint32_t(bits >> 32)))};
  }
  // Narrowing to uint32_t first keeps a negative x from spreading its sign over the y half: (-1,
  // 2) becomes 0x00000002FFFFFFFF.
  void store(POINT pt) { m_bits.store(uint64_t(uint32_t(pt.x)) | (uint64_t(uint32_t(pt.y)) << 32)); }

 private:
  std::atomic<uint64_t> m_bits{0};
};
CursorPosition g_cursorPos;
// Holds a meaningful rectangle only while g_hasClip is true.
RECT g_clip = {0, 0, 0, 0};
bool g_hasClip = false;
HCURSOR g_cursor = nullptr;
int g_showCount = 0;
BYTE g_keys[256];  // as of the last message taken: 0x80 down, 0x01 toggled
// Updated by PostInput as events arrive, ahead of g_keys, which changes only when the event is
// converted. The entries are atomic because the posting thread need not be the one that reads
// them.
std::atomic<BYTE> g_asyncKeys[256];

// The last button press, kept so that ConvertMouse can recognise the second press of a double
// click. A null hwnd means that the next press cannot complete one.
struct LastClick {
  HWND hwnd = nullptr;
  UINT button = 0;
  DWORD time = 0;
  POINT pt = {0, 0};
  bool client = false;
} g_lastClick;

// The address of a Cursor is its HCURSOR, so an entry must never move in memory while a handle to
// it may be in use.
struct Cursor {
  int id;  // standard id, 0 for a resource cursor
  int shape;
  HINSTANCE instance = nullptr;  // a resource cursor: where it came from, its name ("#106" for an id)
  std::string name;
  std::unique_ptr<ORVA_CURSOR_IMAGE> image;  // its picture; none where it could not be read
};
Cursor g_standard[] = {
  {32512, ORVA_CURSOR_ARROW},  {32513, ORVA_CURSOR_IBEAM},    {32514, ORVA_CURSOR_WAIT},
  {32515, ORVA_CURSOR_CROSS},  {32516, ORVA_CURSOR_ARROW},    {32640, ORVA_CURSOR_SIZEALL},
  {32641, ORVA_CURSOR_ARROW},  {32642, ORVA_CURSOR_SIZENWSE}, {32643, ORVA_CURSOR_SIZENESW},
  {32644, ORVA_CURSOR_SIZEWE}, {32645, ORVA_CURSOR_SIZENS},   {32646, ORVA_CURSOR_SIZEALL},
  {32648, ORVA_CURSOR_NO},     {32649, ORVA_CURSOR_HAND},     {32650, ORVA_CURSOR_APPSTARTING},
  {32651, ORVA_CURSOR_ARROW}};
// Held through unique_ptr so that growth of the vector moves only the pointers and leaves the
// handles given out valid.
std::vector<std::unique_ptr<Cursor>> g_resourceCursors;

Wnd* Live(HWND h)
{
  return FromHandle(h);
}

// Reads g_keys rather than the asynchronous state, so a message reports the buttons as they were
// at its place in the input order. ConvertMouse records a press before calling this, so a
// button-down message carries its own button's flag.
WPARAM MouseKeys()
{
  WPARAM k = 0;
  if (g_keys[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (g_keys[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (g_keys[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
  if (g_keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (g_keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

// The toggle bit flips only when a key goes from up to down, so auto-repeat leaves it alone.
// Starting at 0x00, press gives 0x81, release 0x01, the next press 0x80 and its release 0x00.
void SetKey(BYTE* keys, UINT vk, bool down)
{
  if (vk > 255) return;
  if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;
  keys[vk] = BYTE((keys[vk] & 0x01) | (down ? 0x80 : 0));
}

void SetSyncKey(UINT vk, bool down)
{
  SetKey(g_keys, vk, down);
  // The generic shift keys follow their left and right keys and the reverse.
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      // MouseKeys and ConvertKey test only the generic codes, so a press of either side's key has
      // to show up there.
      SetKey(g_keys, VK_SHIFT, down);
      break;
    case VK_LCONTROL:
    case VK_RCONTROL:
      SetKey(g_keys, VK_CONTROL, down);
      break;
    case VK_LMENU:
    case VK_RMENU:
      SetKey(g_keys, VK_MENU, down);
      break;
    default:
      break;
  }
}

void SetAsyncKey(UINT vk, bool down)
{
  if (vk > 255) return;
  BYTE v = g_asyncKeys[vk].load();
  if (down && !(v & 0x80)) v ^= 0x01;
  g_asyncKeys[vk] = BYTE((v & 0x01) | (down ? 0x80 : 0));
}

// A button that is neither left nor right counts as the middle one; ButtonMessage makes the same
// choice.
UINT ButtonKey(int button)
{
  return button == ORVA_BUTTON_LEFT ? VK_LBUTTON : button == ORVA_BUTTON_RIGHT ? VK_RBUTTON : VK_MBUTTON;
}

UINT ButtonMessage(int button, int kind /* 0 down, 1 up, 2 double */)
{
  UINT base = button == ORVA_BUTTON_LEFT    ? WM_LBUTTONDOWN
              : button == ORVA_BUTTON_RIGHT ? WM_RBUTTONDOWN
                                            : WM_MBUTTONDOWN;
  // Works because down, up and double click are consecutive for each button: WM_RBUTTONDOWN is
  // 0x204, so kind 2 gives 0x206, WM_RBUTTONDBLCLK.
  return base + UINT(kind);
}

POINT ClampToScreen(POINT pt)
{
  OrvaSurface* s = Screen();
  // The last valid column is width - 1, so a screen 640 wide allows 0 to 639. The max with 0 keeps
  // the upper bound from falling below the lower one, which std::clamp does not allow.
  pt.x = std::clamp<LONG>(pt.x, 0, std::max(0, s->width - 1));
  pt.y = std::clamp<LONG>(pt.y, 0, std::max(0, s->height - 1));
  if (g_hasClip) {
    // The right and bottom edges of the clip are exclusive. An empty clip pins the pointer to its
    // left or top edge instead of giving clamp reversed bounds.
    pt.x = std::clamp<LONG>(pt.x, g_clip.left, std::max(g_clip.left, g_clip.right - 1));
    pt.y = std::clamp<LONG>(pt.y, g_clip.top, std::max(g_clip.top, g_clip.bottom - 1));
  }
  return pt;
}

void ApplyCursorShape()
{
  CDisplayBackend* b = Backend();
  if (!b) return;
  // A negative show count wins over whatever cursor is set. With the pointer shown, a null cursor
  // appears as the arrow, a resource cursor by its own picture if it has one, and the rest by
  // their shape.
  if (g_showCount < 0 || !g_cursor) {
    b->SetCursorShape(g_showCount < 0 ? ORVA_CURSOR_NONE : ORVA_CURSOR_ARROW);
    return;
  }
  if (const ORVA_CURSOR_IMAGE* image = OrvaGetCursorImage(g_cursor)) {
    b->SetCursorImage(*image);
    return;
  }
  b->SetCursorShape(ORVA_CURSOR_SHAPE(CursorShapeOf(g_cursor)));
}

WORD Word(const BYTE* p)
{
  return WORD(p[0] | (p[1] << 8));
}

DWORD Dword(const BYTE* p)
{
  return DWORD(p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24));
}

std::pair<const BYTE*, DWORD> ResourceBytes(HINSTANCE hInstance, LPCSTR lpName, LPCSTR lpType)
{
  HRSRC r = FindResourceA(hInstance, lpName, lpType);
  if (!r) return {nullptr, 0};
  return {(const BYTE*)LockResource(LoadResource(hInstance, r)), SizeofResource(hInstance, r)};
}

// The picture of an RT_CURSOR resource: the hot spot, then a DIB of twice the cursor's height
// holding the XOR mask and below it the AND mask, rows bottom up. Monochrome pictures only; NULL
// for others and for damaged data.
std::unique_ptr<ORVA_CURSOR_IMAGE> ReadCursorImage(const BYTE* p, DWORD size)
{
  // The hot spot takes 4 bytes and the smallest header 40. This must be checked before any of the
  // fields below are read.
  if (!p || size < 4 + 40) return nullptr;
  const BYTE* dib = p + 4;
  DWORD headerSize = Dword(dib);
  // The height in the header covers both masks, so a cursor 32 rows high says 64 here.
  LONG width = LONG(Dword(dib + 4)), height = LONG(Dword(dib + 8)) / 2;
  WORD bits = Word(dib + 14);
  DWORD compression = Dword(dib + 16), colours = Dword(dib + 32);
  // A top-down DIB has a negative height and is refused with the rest. The limits on width and
  // height also bound the mask sizes computed below.
  if (headerSize < 40 || bits != 1 || compression != 0 || width <= 0 || width > 256 || height <= 0 ||
      height > 256 || colours > 2)
    return nullptr;
  // DIB rows are padded to whole 32-bit units: 32 pixels take 4 bytes, 33 take 8.
  size_t stride = size_t((width + 31) / 32) * 4;
  // A colour count of 0 means the full table, two entries of 4 bytes for one bit per pixel. With a
  // 40-byte header the masks then start at 4 + 40 + 8 = 52.
  size_t offset = 4 + size_t(headerSize) + 4 * size_t(colours ? colours : 2);
  // Both masks must lie wholly inside the resource, since the copies below do no checks. A 32 x 32
  // cursor with its masks at 52 needs 52 + 2 * 4 * 32 = 308 bytes.
  if (offset + 2 * stride * size_t(height) > size) return nullptr;
  auto image = std::make_unique<ORVA_CURSOR_IMAGE>();
  image->width = int(width);
  image->height = int(height);
  // A hot spot outside the picture is moved to its last column or row.
  image->hotSpot = POINT{std::min<LONG>(Word(p), width - 1), std::min<LONG>(Word(p + 2), height - 1)};
  // The result keeps rows packed to whole bytes without the DIB padding: at a width of 48 a row is
  // 6 bytes, against a stride of 8.
  size_t row = size_t(width + 7) / 8;
  image->xorMask.resize(row * size_t(height));
  image->andMask.resize(row * size_t(height));
  const BYTE* xorBits = p + offset;
  const BYTE* andBits = xorBits + stride * size_t(height);
  for (LONG y = 0; y < height; ++y) {
    // Turns the picture over, so that row 0 of the result is the last row stored.
    size_t from = stride * size_t(height - 1 - y), to = row * size_t(y);
    std::memcpy(&image->xorMask[to], xorBits + from, row);
    std::memcpy(&image->andMask[to], andBits + from, row);
  }
  // Pixels past the width in the last byte of a row stay transparent.
  if (width % 8)
    for (LONG y = 0; y < height; ++y) {
      // An AND bit of 1 with an XOR bit of 0 leaves the screen as it is. At a width of 12 the last
      // byte has 4 spare bits, and the mask is 0xFF >> 4 = 0x0F.
      image->andMask[row * size_t(y) + row - 1] |= BYTE(0xFF >> (width % 8));
      image->xorMask[row * size_t(y) + row - 1] &= BYTE(~(0xFF >> (width % 8)));
    }
  return image;
}

// The picture of a cursor resource: from its group the monochrome image nearest 32 x 32, or an
// RT_CURSOR of that name.
std::unique_ptr<ORVA_CURSOR_IMAGE> LoadCursorImage(HINSTANCE hInstance, LPCSTR lpName)
{
  auto [group, size] = ResourceBytes(hInstance, lpName, RT_GROUP_CURSOR);
  if (!group) {
    auto [p, bytes] = ResourceBytes(hInstance, lpName, RT_CURSOR);
    return ReadCursorImage(p, bytes);
  }
  std::vector<OrvaIconGroupEntry> entries;
  if (!OrvaParseIconGroup(group, size, TRUE, entries)) return nullptr;
  const OrvaIconGroupEntry* best = nullptr;
  int bestDistance = 0;
  for (const OrvaIconGroupEntry& e : entries) {
    if (e.bitCount != 1) continue;
    // The group's height is halved like the one in the DIB, so an entry of 32 x 64 scores 0 and
    // one of 48 x 96 scores 16 + 16 = 32. On a tie the earlier entry stays.
    int distance = std::abs(int(e.width) - 32) + std::abs(int(e.height) / 2 - 32);
    if (!best || distance < bestDistance) {
      best = &e;
      bestDistance = distance;
    }
  }
  if (!best) return nullptr;
  // The group only describes the images; the bits are a separate RT_CURSOR resource found by the
  // entry's id.
  auto [p, bytes] = ResourceBytes(hInstance, MAKEINTRESOURCE(best->id), RT_CURSOR);
  return ReadCursorImage(p, bytes);
}

bool Overlaps(UINT min, UINT max, UINT first, UINT last)
{
  return min <= last && max >= first;
}

// Says whether converting raw input could yield a message the filter wants. A range of 0 to 0 is
// no filter. WM_SYSCOMMAND is listed because a quit event, once converted, posts one.
bool RangeTakesInput(UINT min, UINT max)
{
  if (min == 0 && max == 0) return true;
  return Overlaps(min, max, WM_KEYFIRST, WM_KEYLAST) || Overlaps(min, max, WM_MOUSEFIRST, WM_MOUSELAST) ||
         Overlaps(min, max, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK) ||
         Overlaps(min, max, WM_SYSCOMMAND, WM_SYSCOMMAND) || Overlaps(min, max, WM_DROPFILES, WM_DROPFILES);
}

// Input passes through two queues. PostInput adds display events to m_raw under m_lock;
// FetchMessage, on the attached thread, converts them one at a time into m_converted and hands
// messages out from there. Conversion sends messages to windows, so handlers run in the middle of
// it and may call back into this file. Attach must come before events can wake a thread, and
// Detach drops all that is still waiting.
class InputSource : public CMessageSource, public CDisplayInputSink {
 public:
  void Wake() override { WakeQueue(); }
  void PostInput(const ORVA_INPUT_EVENT& event) override
  {
    // The asynchronous key state changes here, on arrival, so GetAsyncKeyState sees a key whose
    // message has not been taken yet.
    if (event.kind == ORVA_INPUT_KEYDOWN || event.kind == ORVA_INPUT_KEYUP)
      SetAsyncKey(event.vk, event.kind == ORVA_INPUT_KEYDOWN);
    if (event.kind == ORVA_INPUT_BUTTONDOWN || event.kind == ORVA_INPUT_BUTTONUP)
      SetAsyncKey(ButtonKey(event.button), event.kind == ORVA_INPUT_BUTTONDOWN);
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_raw.push_back(event);
    }
    WakeQueue();
  }

  BOOL FetchMessage(MSG* pMsg, HWND hWndFilter, UINT wMsgFilterMin, UINT wMsgFilterMax, BOOL bRemove) override
  {
    // A handler called during Convert may look at the queue and arrive here again. It gets
    // nothing, so a later event cannot overtake the one being converted.
    if (m_converting) return FALSE;
    if (CDisplayBackend* b = Backend()) b->PollInput();
    PresentThrottled();
    for (;;) {
      // Messages passed over by an earlier filter, or looked at without removal, are tried first
      // and in order. They are not converted a second time.
      for (auto it = m_converted.begin(); it != m_converted.end(); ++it) {
        // Must come before the filter test, because it can change the window that the filter
        // compares.
        FollowFocus(*it);
        if (!CMessageQueue::PassesFilter(*it, hWndFilter, wMsgFilterMin, wMsgFilterMax)) continue;
        *pMsg = *it;
        if (bRemove) m_converted.erase(it);
        return TRUE;
      }
      // A filter that takes no input message leaves the input as it is, so that it is hit-tested when
      // its turn comes.
      if (!RangeTakesInput(wMsgFilterMin, wMsgFilterMax)) return FALSE;
      ORVA_INPUT_EVENT event;
      // A held drop is let go once its window takes input, and also when no window under it
      // accepts files any more; Convert then discards it. Only the oldest is looked at, so drops
      // keep their order.
      if (!m_heldDrops.empty() && DropTarget(m_heldDrops.front()) != HeldDrop::waits) {
        event = std::move(m_heldDrops.front());
        m_heldDrops.pop_front();
      } else {
        // The lock covers only the removal. Convert runs without it, because a handler that calls
        // SetCursorPos enters PostInput, which would block on the same mutex.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_raw.empty()) return FALSE;
        event = std::move(m_raw.front());
        m_raw.pop_front();
      }
      m_converting = true;
      MSG msg = {};
      bool made = Convert(event, &msg);
      m_converting = false;
      // An event that makes no message is used up, and the loop goes on to the next one.
      if (made) m_converted.push_back(msg);
    }
  }

  DWORD GetWakeTimeout() override
  {
    // Presents without regard to the 30 ms limit, so the latest changes are on the display before
    // the thread waits.
    PresentIfDirty();
    CDisplayBackend* b = Backend();
    return b ? b->GetPollInterval() : INFINITE;
  }

  void Attach(CMessageQueue* q)
  {
    m_queue = q;
    m_threadId = q->GetThreadId();
    q->SetSource(CMessageQueue::sourceInput, this);
  }

  void Detach()
  {
    // m_queue is a plain pointer, so it is used only if the thread still has a queue. The source
    // is cleared only if it is still this object.
    if (m_queue && CMessageQueue::FromThreadId(m_threadId) &&
        m_queue->GetSource(CMessageQueue::sourceInput) == this)
      m_queue->SetSource(CMessageQueue::sourceInput, nullptr);
    m_queue = nullptr;
    m_threadId = 0;
    std::lock_guard<std::mutex> guard(m_lock);
    m_raw.clear();
    m_heldDrops.clear();
    m_converted.clear();
  }

  bool Pending()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_raw.empty() || !m_converted.empty();
  }

 private:
  // Any thread (the display's watcher too): only the attached thread's id is read.
  void WakeQueue()
  {
    // An id of 0 means nothing is attached. The shared_ptr keeps the queue alive during the Wake
    // call, whatever its own thread does.
    if (DWORD id = m_threadId.load())
      if (std::shared_ptr<CMessageQueue> q = CMessageQueue::FromThreadId(id)) q->Wake();
  }
  void PresentThrottled()
  {
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 5 is 21
    // ms.
    if (now - m_lastPresent >= 30) {
      m_lastPresent = now;
      PresentIfDirty();
    }
  }

  // A key message goes to the window that has the focus when it is taken, as typed keys do: one
  // left waiting while the focus moved (a window that stepped aside) follows the focus.
  static void FollowFocus(MSG& msg)
  {
    if ((msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) && msg.message != WM_UNICHAR) return;
    // With no focus window the active window takes the key; with neither, the message keeps the
    // window it was made for.
    Wnd* target = Live(g_focus);
    if (!target) target = Live(g_active);
    if (target) msg.hwnd = target->hwnd;
  }
  bool Convert(const ORVA_INPUT_EVENT& e, MSG* msg);
  // Where dropped files go: the window under the point that accepts files (or its nearest parent
  // that does); a drop waits while that window's top-level window is disabled.
  enum class HeldDrop { ready, waits, nowhere };
  // Climbs from the window under the point through its parents, stopping at a top-level window.
  // FetchMessage uses the answer to release held drops and Convert uses it to deliver or hold one,
  // so both follow the same rule.
  static HeldDrop DropTarget(const ORVA_INPUT_EVENT& e, Wnd** ppTarget = nullptr)
  {
    Wnd* w = FromHandle(WindowFromPoint(ClampToScreen(e.pt)));
    while (w && !(w->exStyle & WS_EX_ACCEPTFILES)) w = w->Child() ? w->parent : nullptr;
    if (ppTarget) *ppTarget = w;
    if (!w) return HeldDrop::nowhere;
    Wnd* top = TopLevelOf(w);
    return (w->style & WS_DISABLED) || (top && (top->style & WS_DISABLED)) ? HeldDrop::waits
                                                                           : HeldDrop::ready;
  }
  bool ConvertMouse(const ORVA_INPUT_EVENT& e, MSG* msg);
  bool ConvertKey(const ORVA_INPUT_EVENT& e, MSG* msg);

  std::mutex m_lock;
  std::deque<ORVA_INPUT_EVENT> m_raw;
  std::deque<MSG> m_converted;
  // Files dropped on a window that a modal dialog or box holds wait until it takes input again.
  std::deque<ORVA_INPUT_EVENT> m_heldDrops;
  CMessageQueue* m_queue = nullptr;  // the attaching thread's only
  std::atomic<DWORD> m_threadId{0};
  bool m_converting = false;
  DWORD m_lastPresent = 0;
};

InputSource g_input;

bool InputSource::Convert(const ORVA_INPUT_EVENT& e, MSG* msg)
{
  // The time is that of conversion, not of arrival, and double clicks are measured with it.
  msg->time = GetTickCount();
  switch (e.kind) {
    case ORVA_INPUT_MOUSEMOVE:
    case ORVA_INPUT_BUTTONDOWN:
    case ORVA_INPUT_BUTTONUP:
    case ORVA_INPUT_WHEEL:
      return ConvertMouse(e, msg);
    case ORVA_INPUT_KEYDOWN:
    case ORVA_INPUT_KEYUP:
      return ConvertKey(e, msg);
    case ORVA_INPUT_CHAR: {
      Wnd* target = Live(g_focus);
      if (!target) return false;
      // A non-zero code goes out as WM_UNICHAR. Otherwise the single byte passes through unsigned
      // char, so 0xE9 arrives as 0xE9 and not as a sign-extended value.
      if (e.code)
        *msg = MSG{target->hwnd, WM_UNICHAR, WPARAM(e.code), 1, msg->time, g_cursorPos.load()};
      else
        *msg = MSG{target->hwnd, WM_CHAR, WPARAM((unsigned char)e.ch), 1, msg->time, g_cursorPos.load()};
      return true;
    }
    case ORVA_INPUT_DROPFILES: {
      POINT pt = ClampToScreen(e.pt);
      Wnd* w = nullptr;
      HeldDrop state = DropTarget(e, &w);
      if (state == HeldDrop::waits) m_heldDrops.push_back(e);
      if (state != HeldDrop::ready) return false;
      RECT cli = ScreenClientRect(w);
      POINT client = {pt.x - cli.left, pt.y - cli.top};
      // The drop stays in g_drops until the receiver calls DragFinish with this handle.
      HDROP hDrop = OrvaCreateDrop(e.files, client, !PtInRect(&cli, pt));
      *msg = MSG{w->hwnd, WM_DROPFILES, (WPARAM)hDrop, 0, msg->time, pt};
      return true;
    }
    case ORVA_INPUT_RESIZE:
      if (CDisplayBackend* b = Backend())
        if (b->ResizeScreen(e.pt.x, e.pt.y)) {
          // The new surface is put in place before ScreenResized runs, so that code which asks for
          // the screen there gets the new one.
          OrvaSetScreenSurface(b->GetScreen());
          ScreenResized(e.pt.x, e.pt.y);
        }
      return false;
    case ORVA_INPUT_QUIT: {
      bool any = false;
      // Owned windows are left out and only visible ones without an owner are asked to close. If
      // there is none to ask, the message loop is told to quit directly.
      for (Wnd* t : ThreadTopLevels(GetCurrentThreadId()))
        if (t->Visible() && !t->owner) {
          PostMessageA(t->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
          any = true;
        }
      if (!any) PostQuitMessage(0);
      return false;
    }
  }
  return false;
}

// The window a click on a disabled top-level window brings forward: its own enabled popup, else the
// frontmost modal dialog of its owner's family, which holds the program.
HWND HoldingWindow(HWND hTop)
{
  if (HWND popup = GetWindow(hTop, GW_ENABLEDPOPUP)) return popup;
  auto root = [](HWND h) {
    while (HWND o = h ? GetWindow(h, GW_OWNER) : nullptr) h = o;
    return h;
  };
  // Comparing the topmost owners also finds a dialog that belongs to a sibling. If M owns both T
  // and the modal dialog D, a click on the disabled T leads through M to D.
  HWND family = root(hTop);
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsWindowVisible(h) && IsWindowEnabled(h) && GetPropA(h, kModalProp) && root(h) == family) return h;
  return nullptr;
}

bool InputSource::ConvertMouse(const ORVA_INPUT_EVENT& e, MSG* msg)
{
  POINT pt = ClampToScreen(e.pt);
  // Position and button state are recorded before anything is sent, so handlers that ask for them
  // see the values of this event.
  g_cursorPos.store(pt);
  bool down = e.kind == ORVA_INPUT_BUTTONDOWN, up = e.kind == ORVA_INPUT_BUTTONUP;
  if (down || up) SetSyncKey(ButtonKey(e.button), down);
  UINT mouseMsg = down ? ButtonMessage(e.button, 0) : up ? ButtonMessage(e.button, 1) : WM_MOUSEMOVE;

  // The wheel goes to the focus window, or else the active one, whatever lies under the pointer.
  // Its coordinates stay relative to the screen.
  if (e.kind == ORVA_INPUT_WHEEL) {
    Wnd* target = Live(g_focus);
    if (!target) target = Live(g_active);
    if (!target) return false;
    *msg = MSG{target->hwnd,           WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), e.wheelDelta),
               MAKELPARAM(pt.x, pt.y), msg->time,     pt};
    return true;
  }
  if (TrackerActive()) {
    msg->hwnd = nullptr;
    // A true result with a null hwnd means the tracker used up the event; with a window set, msg
    // is the message to deliver. A false result lets normal handling go on.
    if (TrackerInput(mouseMsg, pt, msg)) return msg->hwnd != nullptr;
  }

  Wnd* w = nullptr;
  LRESULT hit = HTCLIENT;
  // A capturing window gets the event as client input wherever the pointer is. The hit test, the
  // disabled check, the cursor message and activation are all skipped.
  if (Wnd* cap = Live(g_capture)) {
    w = cap;
  } else {
    w = FromHandle(WindowFromPoint(pt));
    if (!w) return false;
    // The handle is saved because each Send below may destroy the window; w is looked up again
    // after every one.
    HWND h = w->hwnd;
    hit = Send(w, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (!(w = Live(h))) return false;
    // A disabled window (one under a modal dialog) takes no mouse input.
    Wnd* top = TopLevelOf(w);
    if ((w->style & WS_DISABLED) || (top && (top->style & WS_DISABLED))) {
      if (down) {
        HWND popup = top ? HoldingWindow(top->hwnd) : nullptr;
        if (popup) ActivateWindow(FromHandle(popup), WA_CLICKACTIVE);
        MessageBeep(0);
      }
      return false;
    }
    Send(w, WM_SETCURSOR, (WPARAM)h, MAKELPARAM((WORD)(SHORT)hit, mouseMsg));
    if (!(w = Live(h))) return false;
    // A click in a child asks again even when its top-level window is already active, as the
    // comparison is with the child itself. The test on topNow below then prevents a second
    // activation.
    if (down && w->hwnd != g_active) {
      Wnd* topNow = TopLevelOf(w);
      LRESULT ma = Send(w, WM_MOUSEACTIVATE, (WPARAM)(topNow ? topNow->hwnd : nullptr),
                        MAKELPARAM((WORD)(SHORT)hit, mouseMsg));
      if (!(w = Live(h))) return false;
      topNow = TopLevelOf(w);
      if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && topNow && topNow->hwnd != g_active)
        ActivateWindow(topNow, WA_CLICKACTIVE);
      if (!(w = Live(h))) return false;
      // The two "eat" answers drop the click itself. MA_NOACTIVATE leaves activation alone but
      // still delivers it.
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
    }
  }

  bool client = hit == HTCLIENT;
  if (down) {
    // Outside the client area a double click is always possible; inside, the window class must ask
    // for it with CS_DBLCLKS.
    bool dblAllowed = !client || (w->cls->style & CS_DBLCLKS);
    int dx = std::abs(int(pt.x - g_lastClick.pt.x)), dy = std::abs(int(pt.y - g_lastClick.pt.y));
    // Same window, button and area, within the time limit and half the metric in each direction. A
    // metric of 4 allows 2 pixels either way.
    if (dblAllowed && g_lastClick.hwnd == w->hwnd && g_lastClick.button == UINT(e.button) &&
        g_lastClick.client == client && msg->time - g_lastClick.time <= GetDoubleClickTime() &&
        dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 && dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
      mouseMsg = ButtonMessage(e.button, 2);
      // Forgetting the click makes a third quick press start afresh: the sequence is down, double,
      // down.
      g_lastClick.hwnd = nullptr;
    } else {
      g_lastClick = LastClick{w->hwnd, UINT(e.button), msg->time, pt, client};
    }
  }
  if (client) {
    RECT cli = ScreenClientRect(w);
    *msg = MSG{w->hwnd, mouseMsg, MouseKeys(), MAKELPARAM(pt.x - cli.left, pt.y - cli.top), msg->time, pt};
  } else {
    // The nonclient messages run parallel to the client ones, so WM_LBUTTONDOWN, 0x201, becomes
    // 0x201 - 0x200 + 0xA0 = 0xA1. They carry the hit code and screen coordinates.
    UINT nc = mouseMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    *msg = MSG{w->hwnd, nc, WPARAM(hit), MAKELPARAM(pt.x, pt.y), msg->time, pt};
  }
  return true;
}

bool InputSource::ConvertKey(const ORVA_INPUT_EVENT& e, MSG* msg)
{
  bool down = e.kind == ORVA_INPUT_KEYDOWN;
  // Must be read before SetSyncKey overwrites it; it tells auto-repeat from a first press.
  bool previous = (g_keys[e.vk & 0xFF] & 0x80) != 0;
  SetSyncKey(e.vk, down);
  if (TrackerActive()) {
    // While a tracker is active keys reach no window, but their state has been recorded above.
    if (down && e.vk == VK_ESCAPE) TrackerCancel();
    return false;
  }
  bool alt = (g_keys[VK_MENU] & 0x80) != 0;
  bool control = (g_keys[VK_CONTROL] & 0x80) != 0;
  Wnd* target = Live(g_focus);
  // Ctrl held with Alt makes an ordinary key message. When Alt itself is released, alt is already
  // false, and the test on VK_MENU still makes that a WM_SYSKEYUP.
  bool sys = (alt && !control) || e.vk == VK_F10 || e.vk == VK_MENU;
  if (!target) {
    target = Live(g_active);
    sys = true;
  }
  if (!target) return false;
  // Repeat count 1, scan code from bit 16, extended in bit 24, Alt in 29, previously down in 30,
  // release in 31. For scan code 0x1E without Alt, an auto-repeat gives 0x401E0001 and the release
  // 0xC01E0001.
  LPARAM lParam = 1 | LPARAM((e.scanCode & 0xFF) << 16) | (e.extended ? (1 << 24) : 0) |
                  (alt ? (1 << 29) : 0) | (down ? (previous ? (1 << 30) : 0) : (1 << 30)) |
                  (down ? 0 : LPARAM(DWORD(1u << 31)));
  UINT m = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  *msg = MSG{target->hwnd, m, e.vk, lParam, msg->time, g_cursorPos.load()};
  return true;
}

}  // namespace

CDisplayInputSink* InputSink()
{
  return &g_input;
}

void AttachInput(CMessageQueue* q)
{
  g_input.Attach(q);
}

void DetachInput()
{
  // The queue lets go of the source first; then the shared state returns to its starting values
  // without any message to the windows.
  g_input.Detach();
  g_capture = g_focus = g_active = nullptr;
  g_hasClip = false;
  g_showCount = 0;
  g_cursor = nullptr;
  g_lastClick = LastClick{};
  std::memset(g_keys, 0, sizeof g_keys);
  for (auto& k : g_asyncKeys) k = 0;
}

bool InputPending()
{
  return g_input.Pending();
}

Wnd* ActiveWindow()
{
  return Live(g_active);
}

// The order is: deactivate the old window, raise the new one with the windows it owns, then tell
// it that it is active. Each step sends messages, so windows are looked up again between steps.
// The focus is not given to the new window here; that is left to whoever handles WM_ACTIVATE or
// calls SetFocus.
void ActivateWindow(Wnd* w, int how)
{
  if (w && w->Child()) w = TopLevelOf(w);
  HWND hNew = w ? w->hwnd : nullptr;
  HWND hOld = Live(g_active) ? g_active : nullptr;
  if (hNew == hOld) {
    g_active = hNew;
    return;
  }
  // Set before the old window is told, so its handlers already see the new state and the check
  // below can notice if they changed it.
  g_active = hNew;
  if (Wnd* old = Live(hOld)) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    if ((old = Live(hOld)))
      Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0), (LPARAM)hNew);
  }
  if (g_active != hNew) return;  // a handler activated something else
  // Only a change from or to no active window counts as the program gaining or losing activation;
  // a switch between two of its windows does not.
  if (!hOld || !hNew) {
    DWORD thread = GetCurrentThreadId();
    for (Wnd* t : ThreadTopLevels(thread)) PostMessageA(t->hwnd, WM_ACTIVATEAPP, hNew ? TRUE : FALSE, 0);
  }
  if (!(w = Live(hNew))) {
    if (Wnd* f = Live(g_focus)) {
      g_focus = nullptr;
      Send(f, WM_KILLFOCUS, 0, 0);
    }
    return;
  }
  SetPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Windows it owns stay above it.
  std::vector<HWND> owned;
  // Handles are collected first, because SetPos may reorder the list being walked.
  for (Wnd* t : Desktop()->children)
    if (t->owner && t->owner->hwnd == hNew && t->Visible()) owned.push_back(t->hwnd);
  // Raised from last to first, so that the first in the list ends in front and their order among
  // themselves is kept.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    if (Wnd* o = Live(*it)) SetPos(o, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!(w = Live(hNew))) return;
  Send(w, WM_NCACTIVATE, TRUE, 0);
  if ((w = Live(hNew))) Send(w, WM_ACTIVATE, MAKEWPARAM(how, (w->style & WS_MINIMIZE) ? 1 : 0), (LPARAM)hOld);
}

void DropWindowState(Wnd* w)
{
  // Covers w and its descendants, so a focused or capturing child is dropped with its parent.
  auto inside = [&](HWND h) {
    Wnd* x = Live(h);
    return x && (x == w || IsDescendant(w, x));
  };
  if (inside(g_capture)) g_capture = nullptr;
  if (inside(g_focus)) {
    HWND f = g_focus;
    // Cleared before WM_KILLFOCUS goes out, so the handler does not find the window still holding
    // the focus.
    g_focus = nullptr;
    if (Wnd* fw = Live(f)) Send(fw, WM_KILLFOCUS, 0, 0);
  }
  if (g_active == w->hwnd) ActivateWindow(NextToActivate(w), WA_ACTIVE);
  if (inside(g_lastClick.hwnd)) g_lastClick.hwnd = nullptr;
  TrackerCancel();
}

HCURSOR StandardCursor(int id)
{
  for (Cursor& c : g_standard)
    if (c.id == id) return (HCURSOR)&c;
  return nullptr;
}

int CursorShapeOf(HCURSOR h)
{
  for (Cursor& c : g_standard)
    if ((HCURSOR)&c == h) return c.shape;
  for (auto& c : g_resourceCursors)
    if ((HCURSOR)c.get() == h) return c->shape;
  return ORVA_CURSOR_ARROW;
}

}  // namespace user

using namespace user;

// ---- capture

HWND SetCapture(HWND hWnd)
{
  HWND old = Live(g_capture) ? g_capture : nullptr;
  Wnd* w = FromHandle(hWnd);
  // An invalid handle or another thread's window leaves the capture as it was.
  if (!w || w->threadId != GetCurrentThreadId()) return old;
  g_capture = hWnd;
  if (old && old != hWnd)
    if (Wnd* o = Live(old)) Send(o, WM_CAPTURECHANGED, 0, (LPARAM)hWnd);
  return old;
}

BOOL ReleaseCapture()
{
  HWND old = g_capture;
  // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing to
  // release and does not recurse.
  g_capture = nullptr;
  if (Wnd* o = Live(old)) Send(o, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture()
{
  return Live(g_capture) ? g_capture : nullptr;
}

// ---- the pointer

BOOL ClipCursor(const RECT* lpRect)
{
  if (!lpRect) {
    g_hasClip = false;
    return TRUE;
  }
  g_clip = *lpRect;
  g_hasClip = true;
  const POINT now = g_cursorPos.load();
  POINT pt = ClampToScreen(now);
  // A pointer left outside the new clip is moved in at once, and the windows hear of it through
  // the queued move.
  if (pt.x != now.x || pt.y != now.y) SetCursorPos(pt.x, pt.y);
  return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect)
{
  if (!lpRect) return FALSE;
  if (g_hasClip) {
    *lpRect = g_clip;
  } else {
    OrvaSurface* s = Screen();
    *lpRect = RECT{0, 0, s->width, s->height};
  }
  return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
  if (!lpPoint) return FALSE;
  *lpPoint = g_cursorPos.load();
  return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
  POINT pt = ClampToScreen(POINT{X, Y});
  if (CDisplayBackend* b = Backend()) b->WarpPointer(pt);
  // The move reaches the windows as any other.
  ORVA_INPUT_EVENT e;
  e.kind = ORVA_INPUT_MOUSEMOVE;
  e.pt = pt;
  // Stored immediately, so GetCursorPos is right even before the queued event is converted.
  g_cursorPos.store(pt);
  g_input.PostInput(e);
  return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
  HCURSOR old = g_cursor;
  g_cursor = hCursor;
  if (old != hCursor) ApplyCursorShape();
  return old;
}

HCURSOR GetCursor()
{
  return g_cursor;
}

int ShowCursor(BOOL bShow)
{
  // Calls are counted: after two hides the count is -2, and it takes two shows to bring the
  // pointer back.
  g_showCount += bShow ? 1 : -1;
  ApplyCursorShape();
  return g_showCount;
}

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
  if (IS_INTRESOURCE(lpCursorName)) {
    int id = int((UINT_PTR)lpCursorName);
    // With an instance, ids below 32512 go straight to its resources. Higher ones are tried as
    // standard cursors first and fall through to the resources if unknown.
    if (!hInstance || id >= 32512)
      if (HCURSOR h = StandardCursor(id)) return h;
  }
  if (!hInstance) return nullptr;
  if (!lpCursorName) return nullptr;
  // A resource is loaded once; later loads give the same cursor.
  std::string name =
    IS_INTRESOURCE(lpCursorName) ? "#" + std::to_string((UINT_PTR)lpCursorName) : lpCursorName;
  for (auto& c : g_resourceCursors)
    if (c->instance == hInstance && c->name == name) return (HCURSOR)c.get();
  // Checked here because LoadCursorImage returns null both for a missing resource and for an
  // unreadable one, and only the missing one makes the load fail.
  if (!FindResourceA(hInstance, lpCursorName, RT_GROUP_CURSOR) &&
      !FindResourceA(hInstance, lpCursorName, RT_CURSOR))
    return nullptr;
  // A picture that cannot be read (damaged, or in colour) is shown with the arrow's shape, as on
  // displays that cannot show a picture of their own.
  auto c = std::make_unique<Cursor>(Cursor{0, ORVA_CURSOR_ARROW});
  c->instance = hInstance;
  c->name = std::move(name);
  c->image = LoadCursorImage(hInstance, lpCursorName);
  g_resourceCursors.push_back(std::move(c));
  return (HCURSOR)g_resourceCursors.back().get();
}

const ORVA_CURSOR_IMAGE* OrvaGetCursorImage(HCURSOR hCursor)
{
  // Standard cursors are not in this list, so they give null and ApplyCursorShape falls back to
  // their shape. The picture stays owned by the cursor.
  for (auto& c : g_resourceCursors)
    if ((HCURSOR)c.get() == hCursor) return c->image.get();
  return nullptr;
}

BOOL DestroyCursor(HCURSOR hCursor)
{
  // The cursor stays in g_resourceCursors, so its handle keeps working and a later load of the
  // same name returns it again.
  return TRUE;
}

// ---- keys

SHORT GetKeyState(int nVirtKey)
{
  if (nVirtKey < 0 || nVirtKey > 255) return 0;
  BYTE v = g_keys[nVirtKey];
  // A key that is down gives a negative value: 0xFF81 if it is also toggled, 0xFF80 if not.
  return SHORT(((v & 0x80) ? 0xFF80 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int vKey)
{
  if (vKey < 0 || vKey > 255) return 0;
  return (g_asyncKeys[vKey].load() & 0x80) ? SHORT(0x8000) : 0;
}

BOOL GetKeyboardState(PBYTE lpKeyState)
{
  if (!lpKeyState) return FALSE;
  std::memcpy(lpKeyState, g_keys, 256);
  return TRUE;
}

UINT GetDoubleClickTime()
{
  return 500;
}

// ---- focus, activation, enabling

HWND SetFocus(HWND hWnd)
{
  HWND old = Live(g_focus) ? g_focus : nullptr;
  if (!hWnd) {
    g_focus = nullptr;
    if (Wnd* o = Live(old)) Send(o, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Wnd* w = FromHandle(hWnd);
  // Windows of other threads and the desktop cannot take the focus; nothing changes for them.
  if (!w || w->threadId != GetCurrentThreadId() || w == Desktop()) return nullptr;
  Wnd* top = TopLevelOf(w);
  if (top && top->hwnd != g_active) {
    ActivateWindow(top, WA_ACTIVE);
    // Handlers run by the activation may have moved the focus, so the previous holder is read
    // again.
    old = Live(g_focus) ? g_focus : nullptr;
    if (!(w = FromHandle(hWnd))) return old;
  }
  if (old == hWnd) return old;
  g_focus = hWnd;
  if (Wnd* o = Live(old)) Send(o, WM_KILLFOCUS, (WPARAM)hWnd, 0);
  // The window losing the focus may have passed it elsewhere in its handler; the new one is told
  // only if it still has it.
  if (g_focus == hWnd)
    if ((w = FromHandle(hWnd))) Send(w, WM_SETFOCUS, (WPARAM)old, 0);
  return old;
}

HWND GetFocus()
{
  return Live(g_focus) ? g_focus : nullptr;
}

HWND SetActiveWindow(HWND hWnd)
{
  HWND old = Live(g_active) ? g_active : nullptr;
  Wnd* w = FromHandle(hWnd);
  if (!w || w->threadId != GetCurrentThreadId()) return nullptr;
  ActivateWindow(w, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow()
{
  return Live(g_active) ? g_active : nullptr;
}

BOOL SetForegroundWindow(HWND hWnd)
{
  // SetActiveWindow returns the previous window, which is null when none was active, so success
  // then shows only in the second test.
  return SetActiveWindow(hWnd) != nullptr || GetActiveWindow() == hWnd;
}

HWND GetForegroundWindow()
{
  return GetActiveWindow();
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  // Nothing changes and no WM_ENABLE is sent when the window is already in the wanted state.
  if (bool(bEnable) == !wasDisabled) return wasDisabled;
  if (bEnable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    HWND focus = GetFocus();
    // A disabled window must not keep the keyboard, whether it or one of its children has the
    // focus.
    if (focus == hWnd || IsChild(hWnd, focus)) SetFocus(nullptr);
    if (GetCapture() == hWnd) ReleaseCapture();
  }
  if ((w = FromHandle(hWnd))) Send(w, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// ---- dropped files

namespace {
struct DropData {
  std::vector<std::string> files;
  POINT pt;
  BOOL fNC;
};
// Owns the drops. An HDROP is the address of an entry and is only compared, never followed, so a
// finished handle is simply not found.
std::vector<std::unique_ptr<DropData>> g_drops;
DropData* FindDrop(HDROP h)
{
  for (auto& d : g_drops)
    if ((HDROP)d.get() == h) return d.get();
  return nullptr;
}
}  // namespace

HDROP OrvaCreateDrop(const std::vector<std::string>& files, POINT ptClient, BOOL fNC)
{
  g_drops.push_back(std::make_unique<DropData>(DropData{files, ptClient, fNC}));
  return (HDROP)g_drops.back().get();
}

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return;
  if (fAccept)
    w->exStyle |= WS_EX_ACCEPTFILES;
  else
    w->exStyle &= ~WS_EX_ACCEPTFILES;
}

UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
  DropData* d = FindDrop(hDrop);
  if (!d) return 0;
  if (iFile == 0xFFFFFFFF) return UINT(d->files.size());
  if (iFile >= d->files.size()) return 0;
  const std::string& f = d->files[iFile];
  // Without a buffer the length is returned, not counting the terminating zero.
  if (!lpszFile) return UINT(f.size());
  if (cch == 0) return 0;
  // A short buffer gets a cut but terminated name: for "a.txt" and a cch of 4 it holds "a.t" and
  // the result is 3.
  size_t n = std::min<size_t>(f.size(), cch - 1);
  std::memcpy(lpszFile, f.data(), n);
  lpszFile[n] = 0;
  return UINT(n);
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt)
{
  DropData* d = FindDrop(hDrop);
  if (!d || !lppt) return FALSE;
  *lppt = d->pt;
  // The point is filled in either way; FALSE says that the drop fell outside the client area.
  return !d->fNC;
}

void DragFinish(HDROP hDrop)
{
  g_drops.erase(
    std::remove_if(g_drops.begin(), g_drops.end(), [&](auto& d) { return (HDROP)d.get() == hDrop; }),
    g_drops.end());
}
