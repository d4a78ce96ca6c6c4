// FetchAnswerJob: the script-answered kind whose answer describes another request, which the
// job performs on its own request's context and passes through (status, headers and body).
//
//   // script: handler(details, answer) {
//   //   answer({url: 'http://127.0.0.1:8080/x', method: 'post',
//   //           uploadData: {contentType: 'text/plain', data: 'body'}})
//   // }
//
// The answer is a dictionary: url (required: an invalid one fails with kNetInvalidUrl), method
// (any case; without one the answered request's method is kept), referrer, and uploadData
// ({contentType, data: string}), sent only with POST. The answered request's extra headers are
// sent along. Anything but a dictionary fails with kNetNotImplemented. The body is read straight
// through the inner request's reads. Network thread.
//
// The inner request is nested one deeper than the answered one (UrlRequest::nesting_depth): an
// answer that would nest deeper than kMaxFetchAnswerNesting (a handler forwarding to its own URL,
// or two forwarding to each other) fails with kNetTooManyRedirects, which every request of the
// chain then ends with. A chain of nested requests is torn down one request after another, never
// by destructors calling each other down its whole length.
//
// The answer's session member chooses the context of the inner request: an object standing for
// a context (request_context_owner.h) names that one, null asks for a new standalone context of
// the request's own, and anything else (or no member) keeps the answered request's context. It
// is read from the script value on the main thread, before the answer reaches this job.

#ifndef APP_API_NETWORK_FETCH_ANSWER_JOB_H_
#define APP_API_NETWORK_FETCH_ANSWER_JOB_H_

#include <memory>
#include <string>

#include "app/api/network/script_answered_job.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/url_request.h"

namespace app {

inline constexpr char kFetchUrlKey[] = "url";
inline constexpr char kFetchMethodKey[] = "method";
inline constexpr char kFetchReferrerKey[] = "referrer";
inline constexpr char kFetchUploadKey[] = "uploadData";
inline constexpr char kFetchContentTypeKey[] = "contentType";
inline constexpr char kFetchSessionKey[] = "session";
// How deep fetch answers may nest requests in each other.
inline constexpr int kMaxFetchAnswerNesting = 20;

class FetchContextChoice;

// The method of a fetch answer: upper-cased (ASCII letters only), one of GET, POST, PUT, DELETE,
// HEAD and PATCH; anything else, the empty text included, is GET.
std::string ParseFetchMethod(const std::string& method);

class FetchAnswerJob final : public ScriptAnsweredJob<runtime_base::RequestJob>,
                             public runtime_base::UrlRequest::Delegate {
 public:
  FetchAnswerJob(runtime_base::UrlRequest* request, base::RefPtr<ScriptFunctionHolder> handler);
  ~FetchAnswerJob() override;

  void Kill() override;
  int ReadRawData(char* buffer, int size) override;

 private:
  RawAnswerCallback MakeRawAnswerCallback() override;
  void StartWithAnswer(std::unique_ptr<base::Value> answer) override;
  // The context of the inner request, as the answer chose it; null when it cannot be had.
  runtime_base::RequestContext* ChooseFetchContext();
  // Lets go of the inner request and its context (see the header comment).
  void ReleaseFetch();
  void OnResponseStarted(runtime_base::UrlRequest* request, int net_error) override;
  void OnReadCompleted(runtime_base::UrlRequest* request, int result) override;

  base::RefPtr<FetchContextChoice> choice_;
  // Declared before the inner request, which must go first.
  base::RefPtr<runtime_base::RequestContextGetter> fetch_context_;
  std::unique_ptr<runtime_base::UrlRequest> fetch_;
};

}  // namespace app

#endif  // APP_API_NETWORK_FETCH_ANSWER_JOB_H_
