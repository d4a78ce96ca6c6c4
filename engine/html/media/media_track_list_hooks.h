// MediaTrackListHooks: how a media element reaches its audio and video track lists, which the
// track layer above it (engine/media/tracks) makes and keeps. The element holds each list as a
// plain wrappable object and asks the installed hooks to change it; the track layer installs
// them at start-up.
//
//   const engine::MediaTrackListHooks* hooks = engine::GetMediaTrackListHooks();
//   if (hooks != nullptr) list = hooks->create(owner, engine::kAudioTrackType);
//   hooks->add(list, track);                // queues addtrack at the list
//
// Without hooks an element has no track lists: the tracks a player reports are not kept, and
// scripts read null for audioTracks and videoTracks. Main thread only.

#ifndef ENGINE_HTML_MEDIA_MEDIA_TRACK_LIST_HOOKS_H_
#define ENGINE_HTML_MEDIA_MEDIA_TRACK_LIST_HOOKS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class MediaElementForTracks;
class MediaTrack;
class WrappableObject;

struct MediaTrackListHooks {
  // A new, empty list of `type` (kAudioTrackType or kVideoTrackType) owned by `owner`.
  WrappableObject* (*create)(MediaElementForTracks* owner, int32_t type) = nullptr;
  // Adopts `track` for the list's element, appends it and queues addtrack at the list.
  void (*add)(WrappableObject* list, MediaTrack* track) = nullptr;
  // Removes the first track of identifier `id` and queues removetrack; none found does nothing.
  void (*remove_by_id)(WrappableObject* list, const RefString& id) = nullptr;
  // Releases every track and empties the list without events.
  void (*remove_all)(WrappableObject* list) = nullptr;
  // Queues change at the list.
  void (*queue_change_event)(WrappableObject* list) = nullptr;
  uint32_t (*length)(const WrappableObject* list) = nullptr;
  // Null past the end.
  MediaTrack* (*item)(const WrappableObject* list, uint32_t index) = nullptr;
};

void SetMediaTrackListHooks(const MediaTrackListHooks* hooks);
// Null while none are installed.
const MediaTrackListHooks* GetMediaTrackListHooks();

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_TRACK_LIST_HOOKS_H_
