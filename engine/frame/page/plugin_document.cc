#include "engine/frame/page/plugin_document.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/embed_element.h"
#include "engine/frame/page/plugin_element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/body_element.h"
#include "engine/html/elements/html_root_element.h"

namespace engine {
namespace {

// The body fills the view with the plug-in on a dark background.
constexpr char kBodyStyle[] =
    "background-color: rgb(38, 38, 38); height: 100%; width: 100%; overflow: hidden; margin: 0";
constexpr char kEmbedSize[] = "100%";
constexpr char kEmbedName[] = "plugin";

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

}  // namespace

PluginDocument* PluginDocument::Construct(const DocumentInit& init) {
  return MakeNodeUnderConstruction<PluginDocument>(init);
}

PluginDocument::PluginDocument(const DocumentInit& init)
    : HtmlDocument(init, kDocumentClassPlugin) {
  // No-quirks for good (a change empties the compiled selector cache).
  SetCompatibilityMode(kNoQuirksMode);
  LockCompatibilityMode();
}

void PluginDocument::Trace(GcTracer* tracer) const {
  tracer->TraceMember(plugin_node_);
  HtmlDocument::Trace(tracer);
}

PluginDocumentParser* PluginDocument::CreateParser() {
  // Note: a document joins its frame after it is made, so its use is counted when its parser is
  // made for the frame's load.
  if (!use_counted_ && frame() != nullptr && frame()->page() != nullptr) {
    use_counted_ = true;
    CountFeatureForDocument(this, kPluginDocumentFeature);
    if (frame()->Parent() != nullptr)
      CountFeatureForDocument(this, kPluginDocumentInSubframeFeature);
  }
  return MakeGarbageCollected<PluginDocumentParser>(this);
}

RawDataDocumentParser* PluginDocument::CreateRawDataParser() { return CreateParser(); }

PluginView* PluginDocument::GetPluginView() const {
  auto* element = dynamic_cast<PluginElement*>(plugin_node_);
  if (element == nullptr) return nullptr;
  // A view made before the element had its box is kept as its persisted view until then.
  return element->plugin_view() != nullptr ? element->plugin_view()
                                           : element->persisted_plugin_view();
}

void PluginDocument::TearDownPluginDocument() {
  plugin_node_ = nullptr;
  TearDown();
}

void PluginDocumentParser::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(embed_element_);
  RawDataDocumentParser::Trace(tracer);
}

PluginView* PluginDocumentParser::GetPluginView() const {
  PluginDocument* document = plugin_document();
  return document != nullptr ? document->GetPluginView() : nullptr;
}

void PluginDocumentParser::CreateDocumentStructure() {
  PluginDocument* document = plugin_document();
  // 1. Note: bytes may still arrive after the frame moved on to another document (or the parser
  // let go of this one); they are dropped quietly instead of being taken as a broken invariant.
  if (document == nullptr || IsStopped()) return;
  InProcessFrame* frame = document->frame();
  if (frame == nullptr || frame->document() != document) return;
  // 2.
  if (frame->page() == nullptr || frame->GetSettings() == nullptr ||
      !GetPluginLoaderClient().AllowPlugins()) {
    return;
  }
  // 3.
  HtmlRootElement* root = HtmlRootElement::Create(*document);
  AppendTo(document, root);
  if (IsStopped()) return;
  // 4.
  BodyElement* body = BodyElement::Create(*document);
  body->SetAttribute(AttributeName("style"), MakeText(kBodyStyle));
  AppendTo(root, body);
  if (IsStopped()) return;
  // 5.
  embed_element_ = EmbedElement::Create(*document, /*created_by_parser=*/false);
  embed_element_->SetAttribute(AttributeName("width"), MakeText(kEmbedSize));
  embed_element_->SetAttribute(AttributeName("height"), MakeText(kEmbedSize));
  embed_element_->SetAttribute(AttributeName("name"), MakeText(kEmbedName));
  embed_element_->SetAttribute(AttributeName("id"), MakeText(kEmbedName));
  embed_element_->SetAttribute(AttributeName("src"), MakeText(document->url()));
  const RefString type = document->ContentType();
  if (!type.IsNull()) embed_element_->SetAttribute(AttributeName("type"), type);
  // 6.
  AppendTo(body, embed_element_);
  if (IsStopped()) return;
  // 7.
  document->set_plugin_node(embed_element_);
  // 8. The plug-in view is made now, not on a later task.
  document->RunStyleAndLayoutUpdate();
  if (FrameView* view = frame->view()) view->ProcessPendingUpdateSets();
  // Note: the element schedules its plug-in's creation on a task of its own; the view must exist
  // before the response and the first bytes reach it, so the pending update runs here.
  if (GetPluginView() == nullptr) embed_element_->RunPendingUpdate();
  // 9.
  if (frame->IsMainFrame()) {
    embed_element_->Focus();
    if (IsStopped()) return;
  }
  // 10.
  if (PluginView* view = GetPluginView()) {
    view->DidReceiveResponse(type.IsNull() ? std::string() : RefStringToUtf8(type));
  }
}

void PluginDocumentParser::AppendBytes(const uint8_t* bytes, size_t length) {
  // 1.
  if (embed_element_ == nullptr) {
    CreateDocumentStructure();
    if (IsStopped()) return;
  }
  // 2.
  if (length == 0) return;
  // 3.
  if (PluginView* view = GetPluginView()) view->DidReceiveData(bytes, length);
}

void PluginDocumentParser::Finish() {
  // 1.
  embed_element_ = nullptr;
  // 2.
  RawDataDocumentParser::Finish();
}

}  // namespace engine
