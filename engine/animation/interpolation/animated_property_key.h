// AnimatedPropertyKey: what one animated property is: a style property (kind 2, by id), a custom
// property (kind 3, by its interned name), a style property given as a presentation attribute
// (kind 4, by id) or an attribute (kind 5, by qualified name). Kinds 0 and 1 mark empty and
// deleted buckets of the tables keyed by it (AnimatedPropertyKeyTraits), so a zero-filled table
// is empty.
//
//   AnimatedPropertyKeySet keys;
//   keys.Add(AnimatedPropertyKey::ForProperty(kPropertyOpacity));
//   keys.Contains(AnimatedPropertyKey::ForCustomProperty(InternedString("--x")));
//
// A key holds a reference to its name record (kind 3) or qualified name (kind 5) while a table
// stores it; a key value on its own borrows. Main thread.

#ifndef ENGINE_ANIMATION_INTERPOLATION_ANIMATED_PROPERTY_KEY_H_
#define ENGINE_ANIMATION_INTERPOLATION_ANIMATED_PROPERTY_KEY_H_

#include <stdint.h>

#include "engine/dom/names/qualified_name.h"
#include "engine/heap/hash_functions.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

struct AnimatedPropertyKey {
  enum Kind : int32_t {
    kEmpty = 0,
    kDeleted = 1,
    kStyleProperty = 2,
    kCustomProperty = 3,
    kPresentationAttribute = 4,
    kAttribute = 5,
  };

  static AnimatedPropertyKey ForProperty(int32_t id) { return {kStyleProperty, id, nullptr}; }
  static AnimatedPropertyKey ForCustomProperty(const InternedString& name) {
    return {kCustomProperty, 0, name.record()};
  }
  static AnimatedPropertyKey ForPresentationAttribute(int32_t id) {
    return {kPresentationAttribute, id, nullptr};
  }
  static AnimatedPropertyKey ForAttribute(QualifiedName* name) { return {kAttribute, 0, name}; }

  int32_t property_id() const { return static_cast<int32_t>(id); }
  RefStringRecord* name_record() const { return static_cast<RefStringRecord*>(pointer); }
  QualifiedName* attribute() const { return static_cast<QualifiedName*>(pointer); }

  // Same kind and, by kind, the same id, name record or qualified name.
  bool operator==(const AnimatedPropertyKey& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
      case kStyleProperty:
      case kPresentationAttribute:
        return id == other.id;
      case kCustomProperty:
      case kAttribute:
        return pointer == other.pointer;
      default:
        return true;
    }
  }

  Kind kind = kEmpty;
  int64_t id = 0;
  void* pointer = nullptr;
};

struct AnimatedPropertyKeyTraits {
  using Key = AnimatedPropertyKey;
  static inline const Key kEmpty = {};
  static inline const Key kDeleted = {AnimatedPropertyKey::kDeleted, 0, nullptr};
  static uint32_t Hash(const Key& key) {
    switch (key.kind) {
      case AnimatedPropertyKey::kStyleProperty:
        return static_cast<uint32_t>(key.id);
      case AnimatedPropertyKey::kCustomProperty:
        return runtime_base::RecordHash(key.name_record()) & 0x00FFFFFF;
      case AnimatedPropertyKey::kPresentationAttribute:
        return static_cast<uint32_t>(-key.id);
      case AnimatedPropertyKey::kAttribute:
        return key.attribute()->Hash();
      default:
        return 0;
    }
  }
  static bool Equal(const Key& stored, const Key& key) { return stored == key; }
  static void Acquire(const Key& key) {
    if (key.kind == AnimatedPropertyKey::kCustomProperty) AddRecordReference(key.name_record());
    if (key.kind == AnimatedPropertyKey::kAttribute) QualifiedName::AddReference(key.attribute());
  }
  static void Release(const Key& key) {
    if (key.kind == AnimatedPropertyKey::kCustomProperty) DropRecordReference(key.name_record());
    if (key.kind == AnimatedPropertyKey::kAttribute) QualifiedName::Release(key.attribute());
  }
};

using AnimatedPropertyKeySet = OpenHashTable<AnimatedPropertyKeyTraits>;
template <typename Value>
using AnimatedPropertyKeyMap = OpenHashTable<AnimatedPropertyKeyTraits, Value>;

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_ANIMATED_PROPERTY_KEY_H_
