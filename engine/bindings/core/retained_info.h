// RetainedInfo: how the binding runtime describes a group of wrappers to a heap snapshot: a label,
// the label of the family of groups it belongs to, how many things it stands for, a hash and an
// equivalence test by which records of the same group are merged, and the object they compare.
// GroupRetainedInfo is the plain record of a group of wrappers that has nothing else to name
// (the wrappers reachable from objects with pending activity).
//
//   RetainedInfoPtr info(new GroupRetainedInfo(wrapper_count));
//   info->GetLabel();   // "Pending activities"
//   // the pointer disposes the record through Dispose when it goes
//
// A record is made on the instance's thread while a snapshot is being built and is owned by
// whoever holds its RetainedInfoPtr; Dispose frees it, so records are never deleted directly.

#ifndef ENGINE_BINDINGS_CORE_RETAINED_INFO_H_
#define ENGINE_BINDINGS_CORE_RETAINED_INFO_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

class RetainedInfo {
 public:
  RetainedInfo(const RetainedInfo&) = delete;
  RetainedInfo& operator=(const RetainedInfo&) = delete;

  // Frees the record; it is not used afterwards.
  virtual void Dispose() = 0;
  // Whether `other` describes the same group as this record (true for the record itself).
  virtual bool IsEquivalent(RetainedInfo* other) = 0;
  // Equal for equivalent records.
  virtual uint32_t GetHash() = 0;
  // The group's name, and the name of the family of groups it is listed under.
  virtual const char* GetLabel() = 0;
  virtual const char* GetGroupLabel() = 0;
  // How many things the group stands for, counted in GetElementUnit (a plural noun).
  virtual uint64_t GetElementCount() = 0;
  virtual const char* GetElementUnit() = 0;
  // The object that equivalent records share, or null when the record is only itself.
  virtual const void* GetEquivalenceObject() { return nullptr; }
  // Whether the group is a tree that no document holds (false when the record cannot tell).
  virtual bool IsDetached() { return false; }

  // Records live in the partitioned allocator.
  static void* operator new(size_t size) {
    return runtime_base::PartitionedAllocator::Allocate(size, "RetainedInfo");
  }
  static void operator delete(void* memory) { runtime_base::PartitionedAllocator::Free(memory); }

 protected:
  RetainedInfo() = default;
  virtual ~RetainedInfo() = default;
};

struct RetainedInfoDisposer {
  void operator()(RetainedInfo* info) const { info->Dispose(); }
};
using RetainedInfoPtr = std::unique_ptr<RetainedInfo, RetainedInfoDisposer>;

// The labels of GroupRetainedInfo.
inline constexpr char kPendingActivityGroupLabel[] = "Pending activities";
inline constexpr char kPendingActivityFamilyLabel[] = "Objects with pending activity";

class GroupRetainedInfo final : public RetainedInfo {
 public:
  explicit GroupRetainedInfo(uint64_t wrapper_count) : wrapper_count_(wrapper_count) {}

  void Dispose() override { delete this; }
  // Only the record itself: each snapshot has one such group.
  bool IsEquivalent(RetainedInfo* other) override { return other == this; }
  // The integer mix of the record's own address.
  uint32_t GetHash() override;
  const char* GetLabel() override { return kPendingActivityGroupLabel; }
  const char* GetGroupLabel() override { return kPendingActivityFamilyLabel; }
  uint64_t GetElementCount() override { return wrapper_count_; }
  const char* GetElementUnit() override { return "wrappers"; }

 private:
  ~GroupRetainedInfo() override = default;
  uint64_t wrapper_count_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_RETAINED_INFO_H_
