// The resource readers on damaged data: every cut and a few crafted lies fail cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Resource.h"
#include "platform/base/ResourceFormats.h"
#include "tests/rc/data/test_ids.h"

void OrvaRegisterResources_test();

namespace {

std::vector<BYTE> Load(LPCSTR type, LPCSTR name)
{
  OrvaRegisterResources_test();
  HRSRC h = FindResource(nullptr, name, type);
  if (!h) return {};
  const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, h)));
  return std::vector<BYTE>(p, p + SizeofResource(nullptr, h));
}

// Calls the reader on every strict prefix, each in a buffer of exactly that size.
void ExpectEveryCutFails(const std::vector<BYTE>& whole, size_t from,
                         const std::function<bool(const void*, DWORD)>& read)
{
  ASSERT_FALSE(whole.empty());
  ASSERT_TRUE(read(whole.data(), (DWORD)whole.size()));
  for (size_t n = from; n < whole.size(); ++n) {
    std::unique_ptr<BYTE[]> cut(new BYTE[n ? n : 1]);
    std::copy(whole.begin(), whole.begin() + n, cut.get());
    EXPECT_FALSE(read(cut.get(), (DWORD)n)) << "cut at " << n << " of " << whole.size();
  }
}

}  // namespace

TEST(DamagedResources, EveryCutOfATemplateFails)
{
  auto dialog = [](const void* p, DWORD n) {
    OrvaDialogTemplate t;
    return OrvaParseDialogTemplate(p, n, t);
  };
  auto menu = [](const void* p, DWORD n) {
    OrvaMenuTemplate m;
    return OrvaParseMenuTemplate(p, n, m);
  };
  auto accelerators = [](const void* p, DWORD n) {
    std::vector<OrvaAccelEntry> a;
    return OrvaParseAcceleratorTable(p, n, a);
  };
  auto iconGroup = [](const void* p, DWORD n) {
    std::vector<OrvaIconGroupEntry> e;
    return OrvaParseIconGroup(p, n, FALSE, e);
  };
  ExpectEveryCutFails(Load(RT_DIALOG, MAKEINTRESOURCE(IDD_ALL)), 0, dialog);
  ExpectEveryCutFails(Load(RT_DIALOG, MAKEINTRESOURCE(IDD_PLAIN)), 0, dialog);
  ExpectEveryCutFails(Load(RT_MENU, "MENU_INIT"), 0, menu);
  ExpectEveryCutFails(Load(RT_MENU, "MENU_EX"), 0, menu);
  ExpectEveryCutFails(Load(RT_ACCELERATOR, MAKEINTRESOURCE(IDR_ACCEL)), 1, accelerators);
  ExpectEveryCutFails(Load(RT_GROUP_ICON, MAKEINTRESOURCE(IDI_APP)), 0, iconGroup);
}

TEST(DamagedResources, CraftedCountsAndNestingFail)
{
  // A dialog that claims 65535 items and holds none.
  std::vector<BYTE> dialog = {0, 0, 0, 0x80, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0,
                              0, 0, 0, 0,    0, 0, 0, 0, 0,    0,    0, 0};
  OrvaDialogTemplate t;
  EXPECT_FALSE(OrvaParseDialogTemplate(dialog.data(), (DWORD)dialog.size(), t));
  EXPECT_FALSE(OrvaParseDialogTemplate(nullptr, 100, t));

  // A DLGTEMPLATE item whose data count (1) is smaller than the count itself.
  std::vector<BYTE> item = {0, 0, 0, 0x80, 0, 0, 0, 0, 1,    0,    0,    0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0,    0, 0, 0, 0, 0,    0,    0x50, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0,    0, 0, 5, 0, 0xFF, 0xFF, 0x80, 0, 0, 0, 1, 0};
  EXPECT_FALSE(OrvaParseDialogTemplate(item.data(), (DWORD)item.size(), t));
  item[item.size() - 2] = 0;
  EXPECT_TRUE(OrvaParseDialogTemplate(item.data(), (DWORD)item.size(), t));

  // Pop-ups nested thousands deep, never closed: refused without exhausting the stack.
  std::vector<BYTE> menu = {0, 0, 0, 0};
  for (int i = 0; i < 5000; ++i) menu.insert(menu.end(), {0x10, 0, 'a', 0, 0, 0});
  OrvaMenuTemplate m;
  EXPECT_FALSE(OrvaParseMenuTemplate(menu.data(), (DWORD)menu.size(), m));

  // Unknown version, and an extended header whose item offset points inside itself.
  std::vector<BYTE> version2 = {2, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 1, 0, 'a', 0, 0, 0};
  EXPECT_FALSE(OrvaParseMenuTemplate(version2.data(), (DWORD)version2.size(), m));
  std::vector<BYTE> badOffset = {1, 0, 2, 0, 0, 0, 0, 0};
  EXPECT_FALSE(OrvaParseMenuTemplate(badOffset.data(), (DWORD)badOffset.size(), m));

  // Accelerators without an entry flagged as the last.
  std::vector<BYTE> accel = {1, 0, 'A', 0, 1, 0, 0, 0, 1, 0, 'B', 0, 2, 0, 0, 0};
  std::vector<OrvaAccelEntry> a;
  EXPECT_FALSE(OrvaParseAcceleratorTable(accel.data(), (DWORD)accel.size(), a));
  accel[8] |= 0x80;
  EXPECT_TRUE(OrvaParseAcceleratorTable(accel.data(), (DWORD)accel.size(), a));
  EXPECT_EQ(a.size(), 2u);

  // A cursor directory read as an icon directory.
  std::vector<BYTE> group = {0, 0, 2, 0, 0, 0};
  std::vector<OrvaIconGroupEntry> e;
  EXPECT_FALSE(OrvaParseIconGroup(group.data(), (DWORD)group.size(), FALSE, e));
  EXPECT_TRUE(OrvaParseIconGroup(group.data(), (DWORD)group.size(), TRUE, e));
}
