#include "app/api/network/fetch_answer_job.h"

#include "base/values/value_dictionary.h"
#include "runtime_base/loader/net_errors.h"

namespace app {

std::string ParseFetchMethod(const std::string& method) {
  std::string upper;
  for (char c : method) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  for (const char* known : {"GET", "POST", "PUT", "DELETE", "HEAD", "PATCH"}) {
    if (upper == known) return upper;
  }
  return "GET";
}

FetchAnswerJob::~FetchAnswerJob() { fetch_.reset(); }

void FetchAnswerJob::Kill() {
  fetch_.reset();
  ScriptAnsweredJob::Kill();
}

void FetchAnswerJob::StartWithAnswer(std::unique_ptr<base::Value> answer) {
  const base::ValueDictionary* dictionary = nullptr;
  if (!answer->AsDictionary(&dictionary)) return FailWith(runtime_base::kNetNotImplemented);
  std::string url;
  std::string method;
  std::string referrer;
  dictionary->LookupStringForKey(kFetchUrlKey, &url);
  dictionary->LookupStringForKey(kFetchMethodKey, &method);
  dictionary->LookupStringForKey(kFetchReferrerKey, &referrer);
  runtime_base::ParsedUrl target(url);
  if (!target.is_valid()) return FailWith(runtime_base::kNetInvalidUrl);

  fetch_ =
      std::make_unique<runtime_base::UrlRequest>(request()->context(), std::move(target), this);
  fetch_->set_method(ParseFetchMethod(method.empty() ? request()->method() : method));
  for (const auto& [name, value] : request()->extra_headers()) fetch_->SetExtraHeader(name, value);
  if (!referrer.empty()) fetch_->SetExtraHeader("Referer", referrer);
  const base::ValueDictionary* upload = nullptr;
  if (fetch_->method() == "POST" && dictionary->LookupDictionaryForKey(kFetchUploadKey, &upload)) {
    std::string content_type;
    std::string data;
    upload->LookupStringForKey(kFetchContentTypeKey, &content_type);
    upload->LookupStringForKey(kAnswerDataKey, &data);
    if (!content_type.empty() && !fetch_->SetExtraHeader("Content-Type", content_type)) {
      fetch_.reset();
      return FailWith(runtime_base::kNetInvalidHeader);
    }
    auto body = std::make_shared<runtime_base::UploadData>();
    body->AppendBytes(std::move(data));
    fetch_->set_upload(std::move(body));
  }
  fetch_->Start();
}

void FetchAnswerJob::OnResponseStarted(runtime_base::UrlRequest* request, int net_error) {
  if (net_error != 0) return FailWith(net_error);
  NotifyHeadersComplete(request->response_headers());
}

int FetchAnswerJob::ReadRawData(char* buffer, int size) {
  if (!fetch_) return runtime_base::kNetAborted;
  return fetch_->Read(buffer, size);
}

void FetchAnswerJob::OnReadCompleted(runtime_base::UrlRequest*, int result) {
  NotifyReadComplete(result);
}

}  // namespace app
