#include "base/values/message_buffer.h"

#include <gtest/gtest.h>

#include <string.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/values/message_reader.h"
#include "base/values/message_size_counter.h"

namespace base {
namespace {

std::vector<uint8_t> Bytes(const MessageBuffer& buffer) {
  const uint8_t* start = reinterpret_cast<const uint8_t*>(buffer.header());
  return std::vector<uint8_t>(start, start + buffer.total_size());
}

// A view over hand-made bytes: a 4-byte header holding the payload size, then the payload.
std::vector<char> ViewBytes(const std::vector<uint8_t>& payload) {
  std::vector<char> bytes(4 + payload.size());
  const uint32_t size = static_cast<uint32_t>(payload.size());
  memcpy(bytes.data(), &size, 4);
  if (!payload.empty()) memcpy(bytes.data() + 4, payload.data(), payload.size());
  return bytes;
}

TEST(MessageBufferTest, UsageExample) {
  MessageBuffer message;
  message.WriteInt32(7);
  message.WriteString8("name");
  MessageReader reader(message);
  int32_t number = 0;
  std::string name;
  ASSERT_TRUE(reader.NextInt32(&number));
  ASSERT_TRUE(reader.NextString8(&name));
  EXPECT_EQ(number, 7);
  EXPECT_EQ(name, "name");
}

TEST(MessageBufferTest, ExactByteLayout) {
  MessageBuffer fresh;
  EXPECT_EQ(fresh.payload_size(), 0u);
  EXPECT_EQ(Bytes(fresh), (std::vector<uint8_t>{0, 0, 0, 0}));

  MessageBuffer message;
  message.WriteRawBytes("\xAB", 1);
  message.WriteInt16(0x0102);
  message.WriteString8("abcde");
  const char16_t units[] = {0x00E9, 0x0041, 0x263A};
  message.WriteString16(WideStringSpan(units, 3));
  message.WriteBlock("", 0);
  message.WriteInt64(-2);
  const std::vector<uint8_t> expected = {
      44,   0,    0,    0,                                               // payload size
      0xAB, 0,    0,    0,                                               // raw byte, zero padding
      2,    1,    0,    0,                                               // 16-bit value, padding
      5,    0,    0,    0,    'a',  'b',  'c',  'd',  'e',  0,    0, 0,  // 8-bit string
      3,    0,    0,    0,    0xE9, 0,    0x41, 0,    0x3A, 0x26, 0, 0,  // UTF-16 string
      0,    0,    0,    0,                                               // empty block
      0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                    // 64-bit -2
  };
  EXPECT_EQ(Bytes(message), expected);
}

TEST(MessageBufferTest, LargerHeaderIsRoundedAndZeroed) {
  MessageBuffer message(6);
  EXPECT_EQ(message.header_size(), 8u);
  message.WriteInt32(1);
  EXPECT_EQ(Bytes(message), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(MessageBufferTest, CapacityGrowth) {
  MessageBuffer message;
  std::vector<uint64_t> capacities = {message.capacity()};
  for (int i = 0; i < 20000; ++i) {
    message.WriteInt32(i);
    if (message.capacity() != capacities.back()) capacities.push_back(message.capacity());
    if (i == 15) {
      EXPECT_EQ(message.capacity(), 64u);  // 16 writes fill 64 bytes
    }
    if (i == 16) {
      EXPECT_EQ(message.capacity(), 128u);
    }
  }
  EXPECT_EQ(capacities, (std::vector<uint64_t>{64, 128, 256, 512, 1024, 2048, 4096, 8128, 16320,
                                               32704, 65472, 131008}));
  // A single large item goes straight to what it needs.
  MessageBuffer big;
  big.ReserveBytes(1000);
  EXPECT_EQ(big.capacity(), 1024u);
  MessageReader reader(message);
  for (int i = 0; i < 20000; ++i) {
    int32_t value = -1;
    ASSERT_TRUE(reader.NextInt32(&value));
    ASSERT_EQ(value, i);
  }
}

TEST(MessageBufferTest, CopiesAreOwnedAndSizedToThePayload) {
  MessageBuffer grown;
  for (int i = 0; i < 1001; ++i) grown.WriteInt32(i);  // capacity 4096, payload 4004
  ASSERT_EQ(grown.capacity(), 4096u);
  EXPECT_EQ(MessageBuffer(grown).capacity(), 4032u);
  MessageBuffer sized;
  ASSERT_EQ(sized.capacity(), 64u);
  for (int i = 0; i < 25; ++i) sized.WriteInt32(i);  // 100 bytes
  MessageBuffer copy(sized);
  EXPECT_EQ(copy.capacity(), 128u);
  EXPECT_EQ(Bytes(copy), Bytes(sized));
  copy.WriteInt32(25);  // appends after the copied payload
  EXPECT_EQ(copy.payload_size(), 104u);

  const std::vector<uint8_t> bytes = Bytes(sized);
  MessageBuffer view(bytes.data(), static_cast<int32_t>(bytes.size()));
  MessageBuffer owned(view);
  EXPECT_FALSE(owned.is_view());
  owned.WriteInt32(25);
  EXPECT_EQ(owned.payload_size(), 104u);
  MessageReader reader(owned);
  int32_t value = -1;
  for (int i = 0; i <= 25; ++i) {
    ASSERT_TRUE(reader.NextInt32(&value));
    EXPECT_EQ(value, i);
  }
}

TEST(MessageBufferTest, Assignment) {
  MessageBuffer source;
  source.WriteString8("hello");
  MessageBuffer target(12);
  target.WriteInt32(99);
  target = source;
  EXPECT_EQ(target.header_size(), 4u);
  EXPECT_EQ(Bytes(target), Bytes(source));
  MessageBuffer& alias = target;
  target = alias;
  EXPECT_EQ(Bytes(target), Bytes(source));

  const std::vector<uint8_t> bytes = Bytes(source);
  MessageBuffer view(bytes.data(), static_cast<int32_t>(bytes.size()));
  view = source;  // a view becomes an owned copy; the viewed bytes stay as they were
  EXPECT_FALSE(view.is_view());
  view.WriteInt32(1);
  EXPECT_EQ(bytes, Bytes(source));

  MessageBuffer empty_view(nullptr, 0);
  MessageBuffer from_empty(empty_view);
  EXPECT_EQ(from_empty.payload_size(), 0u);
  target = empty_view;
  EXPECT_EQ(target.payload_size(), 0u);
  target.WriteInt32(3);
  EXPECT_EQ(target.payload_size(), 4u);
}

// A large block released on a thread serves that thread's next large buffer, which keeps the
// capacity it asked for. Buffers of mixed sizes made, copied, assigned and released in turn keep
// their contents whichever blocks they get (a fresh thread starts with nothing kept).
TEST(MessageBufferTest, LargeBlocksAreReusedByTheirThread) {
  std::thread fresh([] {
    const char* block = nullptr;
    {
      MessageBuffer first;
      first.ReserveBytes(100000);
      block = first.header();
    }
    MessageBuffer second;
    ASSERT_TRUE(second.WriteString8(std::string(50000, 's')));
    EXPECT_EQ(second.header(), block);
    EXPECT_EQ(second.capacity(), 50048u);  // 4 + 50000, rounded up to 64: as without reuse

    std::vector<std::unique_ptr<MessageBuffer>> alive;
    for (size_t size : {65536, 20000, 200000, 70000, 2 << 20, 17000, 0, 65536, 300}) {
      SCOPED_TRACE(size);
      std::string bytes(size, '\0');
      for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 29 + size);
      auto buffer = std::make_unique<MessageBuffer>(size % 3 == 0 ? 4 : 12);
      ASSERT_TRUE(buffer->WriteString8(bytes));
      buffer->WriteInt32(-1);
      MessageBuffer copy(*buffer);
      MessageBuffer assigned;
      assigned = copy;
      for (const MessageBuffer* each : {buffer.get(), &copy, &assigned}) {
        MessageReader reader(*each);
        std::string text;
        int32_t end = 0;
        ASSERT_TRUE(reader.NextString8(&text));
        ASSERT_TRUE(reader.NextInt32(&end));
        EXPECT_TRUE(text == bytes);
        EXPECT_EQ(end, -1);
      }
      alive.push_back(std::move(buffer));
      // Two stay alive at a time, so that releases and reuses interleave.
      if (alive.size() > 2) alive.erase(alive.begin());
    }
  });
  fresh.join();
}

// Blocks above 512 KiB are kept for the whole process: one released on a thread serves another
// thread's buffer, which can take a kept block whole before it is written, so that writing a
// payload of that size does not move it. Without a kept block large enough nothing changes.
constexpr uint64_t kLarge = 3 << 20;

TEST(MessageBufferTest, LargeBlocksAreKeptForEveryThread) {
  std::thread([] {
    MessageBuffer made;
    made.ReserveBytes(kLarge);
  }).join();
  std::thread([] {
    MessageBuffer buffer;
    buffer.WriteInt32(5);
    ASSERT_TRUE(buffer.ReserveFromSpareBlocks(kLarge));
    EXPECT_GE(buffer.capacity(), kLarge);
    const char* block = buffer.header();
    ASSERT_TRUE(buffer.WriteRawBytes(std::string(kLarge - 4, 'x').data(), kLarge - 4));
    EXPECT_EQ(buffer.header(), block);
    MessageReader reader(buffer);
    int32_t first = 0;
    ASSERT_TRUE(reader.NextInt32(&first));
    EXPECT_EQ(first, 5);

    MessageBuffer other;
    other.WriteInt32(6);
    const uint64_t capacity = other.capacity();
    EXPECT_FALSE(other.ReserveFromSpareBlocks(uint64_t{90} << 20));
    EXPECT_EQ(other.capacity(), capacity);
    EXPECT_EQ(other.payload_size(), 4u);
  }).join();
}

// Blocks of 1 to 16 KiB are kept for the whole process too: a message made on one thread and
// released on another (a channel's reader and its handler) leaves its block to the next buffer of
// that size on any thread, which keeps the capacity it asked for.
TEST(MessageBufferTest, MediumBlocksAreKeptForEveryThread) {
  const char* block = nullptr;
  std::thread([&] {
    MessageBuffer made;
    made.ReserveBytes(3300);
    block = made.header();
  }).join();
  std::thread([&] {
    MessageBuffer buffer;
    buffer.WriteInt32(9);
    ASSERT_TRUE(buffer.WriteString8(std::string(3288, 'm')));
    EXPECT_EQ(buffer.header(), block);
    EXPECT_EQ(buffer.capacity(), 3328u);  // 3296 rounded up to 64: as without reuse
    MessageReader reader(buffer);
    int32_t first = 0;
    std::string text;
    ASSERT_TRUE(reader.NextInt32(&first));
    ASSERT_TRUE(reader.NextString8(&text));
    EXPECT_EQ(first, 9);
    EXPECT_EQ(text, std::string(3288, 'm'));
  }).join();
}

TEST(MessageBufferTest, ViewValidation) {
  struct Case {
    uint32_t size_word;
    int32_t length;
    uint64_t header_size;  // 0: empty view
  } cases[] = {
      {4, 8, 4},  // 4-byte header, 4-byte payload
      {8, 8, 0},  // nothing left for a header
      {5, 8, 0},  // header of 3 bytes
      {9, 8, 0},  // size word larger than the bytes
      {0, 8, 8},  // 8-byte header, no payload
      {0, 3, 0},  // too short for a size word
      {0xFFFFFFFC, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size_word);
    char bytes[8] = {};
    memcpy(bytes, &c.size_word, 4);
    MessageBuffer view(bytes, c.length);
    EXPECT_TRUE(view.is_view());
    EXPECT_EQ(view.header_size(), c.header_size);
    EXPECT_EQ(view.header() == nullptr, c.header_size == 0);
    MessageReader reader(view);
    bool flag;
    EXPECT_EQ(reader.NextBool(&flag), c.header_size == 4);
  }
}

TEST(MessageBufferDeathTest, ViewsAreReadOnly) {
  char bytes[8] = {4, 0, 0, 0, 1, 0, 0, 0};
  MessageBuffer view(bytes, 8);
  EXPECT_DEATH(view.WriteInt32(1), "read-only");
}

TEST(MessageReaderTest, ScalarsRoundTrip) {
  MessageBuffer message;
  message.WriteInt32(1);
  message.WriteInt32(0);
  message.WriteInt16(-3);
  message.WriteFloat64(2.5);
  message.WriteInt64(std::numeric_limits<int64_t>::min());
  message.WriteInt64(-7);
  MessageReader reader(message);
  bool yes = false, no = true;
  int16_t small = 0;
  double number = 0;
  int64_t wide = 0;
  int32_t narrowed = 0;
  EXPECT_TRUE(reader.NextBool(&yes));
  EXPECT_TRUE(reader.NextBool(&no));
  EXPECT_TRUE(reader.NextInt16(&small));
  EXPECT_TRUE(reader.NextFloat64(&number));
  EXPECT_TRUE(reader.NextInt64(&wide));
  EXPECT_TRUE(reader.NextNarrowedInt64(&narrowed));
  EXPECT_TRUE(yes);
  EXPECT_FALSE(no);
  EXPECT_EQ(small, -3);
  EXPECT_EQ(number, 2.5);
  EXPECT_EQ(wide, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(narrowed, -7);
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_FALSE(reader.NextInt32(&narrowed));
}

TEST(MessageReaderTest, NarrowedReadFailsOutOfRangeAndEveryLaterReadFails) {
  for (int64_t out_of_range : {int64_t{1} << 31, -(int64_t{1} << 31) - 1}) {
    MessageBuffer message;
    message.WriteInt64(out_of_range);
    message.WriteInt32(5);
    MessageReader reader(message);
    int32_t value = 42;
    EXPECT_FALSE(reader.NextNarrowedInt64(&value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(reader.NextInt32(&value));  // the 5 is there, but the reader gave up
  }
  MessageBuffer edges;
  edges.WriteInt64(std::numeric_limits<int32_t>::max());
  edges.WriteInt64(std::numeric_limits<int32_t>::min());
  MessageReader reader(edges);
  int32_t value = 0;
  EXPECT_TRUE(reader.NextNarrowedInt64(&value));
  EXPECT_EQ(value, std::numeric_limits<int32_t>::max());
  EXPECT_TRUE(reader.NextNarrowedInt64(&value));
  EXPECT_EQ(value, std::numeric_limits<int32_t>::min());
}

TEST(MessageReaderTest, StringsAndBlocks) {
  MessageBuffer message;
  message.WriteString8("");
  EXPECT_EQ(message.payload_size(), 4u);
  message.WriteString16(u"h\u00E9");
  message.WriteBlock("xyz", 3);
  EXPECT_FALSE(message.WriteBlock("x", -1));
  MessageReader reader(message);
  std::string empty = "junk";
  std::u16string wide;
  const char* data = nullptr;
  int32_t length = 0;
  EXPECT_TRUE(reader.NextString8(&empty));
  EXPECT_EQ(empty, "");
  EXPECT_TRUE(reader.NextString16(&wide));
  EXPECT_EQ(wide, u"h\u00E9");
  EXPECT_TRUE(reader.NextBlock(&data, &length));
  EXPECT_EQ(std::string(data, length), "xyz");
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(MessageReaderTest, LengthsBeyondThePayloadFail) {
  // A string announcing 100 bytes where 4 remain.
  const std::vector<char> long_string = ViewBytes({100, 0, 0, 0, 'a', 'b', 'c', 'd'});
  MessageBuffer view(long_string.data(), static_cast<int32_t>(long_string.size()));
  MessageReader reader(view);
  std::string text = "kept";
  EXPECT_FALSE(reader.NextString8(&text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(reader.read_offset(), reader.end_offset());

  // A block announcing -1 bytes: the length is reported, the pointer stays null.
  const std::vector<char> negative = ViewBytes({0xFF, 0xFF, 0xFF, 0xFF});
  MessageBuffer negative_view(negative.data(), static_cast<int32_t>(negative.size()));
  MessageReader block_reader(negative_view);
  const char* data = "x";
  int32_t length = 0;
  EXPECT_FALSE(block_reader.NextBlock(&data, &length));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, -1);

  // A 5-byte string that ends the 9-byte payload: read, and the reader is at the end.
  const std::vector<char> tight = ViewBytes({5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'});
  MessageBuffer tight_view(tight.data(), static_cast<int32_t>(tight.size()));
  MessageReader tight_reader(tight_view);
  EXPECT_TRUE(tight_reader.NextString8(&text));
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(tight_reader.remaining(), 0u);

  // A bool in a 1-byte remainder is read; a 16-bit value needs 2 bytes.
  const std::vector<char> one = ViewBytes({1});
  MessageBuffer one_view(one.data(), static_cast<int32_t>(one.size()));
  MessageReader one_reader(one_view);
  bool flag = false;
  EXPECT_TRUE(one_reader.NextBool(&flag));
  EXPECT_TRUE(flag);
  MessageReader short_reader(one_view);
  int16_t small;
  EXPECT_FALSE(short_reader.NextInt16(&small));
}

TEST(MessageReaderTest, HugeUnitCountsFail) {
  MessageBuffer message;
  message.WriteInt32(1 << 30);
  message.WriteInt32(0);
  MessageReader reader(message);
  std::u16string text;
  EXPECT_FALSE(reader.NextString16(&text));
  MessageReader direct(message);
  const char16_t* units = nullptr;
  EXPECT_FALSE(direct.NextUnits16(1 << 30, &units));
  EXPECT_FALSE(direct.NextUnits16(-1, &units));
  const char* raw = nullptr;
  MessageReader negative(message);
  EXPECT_FALSE(negative.NextRawBytes(-4, &raw));
}

TEST(MessageSizeCounterTest, MatchesWhatTheWritesTake) {
  MessageSizeCounter counter;
  MessageBuffer message;
  EXPECT_EQ(counter.CountInt32(), 4u);
  message.WriteInt32(1);
  EXPECT_EQ(counter.CountInt64(), 8u);
  message.WriteFloat64(1);
  EXPECT_EQ(counter.CountString8(5), 12u);
  message.WriteString8("abcde");
  EXPECT_EQ(counter.CountString16(3), 12u);
  message.WriteString16(u"abc");
  EXPECT_EQ(counter.CountBlock(0), 4u);
  message.WriteBlock("", 0);
  EXPECT_EQ(counter.CountRawBytes(1), 4u);
  message.WriteRawBytes("x", 1);
  EXPECT_EQ(counter.total(), message.payload_size());
  EXPECT_EQ(counter.CountString16(1 << 30), 4u + (uint64_t{1} << 31));
}

TEST(MessageSizeCounterDeathTest, NegativeBlockTraps) {
  MessageSizeCounter counter;
  EXPECT_DEATH(counter.CountBlock(-1), "negative block length");
}

}  // namespace
}  // namespace base
