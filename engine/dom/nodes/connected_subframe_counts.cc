/*
 * Applies one change of frame count to a node and then to each node above it, shadow hosts
 * included. Each count is read, clamped and stored on its own. Holding one at an edge does not
 * stop the climb.
 */
#include "engine/dom/nodes/connected_subframe_counts.h"

#include "base/process/logging.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"

namespace engine {

// A clamped count therefore fits the mask and cannot spill into neighbouring flags.
static_assert(kConnectedSubframeCountCapacity ==
                  static_cast<int32_t>(kExtraConnectedFrameCountMask),
              "the capacity is the field's");

int32_t ConnectedSubframeCount(const Node* node) {
  NodeExtraData* data = node->ExtraData();
  return data != nullptr ? static_cast<int32_t>(data->connected_frame_count()) : 0;
}

bool ChangeConnectedSubframeCounts(Node* from, int32_t delta) {
  if (delta == 0) return true;
  bool kept_in_field = true;
  for (Node* node = from; node != nullptr; node = node->ParentOrShadowHostNode()) {
    int32_t count = ConnectedSubframeCount(node) + delta;
    if (count < 0 || count > kConnectedSubframeCountCapacity) {
      kept_in_field = false;
      count = count < 0 ? 0 : kConnectedSubframeCountCapacity;
    }
    // Note: a node without extra data counts 0, so lowering one to 0 needs none.
    if (count == 0 && node->ExtraData() == nullptr) continue;
    NodeExtraData* data = node->EnsureExtraData();
    // The old bits go first: setting 2 over a leftover 1 could read as 3.
    data->ClearFlag(kExtraConnectedFrameCountMask);
    data->SetFlag(static_cast<uint32_t>(count));
  }
  if (!kept_in_field) {
    KILN_LOG(base::kLogWarning) << "a connected-subframe count left its range by " << delta
                                << " and was kept at its edge";
  }
  return kept_in_field;
}

}  // namespace engine
