// PluginElement: the base of the embedded-content elements that may hold a plug-in (the object
// and embed elements). It is a FrameOwnerElement: by the content type of its URL and service type
// it shows an image, loads a nested frame, or asks the plug-in loader client for a plug-in and
// keeps that plug-in's view. It decides whether loading is allowed (sandbox, the document's
// security policy, origin rules), keeps the plug-in's view across a re-attachment of its layout
// node (the persisted view), exposes the plug-in's script object and maps its size and space
// attributes to style.
//
//   auto* object = engine::ObjectElement::Create(*document, /*created_by_parser=*/false);
//   object->setAttribute("type", "application/x-kiln-embedded-page");   // a plug-in view, once
//                                                                      // laid out
//
// PluginView: the view of one instantiated plug-in, counted; disposed once, when the element lets
// it go (or, while a view update suspension is open, when the outermost one ends).
// PluginLoaderClient: what the element asks of the frame's loader about plug-ins: the content
// type of a URL (0 none, 1 image, 2 frame, 3 plug-in), the plug-in itself, and the replacement of
// a URL. The default client classifies by MIME type (the service type, else the URL's extension)
// and makes plug-ins through the factories registered per MIME type (RegisterPluginViewFactory);
// tests and embedders may install their own for the thread.
//
// Main thread only.

#ifndef ENGINE_FRAME_PAGE_PLUGIN_ELEMENT_H_
#define ENGINE_FRAME_PAGE_PLUGIN_ELEMENT_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/elements/embedded_content_element.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class Event;
class MutablePropertySet;
class PluginElement;

// The sandbox flag that forbids plug-ins.
inline constexpr uint32_t kSandboxPlugins = 0x2;

// Content types the loader client answers for a URL and a MIME type.
inline constexpr int32_t kObjectContentNone = 0;
inline constexpr int32_t kObjectContentImage = 1;
inline constexpr int32_t kObjectContentFrame = 2;
inline constexpr int32_t kObjectContentPlugin = 3;

// Features counted when a plug-in element completes its URL: a javascript: URL, one that also
// holds '<', and any other URL.
inline constexpr uint16_t kPluginJavascriptUrlFeature = 1768;
inline constexpr uint16_t kPluginJavascriptUrlWithMarkupFeature = 1770;
inline constexpr uint16_t kPluginOtherUrlFeature = 1771;

// Availability of the plug-in an element shows.
inline constexpr int32_t kPluginAvailable = 0;
inline constexpr int32_t kPluginMissing = 1;
inline constexpr int32_t kPluginBlockedByPolicy = 2;

// What a plug-in is made with.
struct PluginParameters {
  runtime_base::ParsedUrl url;
  std::string mime_type;
  std::vector<std::string> names;
  std::vector<std::string> values;
  // The document is a plug-in document that holds no plug-in yet: the plug-in loads its own
  // resource.
  bool load_manually = false;
  // The plug-in may live without a layout node.
  bool detached_allowed = false;
};

class PluginView : public base::RefCountedObject {
 public:
  // Disposes the view once (OnDispose); later calls do nothing.
  void Dispose();
  void Hide();
  bool disposed() const { return disposed_; }
  bool hidden() const { return hidden_; }

  // The plug-in handles an event dispatched at its element (it may mark it handled).
  virtual void HandleEvent(Event* event) {}
  virtual void SetFocused(bool focused) {}
  virtual bool SupportsKeyboardFocus() const { return false; }
  // The element's listeners were all removed.
  virtual void EventListenersRemoved() {}
  // The element's box was laid out at this content size (CSS pixels).
  virtual void ElementResized(int32_t width, int32_t height) {}
  // The plug-in's scriptable object (empty for none). The caller holds a handle scope.
  virtual v8::Local<v8::Object> ScriptableObject(v8::Isolate* isolate) { return {}; }
  // A plug-in document hands its own response to the view: first the response (its type), then
  // each chunk of its bytes.
  virtual void DidReceiveResponse(const std::string& mime_type) {}
  virtual void DidReceiveData(const uint8_t* bytes, size_t length) {}

 protected:
  PluginView() = default;
  virtual void OnDispose() {}

 private:
  bool disposed_ = false;
  bool hidden_ = false;
};

// Makes the view of a plug-in of one MIME type, or null when it cannot.
using PluginViewFactory = base::RefPtr<PluginView> (*)(PluginElement& element,
                                                       const PluginParameters& parameters);
// Registers (or, with null, removes) the process's factory of `mime_type`'s plug-ins.
void RegisterPluginViewFactory(const std::string& mime_type, PluginViewFactory factory);
// Whether a factory makes plug-ins of `mime_type`.
bool HasPluginViewFactory(const std::string& mime_type);

class PluginLoaderClient {
 public:
  virtual ~PluginLoaderClient() = default;
  // 0 none, 1 image, 2 frame, 3 plug-in.
  virtual int32_t ObjectContentType(const runtime_base::ParsedUrl& url,
                                    const std::string& mime_type, bool prefer_plugins);
  // The plug-in's view, or null when none can be made.
  virtual base::RefPtr<PluginView> CreatePlugin(PluginElement& element,
                                                const PluginParameters& parameters);
  // Whether plug-ins of `mime_type` are shown outside the page (made without a layout node).
  virtual bool IsPluginHandledExternally(const std::string& mime_type) { return false; }
  // A URL to load in place of `url` (empty: none).
  virtual std::string ReplacementUrl(const std::string& url) { return {}; }
  // Whether the frame's loader allows plug-ins now.
  virtual bool AllowPlugins() { return true; }
};

// The thread's loader client: the installed one, else the default.
PluginLoaderClient& GetPluginLoaderClient();
// Installs `client` for the thread (null: the default again); the caller keeps it alive.
void SetPluginLoaderClient(PluginLoaderClient* client);

// Disposes the views dropped while view updates were suspended (the outermost suspension
// ended).
void FlushPendingPluginViewDisposals();

// Whether `mime_type` names an image the engine decodes.
bool IsSupportedImageMimeType(const std::string& mime_type);

class PluginElement : public FrameOwnerElement,
                      public EmbeddedContentElement,
                      public ImageLoaderClient {
 public:
  ~PluginElement() override;
  // A collected element still gives its document's load event back.
  void PreFinalize();
  void Trace(GcTracer* tracer) const override;

  // Request and load.
  [[nodiscard]] bool RequestObject(const RefString& url_text, const std::string& mime_type,
                                   const std::vector<std::string>& names,
                                   const std::vector<std::string>& values);
  [[nodiscard]] bool LoadPlugin(const runtime_base::ParsedUrl& url, const std::string& mime_type,
                                const std::vector<std::string>& names,
                                const std::vector<std::string>& values, bool use_fallback,
                                bool require_layout_node);
  void RequestPluginWithoutBox();
  [[nodiscard]] bool AllowedToLoadObject(const runtime_base::ParsedUrl& url,
                                         const std::string& mime_type);
  [[nodiscard]] bool AllowedToLoadPlugin(const runtime_base::ParsedUrl& url,
                                         const std::string& mime_type);
  [[nodiscard]] bool AllowedToLoadFrameUrl(const RefString& url_text);
  bool IsImageType();
  bool WouldLoadAsPlugin(const RefString& url_text, const std::string& service_type);
  // A trusted, non-bubbling error event: at the owner element of a plug-in document's frame, else
  // at this element.
  void DispatchErrorEvent();
  void ReattachLazily();

  // Views.
  void SetPluginView(base::RefPtr<PluginView> view);
  void SetPersistedPluginView(base::RefPtr<PluginView> view);
  PluginView* plugin_view() const { return plugin_view_.get(); }
  PluginView* persisted_plugin_view() const { return persisted_plugin_view_.get(); }
  PluginView* PluginViewForBindings() const;
  // Brings style and layout up to date, then the existing layout node for the bindings.
  LayoutNode* LayoutForBindings();
  // The plug-in's scriptable object, asked once and kept until reset (empty without a frame or a
  // plug-in). The caller holds a handle scope.
  v8::Local<v8::Object> ScriptableObject(v8::Isolate* isolate);
  void ResetScriptableObject();
  // Gives the element a scriptable object of its own (the plug-in's, as the bindings see it).
  void SetScriptableObject(v8::Isolate* isolate, v8::Local<v8::Object> object);
  void DisconnectContentFrame();

  // Element overrides.
  void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  void DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void DidMoveToNewDocument(Document* old_document) override;
  void FinishParsingChildren() override;
  void DefaultEventHandler(Event* event) override;
  void SetFocusedState(bool received, int32_t focus_type) override;
  bool IsKeyboardFocusable() const override;
  bool LayoutNodeIsFocusable() const override;
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  const PropertySet* AdditionalStyle() override;

  // EmbeddedContentElement.
  int32_t EmbeddedBoxKind() const override;
  void EmbeddedBoxResized(int32_t width, int32_t height) override;

  // What subclasses supply.
  virtual bool UseFallbackContent() const { return false; }
  virtual bool HasFallbackContent() const { return false; }
  // Runs the load decision (the needs-update byte is set).
  virtual void UpdatePlugin() = 0;
  // ImageLoaderClient: the image an image-typed element shows is its URL's.
  RefString ImageSourceUrl() override { return url_text_; }
  HtmlElement& ImageLoaderElement() override { return *this; }
  ElementImageLoader* OwnImageLoader() override { return image_loader_.get(); }
  // A failed image is looked at again from a task (the element may be mid-attachment now).
  void ImageLoadSettled() override;
  // The image the element shows failed to load (told from a task).
  virtual void OnImageLoadFailed() {}
  // The image loader, made on first use, asked to look at the element's source again.
  void UpdateImageLoader();
  ElementImageLoader* image_loader() const { return image_loader_.get(); }

  const std::string& service_type() const { return service_type_; }
  const RefString& url_text() const { return url_text_; }
  const runtime_base::ParsedUrl& loaded_url() const { return loaded_url_; }
  bool needs_update() const { return needs_update_; }
  void set_needs_update(bool value) { needs_update_ = value; }
  bool plugin_available() const { return plugin_available_; }
  int32_t availability() const { return availability_; }
  bool delaying_load_event() const { return delaying_load_event_; }

  // The scheduled update: runs the load decision when still pending, and releases the load event.
  void RunPendingUpdate();

 protected:
  PluginElement(QualifiedName* tag, Document* document, bool created_by_parser);

  // The service type and URL text, set by the subclasses.
  std::string service_type_;
  RefString url_text_;
  bool prefer_plugins_for_images_ = false;

 private:
  // The element's box repaints with its plug-in.
  void RequestLayerUpdate();
  // Starts delaying the document's load event and schedules the update timer.
  void ScheduleUpdate();
  void StopDelayingLoadEvent();
  // The style that replaces the element's content with its image while it shows one.
  bool ShowsImage() const;

  runtime_base::ParsedUrl loaded_url_;
  std::unique_ptr<ElementImageLoader> image_loader_;
  bool delaying_load_event_ = false;
  bool needs_update_ = false;
  bool plugin_available_ = false;
  int32_t availability_ = kPluginAvailable;
  // A plug-in view was made for the element (the embedded-object box shows it).
  base::RefPtr<PluginView> plugin_view_;
  base::RefPtr<PluginView> persisted_plugin_view_;
  TracedScriptHandle script_object_;
  bool script_object_asked_ = false;
  MutablePropertySet* image_style_ = nullptr;
  MutablePropertySet* object_style_ = nullptr;
  std::string image_style_url_;
};

// Counts the completion of a plug-in element's URL text into a valid URL on the document's page.
void CountPluginUrlFeatures(Document& document, const runtime_base::ParsedUrl& url,
                            const RefString& text);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_PLUGIN_ELEMENT_H_
