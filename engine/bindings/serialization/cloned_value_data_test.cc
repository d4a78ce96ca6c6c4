/*
 * Checks the cloned value record through its byte and string forms, its reference count and its
 * external-memory accounting. RecordOf adopts raw bytes as they are, odd sizes included, while
 * CreateFromBytes swaps pairs on the way in, so the tests can start from either side. DataOf shows
 * the stored order, which the expectations set against the big-endian wire order. The memory test
 * alone needs a script engine instance and therefore runs on BindingTest.
 */
#include "engine/bindings/serialization/cloned_value_data.h"

#include <gtest/gtest.h>

#include <string.h>

#include <thread>
#include <vector>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {
namespace {

std::vector<uint8_t> DataOf(const ClonedValueData& data) {
  return std::vector<uint8_t>(data.data(), data.data() + data.data_size());
}

// A record holding exactly `bytes`, as the serializer leaves it.
PlainRefPointer<ClonedValueData> RecordOf(const std::vector<uint8_t>& bytes) {
  // Adopt takes the block over and the record later frees it, so it must come from the buffer
  // partition and must not be freed here.
  auto* block =
      static_cast<uint8_t*>(runtime_base::PartitionedAllocator::AllocateBuffer(bytes.size()));
  memcpy(block, bytes.data(), bytes.size());
  return ClonedValueData::Adopt(block, bytes.size());
}

TEST(ClonedValueDataTest, OddByteCountsLoseOrGainTheirLastByte) {
  const uint8_t five[] = {1, 2, 3, 4, 5};
  PlainRefPointer<ClonedValueData> from_bytes = ClonedValueData::CreateFromBytes(five, 5);
  // The pairs 1, 2 and 3, 4 are swapped; 5 has no partner and is dropped.
  EXPECT_EQ(DataOf(*from_bytes), (std::vector<uint8_t>{2, 1, 4, 3}));

  PlainRefPointer<ClonedValueData> record = RecordOf({1, 2, 3, 4, 5});
  std::vector<uint8_t> wire;
  record->ToWireBytes(&wire);
  // Five bytes make (5 + 1) / 2 = 3 units, 0x0201, 0x0403 and 0x0005; written big-endian, the last
  // becomes 0, 5.
  EXPECT_EQ(wire, (std::vector<uint8_t>{2, 1, 4, 3, 0, 5}));
  // Read back, the padding stays as a zero byte after the data.
  EXPECT_EQ(DataOf(*ClonedValueData::CreateFromBytes(wire.data(), wire.size())),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));

  RefString text = record->ToWireString();
  ASSERT_EQ(text.Length(), 3u);
  EXPECT_EQ(text[0], 0x0201);
  EXPECT_EQ(text[2], 0x0005);  // the last unit's high byte is 0
}

TEST(ClonedValueDataTest, WireBytesRoundTripAtEveryLength) {
  // Lengths around the 32-byte step of the shuffled swap, and its tail.
  for (size_t length : {0u, 1u, 2u, 30u, 31u, 32u, 33u, 34u, 63u, 64u, 66u, 1001u}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> bytes(length);
    // Neighbouring bytes differ by 7 modulo 256, so a pair left unswapped cannot pass.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    PlainRefPointer<ClonedValueData> data = ClonedValueData::CreateFromBytes(bytes.data(), length);
    ASSERT_EQ(data->data_size(), length & ~size_t{1});
    for (size_t i = 0; i + 1 < length; i += 2) {
      ASSERT_EQ(data->data()[i], bytes[i + 1]);
      ASSERT_EQ(data->data()[i + 1], bytes[i]);
    }
    std::vector<uint8_t> wire;
    data->ToWireBytes(&wire);
    // Clearing the lowest bit rounds down to even, 33 to 32 and 1 to 0, which drops the same byte
    // the record dropped.
    bytes.resize(length & ~size_t{1});
    EXPECT_EQ(wire, bytes);
    // The wire string holds the record's units as they are.
    PlainRefPointer<ClonedValueData> again =
        ClonedValueData::CreateFromWireString(data->ToWireString());
    EXPECT_EQ(DataOf(*again), DataOf(*data));
  }
}

TEST(ClonedValueDataTest, EmptyInputsGiveEmptyRecords) {
  const uint8_t one[] = {9};
  EXPECT_EQ(ClonedValueData::CreateFromBytes(nullptr, 0)->data_size(), 0u);
  EXPECT_EQ(ClonedValueData::CreateFromBytes(one, 1)->data_size(), 0u);
  PlainRefPointer<ClonedValueData> empty = ClonedValueData::CreateEmpty();
  // Starts non-empty to show that ToWireBytes replaces old contents and does not append.
  std::vector<uint8_t> wire = {1, 2};
  empty->ToWireBytes(&wire);
  EXPECT_TRUE(wire.empty());
  EXPECT_EQ(empty->ToWireString().Length(), 0u);
  EXPECT_EQ(empty->count(), 1);
}

TEST(ClonedValueDataTest, TheLastReleaseOnAnotherThreadDestroysTheRecord) {
  PlainRefPointer<ClonedValueData> data = RecordOf({1, 2, 3});
  ClonedValueData* raw = data.get();
  raw->AddRef();
  EXPECT_EQ(raw->count(), 2);
  // Dropping the handle takes the count from 2 to 1, so the thread's Release is the last one and
  // raw must not be used after it.
  data = PlainRefPointer<ClonedValueData>();
  EXPECT_EQ(raw->count(), 1);
  std::thread releaser([raw] { raw->Release(); });
  releaser.join();
}

using ClonedValueMemoryTest = BindingTest;

TEST_F(ClonedValueMemoryTest, ExternalMemoryIsCountedOnce) {
  PlainRefPointer<ClonedValueData> data = RecordOf(std::vector<uint8_t>(1000, 1));
  // Adjusting by 0 changes nothing and returns the current total.
  int64_t before = isolate()->AdjustAmountOfExternalAllocatedMemory(0);
  data->UnregisterExternalMemory();  // not counted: nothing changes
  EXPECT_EQ(isolate()->AdjustAmountOfExternalAllocatedMemory(0), before);
  data->RegisterExternalMemory(isolate());
  data->RegisterExternalMemory(isolate());
  EXPECT_TRUE(data->external_memory_registered());
  EXPECT_EQ(isolate()->AdjustAmountOfExternalAllocatedMemory(0), before + 1000);
  data->UnregisterExternalMemory();
  data->UnregisterExternalMemory();
  EXPECT_EQ(isolate()->AdjustAmountOfExternalAllocatedMemory(0), before);

  // A record destroyed while counted gives its amount back.
  data->RegisterExternalMemory(isolate());
  data = PlainRefPointer<ClonedValueData>();
  EXPECT_EQ(isolate()->AdjustAmountOfExternalAllocatedMemory(0), before);
}

}  // namespace
}  // namespace engine
