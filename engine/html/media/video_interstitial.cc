#include "engine/html/media/video_interstitial.h"

#include <string>

#include "base/callback/code_location.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_path.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/media/video_element_for_overlays.h"

namespace engine {
namespace {

constexpr char kClickEvent[] = "click";
// The task type of the fade timer's task: the document's timers' own.
constexpr int32_t kToggleTaskType = 2;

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

void VideoInterstitialExitListener::HandleEvent(ExecutionContext* context, Event* event) {
  if (interstitial_ == nullptr || !interstitial_->visible()) return;
  if (!(event->interned_type() == InternedString(kClickEvent))) return;
  // The listener sits on the document, where the target is retargeted to the video: the node the
  // click was dispatched at is the one that tells.
  EventPath* path = event->event_path();
  Node* clicked = path != nullptr ? path->node() : nullptr;
  Element* button = interstitial_->exit_button();
  if (clicked == nullptr || button == nullptr ||
      !button->IsShadowIncludingInclusiveAncestorOf(clicked)) {
    return;
  }
  interstitial_->Hide();
}

void VideoInterstitialExitListener::Trace(GcTracer* tracer) const {
  tracer->TraceMember(interstitial_);
}

VideoInterstitial::VideoInterstitial(Element* video, Element* root) : video_(video), root_(root) {
  // The runner is asked at each start, so the fade follows the video's current document.
  toggle_timer_.Bind([this] { OnToggleTimer(); },
                     [this]() -> base::RefPtr<base::TaskRunner> {
                       Document* document = video_ != nullptr ? video_->document() : nullptr;
                       if (document == nullptr) return nullptr;
                       return DomServices::Current().html->TaskRunnerFor(*document,
                                                                         kToggleTaskType);
                     });
  exit_listener_ = MakeGarbageCollected<VideoInterstitialExitListener>(this);
}

VideoInterstitial::~VideoInterstitial() { toggle_timer_.Stop(); }

void VideoInterstitial::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(video_);
  tracer->TraceMember(background_image_);
  tracer->TraceMember(exit_button_);
  tracer->TraceMember(icon_);
  tracer->TraceMember(message_);
  tracer->TraceMember(root_);
  tracer->TraceMember(exit_listener_);
  tracer->TraceMember(exit_listener_document_);
}

void VideoInterstitial::InstallExitListener() {
  if (exit_button_ == nullptr) return;
  // The overlay lives in the video's shadow tree, so the video's document is the button's, also
  // while a move is under way and the shadow tree has not followed yet.
  Document* document = video_->document();
  if (document == exit_listener_document_) return;
  RemoveExitListener();
  if (document == nullptr) return;
  (void)document->AddListenerWithOptions(InternedString(kClickEvent), exit_listener_, true);
  exit_listener_document_ = document;
}

void VideoInterstitial::RemoveExitListener() {
  if (exit_listener_document_ == nullptr) return;
  (void)exit_listener_document_->RemoveEventListener(InternedString(kClickEvent), exit_listener_,
                                                     true);
  exit_listener_document_ = nullptr;
}

void VideoInterstitial::DidMoveToNewDocument(Document* old_document) {
  if (visible_) {
    InstallExitListener();
  } else {
    RemoveExitListener();
  }
  if (toggle_timer_.IsActive()) {
    toggle_timer_.Start(visible_ ? kShowDelay : kHideDelay, KILN_FROM_HERE);
  }
}

void VideoInterstitial::Show() {
  if (toggle_timer_.IsActive()) toggle_timer_.Stop();
  visible_ = true;
  // Back into layout at once (nothing to remove when it never left); the fade in follows.
  (void)root_->RemoveInlineStyleProperty(kPropertyDisplay);
  InstallExitListener();
  toggle_timer_.Start(kShowDelay, KILN_FROM_HERE);
}

void VideoInterstitial::Hide() {
  if (toggle_timer_.IsActive()) toggle_timer_.Stop();
  visible_ = false;
  (void)root_->SetInlineStyleProperty(kPropertyOpacity, Chars("0"));
  RemoveExitListener();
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
