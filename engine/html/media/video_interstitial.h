// VideoInterstitial: the overlay that covers a video's picture while it cannot play: the poster
// image, an icon, a message and an exit button in a div of the video's document, which fades in
// and out through its inline style and a timer. Show takes the display: none of a finished hide
// away at once and fades to opacity 1 after kShowDelay; Hide fades to opacity 0 at once and takes
// the overlay out of layout (display: none) after kHideDelay, so that a hide followed quickly by a
// show never leaves layout.
//
//   auto* interstitial = engine::VideoInterstitial::Construct(video);
//   video_shadow_root->AppendChild(interstitial->root(), &errors);
//   interstitial->Show();
//
// The children of the root are, in order: the background image (an img of the video's poster),
// the icon, the message and the exit button; each carries its part name. While the overlay
// shows, a click on the exit button (seen by a capturing listener of the button's document) hides
// it. The fade timer runs on the task runner of the overlay's document, and follows the overlay
// when the video moves to another document (DidMoveToNewDocument). Collected; it holds its
// elements and the video. Main thread only.

#ifndef ENGINE_HTML_MEDIA_VIDEO_INTERSTITIAL_H_
#define ENGINE_HTML_MEDIA_VIDEO_INTERSTITIAL_H_

#include "base/time/time_values.h"
#include "engine/bindings/callbacks/event_listener.h"
#include "engine/dom/nodes/document_timer.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class Element;
class VideoInterstitial;

// The exit button's click listener: a click whose target is the button (or inside it) hides the
// interstitial.
class VideoInterstitialExitListener final : public EventListener {
 public:
  explicit VideoInterstitialExitListener(VideoInterstitial* interstitial)
      : EventListener(kNativeListener), interstitial_(interstitial) {}
  void HandleEvent(ExecutionContext* context, Event* event) override;
  void Trace(GcTracer* tracer) const override;

 private:
  VideoInterstitial* interstitial_;
};

class VideoInterstitial final {
 public:
  static constexpr base::Duration kShowDelay = base::Duration::FromMilliseconds(0);
  static constexpr base::Duration kHideDelay = base::Duration::FromMilliseconds(300);
  static constexpr char kRootPart[] = "video-interstitial";
  static constexpr char kBackgroundImagePart[] = "video-interstitial-poster";
  static constexpr char kIconPart[] = "video-interstitial-icon";
  static constexpr char kMessagePart[] = "video-interstitial-message";
  static constexpr char kExitButtonPart[] = "video-interstitial-exit";

  // Null when the video has no document.
  static VideoInterstitial* Construct(Element* video);
  VideoInterstitial(Element* video, Element* root);
  ~VideoInterstitial();
  void Trace(runtime_base::GcTracer* tracer) const;

  void Show();
  void Hide();
  // The timer's end: opacity 1 when shown, else out of layout.
  void OnToggleTimer();
  // The video (and the overlay with it) moved from `old_document`: the exit button listens on its
  // new document while shown, and a running fade starts again (its whole delay) on the new
  // document's runner.
  void DidMoveToNewDocument(Document* old_document);

  Element* root() const { return root_; }
  Element* background_image() const { return background_image_; }
  Element* icon() const { return icon_; }
  Element* message() const { return message_; }
  Element* exit_button() const { return exit_button_; }
  bool visible() const { return visible_; }
  bool toggle_pending() const { return toggle_timer_.IsActive(); }
  bool exit_listener_installed() const { return exit_listener_document_ != nullptr; }
  // The document the exit button's listener is on (null while none is).
  Document* exit_listener_document() const { return exit_listener_document_; }

 private:
  // Listens on the exit button's document (capturing) while the overlay shows.
  void InstallExitListener();
  void RemoveExitListener();

  bool visible_ = false;
  DocumentTimer toggle_timer_;
  VideoInterstitialExitListener* exit_listener_ = nullptr;
  // The document the exit listener was added to, or null.
  Document* exit_listener_document_ = nullptr;
  Element* video_;
  Element* root_;
  Element* background_image_ = nullptr;
  Element* icon_ = nullptr;
  Element* message_ = nullptr;
  Element* exit_button_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_VIDEO_INTERSTITIAL_H_
