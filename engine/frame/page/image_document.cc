/*
 * Shows a single image as a document of its own. The parser hands incoming bytes to the document,
 * which builds its small tree when it is first asked for the image's content, so a load without
 * bytes leaves no tree. Once the image's size is known, and again on each window resize, the fit
 * step either changes the image's width and height attributes (desktop mode) or sizes the
 * container around it (viewport mode). When the load finishes, the parser sets the title, marks
 * the image loaded and lets the style text take its chequered background and cursor. One listener
 * object brings resize, click and touch events back to the document.
 */
#include "engine/frame/page/image_document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/events/touch_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/scroll_input_handler.h"
#include "engine/frame/page.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/body_element.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_root_element.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/streamed_image_content.h"
#include "engine/html/window_object.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/url_unescape.h"

namespace engine {
namespace {

// The fixed parts of the tree.
constexpr char kViewportName[] = "viewport";
constexpr char kViewportContent[] = "width=device-width, minimum-scale=0.1";
constexpr char kFittingBodyStyle[] = "margin: 0px; background: #0e0e0e;";
constexpr char kPlainBodyStyle[] = "margin: 0px;";
// The container that centres the image in the view (and lets it scroll when it is larger).
constexpr char kContainerStyle[] =
    "display: flex; flex-direction: column; justify-content: center; align-items: center; "
    "min-height: 100%; min-width: min-content; width: 100%; box-sizing: border-box;";
constexpr char kTitleSeparator[] = " (";

// The pieces of the image's style text.
constexpr char kImageStyleBase[] = "display:block;margin:auto;";
constexpr char kImageStyleViewport[] = "max-width: 100%;";
// The pieces around a number build the chequered background. With a pattern size of 10 they give
// "background-position: 0px 0px, 10px 10px;" and "background-size: 20px 20px;": two layers of 20
// px tiles, the second shifted by half a tile so that the squares alternate.
constexpr char kPatternPosition[] = "background-position: 0px 0px, ";
constexpr char kPatternUnit[] = "px ";
constexpr char kPatternEnd[] = "px;";
constexpr char kPatternSize[] = "background-size: ";
constexpr char kPatternColours[] =
    "background-color: white; background-image: linear-gradient(45deg, #eee 25%, transparent "
    "25%, transparent 75%, #eee 75%, #eee), linear-gradient(45deg, #eee 25%, white 25%, white "
    "75%, #eee 75%, #eee);";
constexpr char kCursorZoomIn[] = "cursor: zoom-in;";
constexpr char kCursorZoomOut[] = "cursor: zoom-out;";

constexpr int32_t kDesktopPatternSize = 10;
// Image sizes travel between the methods below in these units, so an image 100 px wide is passed
// as 6400. Divide by this constant before using such a value as pixels.
constexpr int32_t kSubpixelsPerPixel = 64;

// The input has to be UTF-8; the multiplication sign in the title relies on that.
RefString MakeText(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

void AppendTo(Node* parent, Node* child) {
  // Engine-made tree: a refused append is dropped with its error.
  BindingErrorState ignored;
  parent->AppendChild(child, &ignored);
}

// Null when the document has no frame. The callers read null settings as the defaults: images are
// enabled, fitting is allowed and the mode is desktop.
PageSettings* SettingsOf(const Document& document) {
  InProcessFrame* frame = document.frame();
  return frame != nullptr ? frame->GetSettings() : nullptr;
}

float PageZoomOf(const Document& document) {
  InProcessFrame* frame = document.frame();
  return frame != nullptr ? frame->page_zoom_factor() : 1.0f;
}

// The page's visual viewport (its size in CSS pixels and its scale); false when the page has none
// or it has no size yet.
bool VisualViewportOf(const Document& document, double* width, double* height, double* scale) {
  // On a false return the outputs are left untouched. The callers ignore the result and depend on
  // the values they set beforehand: 0 x 0 at scale 1.
  InProcessFrame* frame = document.frame();
  if (frame == nullptr || frame->page() == nullptr) return false;
  ScaledViewport& viewport = frame->page()->scaled_viewport();
  if (viewport.width() > 0 && viewport.height() > 0) {
    *width = viewport.ScriptWidth();
    *height = viewport.ScriptHeight();
    *scale = viewport.scale();
    return true;
  }
  // Until the page's owner sizes the page, the frame's view is what is seen.
  FrameView* view = frame->view();
  if (view == nullptr) return false;
  ViewSize size = view->VisibleContentSize();
  *width = size.width;
  *height = size.height;
  *scale = 1;
  return true;
}

// A float result as a whole number, truncated; values beyond the 32-bit range are clamped (an
// unusable value gives 0).
int32_t TruncateToInt(double value) {
  // Infinities end here too and give 0, not a clamped limit. The range tests below have to come
  // before the cast, because casting an out-of-range double to an integer is undefined: 3e9 gives
  // 2147483647, and -0.7 gives 0.
  if (!std::isfinite(value)) return 0;
  value = std::trunc(value);
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

// The part of the view the image is fitted into: the visible content, without the scrollbars.
// Note: the layout size follows the view's size only at the next layout; until then the view's
// own size stands (a new document is shown in its view before its first layout).
ViewSize ViewSizeForFitting(const FrameView& view) {
  ViewSize size = view.size();
  const ViewSize visible = view.VisibleContentSize();
  // Each axis is decided on its own. A view 800 wide with 785 visible beside a scrollbar counts as
  // 785 once the layout has a width, and as 800 before that.
  if (view.layout_size().width > 0) size.width = std::min(size.width, visible.width);
  if (view.layout_size().height > 0) size.height = std::min(size.height, visible.height);
  return size;
}

void SetStyleAttribute(Element& element, const std::string& text) {
  element.SetAttribute(AttributeName("style"), MakeText(text));
}

}  // namespace

// For the name "cat.png" and 640 by 480 the text is "cat.png (640×480)". A null name counts as
// empty, so the text then starts with the separator's space.
RefString ImageTitleText(const RefString& name, int32_t width, int32_t height) {
  std::string text = name.IsNull() ? std::string() : RefStringToUtf8(name);
  text += kTitleSeparator;
  text += std::to_string(width);
  text += "\xC3\x97";  // U+00D7 MULTIPLICATION SIGN
  text += std::to_string(height);
  text += ")";
  return MakeText(text);
}

std::string ImageDocumentNameForUrl(const std::string& url) {
  runtime_base::ParsedUrl parsed(url);
  const std::string& path = parsed.path();
  const size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path that ends in a slash has no last segment, so "/pics/" falls back to the host, while
  // "/pics/cat.png" gives "cat.png".
  if (last.empty()) return parsed.host();
  return runtime_base::UnescapeUrlComponent(last, runtime_base::kUnescapeFilePathRules);
}

// --- ImageDocument ---

ImageDocument* ImageDocument::Construct(const DocumentInit& init) {
  return MakeNodeUnderConstruction<ImageDocument>(init);
}

ImageDocument::ImageDocument(const DocumentInit& init) : HtmlDocument(init, kDocumentClassImage) {
  should_shrink_ = ShouldShrinkToFit();
  PageSettings* settings = SettingsOf(*this);
  fit_mode_ =
      settings != nullptr && settings->ViewportFitMode() ? kImageFitViewport : kImageFitDesktop;
  // Quirks mode for good (a change empties the compiled selector cache).
  SetCompatibilityMode(kQuirksMode);
  LockCompatibilityMode();
}

// Both elements are held as collected members and have to be reported here to stay alive. Either
// may be null: the tree is built late, and the container exists only when the image is to be
// fitted.
void ImageDocument::Trace(GcTracer* tracer) const {
  tracer->TraceMember(division_element_);
  tracer->TraceMember(image_element_);
  HtmlDocument::Trace(tracer);
}

void ImageDocument::CountUse() {
  // Note: a document joins its frame after it is made, so its use is counted once its parser
  // runs for the frame's load; the fit decisions are taken again then for the same reason.
  if (use_counted_ || frame() == nullptr) return;
  // Set only after the frame check above, so a call made before the document has a frame does not
  // use up the single count.
  use_counted_ = true;
  CountFeatureForDocument(this, kImageDocumentFeature);
  if (!frame()->IsMainFrame()) CountFeatureForDocument(this, kImageDocumentInSubframeFeature);
  // Once the tree exists the mode must stay as it is: the body style, the container and the choice
  // of listeners were all made for it.
  if (image_element_ == nullptr) {
    should_shrink_ = ShouldShrinkToFit();
    PageSettings* settings = SettingsOf(*this);
    fit_mode_ =
        settings != nullptr && settings->ViewportFitMode() ? kImageFitViewport : kImageFitDesktop;
  }
}

ImageDocumentParser* ImageDocument::CreateParser() {
  // Must run before any bytes arrive, since the first bytes build the tree from the fit mode
  // settled here.
  CountUse();
  return MakeGarbageCollected<ImageDocumentParser>(this);
}

RawDataDocumentParser* ImageDocument::CreateRawDataParser() { return CreateParser(); }

// Tells whether this document may fit its image at all: it must be in a main frame whose settings
// do not suppress fitting. This differs from should_shrink_, which starts with this value and is
// then flipped by clicks.
bool ImageDocument::ShouldShrinkToFit() const {
  InProcessFrame* frame = this->frame();
  if (frame == nullptr || !frame->IsMainFrame()) return false;
  PageSettings* settings = frame->GetSettings();
  return settings == nullptr || !settings->SuppressImageFit();
}

// Builds the tree on first use. The result is null when the document was torn down meanwhile, or
// when the loader's content is not of the streamed kind, so callers have to test it.
StreamedImageContent* ImageDocument::ImageResource() {
  if (image_element_ == nullptr) {
    CreateDocumentStructure();
    // Building the tree can end with the document torn down; the image is then dropped so that no
    // bytes go to it.
    if (lifecycle_state() == kLifecycleTornDown) {
      image_element_ = nullptr;
      return nullptr;
    }
  }
  if (image_element_ == nullptr) return nullptr;
  return dynamic_cast<StreamedImageContent*>(image_element_->image_loader().content());
}

void ImageDocument::CreateDocumentStructure() {
  // 1.
  HtmlRootElement* root = HtmlRootElement::Create(*this);
  AppendTo(this, root);
  // Stopping here leaves image_element_ null, which ImageResource() passes on as null.
  if (lifecycle_state() == kLifecycleTornDown) return;
  // 2.
  engine::HeadElement* head = engine::HeadElement::Create(*this);
  Element* meta = CreateElement(HtmlTagName("meta"));
  meta->SetAttribute(AttributeName("name"), MakeText(kViewportName));
  meta->SetAttribute(AttributeName("content"), MakeText(kViewportContent));
  AppendTo(head, meta);
  // 3. and 4.
  BodyElement* body = BodyElement::Create(*this);
  if (ShouldShrinkToFit()) {
    SetStyleAttribute(*body, kFittingBodyStyle);
    division_element_ = DivElement::Create(*this);
    SetStyleAttribute(*division_element_, kContainerStyle);
    AppendTo(division_element_, ContentElement::Create(*this, HtmlTagName("content")));
    // The container goes into the body's shadow tree, while the image is added below as an
    // ordinary child of the body. The content element in the container is the insertion point that
    // places the image inside it, so script looking at the body's children finds the image and not
    // the container.
    AppendTo(body->EnsureBuiltInShadowRoot(), division_element_);
  } else {
    SetStyleAttribute(*body, kPlainBodyStyle);
  }
  // 5.
  NotifyFrameViewOfChange();
  // 6. The image takes its bytes from this document's parser, not from a fetch of its own.
  image_element_ = ImageElement::Create(*this, /*created_by_parser=*/false);
  UpdateImageStyle();
  // The loader is marked before it is given the URL, so that it already knows the image belongs to
  // an image document when the source is set.
  image_element_->image_loader().set_image_document(true);
  image_element_->SetSourceUrl(MakeText(url()));
  AppendTo(body, image_element_);
  // 7. The response goes to the image first.
  if (FrameSideRecordIfCurrent(*this) != nullptr) {
    if (auto* resource =
            dynamic_cast<StreamedImageContent*>(image_element_->image_loader().content())) {
      const RefString type = ContentType();
      resource->ResponseReceived(type.IsNull() ? std::string() : RefStringToUtf8(type));
    }
  }
  // 8.
  if (ShouldShrinkToFit()) {
    // The same listener object is registered on the window and on the image; HandleEvent() tells
    // the events apart by type.
    auto* listener = MakeGarbageCollected<ImageDocumentListener>(this);
    if (InProcessFrame* frame = this->frame()) {
      if (WindowObject* window = frame->window()) {
        (void)window->AddListenerWithOptions(InternedString("resize"), listener, false);
      }
    }
    // Click zooming belongs to desktop mode. In viewport mode the end of a touch is watched
    // instead, because the pattern size there follows the page's scale.
    if (fit_mode_ == kImageFitDesktop) {
      (void)image_element_->AddListenerWithOptions(InternedString("click"), listener, false);
    } else {
      (void)image_element_->AddListenerWithOptions(InternedString("touchend"), listener, false);
      (void)image_element_->AddListenerWithOptions(InternedString("touchcancel"), listener, false);
    }
  }
  // 9.
  AppendTo(root, head);
  AppendTo(root, body);
}

// Runs after each delivery of bytes and again at the end of the load, but does its work once: it
// returns early until the decoder can report a size, and afterwards because the size is known.
void ImageDocument::OnImageUpdated() {
  // 1.
  if (image_size_known_ || image_element_ == nullptr) return;
  // 2.
  RunStyleUpdate();
  // 3.
  ElementImageLoader& loader = image_element_->image_loader();
  if (loader.content() == nullptr) return;
  int64_t width = 0;
  int64_t height = 0;
  ImageSizeAt(PageZoomOf(*this), &width, &height);
  if (width <= 0 || height <= 0) return;
  // 4.
  image_size_known_ = true;
  // The flag above has to be set first, as OnWindowSizeChanged() returns at once while the size is
  // unknown.
  if (ShouldShrinkToFit()) OnWindowSizeChanged();
}

// Script can move the image element into another document. The sizing methods test this first, so
// that they leave such an image alone.
bool ImageDocument::OwnsImage() const {
  return image_element_ != nullptr && image_element_->document() == this;
}

// Gives the image's size at the given zoom in 1/64 px, so 100 px at zoom 1.5 gives 9600. Both
// outputs are set to 0 first, and callers take 0 as "no size yet". A zoom that is not finite or
// not above 0 counts as 1.
void ImageDocument::ImageSizeAt(float zoom, int64_t* width, int64_t* height) const {
  *width = 0;
  *height = 0;
  if (image_element_ == nullptr) return;
  // Note: the decoder hands images over already in their display orientation.
  const gfx2d::ISize size = image_element_->image_loader().ImageSize();
  const double scale = std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
  *width = static_cast<int64_t>(std::llround(size.width * scale * kSubpixelsPerPixel));
  *height = static_cast<int64_t>(std::llround(size.height * scale * kSubpixelsPerPixel));
}

// Gives the factor that makes the whole image fit the view; 1 or more means it already fits. Every
// case with nothing to measure returns 1, so callers then treat the image as fitting.
float ImageDocument::Scale() {
  // 1.
  if (!OwnsImage()) return 1;
  InProcessFrame* frame = this->frame();
  FrameView* view = frame != nullptr ? frame->view() : nullptr;
  if (view == nullptr) return 1;
  // 2. FIXME: the page client has no window-to-viewport conversion: one window pixel is one
  // viewport pixel.
  const float zoom = PageZoomOf(*this);
  const float manual_zoom = zoom / 1.0f;
  // 3.
  int64_t width = 0;
  int64_t height = 0;
  ImageSizeAt(zoom, &width, &height);
  // Note: an image without size asks for no scaling (the ratio would be infinite).
  if (width <= 0 || height <= 0) return 1;
  const ViewSize size = ViewSizeForFitting(*view);
  // The page zoom is in both the image size and the view size and cancels out. A 1600 x 600 image
  // in an 800 x 600 view gives 0.5 and 1 at zoom 1, and at zoom 2 the width still gives 800 * 2 /
  // 3200 = 0.5. The smaller factor wins, so neither side overflows.
  const float width_scale = size.width * manual_zoom / (width / float{kSubpixelsPerPixel});
  const float height_scale = size.height * manual_zoom / (height / float{kSubpixelsPerPixel});
  // 4.
  return std::min(width_scale, height_scale);
}

// The container is at least as wide as the viewport and at most ten times as wide. For a viewport
// of 400, an image of 200 gives 400, one of 3000 gives 3000 and one of 9000 gives 4000. Without a
// viewport the result is 0.
int32_t ImageDocument::ContainerWidth() {
  int64_t width = 0;
  int64_t height = 0;
  ImageSizeAt(1, &width, &height);
  const int64_t image_width = width / kSubpixelsPerPixel;
  double viewport_width = 0;
  double viewport_height = 0;
  double scale = 1;
  (void)VisualViewportOf(*this, &viewport_width, &viewport_height, &scale);
  const int64_t viewport = std::max<int64_t>(TruncateToInt(viewport_width), 0);
  return static_cast<int32_t>(
      std::clamp<int64_t>(std::max(viewport, std::min(image_width, 10 * viewport)), 0,
                          std::numeric_limits<int32_t>::max()));
}

// Brings the image or its container in line with the current view. In viewport mode the container
// is sized and the shrink flags play no part; in desktop mode did_shrink_ records whether the
// width and height attributes currently hold a fitted size.
void ImageDocument::OnWindowSizeChanged() {
  // 1.
  if (!OwnsImage() || !image_size_known_) return;
  // 2.
  if (fit_mode_ == kImageFitViewport) {
    const int32_t container_width = ContainerWidth();
    if (division_element_ != nullptr) {
      division_element_->SetInlineStyleProperty(kPropertyWidth,
                                                MakeText(std::to_string(container_width) + "px"));
    }
    double viewport_width = 0;
    double viewport_height = 0;
    double scale = 1;
    (void)VisualViewportOf(*this, &viewport_width, &viewport_height, &scale);
    int64_t width = 0;
    int64_t height = 0;
    ImageSizeAt(1, &width, &height);
    int32_t container_height = static_cast<int32_t>(
        std::min<int64_t>(height / kSubpixelsPerPixel, std::numeric_limits<int32_t>::max()));
    // Note: a viewport without width or height has no aspect: the image's own height stands.
    if (viewport_width > 0 && viewport_height > 0) {
      const float aspect = static_cast<float>(viewport_width / viewport_height);
      // The container keeps at least the viewport's shape. With a 400 x 800 viewport the aspect is
      // 0.5, so a container 3000 wide becomes 6000 high even if the image is only 1500 high.
      container_height = std::max(container_height, TruncateToInt(container_width / aspect));
    }
    if (division_element_ != nullptr) {
      division_element_->SetInlineStyleProperty(kPropertyHeight,
                                                MakeText(std::to_string(container_height) + "px"));
    }
    return;
  }
  // 3.
  const bool fits = Scale() >= 1;
  // 4.
  if (!should_shrink_) {
    // The user has asked for the full size, so the image's dimensions stay; the cursor may still
    // change, because the new view may now hold the whole image.
    UpdateImageStyle();
    return;
  }
  // 5.
  if (did_shrink_) {
    // An image that was shrunk returns to its own size when the view has grown enough, and is
    // otherwise fitted afresh to the new view.
    if (fits) {
      RestoreImageSize();
    } else {
      ResizeImageToFit();
    }
    return;
  }
  // 6.
  if (!fits) {
    ResizeImageToFit();
    did_shrink_ = true;
  }
}

void ImageDocument::ResizeImageToFit() {
  if (!OwnsImage()) return;
  const float scale = Scale();
  int64_t width = 0;
  int64_t height = 0;
  ImageSizeAt(1, &width, &height);
  auto dimension = [scale](int64_t subpixels) {
    // Truncation keeps the result from being rounded up past the view: a side of 333 at scale 0.5
    // becomes 166. A 1600 x 600 image at 0.5 gets the attributes 800 and 300.
    const int32_t value = TruncateToInt(subpixels / float{kSubpixelsPerPixel} * scale);
    return MakeText(std::to_string(std::max<int32_t>(value, 0)));
  };
  image_element_->SetAttribute(AttributeName("width"), dimension(width));
  image_element_->SetAttribute(AttributeName("height"), dimension(height));
  UpdateImageStyle();
}

void ImageDocument::RestoreImageSize() {
  if (!OwnsImage() || !image_size_known_) return;
  int64_t width = 0;
  int64_t height = 0;
  ImageSizeAt(1, &width, &height);
  image_element_->SetWidth(width / kSubpixelsPerPixel);
  image_element_->SetHeight(height / kSubpixelsPerPixel);
  UpdateImageStyle();
  // Cleared so that the next OnWindowSizeChanged() takes the path for an image not yet shrunk.
  // Clicking back to the fitted size depends on this.
  did_shrink_ = false;
}

// Switches between the fitted and the full size. When enlarging, it scrolls so that the clicked
// image point comes to the middle of the view. An image that already fits ignores the click; so
// does one moved to another document, as Scale() gives 1 for it.
void ImageDocument::OnImageClicked(int32_t x, int32_t y) {
  // 1.
  if (!image_size_known_ || Scale() >= 1) return;
  // 2.
  should_shrink_ = !should_shrink_;
  // 3.
  if (should_shrink_) {
    OnWindowSizeChanged();
    return;
  }
  // 4.
  const int32_t offset_left = image_element_->OffsetLeft();
  const int32_t offset_top = image_element_->OffsetTop();
  RestoreImageSize();
  // Layout has to run before the scroll, so that the view can scroll over the enlarged image. It
  // may also bring in scrollbars, which is why the scale and view size are taken afterwards.
  RunStyleAndLayoutUpdate();
  const float scale = Scale();
  // 5. Note: a view without size gives a scale of 0, which leaves no point to aim at.
  InProcessFrame* frame = this->frame();
  FrameView* view = frame != nullptr ? frame->view() : nullptr;
  if (view == nullptr || !(scale > 0) || !std::isfinite(scale)) return;
  const ViewSize size = ViewSizeForFitting(*view);
  // Dividing by the scale turns the click into a point of the full-size image, and half the view
  // is taken off to centre it. For a 1600 x 1200 image in an 800 x 600 view without scrollbars, a
  // click at x = 600 with offset 0 gives 600 / 0.5 - 400 = 800.
  const float scroll_x =
      static_cast<float>((x - offset_left) / static_cast<double>(scale) - size.width * 0.5);
  const float scroll_y =
      static_cast<float>((y - offset_top) / static_cast<double>(scale) - size.height * 0.5);
  view->SetScrollOffset(scroll_x, scroll_y, ViewScrollType::kProgrammatic);
}

// Rebuilds the whole style text of the image from the fit mode, the load state and the current
// scale. The attribute is replaced as a whole, so each part that should last has to be added here
// again.
void ImageDocument::UpdateImageStyle() {
  if (image_element_ == nullptr) return;
  // 1.
  std::string text = kImageStyleBase;
  // 2.
  if (ShouldShrinkToFit()) {
    if (fit_mode_ == kImageFitViewport) text += kImageStyleViewport;
    // Until the image is loaded both values stay equal to the fields, so the comparison below
    // returns and the attribute is not written.
    int32_t pattern = pattern_size_;
    int32_t cursor = cursor_mode_;
    if (image_loaded_) {
      if (fit_mode_ == kImageFitDesktop) {
        pattern = kDesktopPatternSize;
        if (Scale() >= 1) {
          cursor = kImageCursorNone;
        } else {
          // The cursor shows what a click would do next: zoom in while the image is fitted, zoom
          // out while it is at full size.
          cursor = should_shrink_ ? kImageCursorZoomIn : kImageCursorZoomOut;
        }
      } else {
        cursor = kImageCursorNone;
        double viewport_width = 0;
        double viewport_height = 0;
        double page_scale = 1;
        (void)VisualViewportOf(*this, &viewport_width, &viewport_height, &page_scale);
        double scale = page_scale;
        // Here the page scale is not used; the scale is worked out from the container that should
        // fill the viewport. A viewport of 400 and a container of 2000 give 0.2, and so a pattern
        // of 10 / 0.2 = 50, which appears about 10 px large once scaled down.
        if (load_event_progress() != 2) {
          const int32_t container = ContainerWidth();
          scale = container > 0 ? viewport_width / container : 0;
        }
        // Note: a scale of 0 (no viewport yet) would make an infinite pattern: the smallest
        // pattern stands in.
        const double size = scale > 0 ? std::max(10 / scale, 1.0) : 1.0;
        // The cap keeps a tiny scale from giving an enormous pattern, and the lower bound of 1
        // keeps the squares from vanishing at a high scale.
        pattern = TruncateToInt(std::round(std::min(size, 1e6)));
      }
    }
    // 3.
    if (pattern == pattern_size_ && cursor == cursor_mode_) return;
    pattern_size_ = pattern;
    cursor_mode_ = cursor;
    // 4.
    const std::string size = std::to_string(pattern);
    const std::string twice = std::to_string(static_cast<int64_t>(pattern) * 2);
    text += kPatternPosition + size + kPatternUnit + size + kPatternEnd;
    text += kPatternSize + twice + kPatternUnit + twice + kPatternEnd;
    text += kPatternColours;
    // 5.
    if (fit_mode_ == kImageFitDesktop) {
      if (cursor == kImageCursorZoomIn) text += kCursorZoomIn;
      if (cursor == kImageCursorZoomOut) text += kCursorZoomOut;
    }
  }
  // 3.
  SetStyleAttribute(*image_element_, text);
}

// --- ImageDocumentParser ---

bool ImageDocumentParser::ImagesAllowed() const {
  // FIXME: the frame's client has no content-settings client; the page setting decides alone.
  PageSettings* settings = SettingsOf(*document());
  return settings == nullptr || settings->ImagesEnabled();
}

void ImageDocumentParser::AppendBytes(const uint8_t* bytes, size_t length) {
  AppendBytesInChunks(bytes, length, kMaxChunk);
}

void ImageDocumentParser::AppendBytesInChunks(const uint8_t* bytes, size_t length,
                                              uint32_t max_chunk) {
  // 1.
  if (length == 0 || document() == nullptr) return;
  ImageDocument* document = image_document();
  // 2. and 3.
  if (!ImagesAllowed()) return;
  // 4. Note: a run longer than the image takes at once is handed over in pieces, never refused
  // (it is outside input).
  if (StreamedImageContent* resource = document->ImageResource()) {
    ForEachBoundedChunk(bytes, length, max_chunk, [resource](const uint8_t* piece, uint32_t size) {
      // The state is read anew for each piece, because decoding can fail partway through a run;
      // the remaining pieces are then skipped.
      if (resource->LoadingState() != StyleImageContent::kDecodeFailed) {
        resource->AppendData(piece, size);
      }
    });
  }
  // 5.
  if (!IsDetached()) document->OnImageUpdated();
}

void ImageDocumentParser::Finish() {
  // Completes the image, then the title, then the style, and lastly reports the document as
  // loaded. A document whose tree was not built skips to that last step.
  ImageDocument* document = image_document();
  // 1.
  if (!IsStopped() && document != nullptr && document->image_element() != nullptr) {
    if (StreamedImageContent* resource = document->ImageResource()) {
      // 1.1.
      const RefString type = document->ContentType();
      // Sent here whether or not the response was passed on while the tree was built, so the image
      // has its type before it is told that the data is complete.
      resource->ResponseReceived(type.IsNull() ? std::string() : RefStringToUtf8(type));
      resource->Finish(base::WallTime::Now().ToScriptTime() / 1000.0);
      // 1.2.
      const gfx2d::ISize size = resource->ImageSize();
      // 1.3.
      if (size.width != 0) {
        const std::string name = ImageDocumentNameForUrl(document->url());
        document->SetTitle(ImageTitleText(MakeText(name), size.width, size.height));
        // Setting the title can detach this parser; nothing more is done then, and the load is not
        // dispatched from here.
        if (IsDetached()) return;
      }
      // 1.4.
      document->OnImageUpdated();
      // Has to come before the style update, which picks a pattern and cursor only for a loaded
      // image.
      document->set_image_loaded(true);
      if (document->ShouldShrinkToFit()) document->UpdateImageStyle();
    }
  }
  // 2.
  if (!IsDetached()) DispatchDocumentLoad();
}

// --- ImageDocumentListener ---

void ImageDocumentListener::Trace(GcTracer* tracer) const { tracer->TraceMember(document_); }

// Equality goes by document, not by object, so a second listener made for the same document counts
// as the same one.
bool ImageDocumentListener::Equals(const EventListener& other) const {
  auto* listener = dynamic_cast<const ImageDocumentListener*>(&other);
  return listener != nullptr && listener->document_ == document_;
}

void ImageDocumentListener::HandleEvent(ExecutionContext*, Event* event) {
  if (document_ == nullptr) return;
  const InternedString& type = event->interned_type();
  if (type == InternedString("resize")) {
    document_->OnWindowSizeChanged();
  } else if (type == InternedString("click") && event->IsMouseEvent()) {
    // The cast relies on the IsMouseEvent() test above: script can dispatch an event named "click"
    // that is not a mouse event.
    auto* mouse = static_cast<MouseEvent*>(event);
    document_->OnImageClicked(TruncateToInt(mouse->client_x()), TruncateToInt(mouse->client_y()));
  } else if ((type == InternedString("touchend") || type == InternedString("touchcancel")) &&
             dynamic_cast<TouchEvent*>(event) != nullptr) {
    // A pinch ends with these events and may have changed the page's scale, so the pattern size is
    // worked out again.
    document_->UpdateImageStyle();
  }
}

}  // namespace engine
