#include "crashlib/report_sender.h"

#include <curl/curl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/files/atomic_file_write.h"
#include "base/files/whole_file_io.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "crashlib/curl_functions.h"

namespace crashlib {
namespace {

// What is kept of the collector's answer; a report id is far shorter.
constexpr size_t kMaximumAnswerBytes = 64 * 1024;

// The transfer's progress callback, which the library also calls about once a second while
// nothing moves: a non-zero answer ends the transfer.
int StopWhenAborted(void* sender, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const ReportSender*>(sender)->aborted() ? 1 : 0;
}

long WholeMilliseconds(base::Duration duration) {
  return static_cast<long>(std::max<int64_t>(1, duration.ToMilliseconds()));
}

size_t CollectAnswer(char* data, size_t size, size_t count, void* answer_pointer) {
  auto* answer = static_cast<std::string*>(answer_pointer);
  const size_t bytes = size * count;
  if (answer->size() < kMaximumAnswerBytes) {
    answer->append(data, std::min(bytes, kMaximumAnswerBytes - answer->size()));
  }
  return bytes;
}

bool IsLoopbackHost(std::string host) {
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  // Exactly four decimal parts, the first 127.
  unsigned parts[4];
  char rest = 0;
  if (sscanf(host.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest) !=
      4) {
    return false;
  }
  for (unsigned part : parts) {
    if (part > 255) return false;
  }
  return parts[0] == 127 && host.find_first_not_of("0123456789.") == std::string::npos;
}

// The collector's answer as a report id: no line ends, at most kMaximumReportIdLength units.
std::u16string ReportIdFromAnswer(const std::string& answer) {
  std::u16string id = base::ConvertUtf8ToWide(answer);
  std::u16string clean;
  for (char16_t unit : id) {
    if (unit != u'\r' && unit != u'\n') clean.push_back(unit);
  }
  const size_t first = clean.find_first_not_of(u" \t");
  const size_t last = clean.find_last_not_of(u" \t");
  clean = first == std::u16string::npos ? std::u16string() : clean.substr(first, last - first + 1);
  if (clean.size() > kMaximumReportIdLength) clean.resize(kMaximumReportIdLength);
  return clean;
}

}  // namespace

ReportSender::ReportSender(base::FilePath checkpoint_file)
    : checkpoint_file_(std::move(checkpoint_file)) {}

std::string ReportSender::UtcDayText(int64_t unix_seconds) {
  const time_t seconds = static_cast<time_t>(unix_seconds);
  tm fields = {};
  gmtime_r(&seconds, &fields);
  char text[32];
  snprintf(text, sizeof(text), "%04d-%02d-%02d", fields.tm_year + 1900, fields.tm_mon + 1,
           fields.tm_mday);
  return text;
}

bool ReportSender::IsAllowedCollectorAddress(std::u16string_view url, std::string* why) {
  if (url.empty()) {
    *why = "no collector address";
    return false;
  }
  if (LoadCurl() == nullptr) {
    *why = "the transfer library cannot be loaded";
    return false;
  }
  CURLU* parsed = Curl().url();
  const std::string text = base::ConvertWideViewToUtf8(url);
  char* scheme = nullptr;
  char* host = nullptr;
  bool allowed = false;
  if (Curl().url_set(parsed, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK ||
      Curl().url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
      Curl().url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    *why = "not an address: " + text;
  } else if (strcmp(scheme, "https") == 0) {
    allowed = true;
  } else if (strcmp(scheme, "http") == 0 && IsLoopbackHost(host)) {
    allowed = true;
  } else if (strcmp(scheme, "http") == 0) {
    *why = "a collector that is not on this machine must use https: " + text;
  } else {
    *why = std::string("reports go over http or https, not ") + scheme + ": " + text;
  }
  Curl().free(scheme);
  Curl().free(host);
  Curl().url_cleanup(parsed);
  return allowed;
}

int32_t ReportSender::ReportsSentToday(const std::string& today) const {
  std::string text;
  if (!base::ReadWholeFileUpTo(checkpoint_file_, &text, 256)) return 0;
  char day[16] = {};
  int count = 0;
  if (sscanf(text.c_str(), "%10s %d", day, &count) != 2 || today != day || count < 0) return 0;
  return count;
}

void ReportSender::NoteReportSent(const std::string& today, int32_t count_before) {
  const std::string text = today + " " + std::to_string(count_before + 1) + "\n";
  if (!base::WriteFileAtomically(checkpoint_file_, text)) {
    KILN_LOG(base::kLogWarning) << "the report count could not be kept in "
                                << checkpoint_file_.ToUtf8Text();
  }
}

ReportResult ReportSender::SendCrashReport(const std::u16string& url, const TextMap& parameters,
                                           const TextMap& files, std::u16string* report_id) {
  std::string why;
  if (!IsAllowedCollectorAddress(url, &why)) {
    KILN_LOG(base::kLogError) << "report not sent: " << why;
    return kReportFailed;
  }
  const std::string today = UtcDayText(static_cast<int64_t>(time(nullptr)));
  const int32_t sent_today = ReportsSentToday(today);
  if (sent_today >= max_reports_per_day_) return kReportThrottled;
  if (aborted()) return kReportFailed;

  CURL* request = Curl().easy_init();
  if (request == nullptr) return kReportFailed;
  curl_mime* form = Curl().mime_init(request);
  for (const auto& [name, value] : parameters) {
    curl_mimepart* part = Curl().mime_addpart(form);
    Curl().mime_name(part, base::ConvertWideToUtf8(name).c_str());
    const std::string data = base::ConvertWideToUtf8(value);
    Curl().mime_data(part, data.data(), data.size());
  }
  for (const auto& [name, path] : files) {
    curl_mimepart* part = Curl().mime_addpart(form);
    Curl().mime_name(part, base::ConvertWideToUtf8(name).c_str());
    Curl().mime_filedata(part, base::ConvertWideToUtf8(path).c_str());
    Curl().mime_type(part, "application/octet-stream");
  }
  // No "Expect: 100-continue" round trip before the body.
  curl_slist* headers = Curl().slist_append(nullptr, "Expect:");
  std::string answer;
  const std::string address = base::ConvertWideToUtf8(url);
  Curl().easy_setopt(request, CURLOPT_URL, address.c_str());
  Curl().easy_setopt(request, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(request, CURLOPT_FOLLOWLOCATION, 0L);
  Curl().easy_setopt(request, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(request, CURLOPT_CONNECTTIMEOUT_MS, WholeMilliseconds(connect_limit_));
  Curl().easy_setopt(request, CURLOPT_TIMEOUT_MS, WholeMilliseconds(total_limit_));
  Curl().easy_setopt(request, CURLOPT_NOPROGRESS, 0L);
  Curl().easy_setopt(request, CURLOPT_XFERINFOFUNCTION, &StopWhenAborted);
  Curl().easy_setopt(request, CURLOPT_XFERINFODATA, this);
  Curl().easy_setopt(request, CURLOPT_USERAGENT, "kiln-crash-service");
  Curl().easy_setopt(request, CURLOPT_HTTPHEADER, headers);
  Curl().easy_setopt(request, CURLOPT_MIMEPOST, form);
  Curl().easy_setopt(request, CURLOPT_WRITEFUNCTION, &CollectAnswer);
  Curl().easy_setopt(request, CURLOPT_WRITEDATA, &answer);
  const CURLcode code = Curl().easy_perform(request);
  long status = 0;
  Curl().easy_getinfo(request, CURLINFO_RESPONSE_CODE, &status);
  Curl().easy_cleanup(request);
  Curl().mime_free(form);
  Curl().slist_free_all(headers);

  if (code != CURLE_OK) {
    KILN_VLOG(1) << "report not delivered: " << Curl().easy_strerror(code);
    return kReportFailed;
  }
  if (status >= 400 && status <= 499) return kReportRejected;
  if (status < 200 || status > 299) return kReportFailed;
  *report_id = ReportIdFromAnswer(answer);
  NoteReportSent(today, sent_today);
  return kReportSucceeded;
}

}  // namespace crashlib
