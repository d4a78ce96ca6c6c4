/*
 * Answers the viewer script's named messages and passes zoom changes back to it. Initialize is the
 * gate: once it has both a callback id and a stream, it allows script calls, which opens the zoom
 * and strings requests and starts the zoom observation. Whichever of the two comes first is held,
 * the id in pending_initialize_ or the stream in stream_. The handler registers itself with the
 * page's zoom controller and so must unregister before it goes. A small forwarding handler for
 * fetch responses stands apart from this.
 */
#include "app/api/plugins/pdf_viewer_message_handler.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "base/process/logging.h"
#include "runtime_base/page/internal_resource_sources.h"
#include "runtime_base/page/zoom_service.h"
#include "runtime_base/resources/resource_store.h"

namespace app {

namespace {

struct InterfaceText {
  const char* key;
  const char* text;
};

// These texts are the same for every locale; a new entry also changes the entry count that the
// tests expect.
constexpr InterfaceText kInterfaceTexts[] = {
    {"passwordPrompt", "This document is protected by a password. Please enter it now."},
    {"passwordSubmit", "Submit"},
    {"passwordInvalid", "Incorrect password"},
    {"pageLoading", "Loading..."},
    {"pageLoadFailed", "The document failed to load"},
    {"pageReload", "Reload"},
    {"bookmarks", "Bookmarks"},
    {"labelPageNumber", "Page number"},
    {"tooltipRotateCw", "Rotate clockwise"},
    {"tooltipDownload", "Download"},
    {"tooltipFitToPage", "Fit to page"},
    {"tooltipFitToWidth", "Fit to width"},
    {"tooltipZoomIn", "Zoom in"},
    {"tooltipZoomOut", "Zoom out"},
};

// The viewer's messages come from its page: a count that differs is logged and the message
// dropped.
bool HasArgumentCount(std::string_view message, const base::ValueList& arguments, size_t expected) {
  // The match is exact, so surplus arguments are refused just as missing ones are.
  if (arguments.size() == expected) return true;
  KILN_LOG(base::kLogError) << "the document viewer's \"" << message << "\" came with "
                            << arguments.size() << " arguments instead of " << expected
                            << "; ignored";
  return false;
}

// The first argument: the callback id the answer goes to.
const base::Value* CallbackIdOf(std::string_view message, const base::ValueList& arguments) {
  // An empty list and a null first argument are treated alike. The id found still belongs to the
  // list, so a caller that needs it after the call has to clone it.
  const base::Value* id = nullptr;
  if (!arguments.ElementAt(0, &id) || id == nullptr || id->type() == base::Value::kNone) {
    KILN_LOG(base::kLogError) << "the document viewer's \"" << message
                              << "\" has no callback id; ignored";
    return nullptr;
  }
  return id;
}

// Infinity and NaN become 0, so a zoom factor sent to the script is always a finite number.
double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

// The responseHeaders entry is stored even when the stream has no headers; it is then an empty
// dictionary, so the script can read it without checking.
void PopulateStreamInfo(base::ValueDictionary* info, const runtime_base::DocumentStream& stream,
                        const std::string& source_url) {
  info->StoreStringForKey(kViewerStreamUrlKey, stream.handle_url.text());
  info->StoreStringForKey(kViewerOriginalUrlKey, source_url);
  auto headers = std::make_unique<base::ValueDictionary>();
  CollectResponseHeaders(stream.response_headers.get(), headers.get());
  info->StoreForKey(kViewerResponseHeadersKey, std::move(headers));
}

void CollectResponseHeaders(const runtime_base::ResponseHeaders* headers,
                            base::ValueDictionary* dictionary) {
  if (headers == nullptr) return;
  for (const auto& [name, value] : headers->headers()) {
    // Note: keys, not paths: a name with a point in it stays one entry.
    std::string joined;
    // Set-Cookie lines a=1, b=2 and c=3 end as "a=1, b=2, c=3": the first is stored as it is and
    // each later one is appended to the text found. An entry already in the dictionary before the
    // call would be extended in the same way.
    if (dictionary->LookupStringForKey(name, &joined)) {
      joined += kViewerHeaderSeparator;
      joined += value;
      dictionary->StoreStringForKey(name, joined);
    } else {
      dictionary->StoreStringForKey(name, value);
    }
  }
}

void AddViewerInterfaceTexts(const std::string& locale, base::ValueDictionary* texts) {
  for (const InterfaceText& entry : kInterfaceTexts) {
    texts->StoreStringForKey(entry.key, entry.text);
  }
  // Only these default entries depend on the locale.
  runtime_base::AddDefaultPageTextEntries(locale, texts);
}

DocumentViewerPageHandler::DocumentViewerPageHandler(std::string source_url)
    : source_url_(std::move(source_url)) {}

// The controller holds a plain pointer to this observer, so it must be taken back before the
// object is gone.
DocumentViewerPageHandler::~DocumentViewerPageHandler() { RemoveZoomObserver(); }

void DocumentViewerPageHandler::RegisterMessages() {
  runtime_base::PageMessageRouter* messages = router();
  messages->RegisterMessageCallback(kViewerInitializeMessage,
                                    [this](const base::ValueList& a) { Initialize(a); });
  messages->RegisterMessageCallback(kViewerGetInitialZoomMessage,
                                    [this](const base::ValueList& a) { GetInitialZoom(a); });
  // Both zoom queries share one method, so they give the same answer: the current zoom factor.
  messages->RegisterMessageCallback(kViewerGetDefaultZoomMessage,
                                    [this](const base::ValueList& a) { GetInitialZoom(a); });
  messages->RegisterMessageCallback(kViewerSetZoomMessage,
                                    [this](const base::ValueList& a) { SetZoom(a); });
  messages->RegisterMessageCallback(kViewerGetStringsMessage,
                                    [this](const base::ValueList& a) { GetStrings(a); });
  messages->RegisterMessageCallback(kViewerReloadMessage,
                                    [this](const base::ValueList& a) { Reload(a); });
}

// The stream is stored first because Initialize reads stream_. The waiting id is moved into a
// one-element list, which leaves nothing pending and lets the request pass the same checks as a
// fresh one. With no request waiting, the stream is only remembered.
void DocumentViewerPageHandler::SetStream(const runtime_base::DocumentStream* stream) {
  stream_ = stream;
  if (stream_ == nullptr || pending_initialize_ == nullptr) return;
  base::ValueList arguments;
  arguments.AddLast(std::move(pending_initialize_));
  Initialize(arguments);
}

void DocumentViewerPageHandler::Initialize(const base::ValueList& arguments) {
  if (!HasArgumentCount(kViewerInitializeMessage, arguments, 1)) return;
  const base::Value* callback_id = CallbackIdOf(kViewerInitializeMessage, arguments);
  if (callback_id == nullptr) return;

  if (stream_ != nullptr) {
    // One answer per request: a request that waited is dropped once the viewer asks again.
    pending_initialize_ = nullptr;
    // Until this has run, the zoom and strings requests return at their IsScriptAllowed check.
    AllowScriptCalls();
    base::ValueDictionary info;
    PopulateStreamInfo(&info, *stream_, source_url_);
    ResolveCallback(*callback_id, info);
  } else {
    // The argument list lasts only for this call, so the id is copied. A second early request
    // replaces the first, whose id is then never answered.
    pending_initialize_ = callback_id->Clone();
  }
  // The reset runs whether or not the stream is there. A request that had to wait therefore resets
  // the zoom twice: when it arrives and again when SetStream replays it.
  if (runtime_base::PageZoomController* controller = zoom()) {
    controller->SetZoomMode(runtime_base::PageZoomController::kManual);
    controller->SetZoomLevel(0);
  }
}

void DocumentViewerPageHandler::GetInitialZoom(const base::ValueList& arguments) {
  // A request that comes too early is dropped without a log entry, since this check precedes those
  // that log.
  if (!IsScriptAllowed()) return;
  if (!HasArgumentCount(kViewerGetInitialZoomMessage, arguments, 1)) return;
  const base::Value* callback_id = CallbackIdOf(kViewerGetInitialZoomMessage, arguments);
  if (callback_id == nullptr) return;
  runtime_base::PageZoomController* controller = zoom();
  // Without a controller the level counts as 0, which is answered as factor 1.
  const double level = controller == nullptr ? 0.0 : controller->GetZoomLevel();
  ResolveCallback(*callback_id,
                  base::Value(FiniteOrZero(runtime_base::ZoomFactorFromLevel(level))));
}

void DocumentViewerPageHandler::SetZoom(const base::ValueList& arguments) {
  if (!IsScriptAllowed()) return;
  if (!HasArgumentCount(kViewerSetZoomMessage, arguments, 2)) return;
  const base::Value* callback_id = CallbackIdOf(kViewerSetZoomMessage, arguments);
  if (callback_id == nullptr) return;
  double level = 0;
  // An integer is accepted too: 2 is read as 2.0.
  if (!arguments.LookupDoubleAt(1, &level)) {
    KILN_LOG(base::kLogError) << "the document viewer's zoom level is not a number; ignored";
    return;
  }
  // The level is set before the answer goes out, so the viewer gets the zoom notice first. The
  // answer repeats the level asked for, not the factor that GetInitialZoom reports.
  if (runtime_base::PageZoomController* controller = zoom()) controller->SetZoomLevel(level);
  ResolveCallback(*callback_id, base::Value(level));
}

void DocumentViewerPageHandler::GetStrings(const base::ValueList& arguments) {
  if (!IsScriptAllowed()) return;
  if (!HasArgumentCount(kViewerGetStringsMessage, arguments, 1)) return;
  const base::Value* callback_id = CallbackIdOf(kViewerGetStringsMessage, arguments);
  if (callback_id == nullptr) return;
  const runtime_base::ResourceStore* store = runtime_base::GetSharedResourceStore();
  base::ValueDictionary texts;
  // Without a shared resource store the default entries are those of en-US.
  AddViewerInterfaceTexts(store != nullptr ? store->locale() : "en-US", &texts);
  ResolveCallback(*callback_id, texts);
}

// Reload carries no callback id, gets no answer and does not need script calls to be allowed, so
// it also works before the stream is set.
void DocumentViewerPageHandler::Reload(const base::ValueList& arguments) {
  if (!HasArgumentCount(kViewerReloadMessage, arguments, 0)) return;
  router()->contents()->ReloadFocusedFrame(/*bypass_cache=*/false);
}

void DocumentViewerPageHandler::OnZoomLevelChanged(const void* page, double level, bool) {
  runtime_base::PageZoomController* controller = zoom();
  // The notice names its page by address; one from another page is ignored.
  if (controller == nullptr || page != controller->page()) return;
  base::ValueList arguments;
  arguments.AddString(kViewerZoomChangedEvent);
  arguments.AddDouble(FiniteOrZero(runtime_base::ZoomFactorFromLevel(level)));
  CallScriptFunction(kViewerZoomNoticeFunction, arguments);
}

void DocumentViewerPageHandler::OnScriptCallsAllowed() {
  runtime_base::PageZoomController* controller = zoom();
  if (controller == nullptr) return;
  // Removing first keeps the handler registered once, even if script calls are allowed again.
  RemoveZoomObserver();
  controller->AddObserver(this);
  observed_zoom_ = controller;
}

void DocumentViewerPageHandler::OnScriptCallsDisallowed() { RemoveZoomObserver(); }

// Null when there is no router, no contents or no controller; each caller checks for it.
runtime_base::PageZoomController* DocumentViewerPageHandler::zoom() const {
  if (router() == nullptr || router()->contents() == nullptr) return nullptr;
  return router()->contents()->GetZoomController();
}

// Works on the remembered controller instead of asking zoom() again, so the removal reaches the
// one that was registered with. A second call does nothing.
void DocumentViewerPageHandler::RemoveZoomObserver() {
  if (observed_zoom_ == nullptr) return;
  observed_zoom_->RemoveObserver(this);
  observed_zoom_ = nullptr;
}

ObservingResourceHandler::ObservingResourceHandler(std::unique_ptr<ResourceResponseHandler> next,
                                                   ResourceResponseObserver* observer)
    : next_(std::move(next)), observer_(observer) {}

void ObservingResourceHandler::OnResponseStarted(
    const runtime_base::UrlFetcher::Response& response) {
  // The observer comes first, so it has seen the response before any later handler acts on it.
  if (observer_ != nullptr) observer_->OnResponseStarted(response);
  if (next_ != nullptr) next_->OnResponseStarted(response);
}

}  // namespace app
