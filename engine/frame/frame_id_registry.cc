/*
 * Keeps two maps that mirror each other, frame to id and id to frame. IdForFrame looks in the
 * first and, on a miss, draws from the process-wide counter and lets Add fill both.
 */
#include "engine/frame/frame_id_registry.h"

#include "base/check/check.h"

namespace engine {
namespace {

FrameIdRegistry* g_registry = nullptr;
uint32_t g_next_frame_id = 0;

}  // namespace

FrameIdRegistry& FrameIdRegistry::Instance() {
  // Also sets the pointer Exists() reads, so that asking there creates nothing.
  static FrameIdRegistry* registry = g_registry = new FrameIdRegistry();
  return *registry;
}

bool FrameIdRegistry::Exists() { return g_registry != nullptr; }

uint32_t FrameIdRegistry::IdForFrame(const Frame* frame) {
  auto found = ids_.find(frame);
  if (found != ids_.end() && found->second != 0) return found->second;
  uint32_t id = NextFrameId();
  Add(frame, id);
  return id;
}

uint32_t FrameIdRegistry::NextFrameId() {
  // Checked before the increment: wrapping would give 0, which stands for no id.
  KILN_CHECK(g_next_frame_id != UINT32_MAX, "frame ids are never given out twice");
  return ++g_next_frame_id;
}

Frame* FrameIdRegistry::FrameForId(uint32_t id) const {
  auto found = frames_.find(id);
  return found != frames_.end() ? const_cast<Frame*>(found->second) : nullptr;
}

void FrameIdRegistry::Add(const Frame* frame, uint32_t id) {
  auto old = ids_.find(frame);
  // A frame given a new id must stop answering to its old one.
  if (old != ids_.end()) frames_.erase(old->second);
  ids_[frame] = id;
  frames_[id] = frame;
}

uint32_t FrameIdRegistry::TakeIdOfFrame(const Frame* frame) {
  auto found = ids_.find(frame);
  if (found == ids_.end()) return 0;
  const uint32_t id = found->second;
  ids_.erase(found);
  return id;
}

void FrameIdRegistry::RemoveFrame(const Frame* frame) {
  const uint32_t id = TakeIdOfFrame(frame);
  // Both maps must forget the frame.
  if (id != 0) frames_.erase(id);
}

}  // namespace engine
