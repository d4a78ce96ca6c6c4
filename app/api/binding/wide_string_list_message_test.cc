#include "app/api/binding/wide_string_list_message.h"

#include <gtest/gtest.h>

#include "base/values/message_reader.h"

namespace app {
namespace {

TEST(WideStringListMessageTest, ACountThenEachTextReadsBack) {
  const std::vector<std::vector<std::u16string>> kLists = {
      {},
      {u""},
      {u"a", u"bc", u"d\u00e9f", std::u16string(u"n\0l", 3)},
  };
  for (const auto& list : kLists) {
    SCOPED_TRACE(list.size());
    base::MessageBuffer buffer;
    buffer.WriteInt32(-5);  // something before the list
    ASSERT_TRUE(WriteWideStringList(&buffer, list));
    EXPECT_EQ(buffer.payload_size() % 4, 0u);
    base::MessageReader reader(buffer);
    int32_t before = 0;
    int32_t count = -1;
    ASSERT_TRUE(reader.NextInt32(&before));
    ASSERT_TRUE(reader.NextInt32(&count));
    ASSERT_EQ(count, static_cast<int32_t>(list.size()));
    for (const std::u16string& expected : list) {
      std::u16string text;
      ASSERT_TRUE(reader.NextString16(&text));
      EXPECT_EQ(text, expected);
    }
    int32_t extra = 0;
    EXPECT_FALSE(reader.NextInt32(&extra));  // nothing more
  }
}

}  // namespace
}  // namespace app
