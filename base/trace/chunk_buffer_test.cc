/*
 * Exercises both buffers by taking chunks, filling them with numbered events and putting them
 * back, then checks handles, drain order and exhaustion. Further tests work on single chunks, for
 * memory estimates that are kept between calls and for what a reset leaves behind. Sequence
 * numbers start at 1 in each buffer, so the expected values follow directly from the order of the
 * takes.
 */
#include "base/trace/chunk_buffer.h"

#include <vector>

#include "base/trace/trace_category.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// Gives event i the timestamp i, so a test can tell which event a handle led to.
void FillEvents(EventChunk* chunk, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    chunk->NextSlot()->Initialize(1, static_cast<int64_t>(i), 0, 'I',
                                  TraceCategoryAt(kCategoryIndexBuiltInOther), "e", nullptr, 0, 0,
                                  0, nullptr, nullptr, nullptr, nullptr, 0);
  }
}

TEST(ChunkBufferTest, GrowingBufferNeverRefusesAndReportsExhaustion) {
  GrowingChunkBuffer buffer(2);
  std::vector<uint32_t> sequences;
  std::vector<std::unique_ptr<EventChunk>> chunks;
  for (int i = 0; i < 3; ++i) {
    uint64_t index = 99;
    chunks.push_back(buffer.TakeChunk(&index));
    EXPECT_EQ(index, static_cast<uint64_t>(i));
    sequences.push_back(chunks.back()->sequence());
    // The second take reaches the limit of 2; the third is still served.
    EXPECT_EQ(buffer.IsExhausted(), i >= 1);
  }
  EXPECT_EQ(sequences, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(buffer.in_flight(), 3u);
  // Two chunks of 64 events each.
  EXPECT_EQ(buffer.EventCapacity(), 128u);

  FillEvents(chunks[1].get(), 3);
  // Sequence 2, slot 1, event 2: the third event of the second chunk.
  const RecordedEventHandle handle = RecordedEventHandle::Make(2, 1, 2);
  EXPECT_EQ(buffer.FindEvent(handle), nullptr);  // handed out
  buffer.PutChunk(1, std::move(chunks[1]));
  ASSERT_NE(buffer.FindEvent(handle), nullptr);
  EXPECT_EQ(buffer.FindEvent(handle)->timestamp(), 2);
  EXPECT_EQ(buffer.FindEvent(RecordedEventHandle::Make(3, 1, 2)), nullptr);  // wrong sequence
  EXPECT_EQ(buffer.FindEvent(RecordedEventHandle::Make(2, 7, 2)), nullptr);  // beyond the slots

  buffer.PutChunk(2, std::move(chunks[2]));
  EXPECT_EQ(buffer.NextChunkToDrain()->sequence(), 2u);  // slot 0 is still handed out
  EXPECT_EQ(buffer.NextChunkToDrain()->sequence(), 3u);
  EXPECT_EQ(buffer.NextChunkToDrain(), nullptr);
}

TEST(ChunkBufferTest, HandlesAboveChunkIndex65535FindTheirEvent) {
  GrowingChunkBuffer buffer(70000);
  uint64_t index = 0;
  // Takes slots 0 to 65536, so the next index is 65537, which 16 bits would cut to 1.
  for (int i = 0; i < 65537; ++i) buffer.TakeChunk(&index);  // handed out and dropped
  std::unique_ptr<EventChunk> chunk = buffer.TakeChunk(&index);
  ASSERT_EQ(index, 65537u);
  FillEvents(chunk.get(), 64);
  const RecordedEventHandle handle = RecordedEventHandle::Make(chunk->sequence(), index, 63);
  EXPECT_EQ(handle.chunk_index(), 65537u);
  EXPECT_EQ(handle.event_index(), 63u);
  EXPECT_EQ(handle.sequence(), 65538u);
  buffer.PutChunk(index, std::move(chunk));
  ASSERT_NE(buffer.FindEvent(handle), nullptr);
  EXPECT_EQ(buffer.FindEvent(handle)->timestamp(), 63);

  // The largest 26-bit index, 67108863, next to a full 32-bit sequence: neither field may spill
  // into the other.
  const RecordedEventHandle far = RecordedEventHandle::Make(0xffffffffu, (1u << 26) - 1, 1);
  EXPECT_EQ(far.chunk_index(), (1u << 26) - 1);
  EXPECT_EQ(far.sequence(), 0xffffffffu);
  EXPECT_EQ(far.event_index(), 1u);
}

TEST(ChunkBufferTest, RingReusesTheOldestReturnedChunk) {
  CyclicChunkBuffer ring(3);
  EXPECT_FALSE(ring.IsExhausted());
  // No slot exists before the first take.
  EXPECT_EQ(ring.NextChunkToDrain(), nullptr);
  uint64_t index[4];
  std::unique_ptr<EventChunk> chunks[4];
  for (int i = 0; i < 3; ++i) chunks[i] = ring.TakeChunk(&index[i]);
  FillEvents(chunks[0].get(), 5);
  const RecordedEventHandle old_handle = RecordedEventHandle::Make(chunks[0]->sequence(), 0, 4);
  // Returned in the order 0, 1, 2, which is then the order of reuse.
  for (int i = 0; i < 3; ++i) ring.PutChunk(index[i], std::move(chunks[i]));
  ASSERT_NE(ring.FindEvent(old_handle), nullptr);

  // The fourth request reuses slot 0, the first one returned, with a new sequence number.
  chunks[3] = ring.TakeChunk(&index[3]);
  EXPECT_EQ(index[3], 0u);
  EXPECT_EQ(chunks[3]->sequence(), 4u);
  EXPECT_EQ(chunks[3]->used(), 0u);
  ring.PutChunk(index[3], std::move(chunks[3]));
  EXPECT_EQ(ring.FindEvent(old_handle), nullptr);

  // Draining gives the returned chunks oldest first: slots 1, 2, then the reused 0.
  std::vector<uint32_t> drained;
  while (const EventChunk* chunk = ring.NextChunkToDrain()) drained.push_back(chunk->sequence());
  // Sequence 1 is missing because its chunk was reset and became 4.
  EXPECT_EQ(drained, (std::vector<uint32_t>{2, 3, 4}));
}

TEST(ChunkBufferTest, RingDoesNotDrainChunksStillHandedOutNorShareASlot) {
  CyclicChunkBuffer ring(2);
  uint64_t a, b, c;
  std::unique_ptr<EventChunk> first = ring.TakeChunk(&a);
  std::unique_ptr<EventChunk> second = ring.TakeChunk(&b);
  // Every slot is handed out: no third holder may get one of them.
  EXPECT_EQ(ring.TakeChunk(&c), nullptr);
  ring.PutChunk(b, std::move(second));
  std::vector<uint32_t> drained;
  while (const EventChunk* chunk = ring.NextChunkToDrain()) drained.push_back(chunk->sequence());
  // The first chunk, sequence 1, is still held and its index isn't in the free queue.
  EXPECT_EQ(drained, (std::vector<uint32_t>{2}));
}

TEST(ChunkBufferTest, ChunkEstimates) {
  EventChunk full(1);
  FillEvents(&full, 64);
  OverheadTally once;
  full.AddOverhead(&once);
  OverheadTally twice;
  // The second call must add the stored tally as it is, without counting events or the tally's own
  // entry again.
  full.AddOverhead(&twice);
  EXPECT_EQ(once.Find(kOverheadKindTraceEvent)->count, 64u);
  EXPECT_EQ(twice.Find(kOverheadKindTraceEvent)->count, 64u);
  EXPECT_EQ(twice.Find(kOverheadKindTally)->count, 1u);
  EXPECT_EQ(twice.Find(kOverheadKindEmptySlots), nullptr);

  EventChunk partial(2);
  FillEvents(&partial, 10);
  OverheadTally tally;
  partial.AddOverhead(&tally);
  // 64 - 10 = 54 slots are unused.
  EXPECT_EQ(tally.Find(kOverheadKindEmptySlots)->allocated_bytes, 54 * sizeof(TraceEvent));
  // One more event after an estimate: only it needs counting, and the empty slots are worked out
  // anew, 64 - 11 = 53.
  FillEvents(&partial, 1);
  OverheadTally later;
  partial.AddOverhead(&later);
  EXPECT_EQ(later.Find(kOverheadKindTraceEvent)->count, 11u);
  EXPECT_EQ(later.Find(kOverheadKindEmptySlots)->allocated_bytes, 53 * sizeof(TraceEvent));

  GrowingChunkBuffer buffer(10);
  uint64_t index;
  std::unique_ptr<EventChunk> taken = buffer.TakeChunk(&index);
  buffer.PutChunk(index, std::move(taken));
  OverheadTally buffer_tally;
  buffer.AddOverhead(&buffer_tally);
  const OverheadEntry* vector = buffer_tally.Find(kOverheadKindVectorBuffer);
  // Room for 10 slots is reserved and one is used; the other 9 pointers are the difference.
  EXPECT_EQ(vector->allocated_bytes - vector->resident_bytes, 9 * sizeof(void*));
}

TEST(ChunkBufferTest, ResetEmptiesUsedSlots) {
  EventChunk chunk(1);
  FillEvents(&chunk, 3);
  chunk.EventAt(1)->set_duration(5);
  chunk.Reset(9);
  EXPECT_EQ(chunk.used(), 0u);
  EXPECT_EQ(chunk.sequence(), 9u);
  // The slot object still exists after the reset, with its fields back at their unset values.
  EXPECT_EQ(chunk.EventAt(1)->duration(), -1);
  EXPECT_EQ(chunk.EventAt(1)->name(), nullptr);
}

}  // namespace
}  // namespace base
