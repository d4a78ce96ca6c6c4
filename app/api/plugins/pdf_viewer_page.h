// DocumentViewerPage: the built-in document viewer, an internal page whose files come from
// kiln's resources. It registers the viewer's files with the partition's internal resource
// sources, adds the viewer's message handler to the page's router, fetches the viewed document
// when the viewer's frame is made (DocumentStreamRequester, on the I/O thread through a
// UrlFetcher) and hands the stream to the handler, and answers the viewer plugin's save request
// by asking the page to save the document.
//
//   // The internal-page factory, for kilnui://doc-viewer/?src=https%3A%2F%2Fexample.test%2Fa.pdf
//   std::unique_ptr<runtime_base::InternalPageController> page =
//       app::CreateInternalPageController(profile, router, page_address);
//
// Lifetimes: the page belongs to whoever made it and goes before the router and the contents.
// The handler belongs to the router; the page holds a weak link to it. A fetch's completion
// reaches the page through a weak link and only while its requester is the page's current one,
// so a page that closed, or a second frame creation during a fetch, never sees a stale stream;
// the stream is delivered at most once. The requester owns its fetcher and always dies on the
// I/O thread, where its fetcher lives: destroying it there cancels the fetch, whose callback
// then never runs. The page runs on the main thread; the host threads must run.

#ifndef APP_API_PLUGINS_PDF_VIEWER_PAGE_H_
#define APP_API_PLUGINS_PDF_VIEWER_PAGE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "app/api/plugins/pdf_viewer_message_handler.h"
#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/loader/document_stream.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/url_fetcher.h"
#include "runtime_base/page/internal_page_contents.h"
#include "runtime_base/page/page_message_router.h"

namespace app {

// Fetches the viewed document on the I/O thread and hands its stream to the main thread.
class DocumentStreamRequester final : public base::RefCountedObject,
                                      public ResourceResponseObserver {
 public:
  // Runs on the main thread with the stream, or with null when the fetch failed.
  using Completion = base::Callback<void(std::unique_ptr<runtime_base::DocumentStream>)>;

  explicit DocumentStreamRequester(Completion completion);

  // I/O thread. Starts the fetch of `source_address` for the frame named by the ids; the stream
  // gets an address below `internal_address`.
  void StartRequest(const std::string& source_address, const std::string& internal_address,
                    int32_t process_id, int32_t view_routing_id, int32_t frame_routing_id,
                    base::RefPtr<runtime_base::RequestContextGetter> context);

  // I/O thread: fills the stream from the response and posts it, with the completion, to the
  // main thread. Only the first response of a request counts.
  void OnResponseStarted(const runtime_base::UrlFetcher::Response& response) override;

 private:
  friend void DeleteOnIoThread(const DocumentStreamRequester* requester);
  ~DocumentStreamRequester() override;
  // Deletes the requester on the I/O thread.
  void OnLastRelease() const override;
  void OnFetched(runtime_base::UrlFetcher::Response response);
  void Deliver(std::unique_ptr<runtime_base::DocumentStream> stream);

  Completion completion_;
  std::unique_ptr<runtime_base::DocumentStream> stream_;
  std::unique_ptr<runtime_base::UrlFetcher> fetcher_;
  std::unique_ptr<ObservingResourceHandler> handler_;
  std::string source_address_;
  runtime_base::InternalPageFrame frame_;
};

// Deletes `requester` on the I/O thread: at once when called there, else by a posted task (or
// at once when the I/O thread no longer takes tasks).
void DeleteOnIoThread(const DocumentStreamRequester* requester);

class DocumentViewerPage final : public runtime_base::InternalPageController,
                                 public runtime_base::InternalPageContentsObserver {
 public:
  DocumentViewerPage(const runtime_base::InternalPageProfile& profile,
                     runtime_base::PageMessageRouter* router, std::string source_address);
  ~DocumentViewerPage() override;

  // InternalPageContentsObserver.
  void OnFrameCreated(const runtime_base::InternalPageFrame& frame) override;
  void OnContentsDestroyed() override;

  // Handles the viewer plugin's save request (true); other messages are left to others (false).
  // A save request that does not read is marked with the dispatch-error flag.
  bool OnHostMessage(const runtime_base::HostMessage& message,
                     const runtime_base::InternalPageFrame& frame) override;
  void OnSaveAs(const runtime_base::ParsedUrl& url, const runtime_base::PageReferrer& referrer);

  const std::string& source_address() const { return source_address_; }
  const runtime_base::DocumentStream* stream() const { return stream_.get(); }
  bool is_fetching() const { return requester_ != nullptr; }
  DocumentViewerPageHandler* handler() const { return handler_.get(); }

 private:
  void OnStreamCreated(uint64_t request, std::unique_ptr<runtime_base::DocumentStream> stream);
  void StopObserving();

  runtime_base::InternalPageContents* contents_;
  std::string source_address_;
  base::WeakLink<DocumentViewerPageHandler> handler_;
  base::RefPtr<DocumentStreamRequester> requester_;
  std::unique_ptr<runtime_base::DocumentStream> stream_;
  base::RefPtr<runtime_base::RequestContextGetter> request_context_;
  // The number of the current fetch: a completion of an earlier one is dropped.
  uint64_t request_ = 0;
  base::WeakLinkIssuerFor<DocumentViewerPage> weak_links_{this};
};

// The internal-page factory: for an address of the viewer's host, a DocumentViewerPage showing
// the document named by its "src" query value (unescaped, with the address's fragment after a
// '#'); null for any other address, or one without a document address.
std::unique_ptr<runtime_base::InternalPageController> CreateInternalPageController(
    const runtime_base::InternalPageProfile& profile, runtime_base::PageMessageRouter* router,
    const runtime_base::ParsedUrl& page_address);

}  // namespace app

#endif  // APP_API_PLUGINS_PDF_VIEWER_PAGE_H_
