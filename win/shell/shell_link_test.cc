#include "win/shell/shell_link.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace win {
namespace {

ShellLinkData Sample() {
  ShellLinkData link;
  link.target = u"/opt/kiln/kiln";
  link.description = u"Kiln";
  link.relative_path = u"../kiln";
  link.working_directory = u"/tmp";
  link.arguments = u"--a=1";
  link.icon_location = u"/opt/kiln/kiln.ico";
  link.icon_index = -2;
  link.show_command = 3;
  link.hotkey = 0x0241;
  link.properties.push_back({kPkeyAppUserModelId, kVtLpwstr, u"Kiln.App", false});
  link.properties.push_back({{{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, 9}, kVtBool, u"", true});
  link.properties.push_back({kPkeyAppUserModelIsDualMode, kVtBool, u"", false});
  return link;
}

void ExpectSame(const ShellLinkData& a, const ShellLinkData& b) {
  EXPECT_EQ(a.target, b.target);
  EXPECT_EQ(a.description, b.description);
  EXPECT_EQ(a.relative_path, b.relative_path);
  EXPECT_EQ(a.working_directory, b.working_directory);
  EXPECT_EQ(a.arguments, b.arguments);
  EXPECT_EQ(a.icon_location, b.icon_location);
  EXPECT_EQ(a.icon_index, b.icon_index);
  EXPECT_EQ(a.show_command, b.show_command);
  EXPECT_EQ(a.hotkey, b.hotkey);
  ASSERT_EQ(a.properties.size(), b.properties.size());
  for (size_t i = 0; i < a.properties.size(); ++i) {
    EXPECT_TRUE(IsEqualPropertyKey(a.properties[i].key, b.properties[i].key));
    EXPECT_EQ(a.properties[i].type, b.properties[i].type);
    EXPECT_EQ(a.properties[i].text, b.properties[i].text);
    EXPECT_EQ(a.properties[i].boolean, b.properties[i].boolean);
  }
}

TEST(ShellLinkFormatTest, RoundTripAndHeader) {
  const std::vector<uint8_t> bytes = SerializeShellLink(Sample());
  uint32_t header_size;
  std::memcpy(&header_size, bytes.data(), 4);
  EXPECT_EQ(header_size, 0x4Cu);
  GUID clsid;
  std::memcpy(&clsid, bytes.data() + 4, 16);
  EXPECT_TRUE(IsEqualGUID(clsid, kClsidShellLink));
  ShellLinkData read;
  ASSERT_TRUE(ParseShellLink(bytes.data(), bytes.size(), &read));
  // Properties come back grouped by format id: the app-model ones first, as first written.
  ShellLinkData expected = Sample();
  std::swap(expected.properties[1], expected.properties[2]);
  ExpectSame(read, expected);

  ShellLinkData empty;
  const std::vector<uint8_t> minimal = SerializeShellLink(empty);
  EXPECT_EQ(minimal.size(), 0x4Cu + 4);  // the header and the terminal block
  ASSERT_TRUE(ParseShellLink(minimal.data(), minimal.size(), &read));
  EXPECT_EQ(read.target, u"");
}

TEST(ShellLinkFormatTest, TruncatedAndLyingFilesAreRefused) {
  const std::vector<uint8_t> bytes = SerializeShellLink(Sample());
  ShellLinkData read;
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);  // exactly this long
    EXPECT_FALSE(ParseShellLink(cut.data(), cut.size(), &read)) << length;
  }
  // A string count beyond the end.
  ShellLinkData described;
  described.description = u"abc";
  std::vector<uint8_t> lying = SerializeShellLink(described);
  lying[0x4C] = 0xFF;
  lying[0x4D] = 0x7F;
  EXPECT_FALSE(ParseShellLink(lying.data(), lying.size(), &read));
  // An extra-data block that claims more bytes than there are.
  std::vector<uint8_t> block = SerializeShellLink(ShellLinkData{});
  block.resize(block.size() - 4);
  const uint32_t claims[2] = {0x1000, 0xA0000003};
  block.insert(block.end(), reinterpret_cast<const uint8_t*>(claims),
               reinterpret_cast<const uint8_t*>(claims) + 8);
  EXPECT_FALSE(ParseShellLink(block.data(), block.size(), &read));
  // Not a link at all.
  const uint8_t text[] = "plain text that is not a link at all, long enough for a header...";
  EXPECT_FALSE(ParseShellLink(text, sizeof(text), &read));
}

TEST(ShellLinkObjectTest, InterfacesShareOneObject) {
  IShellLinkW* link = nullptr;
  ASSERT_EQ(CoCreateInstance(kClsidShellLink, nullptr, kClsctxInprocServer, kIidIShellLinkW,
                             reinterpret_cast<void**>(&link)),
            kSOk);
  IPropertyStore* store = nullptr;
  ASSERT_EQ(link->QueryInterface(kIidIPropertyStore, reinterpret_cast<void**>(&store)), kSOk);
  PROPVARIANT value = {};
  value.vt = kVtLpwstr;
  value.pwszVal = const_cast<char16_t*>(u"Id");
  ASSERT_EQ(store->SetValue(kPkeyAppUserModelId, value), kSOk);
  value.vt = 3;  // an integer type: not kept in shortcuts
  EXPECT_EQ(store->SetValue(kPkeyAppUserModelIsDualMode, value), kEInvalidArg);
  DWORD count = 0;
  store->GetCount(&count);
  EXPECT_EQ(count, 1u);
  PROPVARIANT read;
  ASSERT_EQ(store->GetValue(kPkeyAppUserModelId, &read), kSOk);
  EXPECT_EQ(std::u16string(read.pwszVal), u"Id");
  PropVariantClear(&read);
  ASSERT_EQ(store->GetValue(kPkeyAppUserModelIsDualMode, &read), kSOk);
  EXPECT_EQ(read.vt, kVtEmpty);
  char16_t path[4];
  EXPECT_EQ(link->GetPath(path, 4, nullptr, 0), kSFalse);  // no target yet
  link->SetPath(u"/a/long/path");
  EXPECT_EQ(link->GetPath(path, 4, nullptr, 0), kSOk);
  EXPECT_EQ(std::u16string(path), u"/a/");  // cut to the buffer
  void* unknown = nullptr;
  EXPECT_EQ(link->QueryInterface(kIidIUnknown, &unknown), kSOk);
  EXPECT_EQ(unknown, static_cast<void*>(link));
  link->Release();
  store->Release();
  EXPECT_EQ(link->Release(), 0u);
  const CLSID other = {1, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
  EXPECT_EQ(CoCreateInstance(other, nullptr, kClsctxAll, kIidIUnknown, &unknown),
            kRegdbEClassNotReg);
}

}  // namespace
}  // namespace win
