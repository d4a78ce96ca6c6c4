/*
 * Serves a block of bytes held in memory as a response. StartSimpleData gets the bytes through the
 * virtual GetData, checks the header texts and announces the headers; ReadRawData then hands the
 * stored bytes out piece by piece. The data: job only supplies GetData, which parses the request's
 * URL.
 */
#include "runtime_base/loader/data_request_job.h"

#include <algorithm>
#include <cstring>

#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/media/data_url.h"

namespace runtime_base {

// Copies at most what is left and moves offset_ on: 10 bytes read with a size of 4 come out as 4,
// 4, 2 and then 0.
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
  // Both texts may come straight from the URL, so they are checked before MakeHeaders puts them
  // into a header line.
  if (!ResponseHeaders::IsSafeHeaderText(mime_type) ||
      !ResponseHeaders::IsSafeHeaderText(charset)) {
    return NotifyStartError(kNetInvalidHeader);
  }
  NotifyHeadersComplete(MakeHeaders(mime_type, charset));
}

namespace {

class DataRequestJob : public SimpleDataJob {
 public:
  using SimpleDataJob::SimpleDataJob;

 protected:
  int GetData(std::string* mime_type, std::string* charset, std::string* data) override {
    return ParseDataUrl(request()->url(), mime_type, charset, data, DataUrlReading::kNetwork)
               ? kNetOk
               : kNetInvalidUrl;
  }
};

}  // namespace

std::unique_ptr<RequestJob> DataProtocolHandler::CreateJob(UrlRequest* request) {
  return std::make_unique<DataRequestJob>(request);
}

}  // namespace runtime_base
