// Text buffers: a forward buffer appends, a backward buffer prepends, both grow by doubling and
// keep their characters in reading order across growth.

#include "engine/editing/iterators/text_buffers.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(TextBufferTest, ForwardAppendsAndBackwardPrepends) {
  ForwardTextBuffer forward;
  forward.AppendUnits(u"hello ", 6);
  forward.AppendUnits(u"world", 5);
  EXPECT_EQ(forward.Text(), u"hello world");
  EXPECT_EQ(forward.Storage()[0], u'h');

  BackwardTextBuffer backward;
  backward.AppendUnits(u"world", 5);
  backward.AppendUnits(u"hello ", 6);
  EXPECT_EQ(backward.Text(), u"hello world");
  EXPECT_EQ(backward.Capacity(), 1024u);
  EXPECT_EQ(backward.Storage()[1023], u'd');
  EXPECT_EQ(backward.Storage()[1024 - 12], 0);
}

// 1500 characters read backwards in chunks of 7 end up in reading order at the end of a storage
// grown past the inline room; the slots in front of them are zero.
TEST(TextBufferTest, BackwardBufferKeepsReadingOrderAcrossGrowth) {
  std::u16string text;
  for (int i = 0; i < 1500; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
  BackwardTextBuffer buffer;
  for (size_t end = text.size(); end > 0;) {
    const size_t start = end >= 7 ? end - 7 : 0;
    buffer.AppendUnits(text.data() + start, static_cast<uint32_t>(end - start));
    end = start;
  }
  EXPECT_EQ(buffer.Size(), 1500u);
  EXPECT_GE(buffer.Capacity(), 2048u);
  EXPECT_FALSE(buffer.IsInline());
  EXPECT_EQ(buffer.Text(), text);
  EXPECT_EQ(std::u16string_view(buffer.Storage() + buffer.Capacity() - 1500, 1500), text);
  for (uint32_t i = 0; i < buffer.Capacity() - 1500; ++i) ASSERT_EQ(buffer.Storage()[i], 0) << i;
}

// Growth takes the largest of the demand, 4 and twice the capacity; a pointer into the old
// storage follows its slot.
TEST(TextBufferTest, GrowthDoublesAndKeepsPointers) {
  ForwardTextBuffer buffer;
  buffer.AppendUnits(u"abc", 3);
  buffer.Grow(1025);
  EXPECT_EQ(buffer.Capacity(), 2048u);
  EXPECT_EQ(buffer.Text(), u"abc");
  buffer.Grow(5000);
  EXPECT_EQ(buffer.Capacity(), 5000u);
  char16_t outside = 0;
  EXPECT_EQ(buffer.GrowKeepingPointer(5001, &outside), &outside);
  char16_t* second = const_cast<char16_t*>(buffer.Storage()) + 1;
  char16_t* moved = buffer.GrowKeepingPointer(20001, second);
  EXPECT_EQ(buffer.Capacity(), 20001u);
  EXPECT_EQ(moved, buffer.Storage() + 1);
  EXPECT_EQ(*moved, u'b');
  buffer.ReserveCapacity(10);  // never shrinks
  EXPECT_EQ(buffer.Capacity(), 20001u);
}

}  // namespace
}  // namespace engine
