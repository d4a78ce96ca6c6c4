#include "engine/html/media/video_interstitial.h"

#include <string>

#include "base/callback/code_location.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/media/video_element_for_overlays.h"

namespace engine {
namespace {

RefString Chars(const char* text) { return InternedString(text).string(); }

Element* MakePart(Document& document, const char* tag, const char* part) {
  Element* element = document.CreateElement(Chars(tag), nullptr);
  if (element != nullptr) element->SetShadowPartName(Chars(part));
  return element;
}

}  // namespace

VideoInterstitial* VideoInterstitial::Construct(Element* video) {
  Document* document = video->document();
  if (document == nullptr) return nullptr;
  Element* root = MakePart(*document, "div", kRootPart);
  if (root == nullptr) return nullptr;
  auto* interstitial = MakeGarbageCollected<VideoInterstitial>(video, root);
  BindingErrorState errors;
  // Errors swallowed: a part that cannot be appended is left out.
  interstitial->background_image_ = MakePart(*document, "img", kBackgroundImagePart);
  if (Element* image = interstitial->background_image_) {
    const std::string poster = VideoElementForOverlays::Current().PosterUrlOf(*video);
    RefString source;
    MakeRefStringFromUtf8(&source, poster.data(), poster.size());
    BindingErrorState attribute_errors;
    image->SetAttributeByName(Chars("src"), source, &attribute_errors);
    root->AppendChild(image, &errors);
  }
  interstitial->icon_ = MakePart(*document, "div", kIconPart);
  if (interstitial->icon_ != nullptr) root->AppendChild(interstitial->icon_, &errors);
  interstitial->message_ = MakePart(*document, "div", kMessagePart);
  if (interstitial->message_ != nullptr) root->AppendChild(interstitial->message_, &errors);
  interstitial->exit_button_ = MakePart(*document, "button", kExitButtonPart);
  if (interstitial->exit_button_ != nullptr) root->AppendChild(interstitial->exit_button_, &errors);
  return interstitial;
}

VideoInterstitial::VideoInterstitial(Element* video, Element* root) : video_(video), root_(root) {
  toggle_timer_.Bind([this] { OnToggleTimer(); }, nullptr);
}

VideoInterstitial::~VideoInterstitial() { toggle_timer_.Stop(); }

void VideoInterstitial::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(video_);
  tracer->TraceMember(background_image_);
  tracer->TraceMember(exit_button_);
  tracer->TraceMember(icon_);
  tracer->TraceMember(message_);
  tracer->TraceMember(root_);
}

void VideoInterstitial::Show() {
  if (toggle_timer_.IsActive()) toggle_timer_.Stop();
  visible_ = true;
  // Back into layout at once (nothing to remove when it never left); the fade in follows.
  (void)root_->RemoveInlineStyleProperty(kPropertyDisplay);
  // FIXME: the exit button is told it is shown (and listens for clicks) once its behaviour is
  // built with the video element's controls.
  toggle_timer_.Start(kShowDelay, KILN_FROM_HERE);
}

void VideoInterstitial::Hide() {
  if (toggle_timer_.IsActive()) toggle_timer_.Stop();
  visible_ = false;
  (void)root_->SetInlineStyleProperty(kPropertyOpacity, Chars("0"));
  toggle_timer_.Start(kHideDelay, KILN_FROM_HERE);
}

void VideoInterstitial::OnToggleTimer() {
  toggle_timer_.Stop();
  if (visible_) {
    (void)root_->SetInlineStyleProperty(kPropertyOpacity, Chars("1"));
  } else {
    (void)root_->SetInlineStyleProperty(kPropertyDisplay, Chars("none"));
  }
}

}  // namespace engine
