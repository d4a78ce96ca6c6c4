// FrameIdRegistry: stable integer ids of frames for tools and reports that name a frame across
// calls (trace arguments, the inspection protocol). An id is handed out on the first request and
// forgotten when the frame detaches; ids start at 1 and are never given out twice.
//
//   uint32_t id = engine::FrameIdRegistry::Instance().IdForFrame(frame);   // 1, 2, ...
//   engine::FrameIdRegistry::Instance().FrameForId(id);                    // frame
//
// One registry for the process. It keeps no frame alive: a frame leaves it when it detaches and,
// at the latest, when it is destroyed. Main thread only.

#ifndef ENGINE_FRAME_FRAME_ID_REGISTRY_H_
#define ENGINE_FRAME_FRAME_ID_REGISTRY_H_

#include <stdint.h>

#include <unordered_map>

namespace engine {

class Frame;

class FrameIdRegistry {
 public:
  static FrameIdRegistry& Instance();

  // The frame's id, made (the next of the counter) when it has none.
  uint32_t IdForFrame(const Frame* frame);
  // The frame that has `id` now, or null.
  Frame* FrameForId(uint32_t id) const;
  void Add(const Frame* frame, uint32_t id);
  // Forgets the frame's id; a frame that has none changes nothing.
  void RemoveFrame(const Frame* frame);
  // Removes the frame's entry and answers the id it had (0 for none).
  uint32_t TakeIdOfFrame(const Frame* frame);
  // Whether a registry exists yet (so destruction of a frame need not make one).
  static bool Exists();

 private:
  FrameIdRegistry() = default;
  // Raises the process's frame id counter (0 at start) and answers the new value.
  static uint32_t NextFrameId();

  std::unordered_map<const Frame*, uint32_t> ids_;
  std::unordered_map<uint32_t, const Frame*> frames_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_ID_REGISTRY_H_
