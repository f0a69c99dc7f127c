/*
 * Decodes compiled dialog, menu, accelerator and icon group resources from little-endian bytes
 * into the structs of the header. Each parser drives one ResourceReader, whose failure flag stays
 * set once a read would pass the end, so whole runs of fields are read first and the flag is
 * tested afterwards. Results are built in a local and moved to the caller's object as the last
 * step, so a call that gives false leaves that object as it was. Menus are read recursively, the
 * other formats in flat loops.
 */
#include "platform/base/ResourceFormats.h"

#include "platform/base/CodePage1252.h"

namespace {

// Bounds the recursion of ParseMenuItems, so deeply nested pop-ups can't exhaust the stack. The
// top level is depth 0, so 33 levels pass.
const int kMaxMenuDepth = 32;

// Little-endian reads that fail, and keep failing, once they would pass the end.
class ResourceReader {
 public:
  // A null pointer counts as size 0, so the first read fails instead of dereferencing it.
  ResourceReader(const void* data, DWORD size)
      : m_data(static_cast<const BYTE*>(data)), m_size(data ? size : 0)
  {
  }

  bool Ok() const { return m_ok; }
  size_t Position() const { return m_pos; }
  // Gives 0 after a failure, so size checks made against it can't count on the bytes that are
  // left.
  size_t Remaining() const { return m_ok ? m_size - m_pos : 0; }

  WORD Word()
  {
    if (!Need(2)) return 0;
    WORD v = (WORD)(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
  }
  DWORD Dword()
  {
    // The low word needs its own statement, because the operands of | have no fixed order of
    // evaluation. Bytes 78 56 34 12 give 0x12345678.
    DWORD lo = Word();
    return lo | ((DWORD)Word() << 16);
  }
  BYTE Byte()
  {
    if (!Need(1)) return 0;
    return m_data[m_pos++];
  }
  void Skip(size_t n)
  {
    if (Need(n)) m_pos += n;
  }
  // Aligns to a 4-byte boundary from the start of the resource.
  void Align()
  {
    // At position 6 the pad is 2; at 8 the outer % 4 turns 4 into 0. Padding cut off by the end of
    // the data is no failure: the position just stops at the end.
    size_t pad = (4 - m_pos % 4) % 4;
    m_pos += pad <= m_size - m_pos ? pad : m_size - m_pos;
  }
  // A terminated UTF-16 string.
  std::string String()
  {
    std::string s;
    for (;;) {
      // Without a terminator, Word fails at the end of the data and so ends the loop.
      WORD unit = Word();
      if (!m_ok || unit == 0) return s;
      s += orva1252::FromUnicode(unit);
    }
  }
  // Nothing (0), an id (0xFFFF, id) or a string.
  OrvaNameOrId NameOrId()
  {
    OrvaNameOrId v;
    if (!Need(2)) return v;
    // Only peeks, because in the string case this word is already the first character and String
    // must read it again.
    WORD first = (WORD)(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    if (first == 0) {
      m_pos += 2;
    } else if (first == 0xFFFF) {
      m_pos += 2;
      v.isId = true;
      v.id = Word();
    } else {
      v.name = String();
    }
    return v;
  }
  void Fail() { m_ok = false; }

 private:
  bool Need(size_t n)
  {
    // Compares with the bytes left rather than adding n to m_pos, which could wrap. m_pos never
    // exceeds m_size, so the subtraction can't wrap either.
    if (m_ok && n > m_size - m_pos) m_ok = false;
    return m_ok;
  }

  const BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

// Reads one level up to the item flagged as last. A pop-up's children follow it directly in the
// data, so they are read before its next sibling.
bool ParseMenuItems(ResourceReader& r, bool extended, int depth, std::vector<OrvaMenuItem>& items)
{
  if (depth > kMaxMenuDepth) return false;
  for (;;) {
    OrvaMenuItem item;
    bool last;
    if (extended) {
      r.Align();
      item.type = r.Dword();
      item.state = r.Dword();
      item.id = r.Dword();
      WORD info = r.Word();
      item.text = r.String();
      item.popup = (info & 0x01) != 0;
      last = (info & 0x80) != 0;
      if (item.popup) {
        r.Align();
        item.helpId = r.Dword();
      }
    } else {
      WORD flags = r.Word();
      item.popup = (flags & 0x0010) != 0;
      // A normal pop-up stores no id; reading one would swallow the start of its text.
      if (!item.popup) item.id = r.Word();
      item.text = r.String();
      last = (flags & 0x0080) != 0;
      const WORD stateBits = 0x0001 | 0x0002 | 0x0008;  // grayed, disabled, checked
      // Flags 0x0088, a checked last item, split into state 0x0008 and type 0; the pop-up and last
      // bits go into neither.
      item.state = flags & stateBits;
      item.type = flags & ~(stateBits | 0x0010 | 0x0080);
      // Tested after the last bit is masked out, so a separator that ends its menu (flags 0x0080)
      // is recognised too.
      if (!item.popup && item.id == 0 && item.text.empty() && item.type == 0) item.type = 0x0800;
    }
    // Must come before the next round: failed reads give 0, so last would stay false and the loop
    // would not end.
    if (!r.Ok()) return false;
    if (item.popup && !ParseMenuItems(r, extended, depth + 1, item.children)) return false;
    items.push_back(std::move(item));
    if (last) return true;
  }
}

}  // namespace

bool OrvaParseDialogTemplate(const void* pData, DWORD dwSize, OrvaDialogTemplate& result)
{
  ResourceReader r(pData, dwSize);
  OrvaDialogTemplate t;
  WORD version = r.Word();
  WORD signature = r.Word();
  t.extended = r.Ok() && version == 1 && signature == 0xFFFF;
  WORD count;
  if (t.extended) {
    t.helpId = r.Dword();
    t.exStyle = r.Dword();
    t.style = r.Dword();
  } else {
    // The two words already read are the halves of the style: 0x00C0 and 0x80C8 make 0x80C800C0.
    t.style = version | ((DWORD)signature << 16);
    t.exStyle = r.Dword();
  }
  count = r.Word();
  t.x = (short)r.Word();
  t.y = (short)r.Word();
  t.cx = (short)r.Word();
  t.cy = (short)r.Word();
  t.menu = r.NameOrId();
  t.windowClass = r.NameOrId();
  t.caption = r.String();
  if (t.style & 0x0040) {  // DS_SETFONT
    t.hasFont = true;
    t.pointSize = r.Word();
    if (t.extended) {
      t.weight = r.Word();
      t.italic = r.Byte();
      t.charset = r.Byte();
    }
    t.faceName = r.String();
  }
  if (!r.Ok()) return false;

  // The smallest item takes 24 bytes, so a count beyond that is damage, not a reason to allocate.
  if ((size_t)count * 24 > r.Remaining() + 24) return false;
  // With 100 bytes left, the test above lets through at most 5 items: 5 * 24 = 120 fits in 124, 6
  // * 24 = 144 doesn't.
  t.items.reserve(count);
  for (WORD i = 0; i < count; ++i) {
    OrvaDialogItem item;
    r.Align();
    if (t.extended) {
      item.helpId = r.Dword();
      item.exStyle = r.Dword();
      item.style = r.Dword();
    } else {
      item.style = r.Dword();
      item.exStyle = r.Dword();
    }
    item.x = (short)r.Word();
    item.y = (short)r.Word();
    item.cx = (short)r.Word();
    item.cy = (short)r.Word();
    item.id = t.extended ? r.Dword() : r.Word();
    item.windowClass = r.NameOrId();
    item.text = r.NameOrId();
    WORD extra = r.Word();
    // An extended item counts only the bytes that follow. A plain item with count 6 carries 4
    // bytes, and 0 means none.
    size_t dataSize = extra;
    if (!t.extended && extra != 0) {
      // In a DLGTEMPLATE the count includes itself.
      if (extra < 2) return false;
      dataSize = extra - 2;
    }
    if (!r.Ok() || dataSize > r.Remaining()) return false;
    const BYTE* data = static_cast<const BYTE*>(pData) + r.Position();
    item.creationData.assign(data, data + dataSize);
    r.Skip(dataSize);
    t.items.push_back(std::move(item));
  }
  if (!r.Ok()) return false;
  result = std::move(t);
  return true;
}

bool OrvaParseMenuTemplate(const void* pData, DWORD dwSize, OrvaMenuTemplate& result)
{
  ResourceReader r(pData, dwSize);
  OrvaMenuTemplate t;
  WORD version = r.Word();
  WORD offset = r.Word();
  if (!r.Ok() || version > 1) return false;
  t.extended = version == 1;
  if (t.extended) {
    // The offset of the first item counts from the end of the offset field.
    if (offset < 4) return false;
    // The help id is the first 4 of the offset's bytes, so an offset of 4 leaves nothing to skip.
    t.helpId = r.Dword();
    r.Skip(offset - 4);
  } else {
    r.Skip(offset);
  }
  if (!r.Ok() || !ParseMenuItems(r, t.extended, 0, t.items)) return false;
  result = std::move(t);
  return true;
}

bool OrvaParseAcceleratorTable(const void* pData, DWORD dwSize, std::vector<OrvaAccelEntry>& result)
{
  ResourceReader r(pData, dwSize);
  std::vector<OrvaAccelEntry> entries;
  while (r.Remaining() > 0) {
    WORD flags = r.Word();
    OrvaAccelEntry e;
    // Bit 0x80 marks the last entry and belongs to the table, not to the key, so it is kept out of
    // fVirt.
    e.fVirt = (BYTE)(flags & 0x7F);
    e.key = r.Word();
    e.cmd = r.Word();
    r.Word();
    if (!r.Ok()) return false;
    entries.push_back(e);
    if (flags & 0x80) break;
    if (r.Remaining() == 0) return false;  // no entry flagged as the last
  }
  result = std::move(entries);
  return true;
}

bool OrvaParseIconGroup(const void* pData, DWORD dwSize, BOOL bCursor,
                        std::vector<OrvaIconGroupEntry>& result)
{
  ResourceReader r(pData, dwSize);
  WORD reserved = r.Word();
  WORD type = r.Word();
  WORD count = r.Word();
  if (!r.Ok() || reserved != 0 || type != (bCursor ? 2 : 1) || (size_t)count * 14 > r.Remaining())
    return false;
  std::vector<OrvaIconGroupEntry> entries;
  for (WORD i = 0; i < count; ++i) {
    OrvaIconGroupEntry e;
    if (bCursor) {
      e.width = r.Word();
      e.height = r.Word();
    } else {
      // A size byte holds at most 255, so 0 stands for 256. The declarators are evaluated left to
      // right, so the width is read first.
      BYTE w = r.Byte(), h = r.Byte();
      e.width = w ? w : 256;
      e.height = h ? h : 256;
      e.colorCount = r.Byte();
      r.Byte();
    }
    e.planes = r.Word();
    e.bitCount = r.Word();
    e.bytesInRes = r.Dword();
    e.id = r.Word();
    entries.push_back(e);
  }
  if (!r.Ok()) return false;
  result = std::move(entries);
  return true;
}
