// UrlFetcher: fetches one URL on the network thread and hands the whole response (headers, body,
// final URL and load timing) to a callback on the thread that started it.
//
//   fetcher_ = std::make_unique<runtime_base::UrlFetcher>(runtime_base::ParsedUrl(url), "GET",
//                                                          context_getter);
//   fetcher_->Start(base::BindOnce(&Updater::OnFetched, this));   // `this` outlives fetcher_
//   void Updater::OnFetched(runtime_base::UrlFetcher::Response response) {
//     if (response.error == 0 && response.headers.status_code() == 200) Use(response.body);
//   }
//
// The fetcher belongs to the thread that makes it, which must have a task runner; that thread
// sets it up, starts it once and may destroy it at any time: destruction cancels the request on
// the network thread and the callback never runs. The callback runs at most once, from a posted
// task. Redirects are followed by the request (url_request.h). A body longer than
// max_body_size() fails the fetch with kNetFileTooBig; the bytes of a response are outside input
// and are never trusted for sizes.

#ifndef RUNTIME_BASE_LOADER_URL_FETCHER_H_
#define RUNTIME_BASE_LOADER_URL_FETCHER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class UrlFetcher {
 public:
  static constexpr size_t kDefaultMaxBodySize = size_t{64} << 20;

  struct Response {
    // 0, or the network error that ended the fetch.
    int error = 0;
    // The response headers; empty when the fetch failed before them.
    ResponseHeaders headers;
    std::string body;
    // The last URL of the redirect chain (the original one when the fetch failed before any).
    ParsedUrl final_url;
    LoadTimingRecord timing;
  };
  using DoneCallback = base::Callback<void(Response)>;

  // `method` must be a token; an invalid one makes the fetch fail with kNetInvalidArgument.
  UrlFetcher(ParsedUrl url, std::string method, base::RefPtr<RequestContextGetter> context);
  UrlFetcher(const UrlFetcher&) = delete;
  UrlFetcher& operator=(const UrlFetcher&) = delete;
  ~UrlFetcher();

  // Set-up, before Start. False (nothing added) for a name that is not a token or a value holding
  // CR, LF or NUL.
  bool SetExtraHeader(std::string name, std::string value);
  // The body to send, with its Content-Type (none when empty). False for a type holding CR, LF
  // or NUL.
  bool SetUploadData(std::string content_type, std::string data);
  void set_load_flags(int32_t flags);
  void set_priority(int32_t priority);
  void set_max_body_size(size_t size);
  size_t max_body_size() const;

  // Starts the fetch once; `done` runs on this thread when it ends.
  void Start(DoneCallback done);

 private:
  class Core;
  base::RefPtr<Core> core_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_URL_FETCHER_H_
