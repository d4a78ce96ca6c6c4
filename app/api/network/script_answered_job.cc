#include "app/api/network/script_answered_job.h"

#include "app/api/network/protocol_handler_query.h"
#include "app/api/network/request_records.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/mime_types.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

template <typename Base>
void ScriptAnsweredJob<Base>::StartScriptAnsweredJob() {
  auto details = std::make_unique<base::ValueDictionary>();
  asked_at_ = base::MonotonicTime::Now();
  FillRequestBasics(details.get(), *this->request());
  AnswerCallback on_answer =
      base::BindOnce(&ScriptAnsweredJob::OnAnswer, weak_links_.GetWeakLink());
  // Note: the raw answer runs on the main thread, where a weak link to this job cannot be tested
  // safely, so it is never bound to one.
  bool posted = runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(&AskProtocolHandler, handler_, std::move(details), MakeRawAnswerCallback(),
                     std::move(on_answer)));
  if (!posted) FailWith(runtime_base::kNetAborted);
}

template <typename Base>
void ScriptAnsweredJob<Base>::OnAnswer(bool given, std::unique_ptr<base::Value> answer) {
  answered_at_ = base::MonotonicTime::Now();
  if (!given || !answer || answer->type() == base::Value::kNone) {
    return FailWith(runtime_base::kNetNotImplemented);
  }
  int error = 0;
  if (IsErrorAnswer(*answer, &error)) return FailWith(error);
  StartWithAnswer(std::move(answer));
}

template class ScriptAnsweredJob<ArchiveFileRequestJob>;
template class ScriptAnsweredJob<runtime_base::SimpleDataJob>;
template class ScriptAnsweredJob<runtime_base::RequestJob>;

void FileAnswerJob::StartWithAnswer(std::unique_ptr<base::Value> answer) {
  std::string path;
  const base::ValueDictionary* dictionary = nullptr;
  if (!answer->AsString(&path) && answer->AsDictionary(&dictionary)) {
    dictionary->LookupStringForKey(kAnswerPathKey, &path);
  }
  size_t nul = path.find('\0');
  if (nul != std::string::npos) path.resize(nul);
  if (path.empty()) return FailWith(runtime_base::kNetNotImplemented);
  Initialize(file_runner_, base::ConvertUtf8ToWide(path));
  ArchiveFileRequestJob::Start();
}

runtime_base::ResponseHeaders FileAnswerJob::MakeHeaders(int64_t first, int64_t last,
                                                         int64_t size) {
  runtime_base::ResponseHeaders headers = ArchiveFileRequestJob::MakeHeaders(first, last, size);
  headers.AddHeader(kAnswerHeaderName, kAnswerHeaderValue);
  return headers;
}

runtime_base::ResponseHeaders DataAnswerJob::MakeHeaders(const std::string& mime_type,
                                                         const std::string& charset) {
  runtime_base::ResponseHeaders headers = SimpleDataJob::MakeHeaders(mime_type, charset);
  headers.AddHeader(kAnswerHeaderName, kAnswerHeaderValue);
  return headers;
}

int DataAnswerJob::GetData(std::string* mime_type, std::string* charset, std::string* data) {
  *mime_type = mime_type_;
  *charset = charset_;
  *data = data_;
  return runtime_base::kNetOk;
}

bool DataAnswerJob::TakeTypeAndCharset(const base::Value& answer) {
  const base::ValueDictionary* dictionary = nullptr;
  if (answer.AsDictionary(&dictionary)) {
    dictionary->LookupStringForKey(kAnswerMimeTypeKey, &mime_type_);
    dictionary->LookupStringForKey(kAnswerCharsetKey, &charset_);
  }
  if (runtime_base::ResponseHeaders::IsSafeHeaderText(mime_type_) &&
      runtime_base::ResponseHeaders::IsSafeHeaderText(charset_)) {
    return true;
  }
  FailWith(runtime_base::kNetInvalidHeader);
  return false;
}

void BufferAnswerJob::StartWithAnswer(std::unique_ptr<base::Value> answer) {
  if (!TakeTypeAndCharset(*answer)) return;
  const std::vector<uint8_t>* bytes = nullptr;
  const base::ValueDictionary* dictionary = nullptr;
  const base::Value* data = nullptr;
  if (!answer->AsBinary(&bytes) && answer->AsDictionary(&dictionary) &&
      dictionary->LookupForKey(kAnswerDataKey, &data)) {
    data->AsBinary(&bytes);
  }
  if (bytes == nullptr) return FailWith(runtime_base::kNetNotImplemented);
  if (mime_type_.empty()) mime_type_ = MimeTypeForUrlPath(request()->url().path());
  data_.assign(bytes->begin(), bytes->end());
  StartSimpleData();
}

void TextAnswerJob::StartWithAnswer(std::unique_ptr<base::Value> answer) {
  if (!TakeTypeAndCharset(*answer)) return;
  const base::ValueDictionary* dictionary = nullptr;
  if (!answer->AsString(&data_) && answer->AsDictionary(&dictionary)) {
    dictionary->LookupStringForKey(kAnswerDataKey, &data_);
  }
  StartSimpleData();
}

std::string MimeTypeForUrlPath(const std::string& url_path) {
  std::string name =
      url_path.substr(url_path.rfind('/') == std::string::npos ? 0 : url_path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return {};
  std::string type;
  runtime_base::GetMimeTypeFromExtension(name.substr(dot + 1), &type);
  return type;
}

}  // namespace app
