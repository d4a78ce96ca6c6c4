/*
 * Decides what an embedding element shows, an image, a nested document or a plug-in view, and
 * keeps that view alive across layout changes. Attaching a layout node posts a task that runs the
 * pending update; RequestObject then classifies the URL and type and either loads a subframe or
 * goes on to LoadPlugin. A view lives in plugin_view_ while it has a box and in
 * persisted_plugin_view_ while it has none, and both setters queue the replaced view for disposal
 * when view updates resume. needs_update_ says an update is owed, and delaying_load_event_ pairs
 * each hold on the document's load event with one release.
 */
#include "engine/frame/page/plugin_element.h"

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/process/logging.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/content_security_policy.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/html_dimension.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/window_object.h"
#include "engine/layout/image_layout_box.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/loader/mime_types.h"

namespace engine {
namespace {

// Allocated once and never freed, so lookups stay valid during shutdown whatever the order of
// static destruction.
std::map<std::string, PluginViewFactory>& Factories() {
  static auto* factories = new std::map<std::string, PluginViewFactory>();
  return *factories;
}

PluginLoaderClient& DefaultClient() {
  static auto* client = new PluginLoaderClient();
  return *client;
}

// Set per thread, unlike the factory map: a client installed on one thread is not seen by another,
// which gets the default client.
thread_local PluginLoaderClient* g_client = nullptr;

// The views dropped while view updates are suspended, disposed when the outermost suspension ends.
std::vector<base::RefPtr<PluginView>>& PendingDisposals() {
  thread_local auto* pending = new std::vector<base::RefPtr<PluginView>>();
  return *pending;
}

// Disposes `view` now, or at the end of the outermost suspension when one is open.
void DisposeWhenResumed(base::RefPtr<PluginView> view) {
  // Null is accepted so the setters can hand over whatever the member held, including nothing.
  if (view == nullptr) return;
  if (ViewUpdateSuspendScope::Count() == 0) {
    view->Dispose();
    return;
  }
  // The list takes over the reference, which keeps the view alive until
  // FlushPendingPluginViewDisposals runs.
  PendingDisposals().push_back(std::move(view));
}

std::string MimeTypeOfUrl(const runtime_base::ParsedUrl& url) {
  const std::string& path = url.path();
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // The dot must come after the last slash, or it belongs to a directory. "/a.b/file" has its dot
  // at 2 and its slash at 4 and gives no type, while "/a/pic.png" looks up "png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string type;
  return runtime_base::GetMimeTypeFromExtension(path.substr(dot + 1), &type) ? type : std::string();
}

// The MIME type of a data: URL (before ';' or ','), lower-cased.
std::string MimeTypeOfDataUrl(const runtime_base::ParsedUrl& url) {
  const std::string& path = url.path();
  // The path "text/HTML;base64,AAAA" stops at index 9 and gives "text/html". A path that begins
  // with a comma gives an empty type, which ObjectContentType treats as unknown.
  size_t end = path.find_first_of(";,");
  std::string type = path.substr(0, end == std::string::npos ? path.size() : end);
  for (char& c : type) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return type;
}

// Tests the text as written, before it is resolved, skipping leading white space and ignoring
// ASCII case. "  JavaScript:x" starts at index 2 with 12 characters left, enough for the 11 of the
// scheme, and matches.
bool IsJavascriptUrlText(const RefString& text) {
  std::string url = RefStringToUtf8(text);
  size_t begin = url.find_first_not_of(" \t\n\f\r");
  if (begin == std::string::npos) return false;
  static constexpr char kScheme[] = "javascript:";
  if (url.size() - begin < sizeof(kScheme) - 1) return false;
  for (size_t i = 0; i < sizeof(kScheme) - 1; ++i) {
    char c = url[begin + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

// A refused plug-in's URL as the console shows it: at most 200 characters.
std::string ShortenedForDisplay(const std::string& url) {
  // 197 bytes and three dots make exactly 200, so a URL of 200 bytes is shown whole and one of 201
  // is cut.
  return url.size() <= 200 ? url : url.substr(0, 197) + "...";
}

QualifiedName* Attribute(const char* local) { return AttributeName(local); }

}  // namespace

// --- PluginView ---

void PluginView::Dispose() {
  if (disposed_) return;
  // Set before OnDispose, so a nested call made from there returns at once and the hook runs a
  // single time per view.
  disposed_ = true;
  OnDispose();
}

void PluginView::Hide() { hidden_ = true; }

void FlushPendingPluginViewDisposals() {
  std::vector<base::RefPtr<PluginView>> views;
  // Swapping the list out first means a view queued during these disposals goes into a fresh list
  // and cannot disturb the loop.
  views.swap(PendingDisposals());
  for (auto& view : views) view->Dispose();
}

// --- Loader client ---

void RegisterPluginViewFactory(const std::string& mime_type, PluginViewFactory factory) {
  // Null unregisters the type, and any other factory replaces the one already there. Keys are
  // compared exactly, so types should be given in the lower-case form that lookups use.
  if (factory == nullptr) {
    Factories().erase(mime_type);
  } else {
    Factories()[mime_type] = factory;
  }
}

bool HasPluginViewFactory(const std::string& mime_type) {
  return Factories().count(mime_type) != 0;
}

bool IsSupportedImageMimeType(const std::string& mime_type) {
  static const char* const kTypes[] = {"image/png",  "image/jpeg", "image/jpg",    "image/gif",
                                       "image/webp", "image/bmp",  "image/x-icon", "image/svg+xml"};
  for (const char* type : kTypes) {
    if (mime_type == type) return true;
  }
  return false;
}

// Classifies by the given type and looks at the URL only when that type is empty. The order of the
// checks decides ties: images come first, then registered plug-ins, then document types, so a
// factory registered for "text/html" would win over the nested frame.
int32_t PluginLoaderClient::ObjectContentType(const runtime_base::ParsedUrl& url,
                                              const std::string& mime_type, bool prefer_plugins) {
  std::string type = mime_type;
  if (type.empty() && url.is_valid()) {
    type = url.SchemeIs("data") ? MimeTypeOfDataUrl(url) : MimeTypeOfUrl(url);
  }
  if (type.empty()) {
    return url.is_valid() && !url.is_empty() ? kObjectContentFrame : kObjectContentNone;
  }
  if (IsSupportedImageMimeType(type)) {
    // An image type goes to a plug-in only if the caller prefers plug-ins and a factory exists;
    // either one alone still gives an image.
    return prefer_plugins && HasPluginViewFactory(type) ? kObjectContentPlugin
                                                        : kObjectContentImage;
  }
  if (HasPluginViewFactory(type)) return kObjectContentPlugin;
  if (type == "text/html" || type == "application/xhtml+xml" || type == "text/plain" ||
      type == "image/svg+xml" || type == "text/xml" || type == "application/xml") {
    return kObjectContentFrame;
  }
  return kObjectContentNone;
}

base::RefPtr<PluginView> PluginLoaderClient::CreatePlugin(PluginElement& element,
                                                          const PluginParameters& parameters) {
  auto found = Factories().find(parameters.mime_type);
  // Null tells LoadPlugin that no view could be made, which it may record as a missing plug-in.
  if (found == Factories().end()) return nullptr;
  return found->second(element, parameters);
}

PluginLoaderClient& GetPluginLoaderClient() {
  return g_client != nullptr ? *g_client : DefaultClient();
}

// Keeps a bare pointer without owning it, so the client must outlive its use here; passing null
// brings the default client back.
void SetPluginLoaderClient(PluginLoaderClient* client) { g_client = client; }

void CountPluginUrlFeatures(Document& document, const runtime_base::ParsedUrl& url,
                            const RefString& text) {
  if (!url.is_valid()) return;
  if (url.SchemeIs("javascript")) {
    document.CountFeatureUse(kPluginJavascriptUrlFeature);
    // Markup is looked for in the text as the author wrote it, not in the resolved URL. A
    // javascript: URL can count two features but not the one for other URLs.
    if (RefStringToUtf8(text).find('<') != std::string::npos) {
      document.CountFeatureUse(kPluginJavascriptUrlWithMarkupFeature);
    }
    return;
  }
  document.CountFeatureUse(kPluginOtherUrlFeature);
}

// --- PluginElement ---

PluginElement::PluginElement(QualifiedName* tag, Document* document, bool created_by_parser)
    : FrameOwnerElement(tag, document), needs_update_(!created_by_parser), script_object_(this) {
  RegisterPreFinalizer(this);
}

PluginElement::~PluginElement() = default;

void PluginElement::PreFinalize() {
  if (image_loader_ != nullptr) image_loader_->ElementCollected();
}

// Runs both at the end of parsing and on layout attachment, so the loader is created on first need
// and the box is told only when there is one.
void PluginElement::UpdateImageLoader() {
  if (image_loader_ == nullptr) image_loader_ = ElementImageLoader::Create(*this);
  image_loader_->UpdateFromElement(kImageUpdateAfterAttributeChange, 0);
  if (ImageLayoutBox* box = ImageLayoutBox::From(GetLayoutNode())) box->ElementImageChanged();
}

// Only failures matter here, and they are handled in a later task. The handle roots the element
// until then, and the error is checked again because the loader may have moved on to other content
// in the meantime.
void PluginElement::ImageLoadSettled() {
  Document* document = this->document();
  if (document == nullptr || image_loader_ == nullptr || !image_loader_->ContentHasError()) return;
  auto element = std::make_shared<GcRootHandle<PluginElement>>(this);
  PostTaskForDocument(*document, kDomManipulationTaskType,
                      base::BindOnce(
                          [](std::shared_ptr<GcRootHandle<PluginElement>> element) {
                            PluginElement* target = element->Get();
                            if (target == nullptr || target->image_loader() == nullptr ||
                                !target->image_loader()->ContentHasError()) {
                              return;
                            }
                            target->OnImageLoadFailed();
                          },
                          std::move(element)));
}

// Each garbage-collected member held here has to be visited, or it could be collected while the
// element still points to it. A new member of that kind needs its own line.
void PluginElement::Trace(GcTracer* tracer) const {
  if (image_loader_ != nullptr) image_loader_->Trace(tracer);
  script_object_.Trace(tracer);
  tracer->TraceMember(image_style_);
  tracer->TraceMember(object_style_);
  FrameOwnerElement::Trace(tracer);
}

// Returns whether a load was started. If no handler fits the type and the element has fallback
// content, LoadPlugin returns false before creating anything; without fallback content it still
// tries the factories and may mark the plug-in as missing.
bool PluginElement::RequestObject(const RefString& url_text, const std::string& mime_type,
                                  const std::vector<std::string>& names,
                                  const std::vector<std::string>& values) {
  // 1. Nothing to load, or a javascript: URL, which an object never runs.
  if ((url_text.IsNull() || url_text.IsEmpty()) && mime_type.empty()) return false;
  // Checked on the raw text, ahead of resolution and the policy checks, so a refused script URL
  // produces no console message.
  if (IsJavascriptUrlText(url_text)) return false;
  Document* document = this->document();
  if (document == nullptr) return false;
  // 2. The completed URL must be allowed.
  runtime_base::ParsedUrl url = url_text.IsNull() || url_text.IsEmpty()
                                    ? runtime_base::ParsedUrl()
                                    : document->ResolveUrl(url_text);
  if (!AllowedToLoadObject(url, mime_type)) return false;
  // 3. Images and documents load into the nested frame.
  const int32_t content_type =
      GetPluginLoaderClient().ObjectContentType(url, mime_type, prefer_plugins_for_images_);
  // Both kinds share the subframe path, so no plug-in view is created for them and the sandbox
  // check on plug-ins is not reached.
  if (content_type == kObjectContentImage || content_type == kObjectContentFrame) {
    RefString name = FrameName();
    return LoadOrRedirectSubframe(url.text(), name, /*replace=*/true);
  }
  // 4. Everything else is a plug-in.
  return LoadPlugin(url, mime_type, names, values,
                    content_type == kObjectContentNone && HasFallbackContent(),
                    /*require_layout_node=*/true);
}

bool PluginElement::LoadPlugin(const runtime_base::ParsedUrl& url, const std::string& mime_type,
                               const std::vector<std::string>& names,
                               const std::vector<std::string>& values, bool use_fallback,
                               bool require_layout_node) {
  Document* document = this->document();
  if (document == nullptr) return false;
  if (!AllowedToLoadPlugin(url, mime_type) || !GetPluginLoaderClient().AllowPlugins()) {
    return false;
  }
  // A box of the generic kind shows an image or fallback content and cannot hold a view, so it
  // counts as having no layout node.
  LayoutNode* layout_node = EmbeddedBoxKind() == kEmbeddedBoxObject ? GetLayoutNode() : nullptr;
  if (layout_node == nullptr && require_layout_node) return false;
  // Comes after the sandbox check, so a sandboxed frame gets its console message even when
  // fallback content will be shown.
  if (use_fallback) return false;
  KILN_VLOG(1) << "Loading a plug-in of \"" << mime_type << "\" from " << url.text();
  loaded_url_ = url;

  // A view parked during a re-attachment is taken back as it is, so the plug-in keeps its state
  // and the new names and values go unused. Only when none is parked is a view created.
  base::RefPtr<PluginView> view = std::move(persisted_plugin_view_);
  if (view == nullptr) {
    PluginParameters parameters;
    parameters.url = url;
    parameters.mime_type = mime_type;
    parameters.names = names;
    parameters.values = values;
    parameters.detached_allowed = !require_layout_node;
    view = GetPluginLoaderClient().CreatePlugin(*this, parameters);
    if (view == nullptr) {
      // Marked missing only if nothing else was recorded, so an earlier block by policy keeps its
      // own reason.
      if (layout_node != nullptr && availability_ == kPluginAvailable) {
        plugin_available_ = false;
        availability_ = kPluginMissing;
      }
      return false;
    }
  }
  // Without a box the view is parked as persisted, where PluginViewForBindings finds it and a
  // later load with a box can pick it up.
  if (layout_node != nullptr) {
    SetPluginView(std::move(view));
  } else {
    SetPersistedPluginView(std::move(view));
  }
  // FIXME: the document's record of holding a plug-in waits for plug-in documents.
  RequestLayerUpdate();
  return true;
}

void PluginElement::RequestLayerUpdate() {
  // Plug-ins are not composited apart: the box repaints with its new view.
  if (LayoutNode* layout_node = GetLayoutNode()) {
    DomServices::Current().layout->RequestFullPaintInvalidation(layout_node, 0);
  }
}

// Makes a view for a type handled externally before, or without, any layout. It does nothing when
// a plug-in box exists, since the ordinary update serves that case, and it passes an empty URL
// with the type as the only parameter.
void PluginElement::RequestPluginWithoutBox() {
  if (service_type_.empty() || !GetPluginLoaderClient().IsPluginHandledExternally(service_type_)) {
    return;
  }
  if (EmbeddedBoxKind() == kEmbeddedBoxObject && GetLayoutNode() != nullptr) return;
  runtime_base::ParsedUrl empty;
  if (!AllowedToLoadObject(empty, service_type_)) return;
  (void)LoadPlugin(empty, service_type_, {"type"}, {service_type_}, /*use_fallback=*/false,
                   /*require_layout_node=*/false);
}

// More than a query: a refusal can write to the console or mark the plug-in as blocked, so call it
// only when a load is really intended.
bool PluginElement::AllowedToLoadObject(const runtime_base::ParsedUrl& url,
                                        const std::string& mime_type) {
  // 1. Nothing to load, no frame, or a type no plug-in may have.
  if (url.is_empty() && mime_type.empty()) return false;
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return false;
  if (mime_type == "application/x-shockwave-flash" || mime_type == "application/futuresplash") {
    return false;
  }
  // 2. A URL the document's origin may not show.
  if (!url.is_empty() && url.SchemeIs("file") && document->url().rfind("file:", 0) != 0) {
    document->AddConsoleMessage(
        {kConsoleSourceSecurity, kConsoleLevelError,
         "A page from the network may not show the local file " + url.text()});
    return false;
  }
  // 3. The document's policy on object sources and plug-in types.
  RefString declared = GetStoredAttribute(Attribute("type"));
  // The plug-in type rule gets both the type about to be loaded and the one in the type attribute,
  // because the two can differ; a missing attribute is passed as an empty string.
  if (!document->policy().CheckObjectFromSource(url.text()) ||
      !document->policy().CheckPluginTypeForDocument(
          url.text(), mime_type, declared.IsNull() ? std::string() : RefStringToUtf8(declared))) {
    if (EmbeddedBoxKind() == kEmbeddedBoxObject) {
      plugin_available_ = false;
      availability_ = kPluginBlockedByPolicy;
    }
    return false;
  }
  // 4. A type without a URL loads nothing that could be mixed content.
  if (!mime_type.empty() && url.is_empty()) return true;
  // FIXME: mixed-content checks of object requests wait for the loader's mixed-content rules.
  return true;
}

bool PluginElement::AllowedToLoadPlugin(const runtime_base::ParsedUrl& url,
                                        const std::string& mime_type) {
  Document* document = this->document();
  // A missing document counts as allowed here, so callers must test for it first, as LoadPlugin
  // does.
  if (document == nullptr || !document->IsSandboxed(kSandboxPlugins)) return true;
  document->AddConsoleMessage(
      {kConsoleSourceSecurity, kConsoleLevelError,
       "Failed to load '" + ShortenedForDisplay(url.text()) +
           "' as a plugin, because the frame into which the plugin is loading is sandboxed."});
  return false;
}

bool PluginElement::AllowedToLoadFrameUrl(const RefString& url_text) {
  Document* document = this->document();
  if (document == nullptr) return false;
  runtime_base::ParsedUrl url = document->ResolveUrl(url_text);
  Frame* frame = ContentFrame();
  // Only a javascript: URL aimed at an existing frame needs the origin check, as its script would
  // run in the document already there. If that document cannot be reached, the answer is no.
  if (frame == nullptr || !url.SchemeIs("javascript")) return true;
  Document* content = ContentDocument();
  return content != nullptr && document->origin().CanAccess(content->origin());
}

bool PluginElement::IsImageType() {
  Document* document = this->document();
  if (service_type_.empty() && document != nullptr && !url_text_.IsNull()) {
    runtime_base::ParsedUrl url = document->ResolveUrl(url_text_);
    // Asking the question can fill in service_type_: for "data:image/png,..." it becomes
    // "image/png" and stays so for later callers.
    if (url.SchemeIs("data")) service_type_ = MimeTypeOfDataUrl(url);
  }
  if (document != nullptr && document->frame() != nullptr) {
    runtime_base::ParsedUrl url =
        url_text_.IsNull() ? runtime_base::ParsedUrl() : document->ResolveUrl(url_text_);
    return GetPluginLoaderClient().ObjectContentType(
               url, service_type_, prefer_plugins_for_images_) == kObjectContentImage;
  }
  // Without a frame the loader client is not asked, and the fixed list of image types decides on
  // its own.
  return IsSupportedImageMimeType(service_type_);
}

// Classification only: policy and sandbox are not consulted, so true does not mean the load will
// be allowed.
bool PluginElement::WouldLoadAsPlugin(const RefString& url_text, const std::string& service_type) {
  Document* document = this->document();
  runtime_base::ParsedUrl url = document != nullptr && !url_text.IsNull()
                                    ? document->ResolveUrl(url_text)
                                    : runtime_base::ParsedUrl();
  return GetPluginLoaderClient().ObjectContentType(url, service_type, prefer_plugins_for_images_) ==
         kObjectContentPlugin;
}

void PluginElement::DispatchErrorEvent() {
  Event* event = Event::CreateWithCurrentTime(InternedString("error").string(),
                                              /*bubbles=*/false, /*cancelable=*/false);
  // FIXME: a plug-in document's error goes to its frame's owner element once plug-in documents
  // exist; every error is this element's until then.
  (void)DispatchTrustedEvent(event);
}

void PluginElement::ReattachLazily() {
  if (UseFallbackContent() || !needs_update_ || GetLayoutNode() == nullptr || IsImageType()) {
    return;
  }
  DetachAndMarkForReattach();
  // Must follow the detachment, which can park the current view as persisted. Clearing it then
  // makes the next load create a new view instead of reviving the old one.
  SetPersistedPluginView(nullptr);
}

// --- Views ---

void PluginElement::SetPluginView(base::RefPtr<PluginView> view) {
  // Setting the same view again must stop here, or the steps below would dispose of the view still
  // in use.
  if (view == plugin_view_) return;
  base::RefPtr<PluginView> old = std::move(plugin_view_);
  plugin_view_ = std::move(view);
  {
    // With a suspension open, the old view is queued instead of disposed of on the spot, so its
    // teardown runs after the member already holds the new one.
    ViewUpdateSuspendScope suspend;
    DisposeWhenResumed(std::move(old));
  }
  // FIXME: the frame view's set of plug-in views and the node-observer cache's notice wait for
  // plug-ins drawn by the frame view.
}

void PluginElement::SetPersistedPluginView(base::RefPtr<PluginView> view) {
  if (view == persisted_plugin_view_) return;
  base::RefPtr<PluginView> old = std::move(persisted_plugin_view_);
  persisted_plugin_view_ = std::move(view);
  if (old == nullptr) return;
  // Disposal may wait for an outer suspension to end, so the view is hidden right away.
  old->Hide();
  ViewUpdateSuspendScope suspend;
  DisposeWhenResumed(std::move(old));
}

PluginView* PluginElement::PluginViewForBindings() const {
  // The parked view comes first, so scripts can reach a plug-in that has no box.
  if (persisted_plugin_view_ != nullptr) return persisted_plugin_view_.get();
  return plugin_view_.get();
}

LayoutNode* PluginElement::LayoutForBindings() {
  // Style and layout are brought up to date first, so the answer reflects pending changes; callers
  // should expect layout to run.
  if (Document* document = this->document()) document->RunStyleAndLayoutUpdate();
  return EmbeddedBoxKind() == kEmbeddedBoxObject ? GetLayoutNode() : nullptr;
}

v8::Local<v8::Object> PluginElement::ScriptableObject(v8::Isolate* isolate) {
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return {};
  if (!script_object_asked_) {
    // Recorded before the view is asked, so a nested call does not ask again. An empty answer is
    // remembered too, until ResetScriptableObject clears the flag.
    script_object_asked_ = true;
    if (PluginView* view = PluginViewForBindings()) {
      v8::Local<v8::Object> object = view->ScriptableObject(isolate);
      if (!object.IsEmpty()) script_object_.Set(isolate, object);
    }
  }
  v8::Local<v8::Value> value = script_object_.Get(isolate);
  return !value.IsEmpty() && value->IsObject() ? value.As<v8::Object>() : v8::Local<v8::Object>();
}

void PluginElement::SetScriptableObject(v8::Isolate* isolate, v8::Local<v8::Object> object) {
  // Counts as having asked, so ScriptableObject returns this object and does not replace it with
  // the view's own.
  script_object_asked_ = true;
  script_object_.Set(isolate, object);
}

void PluginElement::ResetScriptableObject() {
  script_object_asked_ = false;
  if (script_object_.IsEmpty()) return;
  if (v8::Isolate* isolate = v8::Isolate::GetCurrent()) script_object_.Set(isolate, {});
}

void PluginElement::DisconnectContentFrame() {
  FrameOwnerElement::DisconnectContentFrame();
  // A view may be parked without any layout node, so detaching layout would not be enough to end
  // it.
  SetPersistedPluginView(nullptr);
}

// --- Element overrides ---

void PluginElement::AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  // The base class goes first because the checks below depend on the layout node it attaches.
  FrameOwnerElement::AttachLayoutNode(context, below);
  // With no box, or with fallback content showing, nothing will take the parked view back, so it
  // is let go here.
  if (GetLayoutNode() == nullptr || UseFallbackContent()) {
    ViewUpdateSuspendScope suspend;
    SetPersistedPluginView(nullptr);
    return;
  }
  // An image shows through the element's style, loaded by the image loader (which holds the
  // document's load event back and fires load or error); it needs no plug-in update.
  if (IsImageType()) {
    UpdateImageLoader();
    return;
  }
  // A new embedded-object node starts out available (a missing or blocked plug-in marked only the
  // node that went).
  if (EmbeddedBoxKind() == kEmbeddedBoxObject) {
    plugin_available_ = true;
    availability_ = kPluginAvailable;
  }
  // Note: the update runs from a task of its own, for plug-ins too; a view persisted across a
  // re-attachment is taken back by that update (LoadPlugin).
  if (needs_update_ && !delaying_load_event_) ScheduleUpdate();
}

void PluginElement::DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  // Read before the base class detaches, while the node is still there. An element that had a box
  // owes a new update once it gets another.
  if (GetLayoutNode() != nullptr && !UseFallbackContent()) needs_update_ = true;
  StopDelayingLoadEvent();
  if (plugin_view_ != nullptr && context.performing_reattach) {
    // The view outlives the layout node and comes back with the next one.
    SetPersistedPluginView(std::move(plugin_view_));
  } else {
    // Outside a re-attachment no new box is promised, so the view is given up.
    SetPluginView(nullptr);
  }
  // The script object came from the view that lost its box, so the next request has to ask again.
  ResetScriptableObject();
  FrameOwnerElement::DetachLayoutNode(context, below);
}

void PluginElement::RemovedFrom(ParentNode* insertion_point) {
  {
    ViewUpdateSuspendScope suspend;
    // A view parked for a re-attachment must not survive the element's removal from the tree.
    SetPersistedPluginView(nullptr);
  }
  FrameOwnerElement::RemovedFrom(insertion_point);
}

void PluginElement::DidMoveToNewDocument(Document* old_document) {
  if (image_loader_ != nullptr) image_loader_->ElementDidMoveToNewDocument();
  StopDelayingLoadEvent();
  FrameOwnerElement::DidMoveToNewDocument(old_document);
}

void PluginElement::FinishParsingChildren() {
  FrameOwnerElement::FinishParsingChildren();
  SetFlag(kNodeChildrenFinishedParsing);
  if (UseFallbackContent()) return;
  // Note: an image starts loading once parsed, as an image element's does, so the document's
  // load event waits for it even before the first layout.
  if (IsConnected() && IsImageType()) UpdateImageLoader();
  // An element made by the parser starts with this flag off, so layout attached during parsing
  // schedules nothing. Only now, with its children complete, does it owe an update; other elements
  // owe one from construction.
  needs_update_ = true;
  if (IsConnected()) ReattachLazily();
}

void PluginElement::DefaultEventHandler(Event* event) {
  if (plugin_view_ != nullptr && EmbeddedBoxKind() == kEmbeddedBoxObject &&
      GetLayoutNode() != nullptr && availability_ == kPluginAvailable) {
    // The plug-in sees the event before the element does, and the base class is skipped if the
    // view marks it handled. A missing or blocked plug-in gets no events.
    plugin_view_->HandleEvent(event);
    if (event->HasFlag(kEventDefaultHandled)) return;
  }
  FrameOwnerElement::DefaultEventHandler(event);
}

void PluginElement::SetFocusedState(bool received, int32_t focus_type) {
  if (plugin_view_ != nullptr) plugin_view_->SetFocused(received);
  FrameOwnerElement::SetFocusedState(received, focus_type);
}

bool PluginElement::IsKeyboardFocusable() const {
  if (FrameOwnerElement::IsKeyboardFocusable()) return true;
  Document* document = this->document();
  // A view that supports keyboard focus makes the element focusable even where the base class says
  // no, but only in an active document.
  return document != nullptr && document->IsActive() && plugin_view_ != nullptr &&
         plugin_view_->SupportsKeyboardFocus();
}

bool PluginElement::LayoutNodeIsFocusable() const {
  if (UseFallbackContent() || !FrameOwnerElement::LayoutNodeIsFocusable()) return false;
  // A missing or blocked plug-in keeps its box but cannot be focused through it.
  return plugin_available_;
}

bool PluginElement::IsPresentationAttribute(const QualifiedName* name) const {
  const InternedString& local = name->local_name();
  for (const char* attribute : {"width", "height", "vspace", "hspace", "align"}) {
    // Only attributes without a namespace count. This list has to match the branches of
    // ApplyPresentationAttributeStyle, or a name would be accepted here and not styled there.
    if (local.string().EqualsCString(attribute) && name->namespace_uri().string().IsNull()) {
      return true;
    }
  }
  return FrameOwnerElement::IsPresentationAttribute(name);
}

void PluginElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                    const RefString& value,
                                                    MutablePropertySet* style) {
  const InternedString& local = name->local_name();
  if (local.string().EqualsCString("width")) {
    AddLengthToStyle(*this, style, kPropertyWidth, value, /*allow_percentage=*/true);
  } else if (local.string().EqualsCString("height")) {
    AddLengthToStyle(*this, style, kPropertyHeight, value, true);
  } else if (local.string().EqualsCString("vspace")) {
    // Vertical space is the top and bottom margins, horizontal space the left and right ones.
    AddLengthToStyle(*this, style, kPropertyMarginTop, value, true);
    AddLengthToStyle(*this, style, kPropertyMarginBottom, value, true);
  } else if (local.string().EqualsCString("hspace")) {
    AddLengthToStyle(*this, style, kPropertyMarginLeft, value, true);
    AddLengthToStyle(*this, style, kPropertyMarginRight, value, true);
  } else if (local.string().EqualsCString("align")) {
    ApplyAlignmentAttributeToStyle(value, style);
  } else {
    FrameOwnerElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

bool PluginElement::ShowsImage() const {
  // The cast is needed because IsImageType may store a type taken from a data: URL, so this const
  // method can change service_type_.
  return !UseFallbackContent() && const_cast<PluginElement*>(this)->IsImageType();
}

const PropertySet* PluginElement::AdditionalStyle() {
  // A plug-in's box is an atomic inline unless the author asks for another display.
  if (EmbeddedBoxKind() == kEmbeddedBoxObject) {
    // Built once and then reused for the life of the element, since the declaration does not
    // depend on any attribute.
    if (object_style_ == nullptr) {
      object_style_ = MutablePropertySet::Create(kQuirksParserMode);
      RefString display;
      MakeRefString(&display, "inline-block");
      (void)object_style_->ParseAndSetProperty(kPropertyDisplay, display, false, nullptr);
      // Tells the collector about a pointer stored after construction, which it could otherwise
      // miss if it had already visited this element.
      HeapWriteBarrier(this, object_style_);
    }
    return object_style_;
  }
  // An element that shows an image has its content replaced by that image, so its box is the
  // image's.
  Document* document = this->document();
  RefString source = ImageSourceUrl();
  if (document == nullptr || source.IsNull() || !ShowsImage()) return nullptr;
  runtime_base::ParsedUrl url = document->ResolveUrl(source);
  if (!url.is_valid()) return nullptr;
  // The style is cached with the URL it was built from and rebuilt only when the resolved URL
  // changes.
  if (image_style_ == nullptr || image_style_url_ != url.text()) {
    std::string text = "url(\"";
    for (char c : url.text()) {
      // Escaping keeps the URL inside its quoted CSS string: a"b is written as url("a\"b"), where
      // a bare quote would end the string early.
      if (c == '"' || c == '\\' || c == '\n') text.push_back('\\');
      text.push_back(c);
    }
    text += "\")";
    RefString value;
    MakeRefStringFromUtf8(&value, text.data(), text.size());
    MutablePropertySet* style = MutablePropertySet::Create(kQuirksParserMode);
    (void)style->ParseAndSetProperty(kPropertyContent, value, false, nullptr);
    image_style_ = style;
    HeapWriteBarrier(this, image_style_);
    image_style_url_ = url.text();
  }
  return image_style_;
}

// Worked out afresh on each call, so the answer can change when the type, the URL or the fallback
// state does. Code that touches the view or its availability checks this first.
int32_t PluginElement::EmbeddedBoxKind() const {
  if (UseFallbackContent() || ShowsImage()) return kEmbeddedBoxGeneric;
  return kEmbeddedBoxObject;
}

void PluginElement::EmbeddedBoxResized(int32_t width, int32_t height) {
  if (plugin_view_ != nullptr) plugin_view_->ElementResized(width, height);
}

// --- The update timer ---

void PluginElement::ScheduleUpdate() {
  Document* document = this->document();
  if (document == nullptr) return;
  // The flag and the count go up together. AttachLayoutNode calls this only while the flag is off,
  // so one element holds the load event at most once.
  delaying_load_event_ = true;
  document->IncrementLoadEventDelayCount();
  // Note: each update is its own task, holding its element: a task dropped with its document
  // leaves nothing behind for the next one.
  auto element = std::make_shared<GcRootHandle<PluginElement>>(this);
  PostTaskForDocument(*document, kDomManipulationTaskType,
                      base::BindOnce(
                          [](std::shared_ptr<GcRootHandle<PluginElement>> element) {
                            if (PluginElement* target = element->Get()) target->RunPendingUpdate();
                          },
                          std::move(element)));
}

void PluginElement::RunPendingUpdate() {
  // Checked again when the task runs, because the element may have been removed since. A detach
  // and a new attach can also leave two tasks queued for one element.
  if (needs_update_ && IsConnected()) UpdatePlugin();
  // Released only after the update, so anything it started can take its own hold on the load event
  // first.
  StopDelayingLoadEvent();
}

void PluginElement::StopDelayingLoadEvent() {
  if (!delaying_load_event_) return;
  // Cleared before the count drops, so a nested call returns at once and no hold is released
  // twice. That also lets callers use this method without knowing whether an update is pending.
  delaying_load_event_ = false;
  if (Document* document = this->document()) document->DecrementLoadEventDelayCount();
}

}  // namespace engine
