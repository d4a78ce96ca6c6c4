// CueOverlayContainer: the element of a media element's built-in shadow tree that holds the
// displayed cues, and RefreshCueDisplay, which fills it from the active cues of the element's
// cue schedule: every active cue of a showing subtitles or captions track puts its display tree
// into the container and brings it up to date for the playback position. A video's container
// watches the video's size (CueOverlayResizeObserver) and sets its own font size from the
// smaller side of the video box, so that cue text scales with the picture.
//
//   auto* container = engine::CueOverlayContainer::Create(*video);   // observes the video
//   engine::RefreshCueDisplay(container, element, /*reset=*/0);
//
// Made once per media element on first need (MediaElement's text-track container); its resize
// observer lives as long as it holds it. Lives in the node arena of its thread; main thread only.

#ifndef ENGINE_MEDIA_TRACKS_CUE_OVERLAY_CONTAINER_H_
#define ENGINE_MEDIA_TRACKS_CUE_OVERLAY_CONTAINER_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/resize_observer.h"
#include "engine/html/media/text_track_list_hooks.h"
#include "engine/layout/layout_node.h"

namespace engine {

class MediaElementForTracks;

class CueOverlayContainer final : public HtmlElement {
 public:
  // The part name the container is styled by.
  static constexpr const char* kPartName = kCueOverlayPartName;
  // The text size: the smaller side of the video box in pixels, times the share of it the text
  // takes, times the user's text scale.
  static constexpr float kTextSizeShare = 0.05f;
  static constexpr float kTextSizeScale = 1.0f;

  // A new container in `media`'s document; a video's container observes the video's size.
  static CueOverlayContainer* Create(Element& media);
  explicit CueOverlayContainer(Document* document);
  void Trace(GcTracer* tracer) const override;

  // Observes `media`'s size with a new resize observer kept by the container.
  void ObserveVideoSize(Element& media);
  // Takes the text size from the video box `box` (nothing for a null box or another kind) and
  // writes it as the container's inline font size when it changed.
  void UpdateTextSize(LayoutNode* box);

  ResizeObserver* resize_observer() const { return resize_observer_; }
  float text_size() const { return text_size_; }

 private:
  ResizeObserver* resize_observer_ = nullptr;
  float text_size_ = 0;
};

// The client of a container's resize observer: each delivery updates the container's text size
// from the layout node of the first entry's element.
class CueOverlayResizeObserver final : public ResizeObserverCallback {
  KILN_GC_MIXIN(CueOverlayResizeObserver)

 public:
  explicit CueOverlayResizeObserver(CueOverlayContainer* container) : container_(container) {}
  void Trace(GcTracer* tracer) const;

  void Invoke(const GcHeapVector<ResizeObserverEntry*>& entries,
              ResizeObserver& observer) override {
    OnResize(entries);
  }
  void OnResize(const GcHeapVector<ResizeObserverEntry*>& entries);

 private:
  CueOverlayContainer* container_;
};

// Fills `container` from `element`'s active cues at its playback position. Without a showing
// text track the container is emptied (an audio element's too); an audio element with one is
// left as it is. `reset` 1 empties the container before it is filled. A null container is
// left alone.
void RefreshCueDisplay(Element* container, MediaElementForTracks* element, int32_t reset);

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_CUE_OVERLAY_CONTAINER_H_
