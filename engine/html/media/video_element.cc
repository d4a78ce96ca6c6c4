/*
 * Adds to the media element what a video needs: a poster image, frames painted for canvas use,
 * full-screen entry and exit, marks for a persistent video, and an overlay. The poster address
 * decides the display mode: a poster stays up until the player has a frame, and a change of the
 * attribute updates the mode, the image loader, the player and the overlay in turn. The loader,
 * the overlay and the full-screen detector may each be null, so their uses are guarded.
 * Persistence is recorded on the video and on its ancestors up to the full-screen element, and the
 * same walk later clears it.
 */
#include "engine/html/media/video_element.h"

#include <string>

#include "base/metrics/histogram.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/html_dimension.h"
#include "engine/html/html_names.h"
#include "engine/html/media/fullscreen_video_detector.h"
#include "engine/html/media/video_interstitial.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/paint.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

// The pseudo-classes of a persistent video and of the full-screen element that contains one.
constexpr int32_t kVideoPersistentPseudoState = 87;
constexpr int32_t kContainsPersistentVideoPseudoState = 88;

constexpr char kPersistentVideoHistogram[] = "Kiln.Media.Video.PersistentOutsideFullScreen";

// Made on the first call and kept for the life of the process. Attribute names are compared by
// pointer here, so comparisons must go through this one object.
QualifiedName* PosterName() {
  static QualifiedName* const name = AttributeName("poster");
  return name;
}

QualifiedName* WidthName() {
  static QualifiedName* const name = AttributeName("width");
  return name;
}

QualifiedName* HeightName() {
  static QualifiedName* const name = AttributeName("height");
  return name;
}

void InvalidatePseudoState(Element& element, int32_t pseudo_state) {
  Document* document = element.document();
  if (document == nullptr) return;
  // Style resolution running now sees the state as it is.
  if (document->lifecycle_state() == kLifecycleStyleRecalcRunning) return;
  DomServices::Current().style->ScheduleInvalidationForPseudoState(*document, pseudo_state,
                                                                   element);
}

// Sets or clears the mark in the element's extra data and restyles the element just when the mark
// changes. Clearing reads the extra data without creating it, so an element that never had any
// gets none.
void SetContainsPersistentVideo(Element& element, bool on) {
  if (on) {
    NodeExtraData* extra = element.EnsureExtraData();
    if (extra->HasFlag(kExtraContainsPersistentVideo)) return;
    extra->SetFlag(kExtraContainsPersistentVideo);
  } else {
    NodeExtraData* extra = element.ExtraData();
    if (extra == nullptr || !extra->HasFlag(kExtraContainsPersistentVideo)) return;
    extra->ClearFlag(kExtraContainsPersistentVideo);
  }
  element.MarkForStyleRecalc(kNodeLocalStyleChange, "persistent video");
}

}  // namespace

VideoElement* VideoElement::Create(Document& document) {
  VideoElement* video = MakeNode<VideoElement>(&document);
  video->EnsureBuiltInShadowRoot();
  return video;
}

// The default poster is taken from the settings once, and just for a document with a frame;
// without one it stays empty and the poster attribute is the sole source. The detector exists only
// when its setting is on at construction.
VideoElement::VideoElement(Document* document) : MediaElement(HtmlTagName("video"), document) {
  if (document != nullptr && document->frame() != nullptr) {
    default_poster_address_ = GetMediaElementSettings().default_video_poster;
  }
  if (GetMediaElementSettings().video_fullscreen_detection) {
    fullscreen_detector_ = FullscreenVideoDetector::Construct(this);
  }
}

VideoElement::~VideoElement() = default;

void VideoElement::Trace(GcTracer* tracer) const {
  if (poster_loader_ != nullptr) poster_loader_->Trace(tracer);
  tracer->TraceMember(fullscreen_detector_);
  tracer->TraceMember(overlay_);
  MediaElement::Trace(tracer);
}

// The attribute wins unless it is missing or blank: a poster of two spaces falls back to the
// settings' default. The attribute is returned with its surrounding spaces, so callers strip it
// themselves.
RefString VideoElement::ImageSourceUrl() const {
  const RefString value = GetStoredAttribute(PosterName());
  if (!value.IsNull() && !StripMarkupSpaces(value).IsEmpty()) return value;
  RefString fallback;
  MakeRefStringFromUtf8(&fallback, default_poster_address_.data(), default_poster_address_.size());
  return fallback;
}

// The resolved address, or an empty string when there is no poster, no document or no valid URL.
// The display mode and loader code read the empty string as having no poster.
std::string VideoElement::PosterImageUrl() const {
  const RefString stripped = StripMarkupSpaces(ImageSourceUrl());
  if (stripped.IsNull() || stripped.IsEmpty()) return std::string();
  Document* document = this->document();
  if (document == nullptr) return std::string();
  const runtime_base::ParsedUrl url = document->ResolveUrl(stripped);
  return url.is_valid() ? url.text() : std::string();
}

RefString VideoElement::ImageSourceUrl() {
  // The const pointer selects the const overload above. Calling ImageSourceUrl directly from this
  // non-const method would call itself without end.
  const VideoElement* self = this;
  const RefString stripped = StripMarkupSpaces(self->ImageSourceUrl());
  return stripped.IsNull() || stripped.IsEmpty() ? RefString() : stripped;
}

// A loader is first made when there is an address to load. Once it exists it is also updated for
// an empty address, which is how an earlier image gets dropped.
void VideoElement::UpdatePosterLoader(int32_t behavior) {
  if (poster_loader_ == nullptr) {
    // Nothing to drop without a loader.
    if (PosterImageUrl().empty()) return;
    poster_loader_ = ElementImageLoader::Create(*this);
  }
  poster_loader_->UpdateFromElement(behavior, 0);
  ForwardLayoutUpdate();
}

void VideoElement::WillBeCollected() {
  if (poster_loader_ != nullptr) poster_loader_->ElementCollected();
}

bool VideoElement::HasPendingActivity() const {
  return (poster_loader_ != nullptr && poster_loader_->HasPendingActivity()) ||
         MediaElement::HasPendingActivity();
}

void VideoElement::DidMoveToNewDocument(Document* old_document) {
  if (poster_loader_ != nullptr) poster_loader_->ElementDidMoveToNewDocument();
  if (overlay_ != nullptr) overlay_->DidMoveToNewDocument(old_document);
  MediaElement::DidMoveToNewDocument(old_document);
}

// Gives null while the poster or nothing is on display, even if the player already has a frame.
base::RefPtr<gfx2d::Image> VideoElement::CurrentFrameImage() {
  if (display_mode() != kDisplayModeVideo) return nullptr;
  int32_t status = kVideoSourceInvalid;
  base::RefPtr<gfx2d::Image> frame = GetSourceImageForCanvas(&status);
  return status == kVideoSourceNormal ? frame : nullptr;
}

// Metadata alone gives a size but no picture, so the player's ready state must be past
// kHaveMetadata. This asks the player and not the element's own ready_state().
bool VideoElement::HasAvailableVideoFrame() const {
  MediaPlayer* player = this->player();
  return player != nullptr && player->HasVideo() && player->ReadyState() > kHaveMetadata;
}

void VideoElement::SetDisplayMode(int32_t mode) {
  const int32_t old_mode = display_mode();
  // The poster stays until a frame can replace it.
  if (!PosterImageUrl().empty() && old_mode == kDisplayModePoster && mode == kDisplayModeVideo &&
      !HasAvailableVideoFrame()) {
    return;
  }
  MediaElement::SetDisplayMode(mode);
  if (mode != old_mode) {
    MarkForStyleRecalc(kNodeLocalStyleChange, "video display mode");
    ForwardLayoutUpdate();
  }
}

// With a poster, just a mode below kDisplayModePoster is raised to it, so calling this during
// playback does not put the poster back over the video.
void VideoElement::UpdateDisplayState() {
  if (PosterImageUrl().empty()) {
    SetDisplayMode(kDisplayModeVideo);
  } else if (display_mode() < kDisplayModePoster) {
    SetDisplayMode(kDisplayModePoster);
  }
}

void VideoElement::OnAttributeChanged(const AttributeChange& change) {
  if (change.name != PosterName()) {
    MediaElement::OnAttributeChanged(change);
    return;
  }
  HtmlElement::OnAttributeChanged(change);
  // 1. Without a frame to show (or while showing the poster), the display starts over.
  if (display_mode() < kDisplayModeVideo || !HasAvailableVideoFrame()) {
    // Needed because UpdateDisplayState leaves video mode alone: a video in that mode with no
    // frame would otherwise never show a newly set poster. The base setter is called directly,
    // which skips this class's own restyle and layout update for the passing unknown state.
    MediaElement::SetDisplayMode(kDisplayModeUnknown);
    UpdateDisplayState();
  }
  // 2. A blank poster drops the image; another one loads.
  UpdatePosterLoader(kImageUpdateAfterAttributeChange);
  // 3. The player and the overlay show the new poster.
  if (MediaPlayer* player = this->player()) player->SetPosterAddress(PosterImageUrl());
  if (overlay_ != nullptr && overlay_->background_image() != nullptr) {
    BindingErrorState errors;
    overlay_->background_image()->SetAttributeByName(InternedString("src").string(),
                                                     GetStoredAttribute(PosterName()), &errors);
  }
}

// Names accepted here must also be handled in ApplyPresentationAttributeStyle, which turns width
// and height into style lengths and passes the rest to the base.
bool VideoElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == WidthName() || name == HeightName() || HtmlElement::IsPresentationAttribute(name);
}

void VideoElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                   const RefString& value,
                                                   MutablePropertySet* style) {
  if (name == WidthName()) {
    AddLengthToStyle(*this, style, kPropertyWidth, value, /*allow_percentage=*/true);
  } else if (name == HeightName()) {
    AddLengthToStyle(*this, style, kPropertyHeight, value, /*allow_percentage=*/true);
  } else {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

bool VideoElement::IsUrlAttribute(const AttributeEntry& entry) const {
  return entry.name.get() == PosterName() || MediaElement::IsUrlAttribute(entry);
}

// The detector attaches only when the insertion point is connected. A loader that already exists
// means that a poster was handled earlier, so the display state and the loader are then left as
// they are.
int32_t VideoElement::InsertedInto(ParentNode* insertion_point) {
  if (insertion_point != nullptr && insertion_point->IsConnected() &&
      fullscreen_detector_ != nullptr) {
    fullscreen_detector_->Attach();
  }
  const int32_t result = MediaElement::InsertedInto(insertion_point);
  // The settings' default poster names no attribute: it loads once the video is in a page.
  if (poster_loader_ == nullptr && IsConnected()) {
    UpdateDisplayState();
    UpdatePosterLoader(kImageUpdateOnInsertion);
  }
  return result;
}

void VideoElement::RemovedFrom(ParentNode* insertion_point) {
  MediaElement::RemovedFrom(insertion_point);
  if (fullscreen_detector_ != nullptr) fullscreen_detector_->Detach();
  // The element has left its ancestors already: their marks are cleared from the removal point.
  if (persistent_ != 0) ClearPersistence(insertion_point);
}

void VideoElement::OnContextDestroyed() {
  if (fullscreen_detector_ != nullptr) fullscreen_detector_->Detach();
  MediaElement::OnContextDestroyed();
}

int32_t VideoElement::VideoWidth() const {
  MediaPlayer* player = this->player();
  return player != nullptr ? player->NaturalWidth() : 0;
}

int32_t VideoElement::VideoHeight() const {
  MediaPlayer* player = this->player();
  return player != nullptr ? player->NaturalHeight() : 0;
}

void VideoElement::EnterFullscreen() {
  if (IsFullScreenElement()) return;
  RequestFullScreen(*this, FullScreenRequestType::kPrefixed);
}

void VideoElement::ExitFullscreen() {
  Document* document = this->document();
  if (document != nullptr && IsFullScreenElement()) ExitFullScreen(*document);
}

bool VideoElement::SupportsFullscreen() const {
  if (GetMediaElementSettings().video_fullscreen_supported) return true;
  MediaPlayer* player = this->player();
  return player != nullptr && player->SupportsFullscreen();
}

// Returns false and leaves the size untouched without a player. With one it returns true even if
// the size is still 0 by 0.
bool VideoElement::NaturalSize(gfx2d::ISize* size) const {
  if (player() == nullptr) return false;
  *size = {VideoWidth(), VideoHeight()};
  return true;
}

void VideoElement::PaintCurrentFrame(gfx2d::Canvas* canvas, const gfx2d::Rect& rect,
                                     const gfx2d::Paint* paint) {
  MediaPlayer* player = this->player();
  if (player == nullptr) return;
  if (paint != nullptr) {
    player->PaintCurrentFrame(canvas, rect, *paint);
    return;
  }
  gfx2d::Paint settings;
  settings.SetColor(0xff000000);
  player->PaintCurrentFrame(canvas, rect, settings);
}

bool VideoElement::IsMediaDataSameOrigin(const runtime_base::SecurityOrigin& origin) const {
  return IsMediaDataAccessibleTo(origin.ToString());
}

bool VideoElement::WouldTaintOrigin(const runtime_base::SecurityOrigin& origin) const {
  return !IsMediaDataSameOrigin(origin);
}

// Paints the current frame into a new bitmap and returns a snapshot of it. The status starts as
// invalid and turns normal only after the snapshot exists, so each early return reports failure
// along with null.
base::RefPtr<gfx2d::Image> VideoElement::GetSourceImageForCanvas(int32_t* status) {
  *status = kVideoSourceInvalid;
  if (!HasAvailableVideoFrame()) return nullptr;
  const int32_t width = VideoWidth();
  const int32_t height = VideoHeight();
  gfx2d::Bitmap surface;
  if (width <= 0 || height <= 0 ||
      !surface.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height))) {
    return nullptr;
  }
  // Clears the new pixels first, so whatever the player leaves unpainted is zero and not leftover
  // memory.
  surface.EraseColor(0);
  {
    // The inner scope ends the canvas before the snapshot is taken from its bitmap.
    gfx2d::RasterCanvas canvas(&surface);
    PaintCurrentFrame(&canvas,
                      gfx2d::Rect::MakeWH(static_cast<float>(width), static_cast<float>(height)),
                      nullptr);
  }
  base::RefPtr<gfx2d::Image> snapshot = gfx2d::Image::MakeFromBitmap(surface);
  if (snapshot == nullptr) return nullptr;
  *status = kVideoSourceNormal;
  return snapshot;
}

// Checks the element's own states and throws the same error code with a different message for each
// case. It paints nothing, so GetSourceImageForCanvas can still return null after this passes. The
// error state must not be null.
bool VideoElement::CheckImageBitmapSource(BindingErrorState* errors) const {
  if (network_state() == kNetworkEmpty) {
    errors->ThrowDomException(kVideoInvalidStateError, "The video has no data to draw from yet.");
    return false;
  }
  if (ready_state() <= kHaveMetadata) {
    errors->ThrowDomException(kVideoInvalidStateError, "The video has no frame to draw yet.");
    return false;
  }
  return true;
}

// Marks or unmarks the video, the elements from the first ancestor upwards, and the full-screen
// element. For a full-screen div holding a section that holds the video, all three are marked. The
// walk stops before the full-screen element, which is handled last because its pseudo-class needs
// invalidating too. When nothing is full screen, the walk runs up to the topmost parent.
void VideoElement::MarkPersistentChain(bool on, Node* first_ancestor) {
  Document* document = this->document();
  Element* fullscreen = document != nullptr ? CurrentFullScreenElementOf(*document) : nullptr;
  SetContainsPersistentVideo(*this, on);
  Node* node = first_ancestor;
  while (node != nullptr && node != fullscreen) {
    if (node->IsElementNode()) SetContainsPersistentVideo(*static_cast<Element*>(node), on);
    node = node->parentNode();
  }
  if (fullscreen != nullptr) {
    SetContainsPersistentVideo(*fullscreen, on);
    InvalidatePseudoState(*fullscreen, kContainsPersistentVideoPseudoState);
  }
}

void VideoElement::OnBecamePersistentVideo(bool persistent) {
  Document* document = this->document();
  if (persistent) {
    Element* fullscreen = document != nullptr ? CurrentFullScreenElementOf(*document) : nullptr;
    if (base::LinearBucketHistogram* histogram = base::LinearBucketHistogram::GetOrCreate(
            kPersistentVideoHistogram, 1, 2, 3, base::kReportingFlag)) {
      // Recorded before the return below, so videos that get no marks are counted as well: 0 when
      // the video itself is full screen, 1 when another element or none is.
      histogram->Add(fullscreen != this ? 1 : 0);
    }
    if (fullscreen == nullptr || fullscreen == this) return;
    persistent_ = 1;
    InvalidatePseudoState(*this, kVideoPersistentPseudoState);
    MarkPersistentChain(true, parentNode());
    return;
  }
  ClearPersistence(parentNode());
}

// The flag makes a repeated call do nothing, as when a video is removed and is then reported as no
// longer persistent. The caller passes the first ancestor because, after a removal, the video's
// own parent no longer leads to the marked elements.
void VideoElement::ClearPersistence(Node* first_ancestor) {
  if (persistent_ == 0) return;
  persistent_ = 0;
  InvalidatePseudoState(*this, kVideoPersistentPseudoState);
  MarkPersistentChain(false, first_ancestor);
}

// The overlay is built on the first call and reused afterwards. It goes in as the first child of
// the built-in shadow root, before the existing content. If it cannot be built, the state still
// reads shown and the next call tries again.
void VideoElement::ShowOverlay() {
  overlay_state_ = kOverlayShown;
  if (overlay_ == nullptr) {
    overlay_ = VideoInterstitial::Construct(this);
    if (overlay_ == nullptr) return;
    if (ShadowRoot* root = EnsureBuiltInShadowRoot()) {
      BindingErrorState errors;
      root->InsertBefore(overlay_->root(), root->firstChild(), &errors);
    }
  }
  overlay_->Show();
}

void VideoElement::HideOverlay() {
  // In this state a hide request is ignored and the state itself is kept; ShowOverlay is what
  // overwrites it here.
  if (overlay_state_ == kOverlayHideDisabled) return;
  overlay_state_ = kOverlayHidden;
  // Nothing was shown yet: there is nothing to hide.
  if (overlay_ == nullptr) return;
  overlay_->Hide();
}

bool IsVideoElement(const Node* node) {
  return IsMediaElement(node) && static_cast<const MediaElement*>(node)->IsVideoElement();
}

// Checks the type before the cast, so any other node gives null and callers must test the result.
VideoElement* ToVideoElement(Node* node) {
  return IsVideoElement(node) ? static_cast<VideoElement*>(node) : nullptr;
}

}  // namespace engine
