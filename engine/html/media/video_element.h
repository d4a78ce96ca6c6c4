// VideoElement: the HTML video element, a media element that shows a poster image before its
// first frame, reports the video's natural size, paints its current frame for canvases and image
// bitmaps, offers the prefixed full-screen entry points, marks its ancestors while it is shown as
// the persistent video of a full-screen element, and hosts its loading overlay in its built-in
// shadow tree.
//
//   engine::VideoElement* video = engine::VideoElement::Create(*document);
//   video->SetAttribute(poster_name, text("p.png"));   // poster mode until a frame is there
//   int32_t width = video->VideoWidth();                // 0 until the player knows the size
//
// Display modes: 0 unknown, 1 poster, 2 video. Elements live in the node arena of their thread;
// main thread only.

#ifndef ENGINE_HTML_MEDIA_VIDEO_ELEMENT_H_
#define ENGINE_HTML_MEDIA_VIDEO_ELEMENT_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/media/media_element.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"

namespace gfx2d {
class Canvas;
class Paint;
}  // namespace gfx2d

namespace runtime_base {
class SecurityOrigin;
}  // namespace runtime_base

namespace engine {

class FullscreenVideoDetector;
class VideoInterstitial;

// Display modes.
inline constexpr int32_t kDisplayModeUnknown = 0;
inline constexpr int32_t kDisplayModePoster = 1;
inline constexpr int32_t kDisplayModeVideo = 2;

// Statuses of GetSourceImageForCanvas.
inline constexpr int32_t kVideoSourceNormal = 0;
inline constexpr int32_t kVideoSourceInvalid = 4;

// Overlay states.
inline constexpr int32_t kOverlayHidden = 0;
inline constexpr int32_t kOverlayShown = 1;
inline constexpr int32_t kOverlayHideDisabled = 2;

// The invalid-state error createImageBitmap raises before the video can give a frame.
inline constexpr int32_t kVideoInvalidStateError = 9;

// The image-bitmap side (html/imagebitmap, a layer above) reaches the element through the
// natural size, PaintCurrentFrame, IsMediaDataSameOrigin and CheckImageBitmapSource.
class VideoElement final : public MediaElement, public ImageLoaderClient {
 public:
  static VideoElement* Create(Document& document);
  explicit VideoElement(Document* document);
  ~VideoElement() override;
  void Trace(GcTracer* tracer) const override;

  // Element hooks.
  void OnAttributeChanged(const AttributeChange& change) override;
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  bool IsUrlAttribute(const AttributeEntry& entry) const override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void OnContextDestroyed() override;
  void DidMoveToNewDocument(Document* old_document) override;
  bool HasPendingActivity() const override;

  // MediaElement's own slots.
  bool IsVideoElement() const override { return true; }
  std::string PosterAddress() const override { return PosterImageUrl(); }
  void SetDisplayMode(int32_t mode) override;
  void UpdateDisplayState() override;
  void WillBeCollected() override;

  // The poster image, loaded through the engine's image loader (fires no events at the
  // element; holds the document's load event back while it loads).
  HtmlElement& ImageLoaderElement() override { return *this; }
  // The poster address to load: null when blank.
  RefString ImageSourceUrl() override;
  void ImageLoadSettled() override { ForwardLayoutUpdate(); }
  ElementImageLoader* OwnImageLoader() override { return poster_loader_.get(); }
  ElementImageLoader* poster_loader() const { return poster_loader_.get(); }
  // What the layout box shows: the poster (in poster mode, once decoded), else the current
  // frame when one is available, else nothing.
  bool ShowsPoster() const { return display_mode() == kDisplayModePoster; }
  base::RefPtr<gfx2d::Image> CurrentFrameImage();

  // The poster attribute when it is not blank, else the default poster address.
  RefString ImageSourceUrl() const;
  // ImageSourceUrl resolved against the document; empty when blank.
  std::string PosterImageUrl() const;
  // The player's natural size; 0 without a player.
  int32_t VideoWidth() const;
  int32_t VideoHeight() const;
  void EnterFullscreen();
  void ExitFullscreen();
  bool SupportsFullscreen() const;

  // Canvas and bitmap sources.
  bool HasAvailableVideoFrame() const;
  // Status kVideoSourceNormal with a snapshot of the current frame, else kVideoSourceInvalid
  // and null.
  base::RefPtr<gfx2d::Image> GetSourceImageForCanvas(int32_t* status);
  bool WouldTaintOrigin(const runtime_base::SecurityOrigin& origin) const;
  // Whether an image bitmap can be made of the element now: error 9 (with its message) at
  // network state 0, and at ready state 1 and below.
  bool CheckImageBitmapSource(BindingErrorState* errors) const;
  // The natural size; false without a player.
  bool NaturalSize(gfx2d::ISize* size) const;
  // Without a player nothing; else the player paints with `paint`, or opaque black by default.
  void PaintCurrentFrame(gfx2d::Canvas* canvas, const gfx2d::Rect& rect,
                         const gfx2d::Paint* paint);
  bool IsMediaDataSameOrigin(const runtime_base::SecurityOrigin& origin) const;

  // Persistent video: marks the element and its ancestors up to the document's full-screen
  // element (and that element), or undoes the marks.
  void OnBecamePersistentVideo(bool persistent);
  bool is_persistent() const { return persistent_ != 0; }

  // The loading overlay, made on the first show. A hide before any show does nothing.
  void ShowOverlay();
  void HideOverlay();
  int32_t overlay_state() const { return overlay_state_; }
  void set_overlay_state(int32_t state) { overlay_state_ = state; }
  VideoInterstitial* overlay() const { return overlay_; }
  FullscreenVideoDetector* fullscreen_detector() const { return fullscreen_detector_; }
  const std::string& default_poster_address() const { return default_poster_address_; }

 private:
  // Sets or clears the marks of the element, of `first_ancestor` and its ancestors up to the
  // full-screen element, and of that element.
  void MarkPersistentChain(bool on, Node* first_ancestor);
  void ClearPersistence(Node* first_ancestor);
  // Starts the poster's load (or drops the poster when the address is blank).
  void UpdatePosterLoader(int32_t behavior);

  std::unique_ptr<ElementImageLoader> poster_loader_;

  FullscreenVideoDetector* fullscreen_detector_ = nullptr;
  int32_t overlay_state_ = kOverlayHidden;
  VideoInterstitial* overlay_ = nullptr;
  std::string default_poster_address_;
  uint8_t persistent_ = 0;
};

bool IsVideoElement(const Node* node);
VideoElement* ToVideoElement(Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_VIDEO_ELEMENT_H_
