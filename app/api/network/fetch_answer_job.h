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

#ifndef APP_API_NETWORK_FETCH_ANSWER_JOB_H_
#define APP_API_NETWORK_FETCH_ANSWER_JOB_H_

#include <memory>
#include <string>

#include "app/api/network/script_answered_job.h"
#include "runtime_base/loader/url_request.h"

namespace app {

inline constexpr char kFetchUrlKey[] = "url";
inline constexpr char kFetchMethodKey[] = "method";
inline constexpr char kFetchReferrerKey[] = "referrer";
inline constexpr char kFetchUploadKey[] = "uploadData";
inline constexpr char kFetchContentTypeKey[] = "contentType";

// The method of a fetch answer: upper-cased (ASCII letters only), one of GET, POST, PUT, DELETE,
// HEAD and PATCH; anything else, the empty text included, is GET.
std::string ParseFetchMethod(const std::string& method);

class FetchAnswerJob final : public ScriptAnsweredJob<runtime_base::RequestJob>,
                             public runtime_base::UrlRequest::Delegate {
 public:
  using ScriptAnsweredJob::ScriptAnsweredJob;
  ~FetchAnswerJob() override;

  void Kill() override;
  int ReadRawData(char* buffer, int size) override;

 private:
  void StartWithAnswer(std::unique_ptr<base::Value> answer) override;
  void OnResponseStarted(runtime_base::UrlRequest* request, int net_error) override;
  void OnReadCompleted(runtime_base::UrlRequest* request, int result) override;

  std::unique_ptr<runtime_base::UrlRequest> fetch_;
};

}  // namespace app

#endif  // APP_API_NETWORK_FETCH_ANSWER_JOB_H_
