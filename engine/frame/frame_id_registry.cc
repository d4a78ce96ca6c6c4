#include "engine/frame/frame_id_registry.h"

#include "base/check/check.h"

namespace engine {
namespace {

FrameIdRegistry* g_registry = nullptr;

}  // namespace

FrameIdRegistry& FrameIdRegistry::Instance() {
  static FrameIdRegistry* registry = g_registry = new FrameIdRegistry();
  return *registry;
}

bool FrameIdRegistry::Exists() { return g_registry != nullptr; }

uint32_t FrameIdRegistry::IdForFrame(const Frame* frame) {
  auto found = ids_.find(frame);
  if (found != ids_.end() && found->second != 0) return found->second;
  KILN_CHECK(next_frame_id_ != UINT32_MAX, "frame ids are never given out twice");
  uint32_t id = ++next_frame_id_;
  Add(frame, id);
  return id;
}

Frame* FrameIdRegistry::FrameForId(uint32_t id) const {
  auto found = frames_.find(id);
  return found != frames_.end() ? const_cast<Frame*>(found->second) : nullptr;
}

void FrameIdRegistry::Add(const Frame* frame, uint32_t id) {
  auto old = ids_.find(frame);
  if (old != ids_.end()) frames_.erase(old->second);
  ids_[frame] = id;
  frames_[id] = frame;
}

void FrameIdRegistry::RemoveFrame(const Frame* frame) {
  auto found = ids_.find(frame);
  if (found == ids_.end()) return;
  uint32_t id = found->second;
  ids_.erase(found);
  if (id != 0) frames_.erase(id);
}

}  // namespace engine
