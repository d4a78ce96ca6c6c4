#include "runtime_base/loader/data_request_job.h"

#include <algorithm>
#include <cstring>

#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/media/data_url.h"

namespace runtime_base {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string LowerTrimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string out;
  for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return out;
}

}  // namespace

int SimpleDataJob::ReadRawData(char* buffer, int size) {
  size_t count = std::min(data_.size() - offset_, static_cast<size_t>(size));
  std::memcpy(buffer, data_.data() + offset_, count);
  offset_ += count;
  return static_cast<int>(count);
}

ResponseHeaders SimpleDataJob::MakeHeaders(const std::string& mime_type,
                                           const std::string& charset) {
  ResponseHeaders headers = ResponseHeaders::FromStatus(200);
  if (!mime_type.empty()) {
    std::string value = mime_type;
    if (!charset.empty()) value += ";charset=" + charset;
    headers.AddHeader("Content-Type", value);
  }
  return headers;
}

void SimpleDataJob::StartSimpleData() {
  std::string mime_type;
  std::string charset;
  int result = GetData(&mime_type, &charset, &data_);
  if (result < 0) return NotifyStartError(result);
  if (!ResponseHeaders::IsSafeHeaderText(mime_type) ||
      !ResponseHeaders::IsSafeHeaderText(charset)) {
    return NotifyStartError(kNetInvalidHeader);
  }
  NotifyHeadersComplete(MakeHeaders(mime_type, charset));
}

bool ParseDataUrl(std::string_view url_text, std::string* mime_type, std::string* charset,
                  std::string* data) {
  if (url_text.substr(0, 5) == "data:") url_text.remove_prefix(5);
  size_t comma = url_text.find(',');
  if (comma == std::string_view::npos) return false;
  std::string_view meta = url_text.substr(0, comma);
  std::string_view payload = url_text.substr(comma + 1);
  size_t hash = payload.find('#');
  if (hash != std::string_view::npos) payload = payload.substr(0, hash);
  bool base64 = false;
  mime_type->clear();
  charset->clear();
  bool first = true;
  while (true) {
    size_t semicolon = meta.find(';');
    std::string part = LowerTrimmed(meta.substr(0, semicolon));
    if (first) {
      *mime_type = part;
      first = false;
    } else if (part == "base64") {
      base64 = true;
    } else if (part.rfind("charset=", 0) == 0) {
      *charset = part.substr(8);
    }
    if (semicolon == std::string_view::npos) break;
    meta.remove_prefix(semicolon + 1);
  }
  if (mime_type->empty() || mime_type->find('/') == std::string::npos) {
    *mime_type = "text/plain";
    if (charset->empty()) *charset = "us-ascii";
  }
  std::string decoded = PercentDecode(payload);
  if (!base64) {
    *data = std::move(decoded);
    return true;
  }
  return DecodeBase64(decoded, data);
}

namespace {

class DataRequestJob : public SimpleDataJob {
 public:
  using SimpleDataJob::SimpleDataJob;

 protected:
  int GetData(std::string* mime_type, std::string* charset, std::string* data) override {
    return ParseDataUrl(request()->url().text(), mime_type, charset, data) ? kNetOk
                                                                           : kNetInvalidUrl;
  }
};

}  // namespace

std::unique_ptr<RequestJob> DataProtocolHandler::CreateJob(UrlRequest* request) {
  return std::make_unique<DataRequestJob>(request);
}

}  // namespace runtime_base
