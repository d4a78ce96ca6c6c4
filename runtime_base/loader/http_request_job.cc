#include "runtime_base/loader/http_request_job.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/text/ascii_case.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/upload_body_stream.h"
#include "runtime_base/loader/url_request.h"

namespace runtime_base {

ConnectionAuth::~ConnectionAuth() {
  for (char& c : password) c = 0;
}

ProxyCredentials::~ProxyCredentials() {
  for (char& c : user) c = 0;
  for (char& c : password) c = 0;
}

bool HttpRequestRecord::GetHeader(std::string_view name, std::string* value) const {
  for (const auto& header : extra_headers) {
    if (base::EqualIgnoringAsciiCase(header.first, name)) {
      *value = header.second;
      return true;
    }
  }
  return false;
}

void HttpRequestRecord::RemoveHeader(std::string_view name) {
  std::erase_if(extra_headers, [name](const std::pair<std::string, std::string>& header) {
    return base::EqualIgnoringAsciiCase(header.first, name);
  });
}

HttpRequestJob::HttpRequestJob(UrlRequest* request) : RequestJob(request) {}

HttpRequestJob::~HttpRequestJob() {
  // The transaction reads the description and the body: it goes first.
  transaction_.reset();
}

void HttpRequestJob::Start() {
  UrlRequest* r = request();
  RequestContext* context = r->context();
  info_.url = r->url();
  info_.method = r->method();
  info_.extra_headers = r->extra_headers();
  info_.priority = r->priority();
  info_.connection_auth = r->connection_auth();
  info_.proxy_credentials = r->proxy_credentials();
  const std::string& header = context->client_id_header();
  bool named = false;
  for (const auto& [name, value] : info_.extra_headers) {
    if (context->IsClientIdHeader(name)) named = true;
  }
  if (!named && !header.empty() && !context->emulation_client().empty()) {
    info_.extra_headers.emplace_back(header, context->emulation_client());
  }
  if (r->upload_stream() != nullptr) {
    // The request owns its stream; a restart (redirect, credentials) reads it from the start.
    info_.upload = r->upload_stream();
  } else if (r->upload()) {
    upload_ =
        std::make_unique<ElementsUploadStream>(r->upload(), static_cast<int64_t>(r->identifier()));
    info_.upload = upload_.get();
  }
  int result = context->http_exchange_factory()->CreateTransaction(info_.priority, &transaction_);
  if (result != kNetOk) return NotifyStartError(result);
  TransactionLogContext log;
  log.source = r->identifier();
  result = transaction_->Start(
      &info_, base::BindOnce(&HttpRequestJob::OnStarted, weak_links_.GetWeakLink()), log);
  if (result != kNetIoPending) OnStarted(result);
}

void HttpRequestJob::OnStarted(int result) {
  if (result < 0) {
    if (base::RefPtr<X509Certificate> certificate = transaction_->GetPeerCertificate()) {
      request()->set_peer_certificate(std::move(certificate));
    }
    return NotifyStartError(result);
  }
  const ResponseHeaders* headers = transaction_->GetResponseHeaders();
  if (headers == nullptr) return NotifyStartError(kNetEmptyResponse);
  NotifyHeadersComplete(*headers);
}

void HttpRequestJob::Kill() {
  transaction_.reset();
  RequestJob::Kill();
}

int HttpRequestJob::ReadRawData(char* buffer, int size) {
  if (transaction_ == nullptr) return kNetFailed;
  return transaction_->Read(buffer, size,
                            base::BindOnce(&HttpRequestJob::OnRead, weak_links_.GetWeakLink()));
}

void HttpRequestJob::OnRead(int result) { NotifyReadComplete(result); }

void HttpRequestJob::GetLoadTimingRecord(LoadTimingRecord* timing) const {
  LoadTimingRecord known;
  if (transaction_ == nullptr || !transaction_->GetLoadTimingRecord(&known)) return;
  timing->send_start = known.send_start;
  timing->send_end = known.send_end;
  timing->receive_headers_end = known.receive_headers_end;
}

bool HttpRequestJob::GetHttpProxy(std::string* host, int* port) const {
  return transaction_ != nullptr && transaction_->GetHttpProxy(host, port);
}

ContentCoding HttpRequestJob::GetContentCoding(const ResponseHeaders& headers) const {
  int code = headers.status_code();
  if (request()->method() == "HEAD" || code == 204 || code == 304) return ContentCoding::kNone;
  return ContentCodingOf(headers);
}

std::unique_ptr<RequestJob> HttpProtocolHandler::CreateJob(UrlRequest* request) {
  return std::make_unique<HttpRequestJob>(request);
}

}  // namespace runtime_base
