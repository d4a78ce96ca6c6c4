#include "engine/css/properties/layered_shorthand_longhands.h"

#include <new>

#include "engine/css/properties/style_ids.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {
namespace {

// The grammar's order: keyword and time longhands before the name, which accepts any identifier.
constexpr uint16_t kAnimationParseOrder[] = {
    kPropertyAnimationDuration,       kPropertyAnimationTimingFunction, kPropertyAnimationDelay,
    kPropertyAnimationIterationCount, kPropertyAnimationDirection,      kPropertyAnimationFillMode,
    kPropertyAnimationPlayState,      kPropertyAnimationName,
};
constexpr uint16_t kTransitionParseOrder[] = {
    kPropertyTransitionProperty,
    kPropertyTransitionDuration,
    kPropertyTransitionTimingFunction,
    kPropertyTransitionDelay,
};

template <size_t N>
const LonghandList* MakeList(const uint16_t (&ids)[N], int32_t shorthand) {
  void* memory = runtime_base::PartitionedAllocator::Allocate(sizeof(LonghandList));
  return new (memory) LonghandList{ids, N, static_cast<uint32_t>(shorthand)};
}

}  // namespace

const LonghandList& AnimationParseLonghands() {
  static const LonghandList* const list = MakeList(kAnimationParseOrder, kPropertyAnimation);
  return *list;
}

const LonghandList& TransitionParseLonghands() {
  static const LonghandList* const list = MakeList(kTransitionParseOrder, kPropertyTransition);
  return *list;
}

}  // namespace engine
