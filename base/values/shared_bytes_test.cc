/*
 * Checks who owns shared bytes and when they go away: adoption empties the caller's string, empty
 * buffers report a null pointer, range contents are copied, and the last release destroys the
 * object once even when two threads race for it.
 */
#include "base/values/shared_bytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace base {
namespace {

// Counts its destructions, to show that one happens exactly once.
class CountedBytes final : public SharedBytes {
 public:
  explicit CountedBytes(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
  ~CountedBytes() override { destroyed_->fetch_add(1); }
  size_t ByteCount() const override { return 0; }
  const uint8_t* Bytes() const override { return nullptr; }

 private:
  std::atomic<int>* destroyed_;
};

TEST(SharedBytesTest, UsageExample) {
  std::string text = "hello";
  SharedBytesRef bytes = SharedStringBuffer::AdoptString(&text);
  EXPECT_TRUE(text.empty());
  SharedBytesRef another = bytes;
  EXPECT_EQ(another->ByteCount(), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->Bytes()), 5), "hello");
}

TEST(SharedBytesTest, EmptyFormsHaveNoData) {
  std::string empty;
  EXPECT_EQ(SharedStringBuffer::AdoptString(&empty)->Bytes(), nullptr);
  const uint8_t range[] = {1, 2};
  // Both ends are the same non-null pointer, so the null result comes from the zero count.
  RefPtr<const SharedByteBuffer> none(new SharedByteBuffer(range, range));
  EXPECT_EQ(none->Bytes(), nullptr);
  EXPECT_EQ(none->ByteCount(), 0u);
  RefPtr<const SharedByteBuffer> two(new SharedByteBuffer(range, range + 2));
  EXPECT_EQ(two->ByteCount(), 2u);
  EXPECT_NE(two->Bytes(), range);  // copied
  RefPtr<const SharedByteBuffer> from_vector(new SharedByteBuffer(std::vector<uint8_t>{7}));
  EXPECT_EQ(from_vector->Bytes()[0], 7);
}

// Two threads drop the last two references at the same moment: one destruction.
TEST(SharedBytesTest, ConcurrentLastReleasesDestroyOnce) {
  for (int round = 0; round < 200; ++round) {
    std::atomic<int> destroyed{0};
    SharedBytesRef first(new CountedBytes(&destroyed));
    SharedBytesRef second = first;
    std::atomic<int> ready{0};
    auto drop = [&ready](SharedBytesRef ref) {
      ready.fetch_add(1);
      // Each thread spins until both have arrived, so that the two releases overlap as closely as
      // possible.
      while (ready.load() < 2) {
      }
      ref = SharedBytesRef();
    };
    // Both references are moved into the threads: one left in this frame would keep the count
    // above zero and destroyed at 0.
    std::thread a(drop, std::move(first));
    std::thread b(drop, std::move(second));
    a.join();
    b.join();
    ASSERT_EQ(destroyed.load(), 1);
  }
}

}  // namespace
}  // namespace base
