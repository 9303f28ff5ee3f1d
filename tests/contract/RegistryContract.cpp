/*
 * Runs one set of parameterised tests against whichever registry the suite's parameter builds.
 * SetUp makes the port and an empty scratch key. The tests then reach keys below it through At,
 * Create, Open and Exists, and TearDown closes the recorded handles before it deletes the scratch
 * tree. Two tests also write under HKEY_LOCAL_MACHINE, which that cleanup does not reach, so they
 * remove those keys themselves. Where Windows and Wine differ, the parameter's real flag leaves
 * out the stricter check.
 */
#include "contract/RegistryContract.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "common/RegFixture.h"
#include "registry/MemoryRegistry.h"
#include "registry/RegLinks.h"
#include "shell/Codec.h"
#include "shell/Text.h"

namespace hw::test {

using namespace regstatus;

void RegistryContract::SetUp() {
  fReg = GetParam().make();
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The remainder keeps the suffix to at most eight digits. It is not padded, so a small remainder
  // gives a shorter name.
  fScratch = L"Software\\HwContract" + std::to_wstring(stamp % 100000000);
  RegHandle h = 0;
  // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
  ASSERT_EQ(reg().CreateKey(HKEY_CURRENT_USER_, fScratch, regaccess::AllAccess, h), Success);
  reg().CloseKey(h);
}

void RegistryContract::TearDown() {
  // Handles go first, so that the delete below does not meet keys this fixture still holds open.
  for (RegHandle h : fOpen) reg().CloseKey(h);
  reg().DeleteTree(HKEY_CURRENT_USER_, fScratch, 0);
}

// Missing parents in the path are made along the way. The handle belongs to the fixture: TearDown
// closes it, so a test must not close it too. EXPECT is used because GoogleTest's ASSERT macros
// need a function returning void, so a failed create is reported and the test goes on.
RegHandle RegistryContract::Create(std::wstring_view sub, std::uint32_t access) {
  RegHandle h = 0;
  EXPECT_EQ(reg().CreateKey(HKEY_CURRENT_USER_, At(sub), access, h), Success) << Narrow(sub);
  fOpen.push_back(h);
  return h;
}

// Unlike Create, this fails when the key is missing. An empty name gives the scratch path with a
// trailing backslash, which opens the scratch key itself. TearDown closes the handle.
RegHandle RegistryContract::Open(std::wstring_view sub, std::uint32_t access) {
  RegHandle h = 0;
  EXPECT_EQ(reg().OpenKey(HKEY_CURRENT_USER_, At(sub), access, h), Success) << Narrow(sub);
  fOpen.push_back(h);
  return h;
}

// A status other than Success counts as absent, a refused access included. The view flag is merged
// into the access mask, and the handle is closed at once so that the check leaves nothing open.
bool RegistryContract::Exists(RegHandle root, std::wstring_view path, std::uint32_t view) {
  RegHandle h = 0;
  if (reg().OpenKey(root, path, regaccess::Read | view, h) != Success) return false;
  reg().CloseKey(h);
  return true;
}

namespace {

std::vector<std::wstring> SubKeys(RegistryPort& r, RegHandle h) {
  std::vector<std::wstring> out;
  std::wstring name;
  // The walk stops at the first status that is not Success, so an error looks like the end of the
  // list. A handle without the right to enumerate gives an empty list, not a failure.
  for (std::uint32_t i = 0; r.EnumKey(h, i, name) == Success; ++i) out.push_back(name);
  return out;
}

std::vector<std::wstring> ValueNames(RegistryPort& r, RegHandle h) {
  std::vector<std::wstring> out;
  std::wstring name;
  for (std::uint32_t i = 0; r.EnumValue(h, i, name) == Success; ++i) out.push_back(name);
  return out;
}

}  // namespace

TEST_P(RegistryContract, OpenAndCreateStatusCodes) {
  RegHandle h = 0;
  EXPECT_EQ(reg().OpenKey(HKEY_CURRENT_USER_, At(L"Missing"), regaccess::Read, h), FileNotFound);
  // A missing parent gives the same status as a missing last key.
  EXPECT_EQ(reg().OpenKey(HKEY_CURRENT_USER_, At(L"Missing\\Deeper"), regaccess::Read, h), FileNotFound);
  bool created = false;
  // Neither New nor Sub exists yet: one call makes both, and New is opened by itself further down.
  ASSERT_EQ(reg().CreateKey(HKEY_CURRENT_USER_, At(L"New\\Sub"), regaccess::AllAccess, h, &created), Success);
  EXPECT_TRUE(created);
  reg().CloseKey(h);
  // The flag still holds true from the first call, so the call has to write false for an existing
  // key, not leave the flag alone.
  ASSERT_EQ(reg().CreateKey(HKEY_CURRENT_USER_, At(L"New\\Sub"), regaccess::AllAccess, h, &created), Success);
  EXPECT_FALSE(created);
  reg().CloseKey(h);
  // A trailing backslash names the same key; an empty sub-key reopens the parent.
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER_, At(L"New\\Sub\\")));
  RegHandle parent = Open(L"New");
  ASSERT_EQ(reg().OpenKey(parent, L"", regaccess::Read, h), Success);
  reg().CloseKey(h);
  ASSERT_EQ(reg().OpenKey(parent, L"Sub", regaccess::Read, h), Success);
  reg().CloseKey(h);
}

TEST_P(RegistryContract, BadPaths) {
  RegHandle h = 0;
  const std::wstring okName(255, L'n');
  // The limit is for one name, not for the path: the whole path is longer than 255 characters
  // here.
  EXPECT_EQ(reg().CreateKey(HKEY_CURRENT_USER_, At(okName), regaccess::AllAccess, h), Success);
  reg().CloseKey(h);
  // The same path without the leading backslash exists, so the backslash alone causes the refusal.
  // Only failure is required, not a particular status.
  EXPECT_NE(reg().OpenKey(HKEY_CURRENT_USER_, L"\\" + scratch(), regaccess::Read, h), Success);
  // Windows refuses key names past 255 characters; Wine accepts them.
  if (!GetParam().real) {
    EXPECT_NE(reg().CreateKey(HKEY_CURRENT_USER_, At(std::wstring(256, L'n')), regaccess::AllAccess, h), Success);
  }
}

TEST_P(RegistryContract, NamesIgnoreCaseAndKeepIt) {
  RegHandle k = Create(L"MixedCase");
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER_, At(L"MIXEDCASE")));
  const auto v = Sz(L"x");
  ASSERT_EQ(reg().SetValue(k, L"ValueName", regtype::Sz, v.data(), static_cast<std::uint32_t>(v.size())), Success);
  // Writing through another case updates the value and keeps its first spelling.
  ASSERT_EQ(reg().SetValue(k, L"VALUENAME", regtype::Sz, v.data(), static_cast<std::uint32_t>(v.size())), Success);
  // Comparing the whole list also shows that the second write made no second value.
  EXPECT_EQ(ValueNames(reg(), k), std::vector<std::wstring>{L"ValueName"});
  std::uint32_t size = 0;
  // With no type and no data buffer asked for, this is a pure existence check under a third
  // spelling.
  EXPECT_EQ(reg().QueryValue(k, L"valuename", nullptr, nullptr, &size), Success);
  RegHandle top = Open(L"");
  EXPECT_EQ(SubKeys(reg(), top), std::vector<std::wstring>{L"MixedCase"});
  // Beyond ASCII too, on every part of a path.
  Create(L"MixedCase\\\u00c4pfel\\\u0436uk");
  // The case flips in both directions: the first letter of the Latin name goes to lower case and
  // the rest to upper case.
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER_, At(L"mixedcase\\\u00e4PFEL\\\u0416UK")));
  // One different last letter must miss, so that a comparison that is too loose cannot pass the
  // check above.
  EXPECT_FALSE(Exists(HKEY_CURRENT_USER_, At(L"mixedcase\\\u00e4PFEL\\\u0416UX")));
}

TEST_P(RegistryContract, SubKeysEnumerateSortedIgnoringCase) {
  for (const wchar_t* n : {L"b", L"A", L"c", L"Zed", L"a1", L"10", L"9"}) Create(n);
  RegHandle top = Open(L"");
  // Names compare character by character, not as numbers, so 10 comes before 9. A comes before a1
  // because it is a prefix of it once case is ignored.
  EXPECT_EQ(SubKeys(reg(), top), (std::vector<std::wstring>{L"10", L"9", L"A", L"a1", L"b", L"c", L"Zed"}));
  std::wstring name;
  EXPECT_EQ(reg().EnumKey(top, 99, name), NoMoreItems);
  // Windows orders by the upper-case form, so "_" (0x5F) follows the
  // letters; Wine orders by the lower-case form and puts it first.
  if (!GetParam().real) {
    Create(L"_x");
    EXPECT_EQ(SubKeys(reg(), top).back(), L"_x");
  }
}

TEST_P(RegistryContract, EveryValueEnumeratesOnce) {
  RegHandle top = Open(L"");
  // The empty name is the key's default value, which enumerates like a named one.
  for (const wchar_t* n : {L"z", L"a", L"", L"m"}) {
    const auto d = Dword(1);
    ASSERT_EQ(reg().SetValue(top, n, regtype::Dword, d.data(), 4), Success);
  }
  std::vector<std::wstring> names = ValueNames(reg(), top);
  std::wstring name;
  // Four values take the indexes 0 to 3, so 4 is the first index past the end.
  EXPECT_EQ(reg().EnumValue(top, 4, name), NoMoreItems);
  // Windows lists values in the order they were created; Wine sorts them.
  // The core relies on neither, only on each value appearing once.
  if (!GetParam().real) {
    EXPECT_EQ(names, (std::vector<std::wstring>{L"z", L"a", L"", L"m"}));
  }
  // Sorting comes after the order check above, which needs the names as they were enumerated.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"", L"a", L"m", L"z"}));
}

// The label serves as both the value's name and the failure message. It is a borrowed pointer, so
// the text must outlive the entry.
struct TypedValue {
  const char* label;
  std::uint32_t type;
  std::vector<std::uint8_t> data;
};

// Labels must stay distinct: the tests write all entries into one key, where a repeated name would
// overwrite a value and upset the count of values seen. The strings with inner NULs pass their
// length (3 and 8), because a plain literal would end at the first NUL.
std::vector<TypedValue> EveryType() {
  return {
      {"sz", regtype::Sz, Sz(L"C:\\x \"y\" \u00e9")},
      {"empty sz with NUL", regtype::Sz, Sz(L"")},
      {"sz with embedded NUL", regtype::Sz, Sz(std::wstring(L"a\0b", 3))},
      {"expand sz", regtype::ExpandSz, Sz(L"%SystemRoot%\\x.dll")},
      {"multi sz", regtype::MultiSz, Sz(std::wstring(L"one\0two\0", 8))},
      {"binary empty", regtype::Binary, {}},
      {"binary", regtype::Binary, {0, 1, 255, 16}},
      {"dword 0", regtype::Dword, Dword(0)},
      {"dword max", regtype::Dword, Dword(0xFFFFFFFFu)},
      {"dword big endian", regtype::DwordBigEndian, {0, 0, 0, 1}},
      {"qword", regtype::Qword, Qword(0x0102030405060708ull)},
      {"none", regtype::None, {1, 2}},
      {"none empty", regtype::None, {}},
      {"odd type", 0xABCD, {9, 8, 7}},
      {"binary 1 MB", regtype::Binary, std::vector<std::uint8_t>(1 << 20, 0x5A)},
      {"binary 512", regtype::Binary, std::vector<std::uint8_t>(512, 0x11)},
      {"binary 513", regtype::Binary, std::vector<std::uint8_t>(513, 0x22)},
  };
}

TEST_P(RegistryContract, ValuesOfEveryTypeComeBackByteExact) {
  const std::vector<TypedValue> cases = EveryType();
  RegHandle k = Create(L"Types");
  for (const auto& c : cases) {
    const std::wstring name = Widen(c.label);
    ASSERT_EQ(reg().SetValue(k, name, c.type, c.data.data(), static_cast<std::uint32_t>(c.data.size())), Success) << c.label;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> back;
    ASSERT_EQ(reg().ReadValue(k, name, type, back), Success) << c.label;
    EXPECT_EQ(type, c.type) << c.label;
    EXPECT_EQ(back, c.data) << c.label;
  }
  // Reading into one buffer again and again (shorter after longer, and
  // back) leaves exactly each value's bytes.
  std::vector<std::uint8_t> reused;
  // The second round matters: it starts with the short first string right after the 513-byte value
  // has filled the buffer. Within a round, 512 bytes follow 1 MB.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      std::uint32_t type = 0;
      ASSERT_EQ(reg().ReadValue(k, Widen(c.label), type, reused), Success) << c.label;
      EXPECT_EQ(reused, c.data) << c.label;
    }
  }
  std::uint32_t type = 0;
  EXPECT_EQ(reg().ReadValue(k, L"no such value", type, reused), FileNotFound);
  // A failed read must empty the buffer, so that a caller cannot take the previous value's bytes
  // for this one's.
  EXPECT_TRUE(reused.empty());
}

// Enumerating with the data gives, value by value, what enumerating the
// names and reading each gives: also for a name or a value longer than
// the first try's buffers, into one reused buffer.
TEST_P(RegistryContract, EnumeratingWithDataGivesWhatReadingEachGives) {
  std::vector<TypedValue> cases = EveryType();
  cases.push_back({"", regtype::Sz, Sz(L"default")});
  // This must be a named variable that lives as long as the list, since the entry below keeps only
  // a pointer into it.
  const std::string longName(300, 'n');
  cases.push_back({longName.c_str(), regtype::Binary, std::vector<std::uint8_t>(700, 0x33)});
  RegHandle k = Create(L"EnumData");
  for (const auto& c : cases)
    ASSERT_EQ(reg().SetValue(k, Widen(c.label), c.type, c.data.data(), static_cast<std::uint32_t>(c.data.size())),
              Success)
        << c.label;
  std::vector<std::uint8_t> reused;
  std::size_t seen = 0;
  // The loop has no bound of its own: it ends at NoMoreItems, and another failure stops the test.
  for (std::uint32_t i = 0;; ++i) {
    std::wstring name, byName;
    std::uint32_t type = 0, typeByName = 0;
    // Starts as a failure value, so the Success expected below must have been written by the call.
    RegStatus read = -1;
    // Two results come back: the returned status tells whether there is a value at this index, and
    // the last argument tells how reading its data went.
    const RegStatus st = reg().EnumValueData(k, i, name, type, reused, read);
    // Comparing before the end check makes both enumerations finish at the same index.
    ASSERT_EQ(st, reg().EnumValue(k, i, byName)) << i;
    if (st == NoMoreItems) break;
    ASSERT_EQ(st, Success) << i;
    ++seen;
    EXPECT_EQ(name, byName) << i;
    std::vector<std::uint8_t> data;
    ASSERT_EQ(reg().ReadValue(k, name, typeByName, data), Success) << Narrow(name);
    EXPECT_EQ(read, Success) << Narrow(name);
    EXPECT_EQ(type, typeByName) << Narrow(name);
    EXPECT_EQ(reused, data) << Narrow(name);
  }
  // The 17 shared entries and the two added above make 19; fewer would mean a value was passed
  // over.
  EXPECT_EQ(seen, cases.size());
  // A handle that may only write values must be refused at index 0, although the key has values to
  // list.
  RegHandle setOnly = Open(L"EnumData", regaccess::SetValue);
  std::wstring name;
  std::uint32_t type = 0;
  RegStatus read = -1;
  EXPECT_EQ(reg().EnumValueData(setOnly, 0, name, type, reused, read), AccessDenied);
}

TEST_P(RegistryContract, UnterminatedStringKeepsItsBytesInTheFake) {
  if (GetParam().real) GTEST_SKIP() << "Wine adds the missing NUL to a REG_SZ (see the Wine notes)";
  RegHandle k = Create(L"Unterminated");
  const auto data = Sz(L"abc", false);
  // Six bytes are three UTF-16 units, just the letters with no room for a terminator. The stored
  // type must not cause one to be added on reading.
  ASSERT_EQ(reg().SetValue(k, L"s", regtype::Sz, data.data(), 6), Success);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> back;
  ASSERT_EQ(reg().ReadValue(k, L"s", type, back), Success);
  EXPECT_EQ(back, data);
}

TEST_P(RegistryContract, QueryValueSizeProtocol) {
  RegHandle k = Create(L"Sizes");
  const auto data = Sz(L"twelve chars");
  ASSERT_EQ(reg().SetValue(k, L"v", regtype::Sz, data.data(), static_cast<std::uint32_t>(data.size())), Success);
  std::uint32_t type = 0, size = 0;
  ASSERT_EQ(reg().QueryValue(k, L"v", &type, nullptr, &size), Success);
  EXPECT_EQ(size, data.size());
  EXPECT_EQ(type, regtype::Sz);
  std::uint8_t small[4];
  // The size goes both ways: in as the buffer's capacity, out as the bytes needed. It still holds
  // the full size from the call above, so it has to be set again, or the call would be told of
  // more room than the four bytes there are.
  size = sizeof small;
  EXPECT_EQ(reg().QueryValue(k, L"v", &type, small, &size), MoreData);
  EXPECT_EQ(size, data.size());
  EXPECT_EQ(reg().QueryValue(k, L"missing", &type, nullptr, &size), FileNotFound);
}

TEST_P(RegistryContract, DeleteValueAndTree) {
  RegHandle k = Create(L"Del\\A\\B\\C");
  const auto d = Dword(5);
  ASSERT_EQ(reg().SetValue(k, L"v", regtype::Dword, d.data(), 4), Success);
  EXPECT_EQ(reg().DeleteValue(k, L"v"), Success);
  EXPECT_EQ(reg().DeleteValue(k, L"v"), FileNotFound);
  Create(L"Del\\A\\Other");
  // The handles to C and Other are still open here, and the delete must succeed all the same.
  EXPECT_EQ(reg().DeleteTree(HKEY_CURRENT_USER_, At(L"Del\\A"), 0), Success);
  EXPECT_FALSE(Exists(HKEY_CURRENT_USER_, At(L"Del\\A")));
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER_, At(L"Del")));
  EXPECT_EQ(reg().DeleteTree(HKEY_CURRENT_USER_, At(L"Del\\A"), 0), FileNotFound);
}

TEST_P(RegistryContract, KeyInfoCountsMaximaAndLastWrite) {
  RegHandle k = Create(L"Info");
  Create(L"Info\\Short");
  Create(L"Info\\AVeryLongSubKeyName");
  const auto v = Sz(L"0123456789");
  ASSERT_EQ(reg().SetValue(k, L"LongerValueName", regtype::Sz, v.data(), static_cast<std::uint32_t>(v.size())), Success);
  // The default value counts as a value, though its empty name and three bytes raise neither
  // maximum.
  ASSERT_EQ(reg().SetValue(k, L"", regtype::Binary, v.data(), 3), Success);
  RegKeyInfo info;
  ASSERT_EQ(reg().QueryInfoKey(k, info), Success);
  EXPECT_EQ(info.subKeys, 2u);
  // Name lengths are in characters without a terminator: AVeryLongSubKeyName has 19 and
  // LongerValueName 15. The longest value data is in bytes.
  EXPECT_EQ(info.maxSubKeyLen, 19u);
  EXPECT_EQ(info.values, 2u);
  EXPECT_EQ(info.maxValueNameLen, 15u);
  EXPECT_EQ(info.maxValueLen, v.size());
  // The time is in 100-nanosecond units since 1601.
  EXPECT_GT(info.lastWriteTime, 116444736000000000ull);   // after 1970
  // Asked again after the key changed: the counts follow.
  const auto longer = Sz(L"0123456789abcdef");
  ASSERT_EQ(reg().SetValue(k, L"TheLongestValueName", regtype::Sz, longer.data(),
                           static_cast<std::uint32_t>(longer.size())),
            Success);
  ASSERT_EQ(reg().QueryInfoKey(k, info), Success);
  EXPECT_EQ(info.values, 3u);
  EXPECT_EQ(info.maxValueNameLen, 19u);
  EXPECT_EQ(info.maxValueLen, longer.size());
  // The new sub-key is made through a path and another handle, yet the handle opened at the start
  // must report it.
  Create(L"Info\\AnEvenLongerSubKeyName");
  ASSERT_EQ(reg().QueryInfoKey(k, info), Success);
  EXPECT_EQ(info.subKeys, 3u);
  EXPECT_EQ(info.maxSubKeyLen, 22u);
}

TEST_P(RegistryContract, ThirtyTwoBitViewLandsUnderWow6432Node) {
  // HKEY_LOCAL_MACHINE lies outside the scratch key, so the name borrows the last six characters
  // of the scratch name to set runs apart.
  const std::wstring name = L"HwContractView" + scratch().substr(scratch().size() - 6);
  const std::wstring path = L"SOFTWARE\\" + name;
  RegHandle h = 0;
  ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE_, path, regaccess::AllAccess | regaccess::Wow64_32Key, h), Success);
  reg().CloseKey(h);
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Wow6432Node\\" + name, regaccess::Wow64_64Key));
  // The native view must not show the key at its plain path, or the write would have landed in
  // both views.
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE_, path, regaccess::Wow64_64Key));
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE_, path, regaccess::Wow64_32Key));
  // The delete names the same view as the create. TearDown does not cover this key.
  EXPECT_EQ(reg().DeleteTree(HKEY_LOCAL_MACHINE_, path, regaccess::Wow64_32Key), Success);
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Wow6432Node\\" + name, regaccess::Wow64_64Key));
}

TEST_P(RegistryContract, HandleOfADeletedKeyFails) {
  RegHandle k = Create(L"Gone");
  EXPECT_EQ(reg().DeleteTree(HKEY_CURRENT_USER_, At(L"Gone"), 0), Success);
  std::uint32_t size = 0;
  // A live key without this value would answer FileNotFound, so the separate status tells a
  // deleted key from a missing value.
  EXPECT_EQ(reg().QueryValue(k, L"x", nullptr, nullptr, &size), KeyDeleted);
  const auto d = Dword(1);
  EXPECT_EQ(reg().SetValue(k, L"x", regtype::Dword, d.data(), 4), KeyDeleted);
}

TEST_P(RegistryContract, AccessRightsOfAHandleAreEnforced) {
  Create(L"Rights");
  RegHandle ro = Open(L"Rights", regaccess::Read);
  const auto d = Dword(1);
  EXPECT_EQ(reg().SetValue(ro, L"x", regtype::Dword, d.data(), 4), AccessDenied);
  RegHandle q = Open(L"Rights", regaccess::QueryValue);
  std::wstring name;
  // Rights has no sub-keys, so a handle with the right to enumerate would get NoMoreItems. The
  // refusal shows that rights are checked first.
  EXPECT_EQ(reg().EnumKey(q, 0, name), AccessDenied);
}

TEST_P(RegistryContract, LinksAreFollowedUnlessOpenedAsLinksAndNeverDeletedThrough) {
#if defined(_WIN32) && !defined(_WIN64)
  // The target below is made under HKLM\Software, which a 32-bit process
  // sees in Wow6432Node, while the link names the native path.
  GTEST_SKIP() << "64-bit build only";
#endif
  // The last eight characters fall within HwContract and its digits, so no backslash can slip into
  // the name.
  const std::wstring target = L"Software\\HwLinkTarget" + fScratch.substr(fScratch.size() - 8);
  RegHandle h = 0;
  ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE_, target + L"\\Sub", regaccess::AllAccess, h), Success);
  reg().CloseKey(h);
  // The key exists already as the parent of Sub; creating it again just opens it, to put a value
  // on it.
  ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE_, target, regaccess::AllAccess, h), Success);
  const auto v = Dword(7);
  reg().SetValue(h, L"v", regtype::Dword, v.data(), 4);
  reg().CloseKey(h);
  // The destructor removes the target even when a failed ASSERT leaves the test early.
  struct Cleanup {
    RegistryPort& r;
    std::wstring path;
    ~Cleanup() { r.DeleteTree(HKEY_LOCAL_MACHINE_, path, 0); }
  } cleanup{reg(), target};

  Create(L"Holder\\Plain");
  // A link stores the kernel's name for its target, in which \REGISTRY\MACHINE stands for
  // HKEY_LOCAL_MACHINE.
  ASSERT_EQ(MakeLink(reg(), HKEY_CURRENT_USER_, At(L"Holder\\Link"), L"\\REGISTRY\\MACHINE\\" + target), Success);
  // A plain open lands on the target, also with the link inside the path.
  RegHandle k = Open(L"Holder\\Link", regaccess::Read);
  std::uint32_t type = 0;
  EXPECT_EQ(reg().QueryValue(k, L"v", &type, nullptr, nullptr), Success);
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER_, At(L"Holder\\Link\\Sub")));
  // Opened as a link: the link's own value and nothing of the target.
  RegHandle l = 0;
  ASSERT_EQ(reg().OpenKeyEx(HKEY_CURRENT_USER_, At(L"Holder\\Link"), regoption::OpenLink, regaccess::Read, l), Success);
  // Opened without the Open helper, so it has to be recorded by hand for TearDown to close it.
  fOpen.push_back(l);
  EXPECT_EQ(reg().QueryValue(l, kSymbolicLinkValue, &type, nullptr, nullptr), Success);
  EXPECT_EQ(type, regtype::Link);
  // The link value counts among the key's values: the link search relies
  // on that to skip keys whose value names are all too short.
  RegKeyInfo linkInfo;
  ASSERT_EQ(reg().QueryInfoKey(l, linkInfo), Success);
  EXPECT_EQ(linkInfo.values, 1u);
  EXPECT_EQ(linkInfo.maxValueNameLen, 17u);
  // The value exists on the target, so not finding it shows that this handle stayed on the link.
  EXPECT_EQ(reg().QueryValue(l, L"v", &type, nullptr, nullptr), FileNotFound);
  // The parent lists it like any key; it cannot be made a second time.
  EXPECT_EQ(SubKeys(reg(), Open(L"Holder", regaccess::Read)), (std::vector<std::wstring>{L"Link", L"Plain"}));
  RegHandle again = 0;
  EXPECT_NE(reg().CreateKeyEx(HKEY_CURRENT_USER_, At(L"Holder\\Link"), regoption::CreateLink,
                              regaccess::AllAccess | regaccess::CreateLink, again),
            Success);

  EXPECT_TRUE(RegKeyIsLink(reg(), HKEY_CURRENT_USER_, At(L"Holder\\Link"), 0));
  EXPECT_FALSE(RegKeyIsLink(reg(), HKEY_CURRENT_USER_, At(L"Holder\\Plain"), 0));
  std::wstring found;
  EXPECT_EQ(FindLinkInTree(reg(), HKEY_CURRENT_USER_, At(L"Holder"), 0, found), Success);
  EXPECT_EQ(found, At(L"Holder\\Link"));
  // Finding no link is still Success; only the path tells the two apart. It holds the link found
  // before, so the search has to clear it.
  EXPECT_EQ(FindLinkInTree(reg(), HKEY_CURRENT_USER_, At(L"Holder\\Plain"), 0, found), Success);
  EXPECT_EQ(found, L"");
  // Deeper down, after a branch searched in full: the path is the link's.
  Create(L"Holder\\Plain\\A\\B");
  // The key C does not exist yet, so making the link has to create its parent too.
  ASSERT_EQ(MakeLink(reg(), HKEY_CURRENT_USER_, At(L"Holder\\Plain\\C\\Link"), L"\\REGISTRY\\MACHINE\\" + target),
            Success);
  // The start path ends in a backslash, which must not show up doubled in the path found.
  EXPECT_EQ(FindLinkInTree(reg(), HKEY_CURRENT_USER_, At(L"Holder\\Plain\\"), 0, found), Success);
  EXPECT_EQ(found, At(L"Holder\\Plain\\C\\Link"));
  // The remaining link sits in the sibling C, so a search that starts at A must not report it.
  EXPECT_EQ(FindLinkInTree(reg(), HKEY_CURRENT_USER_, At(L"Holder\\Plain\\A"), 0, found), Success);
  EXPECT_EQ(found, L"");

  // Deleting the tree takes the link with it and leaves the target whole.
  EXPECT_EQ(reg().DeleteTree(HKEY_CURRENT_USER_, At(L"Holder"), 0), Success);
  EXPECT_FALSE(Exists(HKEY_CURRENT_USER_, At(L"Holder")));
  // Both the target's sub-key and its value are checked, as a delete that followed a link could
  // take either.
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE_, target + L"\\Sub"));
  RegHandle t = 0;
  ASSERT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE_, target, regaccess::Read, t), Success);
  EXPECT_EQ(reg().QueryValue(t, L"v", &type, nullptr, nullptr), Success);
  reg().CloseKey(t);
}

}  // namespace hw::test
