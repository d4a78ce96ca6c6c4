/*
 * Checks a viewer address, makes the viewer page for it and brings one document from the network
 * to that page. CreateInternalPageController takes the document's address out of the query; each
 * frame created afterwards starts a DocumentStreamRequester on the I/O thread. There the fetcher's
 * answer passes through OnFetched, the observing handler and OnResponseStarted to Deliver, which
 * posts the stream to the main thread. OnStreamCreated matches it to the current fetch by number
 * and gives the message handler a plain pointer. The page owns the stream, so the handler must be
 * told before the stream is replaced or freed.
 */
#include "app/api/plugins/pdf_viewer_page.h"

#include <utility>

#include "app/api/plugins/document_viewer_resources.h"
#include "app/api/plugins/plugin_resource_messages.h"
#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/trace/trace_scope.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/page/internal_resource_sources.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/url/url_unescape.h"

namespace app {

namespace {

constexpr char kViewerRequestMethod[] = "GET";
constexpr int32_t kViewerRequestPriority = 2;

bool HasHeaders(const runtime_base::ResponseHeaders& headers) {
  return headers.status_code() != 0 || !headers.headers().empty();
}

// The unescaped value of `key` in `query` ("a=1&b=2"); false without one.
bool FindQueryValue(const std::string& query, std::string_view key, std::string* value) {
  size_t start = 0;
  // With "x=1&src=a" (9 characters) the pairs are [0, 3) and [4, 9); start then becomes 10 and the
  // loop ends. An empty query gives one empty pair, which has no '=' and matches nothing.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string_view pair(query.data() + start, end - start);
    const size_t equals = pair.find('=');
    // The whole key is compared as written, so "source=" does not match "src", and the first match
    // wins. Unescaping comes after the split, so an escaped '&' inside a value cannot cut it
    // short.
    if (equals != std::string_view::npos && pair.substr(0, equals) == key) {
      *value = runtime_base::UnescapeUrlComponent(
          pair.substr(equals + 1),
          runtime_base::kUnescapeFilePathRules | runtime_base::kUnescapePlusAsSpace);
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

DocumentStreamRequester::DocumentStreamRequester(Completion completion)
    : completion_(std::move(completion)) {}

DocumentStreamRequester::~DocumentStreamRequester() = default;

// The page may drop the last reference on the main thread, while the fetcher must die on the
// thread it runs on; hence the thread hop instead of a plain delete.
void DocumentStreamRequester::OnLastRelease() const { DeleteOnIoThread(this); }

void DeleteOnIoThread(const DocumentStreamRequester* requester) {
  if (runtime_base::IsOnHostThread(runtime_base::kHostThreadIo)) {
    delete requester;
    return;
  }
  // The task carries a plain pointer because the count has already reached zero: a new reference
  // here would lead to a second last release.
  const bool posted = runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce([](const DocumentStreamRequester* r) { delete r; }, requester));
  // Note: a refused task is released, not run; with no I/O thread left nothing else can reach
  // the fetcher, so the requester goes here.
  if (!posted) delete requester;
}

void DocumentStreamRequester::StartRequest(
    const std::string& source_address, const std::string& internal_address, int32_t process_id,
    int32_t view_routing_id, int32_t frame_routing_id,
    base::RefPtr<runtime_base::RequestContextGetter> context) {
  source_address_ = source_address;
  // The struct takes the frame id before the view id, the reverse of this method's parameters. All
  // three are int32_t, so swapped ids would compile unnoticed.
  frame_ = runtime_base::InternalPageFrame{process_id, frame_routing_id, view_routing_id};
  fetcher_ = std::make_unique<runtime_base::UrlFetcher>(runtime_base::ParsedUrl(source_address),
                                                        kViewerRequestMethod, std::move(context));
  fetcher_->set_priority(kViewerRequestPriority);

  // The stream must exist before the fetch starts: OnFetched only fills it, and a null stream_
  // later means that the request has been answered.
  stream_ = std::make_unique<runtime_base::DocumentStream>();
  stream_->handle_url =
      runtime_base::MakeDocumentStreamUrl(runtime_base::ParsedUrl(internal_address));
  stream_->address = runtime_base::ParsedUrl(source_address);
  handler_ = std::make_unique<ObservingResourceHandler>(nullptr, this);
  // The fetcher is ours and dies with us on this thread, which cancels its callback.
  fetcher_->Start(base::BindOnce(&DocumentStreamRequester::OnFetched, this));
}

void DocumentStreamRequester::OnFetched(runtime_base::UrlFetcher::Response response) {
  if (response.error != 0) {
    KILN_LOG(base::kLogError) << "the document viewer could not fetch " << source_address_
                              << " for frame " << frame_.frame_routing_id << ": "
                              << runtime_base::NetErrorText(response.error);
    stream_ = nullptr;
    Deliver(nullptr);
    return;
  }
  // Only the body is moved out; the headers stay in the response for OnResponseStarted, which
  // reads them next. The final address replaces the requested one, so a redirected document is
  // known by where it came from.
  if (stream_ != nullptr) {
    stream_->address = response.final_url;
    stream_->body = std::move(response.body);
  }
  handler_->OnResponseStarted(response);
}

void DocumentStreamRequester::OnResponseStarted(
    const runtime_base::UrlFetcher::Response& response) {
  // One answer per request: the stream leaves with the first response.
  if (stream_ == nullptr) return;
  stream_->mime_type = response.headers.MimeType();
  if (HasHeaders(response.headers)) {
    stream_->response_headers =
        std::make_shared<const runtime_base::ResponseHeaders>(response.headers);
  }
  Deliver(std::move(stream_));
}

// Answers at most once: the first call moves completion_ into the task, and a later call finds it
// empty. The completion holds a weak link to the page, so it has to run on the main thread, where
// the page lives and dies.
void DocumentStreamRequester::Deliver(std::unique_ptr<runtime_base::DocumentStream> stream) {
  if (completion_.is_empty()) return;
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(
          [](Completion completion, std::unique_ptr<runtime_base::DocumentStream> delivered) {
            completion.RunOnce(std::move(delivered));
          },
          std::move(completion_), std::move(stream)));
}

DocumentViewerPage::DocumentViewerPage(const runtime_base::InternalPageProfile& profile,
                                       runtime_base::PageMessageRouter* router,
                                       std::string source_address)
    : InternalPageController(router),
      contents_(router->contents()),
      source_address_(std::move(source_address)),
      request_context_(profile.request_context) {
  if (contents_ != nullptr) contents_->AddObserver(this);
  auto handler = std::make_unique<DocumentViewerPageHandler>(source_address_);
  handler_ = handler->GetWeakLink();
  router->AddHandler(std::move(handler));
  if (profile.resource_sources != nullptr) {
    profile.resource_sources->Add(std::make_unique<DocumentViewerResources>());
  }
}

DocumentViewerPage::~DocumentViewerPage() {
  // The handler may outlive the page inside the router: it must not keep the stream's address.
  if (DocumentViewerPageHandler* handler = handler_.get()) handler->SetStream(nullptr);
  requester_ = nullptr;
  stream_ = nullptr;
  StopObserving();
}

void DocumentViewerPage::StopObserving() {
  if (contents_ == nullptr) return;
  contents_->RemoveObserver(this);
  contents_ = nullptr;
}

// Clearing the pointer keeps StopObserving from calling RemoveObserver on contents that are gone,
// and makes later saves do nothing.
void DocumentViewerPage::OnContentsDestroyed() { contents_ = nullptr; }

void DocumentViewerPage::OnFrameCreated(const runtime_base::InternalPageFrame& frame) {
  // If a second frame comes during fetch 1, request_ becomes 2 and a late completion carrying 1 is
  // turned away in OnStreamCreated. The earlier stream stays in use until a new one arrives.
  const uint64_t request = ++request_;
  requester_ = base::MakeRefCounted<DocumentStreamRequester>(
      base::BindOnce(&DocumentViewerPage::OnStreamCreated, weak_links_.GetWeakLink(), request));
  // The bound reference keeps the requester alive until StartRequest has run, even if the page
  // drops its own first.
  const bool posted = runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&DocumentStreamRequester::StartRequest, requester_, source_address_,
                     std::string(kDocumentViewerAddress), frame.process_id, frame.view_routing_id,
                     frame.frame_routing_id, request_context_));
  if (!posted) {
    KILN_LOG(base::kLogError) << "the document viewer could not start fetching " << source_address_;
    requester_ = nullptr;
  }
}

void DocumentViewerPage::OnStreamCreated(uint64_t request,
                                         std::unique_ptr<runtime_base::DocumentStream> stream) {
  // A completion of a fetch the page replaced since is dropped with its stream.
  if (request != request_) return;
  // Cleared for a failure too, so is_fetching() turns false; a null stream leaves the page and the
  // handler with what they had.
  requester_ = nullptr;
  if (stream == nullptr) return;
  DocumentViewerPageHandler* handler = handler_.get();
  // The handler goes on pointing at the old stream until it is told of the new one.
  if (handler != nullptr) handler->SetStream(nullptr);
  stream_ = std::move(stream);
  if (handler != nullptr) handler->SetStream(stream_.get());
}

// A broken save request is still claimed with true, so it does not count as someone else's
// message; the dispatch error tells it from a good one.
bool DocumentViewerPage::OnHostMessage(const runtime_base::HostMessage& message,
                                       const runtime_base::InternalPageFrame&) {
  if (message.type() != DocumentViewerSaveUrlMessage::kType) return false;
  KILN_TRACE_SCOPE("plugins", "DocumentViewerPage::OnHostMessage");
  DocumentViewerSaveUrlMessage::Params fields;
  if (!DocumentViewerSaveUrlMessage::Read(message, &fields)) {
    message.set_dispatch_error();
    return true;
  }
  const runtime_base::ParsedUrl url(std::get<0>(fields));
  if (!url.is_valid()) {
    KILN_LOG(base::kLogError) << "the document viewer asked to save an address that does not "
                                 "parse; refused";
    message.set_dispatch_error();
    return true;
  }
  OnSaveAs(url, runtime_base::PageReferrer{std::get<1>(fields), std::get<2>(fields)});
  return true;
}

void DocumentViewerPage::OnSaveAs(const runtime_base::ParsedUrl& url,
                                  const runtime_base::PageReferrer& referrer) {
  if (contents_ != nullptr) contents_->SaveFrameContent(url, referrer);
}

std::unique_ptr<runtime_base::InternalPageController> CreateInternalPageController(
    const runtime_base::InternalPageProfile& profile, runtime_base::PageMessageRouter* router,
    const runtime_base::ParsedUrl& page_address) {
  if (!page_address.is_valid() || page_address.host() != kDocumentViewerHost) return nullptr;
  std::string source;
  if (!FindQueryValue(page_address.query(), kDocumentViewerSourceKey, &source) || source.empty()) {
    KILN_LOG(base::kLogError) << "the document viewer's address names no document";
    return nullptr;
  }
  if (page_address.has_fragment()) source += "#" + page_address.fragment();
  return std::make_unique<DocumentViewerPage>(profile, router, std::move(source));
}

}  // namespace app
