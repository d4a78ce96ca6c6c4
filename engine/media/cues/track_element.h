// TrackElement: the HTML track element. It owns the text track that represents it (made on first
// need), keeps the track's kind, label, language and id in step with its attributes, and loads the
// track's cues from its src through a TextTrackLoader once its parent media element shows or
// hides the track, reporting the outcome with load and error events and the track's readiness
// (0 none, 1 loading, 2 loaded, 3 error). Its script interface is HTMLTrackElement.
//
//   <video src=v.webm><track src=cues.vtt kind=captions srclang=en default></video>
//   // the video's automatic selection shows the track; its cues load; the track fires load
//
// A load is scheduled when src is set, when the element is inserted and when the track's mode
// is set while it was never loaded; it runs from a zero-delay timer on the document's window
// task runner, only while the track is showing or hidden and the element's parent is an audio or
// video element. The URL must be allowed by the document's media-source policies. Loading the
// URL loaded last again does not fetch: the earlier outcome is reported again. Registered for
// the "track" tag by InstallMediaCueSupport. Lives in the node arena; main thread only.

#ifndef ENGINE_MEDIA_CUES_TRACK_ELEMENT_H_
#define ENGINE_MEDIA_CUES_TRACK_ELEMENT_H_

#include <stdint.h>

#include <string>

#include "engine/dom/nodes/document_timer.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/media/text_track_list_hooks.h"
#include "engine/media/cues/text_track_loader.h"
#include "engine/media/tracks/text_track.h"

namespace engine {

class MediaElement;

class TrackElement final : public HtmlElement,
                           public TextTrackLoaderClient,
                           public MediaTrackElement,
                           public TrackElementForTracks {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The readiness values the element reports.
  static constexpr int32_t kNone = kTrackNotLoaded;
  static constexpr int32_t kLoading = kTrackLoading;
  static constexpr int32_t kLoaded = kTrackLoaded;
  static constexpr int32_t kError = kTrackFailedToLoad;

  static TrackElement* Create(Document& document);
  explicit TrackElement(Document* document);
  void Trace(GcTracer* tracer) const override;
  // The script interface, HTMLTrackElement.
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;

  // The track, made on the first call (MediaTrackElement and TrackElementForTracks).
  TextTrack* EnsureTrack() override;
  // The parent when it is an HTML audio or video element, else null.
  engine::MediaElement* MediaElement() const;

  // TrackElementForTracks.
  const Node* ElementNode() const override { return this; }
  EventTarget* AsEventTarget() override { return this; }
  bool IsDefault() const override;
  void ScheduleLoad() override;
  void TraceElement(GcTracer* tracer) const override;

  // TextTrackLoaderClient.
  void NewCuesAvailable(TextTrackLoader* loader) override;
  void CueLoadingCompleted(TextTrackLoader* loader, bool failed) override;
  void TraceLoaderClient(GcTracer* tracer) const override;

  // The track's readiness (kNone while there is no track); setting it tells the media element.
  int32_t ReadyState() const;
  void SetReadyState(int32_t state);

  TrackElementTextTrack* track() const { return track_; }
  TextTrackLoader* loader() const { return loader_; }
  bool load_pending() const { return load_timer_.IsActive(); }
  // The URL of the last load started (empty before the first).
  const std::string& url() const { return url_; }

 private:
  void OnLoadTimer();
  // Whether `url` may be loaded for this element: a media parent, a URL, and the document's
  // media-source policies (violations reported).
  bool CanLoadUrl(const std::string& url) const;
  void DidCompleteLoad(bool failed);

  TrackElementTextTrack* track_ = nullptr;
  TextTrackLoader* loader_ = nullptr;
  DocumentTimer load_timer_;
  std::string url_;
};

// Makes the "track" tag's elements TrackElements (for the thread's element creation).
void InstallTrackElement();

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_TRACK_ELEMENT_H_
