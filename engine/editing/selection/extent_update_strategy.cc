#include "engine/editing/selection/extent_update_strategy.h"

#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"

namespace engine {
namespace {

// The frame's stored selection with its extent at the caret place under the point.
SelectionEndpoints MovedExtent(IntPoint contents_point, InProcessFrame& frame) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr) return SelectionEndpoints::MakeDefault();
  SelectionEndpoints endpoints = owner->endpoints();
  if (endpoints.IsNone()) return endpoints;
  DisplayPosition place = CaretPlaceForContentsPoint(contents_point, frame);
  if (place.IsNull()) return endpoints;
  endpoints.extent = place.position();
  endpoints.affinity = static_cast<int32_t>(place.affinity());
  return endpoints;
}

class PlainStrategy final : public ExtentUpdateStrategy {
 public:
  int32_t type() const override { return kPlain; }
  void Reset() override {}
  SelectionEndpoints UpdateExtent(IntPoint contents_point, InProcessFrame& frame) override {
    return MovedExtent(contents_point, frame);
  }
};

class DirectionAwareStrategy final : public ExtentUpdateStrategy {
 public:
  int32_t type() const override { return kDirectionAware; }
  void Reset() override { state_[0] = state_[1] = state_[2] = 0; }
  SelectionEndpoints UpdateExtent(IntPoint contents_point, InProcessFrame& frame) override {
    // FIXME: the direction-aware kind widens by word once the drag has crossed a word and keeps
    // character steps when it turns back; that comes with the pointer selection controller. It
    // places the extent as the plain kind does until then.
    return MovedExtent(contents_point, frame);
  }

 private:
  int32_t state_[3] = {0, 0, 0};
};

}  // namespace

std::unique_ptr<ExtentUpdateStrategy> ExtentUpdateStrategy::Create(int32_t type) {
  if (type == kDirectionAware) return std::make_unique<DirectionAwareStrategy>();
  return std::make_unique<PlainStrategy>();
}

}  // namespace engine
