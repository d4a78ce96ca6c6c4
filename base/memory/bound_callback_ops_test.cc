/*
 * Checks that copying an empty callback handle just overwrites the destination, and that a
 * reference-counted object runs its last-release operation once, when its count falls from 1 to 0.
 */
#include "base/callback/bound_callback_ops.h"

#include <gtest/gtest.h>

#include "base/memory/ref_counted_object.h"

namespace base {
namespace {

TEST(BoundCallbackOpsTest, CopyOfAnEmptyHandleIsEmptyAndTheDestinationIsNotReleased) {
  BoundCallbackState* empty = nullptr;
  // Points at no real object, so a copy that tried to release the old destination would most
  // likely crash here.
  BoundCallbackState* garbage = reinterpret_cast<BoundCallbackState*>(0x10);
  CopyBoundCallback(&garbage, &empty);
  EXPECT_EQ(garbage, nullptr);
}

class Probe : public RefCountedObject {
 public:
  explicit Probe(int* last_releases) : last_releases_(last_releases) {}

 private:
  void OnLastRelease() const override {
    ++*last_releases_;
    delete this;
  }
  int* last_releases_;
};

TEST(RefCountedObjectTest, LastReleaseRunsOnceAtZero) {
  int last_releases = 0;
  RefPtr<Probe> first = MakeRefCounted<Probe>(&last_releases);
  EXPECT_TRUE(first->HasOneRef());
  RefPtr<Probe> second = first;
  RefPtr<RefCountedObject> base_handle = second;
  EXPECT_FALSE(first->HasOneRef());
  Probe* raw = first.get();
  EXPECT_EQ(ReleaseRefCountedObject(&raw), 3);  // leaves two references: first and base_handle
  // The release through raw already spent this reference, so second must forget its pointer
  // without another decrement; first.Reset then takes the count from 2 to 1.
  second.Leak();
  first.Reset();
  EXPECT_EQ(last_releases, 0);
  RefPtr<RefCountedObject> moved = std::move(base_handle);
  EXPECT_EQ(base_handle, nullptr);
  moved.Reset();
  EXPECT_EQ(last_releases, 1);

  Probe* none = nullptr;
  EXPECT_EQ(ReleaseRefCountedObject(&none), 0);
}

}  // namespace
}  // namespace base
