#include "win/version_block.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace win {
namespace {

TEST(VersionBlockTest, QueriesStayInsideTheBlock) {
  VersionBlockDescription description;
  description.translations.push_back({0x0409, 1200});
  description.tables.push_back({0x0409, 1200, {{u"Name", u"value"}}});
  std::vector<uint8_t> block = BuildVersionBlock(description);
  const void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(
      FindVersionBlockValue(block.data(), u"\\StringFileInfo\\040904B0\\name", &value, &length));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"value");
  EXPECT_EQ(length, 6u);  // units with the NUL
  // A child that claims to be longer than its parent ends the walk. The root's header, key and
  // fixed information take 92 bytes; the StringFileInfo node follows.
  std::vector<uint8_t> lying = block;
  uint16_t root_length = 0;
  memcpy(&root_length, lying.data(), 2);
  const uint16_t bad = static_cast<uint16_t>(root_length + 100);
  memcpy(lying.data() + 92, &bad, 2);
  EXPECT_FALSE(
      FindVersionBlockValue(lying.data(), u"\\StringFileInfo\\040904b0\\Name", &value, &length));
}

}  // namespace
}  // namespace win
