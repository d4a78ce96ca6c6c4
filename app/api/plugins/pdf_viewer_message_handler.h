// DocumentViewerPageHandler: the main side of the document viewer page's named messages. It
// hands the viewer the stream of the viewed document (the stream's address, the address the
// document was asked for and its response headers), reports and sets the page zoom, gives the
// viewer its interface texts and reloads the page; while the viewer may be called, it tells the
// viewer's script of every zoom change of its page.
//
//   auto handler = std::make_unique<app::DocumentViewerPageHandler>(source_url);
//   app::DocumentViewerPageHandler* viewer = handler.get();
//   router->AddHandler(std::move(handler));        // the router owns it
//   ...
//   viewer->SetStream(stream);                     // an "initialize" that waited is answered now
//
// The messages come from the page's script, so they are outside input: one with the wrong number
// of arguments, a missing callback id or a zoom level that is not a number is logged and
// ignored, never trusted. An "initialize" that comes before the stream is answered once, when
// the stream is set. The stream is not owned: whoever owns it clears it here (SetStream(nullptr))
// before it goes. ObservingResourceHandler lets a fetch's observer see the response before the
// rest of the fetch goes on. Main thread only.

#ifndef APP_API_PLUGINS_PDF_VIEWER_MESSAGE_HANDLER_H_
#define APP_API_PLUGINS_PDF_VIEWER_MESSAGE_HANDLER_H_

#include <memory>
#include <string>

#include "base/memory/weak_link.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/loader/document_stream.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/loader/url_fetcher.h"
#include "runtime_base/page/page_message_router.h"
#include "runtime_base/page/page_zoom_controller.h"

namespace app {

// The viewer's message names.
inline constexpr char kViewerInitializeMessage[] = "initialize";
inline constexpr char kViewerGetInitialZoomMessage[] = "getInitialZoom";
inline constexpr char kViewerGetDefaultZoomMessage[] = "getDefaultZoom";
inline constexpr char kViewerSetZoomMessage[] = "setZoom";
inline constexpr char kViewerGetStringsMessage[] = "getStrings";
inline constexpr char kViewerReloadMessage[] = "reload";

// The keys of the stream information.
inline constexpr char kViewerStreamUrlKey[] = "streamUrl";
inline constexpr char kViewerOriginalUrlKey[] = "originalUrl";
inline constexpr char kViewerResponseHeadersKey[] = "responseHeaders";
// Between the values of two response headers of one name.
inline constexpr char kViewerHeaderSeparator[] = ", ";

// The zoom notice: the script function called, with this event name and the zoom factor.
inline constexpr char kViewerZoomNoticeFunction[] = "viewer.dispatchZoomEvent";
inline constexpr char kViewerZoomChangedEvent[] = "zoomLevelDidChange";

// The stream information the viewer is initialised with (`stream` is not null).
void PopulateStreamInfo(base::ValueDictionary* info, const runtime_base::DocumentStream& stream,
                        const std::string& source_url);
// Every header of `headers` (none when null) as a text under its name; a second header of a
// name is appended to the first one's text after the separator. Names are plain keys.
void CollectResponseHeaders(const runtime_base::ResponseHeaders* headers,
                            base::ValueDictionary* dictionary);
// The viewer's interface texts with the default page texts of `locale`.
void AddViewerInterfaceTexts(const std::string& locale, base::ValueDictionary* texts);

class DocumentViewerPageHandler final : public runtime_base::PageMessageHandler,
                                        public runtime_base::PageZoomObserver {
 public:
  explicit DocumentViewerPageHandler(std::string source_url);
  ~DocumentViewerPageHandler() override;

  void RegisterMessages() override;

  // The stream of the viewed document (not owned; null forgets it). An initialise request that
  // waited for it is answered now.
  void SetStream(const runtime_base::DocumentStream* stream);

  void Initialize(const base::ValueList& arguments);
  void GetInitialZoom(const base::ValueList& arguments);
  void SetZoom(const base::ValueList& arguments);
  void GetStrings(const base::ValueList& arguments);
  void Reload(const base::ValueList& arguments);

  // PageZoomObserver: a change of this handler's own page goes to the viewer's script.
  void OnZoomLevelChanged(const void* page, double level, bool temporary) override;

  bool has_pending_initialize() const { return pending_initialize_ != nullptr; }
  base::WeakLink<DocumentViewerPageHandler> GetWeakLink() { return weak_links_.GetWeakLink(); }

 protected:
  void OnScriptCallsAllowed() override;
  void OnScriptCallsDisallowed() override;

 private:
  runtime_base::PageZoomController* zoom() const;
  void RemoveZoomObserver();

  std::unique_ptr<base::Value> pending_initialize_;
  const runtime_base::DocumentStream* stream_ = nullptr;
  std::string source_url_;
  // The controller observed while script calls are allowed.
  runtime_base::PageZoomController* observed_zoom_ = nullptr;
  base::WeakLinkIssuerFor<DocumentViewerPageHandler> weak_links_{this};
};

// Told when the response of a fetch it observes has started.
class ResourceResponseObserver {
 public:
  virtual void OnResponseStarted(const runtime_base::UrlFetcher::Response& response) = 0;

 protected:
  virtual ~ResourceResponseObserver() = default;
};

// What handles a fetch's response; handlers are layered, each passing it on to the next.
class ResourceResponseHandler {
 public:
  virtual ~ResourceResponseHandler() = default;
  virtual void OnResponseStarted(const runtime_base::UrlFetcher::Response& response) = 0;
};

// Lets `observer` (not owned; may be null) see a response, then passes it to `next` (may be
// null: the observer is the last to see it).
class ObservingResourceHandler final : public ResourceResponseHandler {
 public:
  ObservingResourceHandler(std::unique_ptr<ResourceResponseHandler> next,
                           ResourceResponseObserver* observer);
  void OnResponseStarted(const runtime_base::UrlFetcher::Response& response) override;

 private:
  std::unique_ptr<ResourceResponseHandler> next_;
  ResourceResponseObserver* observer_;
};

}  // namespace app

#endif  // APP_API_PLUGINS_PDF_VIEWER_MESSAGE_HANDLER_H_
