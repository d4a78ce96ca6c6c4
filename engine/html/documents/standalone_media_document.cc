#include "engine/html/documents/standalone_media_document.h"

#include <string>

#include "base/metrics/histogram.h"
#include "base/text/ascii_case.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/document_class_choice.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/documents/plain_text_document.h"
#include "engine/html/documents/source_view_document.h"
#include "engine/html/elements/source_element.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/media/media_element.h"
#include "engine/html/media/video_element.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The fixed parts of the tree.
constexpr char kViewportName[] = "viewport";
constexpr char kViewportContent[] = "width=device-width";
constexpr char kVideoName[] = "media";
constexpr char kBodyStyle[] = "margin: 0px;";
// The box that centres the video in the view.
constexpr char kCentreStyle[] =
    "display: flex; flex-direction: column; justify-content: center; align-items: center; "
    "min-height: min-content; height: 100%;";
constexpr char kDownloadStyle[] =
    "display: inline-block; margin-top: 32px; padding: 0 16px 0 16px; height: 36px; "
    "background: #000000; color: #ffffff; border: 1px solid #000000; border-radius: 2px; "
    "font-family: sans-serif; font-size: 14px; line-height: 36px; text-decoration: none;";
constexpr char kDownloadBoxStyle[] = "text-align: center; margin-top: 0px;";
// The video type prefix a document's type needs for the video to play on its own.
constexpr char kVideoTypePrefix[] = "video/";
// The media event after which the video plays on its own.
constexpr char kPlayEvent[] = "loadedmetadata";
constexpr char kDownloadUseEvent[] = "click";

RefString MakeText(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

QualifiedName* Attribute(const char* name) { return AttributeName(name); }

Element* NewElement(Document& document, const char* tag) {
  return document.CreateElement(HtmlTagName(tag));
}

void Append(Node* parent, Node* child) {
  // Engine-made tree: a refused append is dropped with its error.
  BindingErrorState ignored;
  parent->AppendChild(child, &ignored);
}

// The download link's label for the document's language.
// FIXME: a localised label once locale messages exist; every language gets the same words.
RefString DownloadLabel(Document& document) {
  (void)document.CachedLocale(document.content_language());
  return MakeText(base::UpperAsciiLetters("Download"));
}

// Counts the document's use in a frame, and in a frame that is not its page's main one.
void CountStandaloneDocumentUse(Document& document, uint16_t feature, uint16_t subframe_feature) {
  if (document.frame() == nullptr) return;
  document.CountFeatureOnPage(feature);
  WindowObject* window = WindowOfDocument(document);
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (window != nullptr && hooks != nullptr && hooks->ParentWindowOf(*window) != nullptr) {
    document.CountFeatureOnPage(subframe_feature);
  }
}

// Quirks mode for good (a change empties the compiled selector cache).
void LockQuirksMode(Document& document) {
  document.SetCompatibilityMode(kQuirksMode);
  document.LockCompatibilityMode();
}

}  // namespace

void RecordDownloadButtonSample(int32_t sample) {
  // The registry makes the histogram once and hands the same one out after (on any thread).
  if (base::LinearBucketHistogram* histogram = base::LinearBucketHistogram::GetOrCreate(
          kMediaDocumentDownloadButtonHistogram, 1, 2, 3, base::kReportingFlag)) {
    histogram->Add(sample);
  }
}

StandaloneMediaDocument* StandaloneMediaDocument::Construct(const DocumentInit& init) {
  return MakeNodeUnderConstruction<StandaloneMediaDocument>(init);
}

StandaloneMediaDocument::StandaloneMediaDocument(const DocumentInit& init)
    : HtmlDocument(init, kDocumentClassMedia) {
  LockQuirksMode(*this);
}

StandaloneMediaDocumentParser* StandaloneMediaDocument::CreateParser() {
  // Note: a document joins its frame after it is made, so its use in the frame is counted when
  // its parser is made for the frame's load.
  CountStandaloneDocumentUse(*this, kMediaDocumentFeature, kMediaDocumentInSubframeFeature);
  return MakeGarbageCollected<StandaloneMediaDocumentParser>(this);
}

VideoElement* FirstVideoWithin(Node* root) {
  if (root == nullptr) return nullptr;
  // Pre-order over the descendants; shadow trees are not children, so they are never entered.
  Node* node = root->firstChild();
  while (node != nullptr) {
    if (IsVideoElement(node)) return static_cast<VideoElement*>(node);
    if (node->firstChild() != nullptr) {
      node = node->firstChild();
      continue;
    }
    while (node != nullptr && node != root && node->nextSibling() == nullptr) {
      node = node->parentNode();
    }
    if (node == nullptr || node == root) return nullptr;
    node = node->nextSibling();
  }
  return nullptr;
}

void StandaloneMediaDocument::DefaultEventHandler(Event* event) {
  // 1.
  Node* target = event->target() != nullptr ? event->target()->ToNode() : nullptr;
  if (target == nullptr || event->interned_type() != InternedString("keydown") ||
      !event->IsKeyboardEvent()) {
    HtmlDocument::DefaultEventHandler(event);
    return;
  }
  // 2. and 3.
  VideoElement* video = FirstVideoWithin(target);
  auto* key = static_cast<KeyboardEvent*>(event);
  if (video != nullptr &&
      (key->key() == kMediaPlayPauseKey || key->Which() == kMediaPlayPauseKeyCode)) {
    video->TogglePlayState();
    event->SetFlag(kEventDefaultHandled);
    return;
  }
  HtmlDocument::DefaultEventHandler(event);
}

void StandaloneMediaDocumentParser::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
}

void StandaloneMediaDocumentParser::Detach() {
  state_ = kParserStopped;
  document_ = nullptr;
}

void StandaloneMediaDocumentParser::AppendBytes(const uint8_t*, size_t) {
  if (structure_built_ || document_ == nullptr) return;
  BuildMediaTree();
  Finish();
}

void StandaloneMediaDocumentParser::Finish() {
  if (document_ == nullptr) return;
  StandaloneMediaDocument* document = document_;
  state_ = kParserStopped;
  document->SetReadyState(kReadyStateInteractive);
  document->FinishedParsing();
}

void StandaloneMediaDocumentParser::BuildMediaTree() {
  StandaloneMediaDocument& document = *document_;
  // 1. Note: the document tells of its new document element itself; the loader's notices about
  // a root element a parser inserted wait with the root element's (HtmlRootElement).
  Element* root = NewElement(document, "html");
  Append(&document, root);
  // 2.
  if (state_ == kParserStopped) return;
  // 3.
  Element* head = NewElement(document, "head");
  Element* meta = NewElement(document, "meta");
  meta->SetAttribute(Attribute("name"), MakeText(kViewportName));
  meta->SetAttribute(Attribute("content"), MakeText(kViewportContent));
  Append(head, meta);
  // 4. The first attribute is the one the controls test reads.
  VideoElement* video = VideoElement::Create(document);
  video->SetAttribute(Attribute("controls"), MakeText(""));
  video->SetAttribute(Attribute("autoplay"), MakeText(""));
  video->SetAttribute(Attribute("name"), MakeText(kVideoName));
  // 5.
  SourceElement* source = SourceElement::Create(document);
  source->SetAttribute(Attribute("src"), MakeText(document.url()));
  const RefString type = document.ContentType();
  if (document.frame() != nullptr && !type.IsNull()) source->SetAttribute(Attribute("type"), type);
  Append(video, source);
  // 6.
  Element* body = NewElement(document, "body");
  body->SetAttribute(Attribute("style"), MakeText(kBodyStyle));
  document.NotifyFrameViewOfChange();
  // 7. The insertion point shows the body's children (the video) inside the centring box.
  Element* centre = NewElement(document, "div");
  centre->SetAttribute(Attribute("style"), MakeText(kCentreStyle));
  Append(centre, ContentElement::Create(document, HtmlTagName("content")));
  // 8.
  const MediaElementSettings& settings = GetMediaElementSettings();
  if (document.frame() != nullptr && settings.play_in_media_documents &&
      base::LowerAsciiLetters(RefStringToUtf8(type)).starts_with(kVideoTypePrefix)) {
    AddEventListenerOptions options;
    options.once_given = true;
    options.once = true;
    (void)video->AddEventListenerInternal(InternedString(kPlayEvent),
                                          MakeGarbageCollected<MediaLoadedListener>(), options);
  }
  // 9.
  if (settings.media_document_download_button) {
    Element* link = NewElement(document, "a");
    link->SetAttribute(Attribute("download"), MakeText(""));
    link->SetAttribute(Attribute("href"), MakeText(document.url()));
    link->SetTextContent(DownloadLabel(document));
    link->SetAttribute(Attribute("style"), MakeText(kDownloadStyle));
    (void)link->AddListenerWithOptions(InternedString(kDownloadUseEvent),
                                       MakeGarbageCollected<DownloadButtonListener>(), false);
    Element* box = NewElement(document, "div");
    box->SetAttribute(Attribute("style"), MakeText(kDownloadBoxStyle));
    Append(box, link);
    Append(centre, box);
    RecordDownloadButtonSample(kDownloadButtonShown);
  }
  // 10.
  Append(body->EnsureBuiltInShadowRoot(), centre);
  Append(body, video);
  Append(root, head);
  Append(root, body);
  // 11.
  structure_built_ = true;
}

void InstallStandaloneDocumentClasses() {
  static const StandaloneDocumentMakers kMakers = {
      .media = [](const DocumentInit& init) -> Document* {
        return StandaloneMediaDocument::Construct(init);
      },
      .text = [](const DocumentInit& init) -> Document* {
        return PlainTextDocument::Construct(init);
      },
      .source_view = [](const DocumentInit& init, const RefString& type) -> Document* {
        return SourceViewDocument::Construct(init, type);
      }};
  SetStandaloneDocumentMakers(&kMakers);
}

void MediaLoadedListener::HandleEvent(ExecutionContext*, Event* event) {
  Node* node = event->target() != nullptr ? event->target()->ToNode() : nullptr;
  MediaElement* media = ToMediaElement(node);
  if (media == nullptr || media->document() == nullptr) return;
  // The document was opened for this video: its playing counts as the user's.
  NotifyUserActivation(*media->document());
  GestureTokenScope gesture(UserGestureToken::Create());
  (void)media->Play();
}

void DownloadButtonListener::HandleEvent(ExecutionContext*, Event*) {
  if (recorded_) return;
  RecordDownloadButtonSample(kDownloadButtonUsed);
  recorded_ = true;
}

}  // namespace engine
