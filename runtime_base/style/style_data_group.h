// StyleDataGroup and StyleGroupRef: the copy-on-write sharing of computed-style groups (and of
// the counted records inside them).
//
//   class SizeData : public StyleDataGroup<SizeData> { ... };
//   StyleGroupRef<SizeData> size = StyleGroupRef<SizeData>::Create();   // count 1
//   StyleGroupRef<SizeData> shared = size;                              // count 2, one group
//   SizeData::MutableAccess(&shared)->width = Length::Fixed(10);       // copied: two groups
//
// A group begins with its plain 32-bit count and lives in the partitioned allocator. Every
// StyleGroupRef holds one reference; the release that takes the count to 0 runs the group's
// destructor (which releases what the group holds, its members last to first) and frees it.
// Readers go through the reference and never copy. A writer calls MutableAccess first: a group
// held once is returned as it is, a shared one is copied (the copy starts with count 1 and
// retains what the original holds), stored into the writer's reference, and the original loses
// that reference. Groups, like the styles that hold them, belong to one thread (the engine's main
// thread); nothing here locks or uses atomics.

#ifndef RUNTIME_BASE_STYLE_STYLE_DATA_GROUP_H_
#define RUNTIME_BASE_STYLE_STYLE_DATA_GROUP_H_

#include <stdint.h>

#include <new>
#include <utility>

#include "base/check/check.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace runtime_base {

template <typename T>
class StyleGroupRef;

// A counted group of type T, made from the partitioned allocator.
template <typename T, typename... Arguments>
T* NewStyleGroup(Arguments&&... arguments) {
  void* memory = PartitionedAllocator::Allocate(sizeof(T), "StyleDataGroup");
  return new (memory) T(std::forward<Arguments>(arguments)...);
}

template <typename T>
class StyleDataGroup {
 public:
  int32_t count() const { return count_; }

  // The group of `ref` ready for writing (copy-on-write, see above). `ref` must hold a group.
  static T* MutableAccess(StyleGroupRef<T>* ref);

  // Counts never take part in comparisons of group contents.
  bool operator==(const StyleDataGroup&) const { return true; }

 protected:
  StyleDataGroup() = default;
  // A copy starts alone.
  StyleDataGroup(const StyleDataGroup&) {}
  StyleDataGroup& operator=(const StyleDataGroup&) = delete;
  ~StyleDataGroup() = default;

 private:
  friend class StyleGroupRef<T>;
  int32_t count_ = 1;
};

template <typename T>
class StyleGroupRef {
 public:
  StyleGroupRef() = default;
  // Takes over the creation reference of `group` (a group fresh from NewStyleGroup).
  static StyleGroupRef Adopt(T* group) {
    StyleGroupRef ref;
    ref.group_ = group;
    return ref;
  }
  template <typename... Arguments>
  static StyleGroupRef Create(Arguments&&... arguments) {
    return Adopt(NewStyleGroup<T>(std::forward<Arguments>(arguments)...));
  }

  StyleGroupRef(const StyleGroupRef& other) : group_(other.group_) {
    if (group_ != nullptr) ++group_->count_;
  }
  StyleGroupRef(StyleGroupRef&& other) noexcept : group_(std::exchange(other.group_, nullptr)) {}
  StyleGroupRef& operator=(StyleGroupRef other) noexcept {
    std::swap(group_, other.group_);
    return *this;
  }
  ~StyleGroupRef() { Reset(); }

  // Drops this reference (the group dies with its last one); the reference is then null.
  void Reset() {
    T* group = std::exchange(group_, nullptr);
    if (group != nullptr && --group->count_ == 0) {
      group->~T();
      PartitionedAllocator::Free(group);
    }
  }

  const T* get() const { return group_; }
  const T& operator*() const { return *group_; }
  const T* operator->() const { return group_; }
  explicit operator bool() const { return group_ != nullptr; }

  // The same group, or both null, or two groups with equal contents.
  bool operator==(const StyleGroupRef& other) const {
    return group_ == other.group_ ||
           (group_ != nullptr && other.group_ != nullptr && *group_ == *other.group_);
  }

 private:
  friend class StyleDataGroup<T>;
  T* group_ = nullptr;
};

template <typename T>
T* StyleDataGroup<T>::MutableAccess(StyleGroupRef<T>* ref) {
  T* group = ref->group_;
  KILN_CHECK(group != nullptr, "a group is written through a reference that holds one");
  if (group->count_ == 1) return group;
  T* copy = NewStyleGroup<T>(static_cast<const T&>(*group));
  *ref = StyleGroupRef<T>::Adopt(copy);
  return copy;
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_DATA_GROUP_H_
