// The test script data/test.rc, compiled at build time, read back through the resource readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Resource.h"
#include "platform/base/ResourceFormats.h"
#include "platform/base/WinStyles.h"
#include "tests/rc/data/test_ids.h"

// Checks compiled resources by looking them up by type and name and comparing what comes back with
// values written out here. Find registers the resource set on its first call, then returns a view
// of the raw bytes; Str reads strings through LoadString and depends on that same registration.
// Some tests pass the bytes to the OrvaParse functions and compare the resulting structures, while
// others compare the bytes directly, so layout is checked apart from the parsers. Registration has
// to come before a lookup, which is why code that bypasses Find calls it once beforehand.
void OrvaRegisterResources_test();

namespace {

// A view of a resource's bytes that owns nothing. Null data with size 0 means the lookup failed,
// so tests that index into data need to check it first.
struct Blob {
  const BYTE* data = nullptr;
  DWORD size = 0;
};

// Takes type before name, the reverse of FindResource's own order, so the two are swapped in the
// call below. No language can be asked for here; a test that needs one calls FindResourceEx
// itself.
Blob Find(LPCSTR type, LPCSTR name)
{
  // Kept across calls, so registration runs once for the whole program whichever test happens to
  // run first.
  static bool registered = false;
  if (!registered) {
    OrvaRegisterResources_test();
    registered = true;
  }
  Blob b;
  HRSRC h = FindResource(nullptr, name, type);
  if (h) {
    b.data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, h)));
    b.size = SizeofResource(nullptr, h);
  }
  return b;
}

// Returns the text in the narrow code page. LoadString reports 0 characters for a missing id as
// well as for an empty entry, so both come back as "".
std::string Str(UINT id)
{
  // Called only for its registration side effect; the blob is dropped. Without it, a test that
  // uses nothing but Str would fail when run on its own.
  Find(RT_STRING, MAKEINTRESOURCE(1));
  char buf[256];
  int n = LoadString(nullptr, id, buf, sizeof(buf));
  // Built from the returned length rather than up to a terminator. Text longer than 255 characters
  // would be cut to fit the buffer.
  return std::string(buf, n);
}

OrvaNameOrId Atom(WORD atom)
{
  OrvaNameOrId v;
  v.isId = true;
  v.id = atom;
  return v;
}

// Leaves isId at its default, which has to be false for Show to pick the name.
OrvaNameOrId Name(const char* name)
{
  OrvaNameOrId v;
  v.name = name;
  return v;
}

// Gives ids and names one printable form, so a single string comparison covers both kinds: id 5
// becomes "#5", an empty name becomes "". A name that is literally "#5" would look the same as id
// 5.
std::string Show(const OrvaNameOrId& v)
{
  return v.isId ? "#" + std::to_string(v.id) : v.name;
}

// Style bits shared by nearly all the expected controls; a row that must lack WS_VISIBLE spells
// out WS_CHILD instead.
const DWORD kChild = WS_CHILD | WS_VISIBLE;

}  // namespace

TEST(CompiledResources, DialogExHeaderAndFont)
{
  Blob b = Find(RT_DIALOG, MAKEINTRESOURCE(IDD_ALL));
  ASSERT_NE(b.data, nullptr);
  OrvaDialogTemplate t;
  ASSERT_TRUE(OrvaParseDialogTemplate(b.data, b.size, t));
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.style, (DWORD)(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT));
  EXPECT_EQ(t.exStyle, (DWORD)WS_EX_TOOLWINDOW);
  EXPECT_EQ(t.helpId, 777u);
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.y, 20);
  EXPECT_EQ(t.cx, 200);
  EXPECT_EQ(t.cy, 150);
  EXPECT_EQ(Show(t.menu), "MENU_INIT");
  EXPECT_EQ(Show(t.windowClass), "OrvaDlgClass");
  EXPECT_EQ(t.caption, "Every control");
  // A dialog template carries font fields only when DS_SETFONT is in its style, so this and the
  // checks after it go together with the style check above.
  EXPECT_TRUE(t.hasFont);
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.weight, 700);
  EXPECT_EQ(t.italic, 1);
  EXPECT_EQ(t.charset, 0);
  EXPECT_EQ(t.faceName, "MS Sans Serif");
}

TEST(CompiledResources, DialogExEveryControlKind)
{
  Blob b = Find(RT_DIALOG, MAKEINTRESOURCE(IDD_ALL));
  OrvaDialogTemplate t;
  ASSERT_TRUE(OrvaParseDialogTemplate(b.data, b.size, t));

  struct Expected {
    DWORD id;
    OrvaNameOrId cls;
    OrvaNameOrId text;
    DWORD style;
    DWORD exStyle;
    DWORD helpId;
    short x, y, cx, cy;
  };
  // The extended template stores 32-bit ids, so -1 comes back as 0xFFFFFFFF. The plain dialog test
  // expects 0xFFFF for the same reason in 16 bits.
  const DWORD kStatic = (DWORD)-1;
  // Rows stand in template order, since the loop below pairs them with parsed items by index.
  // Styles are the complete final value, defaults included. The -2 in the owner-drawn row shows
  // that coordinates are signed. The row for IDC_COMPUTED has to stay last, because its creation
  // data is checked through items.back().
  const Expected expected[] = {
    {IDOK, Atom(ORVA_ATOM_BUTTON), Name("#@&OK"), kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 143, 7, 50,
     14},
    {IDCANCEL, Atom(ORVA_ATOM_BUTTON), Name("Cancel"), kChild | BS_PUSHBUTTON, 0, 0, 143, 24, 50, 14},
    {kStatic, Atom(ORVA_ATOM_STATIC), Name("&Name:"), kChild | SS_LEFT | WS_GROUP, 0, 0, 7, 9, 40, 8},
    {IDC_RIGHT, Atom(ORVA_ATOM_STATIC), Name("right"), kChild | SS_RIGHT | WS_GROUP, 0, 0, 7, 20, 40, 8},
    {IDC_CENTRE, Atom(ORVA_ATOM_STATIC), Name("centre"), kChild | SS_CENTER | SS_NOPREFIX, 0, 0, 7, 30, 40,
     8},
    {IDC_EDIT, Atom(ORVA_ATOM_EDIT), Name(""), kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER,
     WS_EX_CLIENTEDGE, 42, 50, 7, 80, 14},
    {IDC_COMBO, Atom(ORVA_ATOM_COMBOBOX), Name(""), kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 0,
     50, 24, 80, 60},
    {IDC_LIST, Atom(ORVA_ATOM_LISTBOX), Name(""), kChild | LBS_NOTIFY | WS_BORDER, 0, 0, 50, 40, 80, 40},
    {IDC_GROUP, Atom(ORVA_ATOM_BUTTON), Name("Group"), kChild | BS_GROUPBOX, 0, 0, 7, 85, 186, 50},
    {IDC_CHECK, Atom(ORVA_ATOM_BUTTON), Name("check"), kChild | BS_CHECKBOX | WS_TABSTOP, 0, 0, 12, 95, 60,
     10},
    {IDC_AUTOCHECK, Atom(ORVA_ATOM_BUTTON), Name("auto check"), kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0,
     12, 105, 60, 10},
    {IDC_STATE3, Atom(ORVA_ATOM_BUTTON), Name("three"), kChild | BS_3STATE | WS_TABSTOP, 0, 0, 12, 115, 60,
     10},
    {IDC_AUTO3STATE, Atom(ORVA_ATOM_BUTTON), Name("auto three"), kChild | BS_AUTO3STATE | WS_TABSTOP, 0, 0,
     80, 95, 60, 10},
    {IDC_RADIO, Atom(ORVA_ATOM_BUTTON), Name("radio"), kChild | BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP, 0, 0,
     80, 105, 60, 10},
    {IDC_AUTORADIO, Atom(ORVA_ATOM_BUTTON), Name("auto radio"), kChild | BS_AUTORADIOBUTTON | WS_TABSTOP, 0,
     0, 80, 115, 60, 10},
    {IDC_SCROLL, Atom(ORVA_ATOM_SCROLLBAR), Name(""), kChild | SBS_HORZ, 0, 0, 7, 140, 100, 10},
    {IDC_ICON, Atom(ORVA_ATOM_STATIC), Atom(IDI_APP), kChild | SS_ICON, 0, 0, 150, 50, 0, 0},
    {kStatic, Atom(ORVA_ATOM_STATIC), Name("APPICON"), kChild | SS_ICON, 0, 0, 150, 70, 20, 20},
    {IDC_SLIDER, Name("SliderBarControl"), Name("0,15,0"), kChild | WS_TABSTOP, 0, 0, 10, 10, 20, 80},
    {IDC_SPIN, Name("msctls_updown32"), Name(""), kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 0, 0, 0,
     0},
    {IDC_PICTURE, Atom(ORVA_ATOM_STATIC), Atom(IDB_PICTURE), WS_CHILD | SS_BITMAP, 0, 0, 1, 2, 3, 4},
    {IDC_OWNERDRAW, Atom(ORVA_ATOM_BUTTON), Name("owner"), kChild | BS_OWNERDRAW, 0, 99, 12, -2, 30, 12},
    {IDC_COMPUTED, Name("MiniWave"), Name("data"), kChild, 0, 0, 1, 1, 1, 1},
  };
  // Fatal on purpose: the loop indexes t.items with the row count of the table, so a shorter list
  // would be read past its end.
  ASSERT_EQ(t.items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const OrvaDialogItem& item = t.items[i];
    SCOPED_TRACE("control " + std::to_string(i) + " (" + Show(e.text) + ")");
    EXPECT_EQ(item.id, e.id);
    EXPECT_EQ(Show(item.windowClass), Show(e.cls));
    EXPECT_EQ(Show(item.text), Show(e.text));
    EXPECT_EQ(item.style, e.style);
    EXPECT_EQ(item.exStyle, e.exStyle);
    EXPECT_EQ(item.helpId, e.helpId);
    EXPECT_EQ(item.x, e.x);
    EXPECT_EQ(item.y, e.y);
    EXPECT_EQ(item.cx, e.cx);
    EXPECT_EQ(item.cy, e.cy);
  }
  // Inline creation data: a word, a double word (L suffix) and string bytes.
  EXPECT_EQ(t.items.back().creationData, (std::vector<BYTE>{7, 0, 2, 1, 0, 0, 'a', 'b'}));
  EXPECT_TRUE(t.items.front().creationData.empty());
}

TEST(CompiledResources, PlainDialogDefaultsAndSixteenBitIds)
{
  Blob b = Find(RT_DIALOG, MAKEINTRESOURCE(IDD_PLAIN));
  OrvaDialogTemplate t;
  ASSERT_TRUE(OrvaParseDialogTemplate(b.data, b.size, t));
  EXPECT_FALSE(t.extended);
  // No STYLE: pop-up, border and system menu, with a caption bar because of CAPTION.
  EXPECT_EQ(t.style, (DWORD)(WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION | DS_SETFONT));
  EXPECT_EQ(t.caption, "Processing");
  EXPECT_TRUE(t.menu.IsEmpty());
  EXPECT_TRUE(t.windowClass.IsEmpty());
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.faceName, "MS Sans Serif");
  ASSERT_EQ(t.items.size(), 2u);
  // Ids in a plain template are 16 bits wide, so -1 reads back as 65535 and is not sign-extended
  // to 0xFFFFFFFF.
  EXPECT_EQ(t.items[0].id, 0xFFFFu);
  EXPECT_EQ(t.items[0].text.name, "Stage");
  EXPECT_EQ(t.items[1].id, (DWORD)IDCANCEL);
  EXPECT_EQ(t.items[1].cx, 50);
}

TEST(CompiledResources, MenuTree)
{
  // Asked for in lower case, while the dialog test sees the same kind of name as "MENU_INIT":
  // resource names are matched without regard to case.
  Blob b = Find(RT_MENU, "menu_init");
  OrvaMenuTemplate m;
  ASSERT_TRUE(OrvaParseMenuTemplate(b.data, b.size, m));
  EXPECT_FALSE(m.extended);
  ASSERT_EQ(m.items.size(), 2u);
  const OrvaMenuItem& file = m.items[0];
  EXPECT_TRUE(file.popup);
  EXPECT_EQ(file.text, "&File");
  ASSERT_EQ(file.children.size(), 5u);
  EXPECT_EQ(file.children[0].text, "&Open...\tCtrl+O");
  EXPECT_EQ(file.children[0].id, (DWORD)ID_FILE_OPEN);
  EXPECT_EQ(file.children[0].state, 0u);
  EXPECT_EQ(file.children[1].id, (DWORD)ID_FILE_CLOSE);
  // The template keeps one flags word per item; the parser divides it into state (checked, grayed,
  // disabled) and type (breaks, help).
  EXPECT_EQ(file.children[1].state, (DWORD)(MF_CHECKED | MF_GRAYED));
  EXPECT_TRUE(file.children[2].IsSeparator());
  const OrvaMenuItem& recent = file.children[3];
  EXPECT_TRUE(recent.popup);
  EXPECT_EQ(recent.state, (DWORD)MF_DISABLED);
  ASSERT_EQ(recent.children.size(), 1u);
  EXPECT_EQ(recent.children[0].id, 301u);
  // This item has flags on both sides of the split: MF_DISABLED (0x02) goes to state and
  // MF_MENUBREAK (0x40) to type. As the last item of its level it is also stored with MF_END
  // (0x80), which belongs to the encoding and must appear in neither.
  EXPECT_EQ(recent.children[0].state, (DWORD)MF_DISABLED);
  EXPECT_EQ(recent.children[0].type, (DWORD)MF_MENUBREAK);
  EXPECT_EQ(file.children[4].text, "E&xit");
  EXPECT_EQ(file.children[4].type, (DWORD)MF_MENUBARBREAK);
  EXPECT_FALSE(m.items[1].popup);
  EXPECT_EQ(m.items[1].id, 901u);
  EXPECT_EQ(m.items[1].type, (DWORD)MF_HELP);
}

TEST(CompiledResources, MenuExTree)
{
  Blob b = Find(RT_MENU, "MENU_EX");
  OrvaMenuTemplate m;
  ASSERT_TRUE(OrvaParseMenuTemplate(b.data, b.size, m));
  EXPECT_TRUE(m.extended);
  ASSERT_EQ(m.items.size(), 2u);
  const OrvaMenuItem& edit = m.items[0];
  EXPECT_TRUE(edit.popup);
  // In the extended format a pop-up has an id and a help id of its own, which the plain format has
  // no room for.
  EXPECT_EQ(edit.id, 200u);
  EXPECT_EQ(edit.helpId, 5555u);
  ASSERT_EQ(edit.children.size(), 3u);
  EXPECT_EQ(edit.children[0].text, "&Undo");
  EXPECT_EQ(edit.children[0].state, (DWORD)MFS_GRAYED);
  EXPECT_TRUE(edit.children[1].IsSeparator());
  EXPECT_EQ(edit.children[2].type, (DWORD)MFT_RADIOCHECK);
  EXPECT_EQ(edit.children[2].state, (DWORD)MFS_CHECKED);
  EXPECT_EQ(m.items[1].type, (DWORD)MFT_RIGHTJUSTIFY);
  EXPECT_EQ(m.items[1].id, 203u);
}

TEST(CompiledResources, StringTableEscapesAndCodePage)
{
  EXPECT_EQ(Str(IDS_DISK_FULL), "Disk full.");
  EXPECT_EQ(Str(IDS_ESCAPES), "Tab\there\nnew line, back\\slash, \"quoted\" and \"doubled\"");
  // Str yields single bytes of the Windows code page, where 0xE9 is e-acute and 0x80 is the euro
  // sign. The block itself holds different values, as the check further down shows.
  EXPECT_EQ(Str(IDS_NUMERIC), "Octal AB, hex C, caf\xE9, euro \x80");
  EXPECT_EQ(Str(IDS_WIDE), "wide \x80 and \xE9");
  EXPECT_EQ(Str(IDS_SOURCE_BYTES), "Source caf\xE9 byte: caf\xE9");
  EXPECT_EQ(Str(IDS_JOINED), "one two");
  EXPECT_EQ(Str(IDS_JOINED + 1), "");  // an empty entry of the block

  // The block holds UTF-16: the euro sign of byte 0x80 is U+20AC.
  Blob b = Find(RT_STRING, MAKEINTRESOURCE(IDS_NUMERIC / 16 + 1));
  ASSERT_NE(b.data, nullptr);
  // Strings are stored in blocks of 16 consecutive ids, and block numbers start at 1. Id 40, for
  // example, lies in block 40 / 16 + 1 = 3 as entry 8. An entry is a length word followed by that
  // many UTF-16 units with no terminator, so reaching one entry means walking over those before
  // it.
  std::vector<WORD> units;
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    WORD n = (WORD)(b.data[at] | (b.data[at + 1] << 8));
    at += 2;
    // Turns the entry index back into a string id: for id 40 the block starts at 40 / 16 * 16 =
    // 32, and entry 8 matches.
    if ((UINT)(IDS_NUMERIC / 16 * 16 + i) == IDS_NUMERIC)
      for (WORD k = 0; k < n; ++k)
        units.push_back((WORD)(b.data[at + 2 * k] | (b.data[at + 2 * k + 1] << 8)));
    // Lengths count units, not bytes, hence the factor of two. An unused id has length 0 and takes
    // up just its length word.
    at += 2u * n;
  }
  // Ending exactly at the size shows that the block has 16 entries and no trailing bytes.
  EXPECT_EQ(at, b.size);
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units.back(), 0x20ACu);
}

TEST(CompiledResources, PreprocessorConditions)
{
  EXPECT_EQ(Str(IDS_FEATURE), "feature on");
  EXPECT_EQ(Str(IDS_UNDEFINED), "undefined");
  EXPECT_EQ(Str(IDS_EXPRESSION), "expression");
}

TEST(CompiledResources, AcceleratorTable)
{
  Blob b = Find(RT_ACCELERATOR, MAKEINTRESOURCE(IDR_ACCEL));
  // Seven entries of 8 bytes each, 56 in all, even though flags, key and command fill only part of
  // an entry.
  ASSERT_EQ(b.size, 7u * 8);
  std::vector<OrvaAccelEntry> a;
  ASSERT_TRUE(OrvaParseAcceleratorTable(b.data, b.size, a));
  // Without FVIRTKEY the key is a character code: 3 is Ctrl+C as a control character, and 'b'
  // keeps its lower case. With it, the key is a virtual key code, for which letters are upper
  // case. The last row expects plain FVIRTKEY although its raw byte also has 0x80 set, so the
  // parser must strip the end flag.
  struct {
    BYTE fVirt;
    WORD key;
    WORD cmd;
  } const expected[] = {
    {FVIRTKEY, 'E', 40068},
    {FVIRTKEY, VK_F1, 901},
    {0, 3, ID_FILE_CLOSE},
    {FALT, 'b', 207},
    {FVIRTKEY | FSHIFT | FNOINVERT, VK_DELETE, 202},
    {FVIRTKEY | FCONTROL, VK_INSERT, 203},
    {FVIRTKEY, 'G', 40059},
  };
  ASSERT_EQ(a.size(), std::size(expected));
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].fVirt, expected[i].fVirt);
    EXPECT_EQ(a[i].key, expected[i].key);
    EXPECT_EQ(a[i].cmd, expected[i].cmd);
  }
  // Only the last entry carries the end flag.
  for (DWORD at = 0; at < b.size; at += 8) EXPECT_EQ((b.data[at] & 0x80) != 0, at + 8 == b.size);
}

TEST(CompiledResources, BitmapsAreFilesWithoutTheirFileHeader)
{
  FILE* f = std::fopen(ORVA_SOURCE_DIR "/tests/rc/data/small.bmp", "rb");
  ASSERT_NE(f, nullptr);
  // Room for the whole file; the resize then trims the buffer to the bytes read. A file over 4096
  // bytes would be cut short and fail the size check below.
  std::vector<BYTE> file(4096);
  file.resize(std::fread(file.data(), 1, file.size(), f));
  std::fclose(f);
  // Covers one resource named by id and one named by string, both holding the same picture. The id
  // form is a number cast to a pointer and must not be read as text.
  for (LPCSTR name : std::vector<LPCSTR>{MAKEINTRESOURCE(IDB_PICTURE), "button_#u"}) {
    Blob b = Find(RT_BITMAP, name);
    ASSERT_NE(b.data, nullptr);
    // The 14 bytes are the BITMAPFILEHEADER, which exists only in the file. Adding them to the
    // resource size avoids an unsigned wrap if the file came back shorter than that.
    ASSERT_EQ(b.size + 14, file.size());
    EXPECT_EQ(std::memcmp(b.data, file.data() + 14, b.size), 0);
  }
}

TEST(CompiledResources, IconAndCursorGroups)
{
  Blob g = Find(RT_GROUP_ICON, MAKEINTRESOURCE(IDI_APP));
  std::vector<OrvaIconGroupEntry> icons;
  // The flag selects how the entries are read: FALSE for icons, TRUE for the cursor group below.
  ASSERT_TRUE(OrvaParseIconGroup(g.data, g.size, FALSE, icons));
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].width, 16);
  EXPECT_EQ(icons[0].colorCount, 16);
  EXPECT_EQ(icons[0].bitCount, 4);
  EXPECT_EQ(icons[1].width, 32);
  EXPECT_EQ(icons[1].bitCount, 8);
  // A group is only a directory. Each entry names a separate RT_ICON resource by id, and its
  // recorded byte count has to equal that resource's real size.
  for (const OrvaIconGroupEntry& e : icons) {
    Blob image = Find(RT_ICON, MAKEINTRESOURCE(e.id));
    ASSERT_NE(image.data, nullptr);
    EXPECT_EQ(image.size, e.bytesInRes);
    EXPECT_EQ(image.data[0], 40);  // the image's BITMAPINFOHEADER
  }
  // A second group of the same file gets images of its own.
  Blob g2 = Find(RT_GROUP_ICON, "APPICON");
  std::vector<OrvaIconGroupEntry> icons2;
  ASSERT_TRUE(OrvaParseIconGroup(g2.data, g2.size, FALSE, icons2));
  ASSERT_EQ(icons2.size(), 2u);
  // Image ids are shared by the whole resource set, so reusing one would make two groups point at
  // the same image.
  EXPECT_NE(icons2[0].id, icons[0].id);

  Blob c = Find(RT_GROUP_CURSOR, "Arrow");
  std::vector<OrvaIconGroupEntry> cursors;
  ASSERT_TRUE(OrvaParseIconGroup(c.data, c.size, TRUE, cursors));
  ASSERT_EQ(cursors.size(), 1u);
  EXPECT_EQ(cursors[0].width, 32);
  // A cursor's group entry counts the colour and mask halves together, so a 32-line cursor is
  // recorded as 32 + 32 = 64.
  EXPECT_EQ(cursors[0].height, 64);
  EXPECT_EQ(cursors[0].bitCount, 1);
  Blob image = Find(RT_CURSOR, MAKEINTRESOURCE(cursors[0].id));
  // The recorded size includes the 4 hot spot bytes in front of the bitmap header. Being fatal,
  // this also keeps the byte reads below away from a failed lookup.
  ASSERT_EQ(image.size, cursors[0].bytesInRes);
  // The cursor image starts with its hot spot.
  EXPECT_EQ(image.data[0] | (image.data[1] << 8), 5);
  EXPECT_EQ(image.data[2] | (image.data[3] << 8), 9);
  // The header follows two 16-bit hot spot words, so its size field begins at offset 4 rather than
  // 0 as in an icon image.
  EXPECT_EQ(image.data[4], 40);
}

TEST(CompiledResources, CustomTypesAndRawData)
{
  // The type here is a string rather than a predefined number; the last lookup in this test uses
  // plain numbers for both type and name.
  Blob np = Find("Noiseprints", MAKEINTRESOURCE(362));
  ASSERT_NE(np.data, nullptr);
  ASSERT_EQ(np.size, 7u + 36);
  EXPECT_EQ(std::memcmp(np.data, "ORVANPT", 7), 0);
  EXPECT_EQ(np.data[8], 7);

  Blob raw = Find(RT_RCDATA, MAKEINTRESOURCE(IDR_TABLE));
  // Comparing whole vectors checks the length as well as the content. Numbers are little-endian
  // (0x1234 is stored as 0x34, 0x12), and the values follow one another without alignment padding,
  // 14 bytes in total.
  EXPECT_EQ(std::vector<BYTE>(raw.data, raw.data + raw.size),
            (std::vector<BYTE>{1, 0, 2, 0, 0, 0, 'a', 'b', 'c', 0, 0x34, 0x12, 0xFF, 0xFF}));

  Blob numeric = Find(MAKEINTRESOURCE(300), MAKEINTRESOURCE(7));
  EXPECT_EQ(std::vector<BYTE>(numeric.data, numeric.data + numeric.size), (std::vector<BYTE>{5, 0}));
}

TEST(CompiledResources, VersionInfoAsWindresWritesIt)
{
  // VS_VERSIONINFO with its fixed part, a string table with an empty value, and a binary value.
  static const char kHex[] =
    "5c0134000000560053005f00560045005200530049004f004e005f0049004e0046004f0000000000bd04effe00000100"
    "010001000800000000000200000000003f000000000000000000000001000000000000000000000000000000ba000000"
    "010053007400720069006e006700460069006c00650049006e0066006f00000096000000010030003400300039003000"
    "34004500340000002e0007000100460069006c006500560065007200730069006f006e000000000031002e0031002e00"
    "300038000000000036000b000100500072006f0064007500630074004e0061006d006500000000004f00720076006100"
    "500072006f002000390038000000000016000100010045006d0070007400790000000000000000004400000001005600"
    "61007200460069006c00650049006e0066006f00000000002400040000005400720061006e0073006c00610074006900"
    "6f006e00000000000904e404";
  std::vector<BYTE> expected;
  // Two digits make one byte, so "ff" becomes 255. The loop tests for the terminator only at even
  // positions, so the text must keep an even number of digits.
  for (size_t i = 0; kHex[i]; i += 2)
    expected.push_back(BYTE(std::stoi(std::string(kHex + i, 2), nullptr, 16)));
  Blob v = Find(MAKEINTRESOURCE(16), MAKEINTRESOURCE(1));
  ASSERT_NE(v.data, nullptr);
  EXPECT_EQ(std::vector<BYTE>(v.data, v.data + v.size), expected);
}

TEST(CompiledResources, ComboTypeInTheStyleReplacesTheDefault)
{
  Blob b = Find(RT_DIALOG, "COMBOS");
  OrvaDialogTemplate t;
  ASSERT_TRUE(OrvaParseDialogTemplate(b.data, b.size, t));
  ASSERT_EQ(t.items.size(), 4u);
  // The combo kind is a value in the low bits, not a set of independent flags: CBS_SIMPLE is 1,
  // CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3. Merging a default of 1 into a requested 2 would give 3,
  // a different kind, so the requested value has to replace the default.
  const DWORD expected[] = {kChild | WS_TABSTOP | CBS_SIMPLE, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN,
                            kChild | CBS_DROPDOWNLIST, kChild | WS_TABSTOP | WS_VSCROLL | CBS_SIMPLE};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t.items[i].style, expected[i]) << "combo " << i + 1;
    EXPECT_TRUE(t.items[i].windowClass.isId);
    EXPECT_EQ(t.items[i].windowClass.id, ORVA_ATOM_COMBOBOX);
  }
}

TEST(CompiledResources, EachLanguageKeepsItsOwnResources)
{
  // Only triggers registration, since the lambda below looks resources up without going through
  // Find.
  Find(RT_RCDATA, "GREETING");
  // Returns "(none)" for a failed lookup, so a missing language cannot be mistaken for an empty
  // resource. The length comes from SizeofResource because raw data has no terminator to rely on.
  auto text = [](LPCSTR type, LPCSTR name, WORD language) {
    HRSRC h = FindResourceEx(nullptr, type, name, language);
    if (!h) return std::string("(none)");
    return std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, h))),
                       SizeofResource(nullptr, h));
  };
  const WORD german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
             english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  EXPECT_EQ(text(RT_RCDATA, "GREETING", german), "Hallo");
  EXPECT_EQ(text(RT_RCDATA, "GREETING", english), "Hello");
  EXPECT_EQ(Str(IDS_GREETING), "Hello") << "the program's own language is found first";
  // Strings are found by block, so the German table exists as its own copy of the block under the
  // same number, id / 16 + 1.
  EXPECT_NE(FindResourceEx(nullptr, RT_STRING, MAKEINTRESOURCE(IDS_GREETING / 16 + 1), german), nullptr);
  // A LANGUAGE statement in a resource's header sets that resource's language alone.
  EXPECT_NE(FindResourceEx(nullptr, RT_DIALOG, "GREETDLG", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)), nullptr);
  EXPECT_NE(FindResource(nullptr, "GREETDLG", RT_DIALOG), nullptr) << "a single language is found in any";
  // The explicit length 2 keeps the zero byte; built from the literal alone, the string would stop
  // after the first byte.
  EXPECT_EQ(text(RT_RCDATA, "AFTER", german), std::string("\1\0", 2));
}

// Compares complete templates byte for byte without the parsers, so an error made alike by the
// writer and the reader cannot cancel out. The resources are tiny to keep each field and padding
// byte visible.
TEST(CompiledResources, TemplatesFollowTheWindowsByteLayout)
{
  // Padding depends on what comes before. TINY's header ends at byte 24, already a multiple of 4,
  // so its item follows at once; TINYEX's font ends at 42, so two zero bytes move the item to 44.
  // In the menus, 0x90 is pop-up (0x10) plus last item (0x80), while the extended form marks a
  // pop-up with 0x01, giving 0x81. A failed lookup yields an empty vector and so a plain mismatch.
  auto bytes = [](LPCSTR type, LPCSTR name) {
    Blob b = Find(type, name);
    return std::vector<BYTE>(b.data, b.data + b.size);
  };
  // clang-format off
  // DLGTEMPLATE, then the item at a 4-byte boundary: 16-bit id, class atom, text, no data.
  EXPECT_EQ(bytes(RT_DIALOG, "TINY"), (std::vector<BYTE>{
    0, 0, 0, 0x80,  0, 0, 0, 0,  1, 0,  1, 0, 2, 0, 3, 0, 4, 0,  0, 0,  0, 0,  0, 0,
    0, 0, 0, 0x50,  0, 0, 0, 0,  6, 0, 7, 0, 8, 0, 9, 0,  5, 0,  0xFF, 0xFF, 0x80, 0,  'A', 0, 0, 0,  0, 0}));
  // DLGTEMPLATEEX with its font (size, weight, italic, charset, face), the item's 32-bit id.
  EXPECT_EQ(bytes(RT_DIALOG, "TINYEX"), (std::vector<BYTE>{
    1, 0, 0xFF, 0xFF,  0, 0, 0, 0,  0, 0, 0, 0,  0x40, 0, 0, 0x80,  1, 0,  1, 0, 2, 0, 3, 0, 4, 0,
    0, 0,  0, 0,  0, 0,  9, 0,  0, 0,  0,  1,  'A', 0, 0, 0,  0, 0,
    0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 2, 0x50,  6, 0, 7, 0, 8, 0, 9, 0,  5, 0, 0, 0,  0xFF, 0xFF, 0x82, 0,
    'B', 0, 0, 0,  0, 0}));
  // Menu: header, item (flags, id, text), pop-up (flags, text) and its items; MF_END on each level's last.
  EXPECT_EQ(bytes(RT_MENU, "TINY"), (std::vector<BYTE>{
    0, 0, 0, 0,  0, 0, 1, 0, 'A', 0, 0, 0,  0x90, 0, 'B', 0, 0, 0,  0x80, 0, 2, 0, 'C', 0, 0, 0}));
  // MENUEX: header with the offset 4, items on 4-byte boundaries, a pop-up's help id before its items.
  EXPECT_EQ(bytes(RT_MENU, "TINYEX"), (std::vector<BYTE>{
    1, 0, 4, 0, 0, 0, 0, 0,
    0, 0, 0, 0,  0, 0, 0, 0,  3, 0, 0, 0,  0x81, 0,  'B', 0, 0, 0,  0, 0,  0, 0, 0, 0,
    0, 0, 0, 0,  0, 0, 0, 0,  2, 0, 0, 0,  0x80, 0,  'C', 0, 0, 0}));
  // clang-format on
}
