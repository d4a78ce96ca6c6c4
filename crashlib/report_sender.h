// ReportSender: sends crash reports (a dump and its annotations) to a collector, at most a given
// number per day.
//
//   crashlib::ReportSender sender(crash_directory.AddComponent(u"upload-limit-day.txt"));
//   sender.set_max_reports_per_day(100);
//   std::u16string report_id;
//   switch (sender.SendCrashReport(url, annotations, {{u"dump_file", dump_path}}, &report_id)) {
//     case crashlib::kReportSucceeded: ...   // report_id holds the collector's answer
//   }
//
// A report is one HTTP POST of a multipart form: every parameter as a form field (UTF-8) and
// every file as a file part, through libcurl. Only collectors that are safe to send dumps to are
// reached: https addresses, and plain http to a loopback host (localhost, 127.0.0.0/8, [::1]);
// any other address fails without a connection. Redirects are not followed. The result:
//   kReportFailed     no answer, an answer outside 2xx/4xx, an address refused, a file missing;
//   kReportRejected   the collector answered 400 to 499;
//   kReportSucceeded  the collector answered 2xx; its body, without line ends and cut to
//                     kMaximumReportIdLength units, is the report id;
//   kReportThrottled  today's reports (UTC days) reached the limit; nothing was sent.
// The count of today's successes is kept in the checkpoint file as "YYYY-MM-DD count", replaced
// atomically after each success; a missing or unreadable file counts as no report today. A send
// gives up (kReportFailed) when the collector is not connected within the connect time limit or
// the whole exchange takes longer than the total one; Abort, from any thread, ends the send in
// progress within about a second and fails every later one at once. One thread at a time per
// sender (but for Abort); senders on different threads do not share state.

#ifndef CRASHLIB_REPORT_SENDER_H_
#define CRASHLIB_REPORT_SENDER_H_

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <map>
#include <string>
#include <string_view>

#include "base/path/file_path.h"
#include "base/time/time_values.h"

namespace crashlib {

enum ReportResult : int32_t {
  kReportFailed = 0,
  kReportRejected = 1,
  kReportSucceeded = 2,
  kReportThrottled = 3,
};

inline constexpr size_t kMaximumReportIdLength = 256;
// The default time limits of one send: for the connection, and for the whole exchange.
inline constexpr base::Duration kReportConnectTimeLimit = base::Duration::FromSeconds(10);
inline constexpr base::Duration kReportTotalTimeLimit = base::Duration::FromSeconds(120);

class ReportSender {
 public:
  using TextMap = std::map<std::u16string, std::u16string>;

  explicit ReportSender(base::FilePath checkpoint_file);
  ReportSender(const ReportSender&) = delete;
  ReportSender& operator=(const ReportSender&) = delete;

  void set_max_reports_per_day(int32_t limit) { max_reports_per_day_ = limit; }
  int32_t max_reports_per_day() const { return max_reports_per_day_; }
  // The time limits of each send (each at least a millisecond).
  void set_time_limits(base::Duration connect, base::Duration total) {
    connect_limit_ = connect;
    total_limit_ = total;
  }
  base::Duration connect_time_limit() const { return connect_limit_; }
  base::Duration total_time_limit() const { return total_limit_; }
  // Any thread: the send in progress fails soon, and every later one at once.
  void Abort() { aborted_.store(true, std::memory_order_release); }
  bool aborted() const { return aborted_.load(std::memory_order_acquire); }

  // `files` maps form field names to file paths. `report_id` is set only on success.
  ReportResult SendCrashReport(const std::u16string& url, const TextMap& parameters,
                               const TextMap& files, std::u16string* report_id);

  // Whether reports may go to `url` (see the file comment); when not, `*why` says why.
  static bool IsAllowedCollectorAddress(std::u16string_view url, std::string* why);

  // The UTC day of a Unix time as "YYYY-MM-DD".
  static std::string UtcDayText(int64_t unix_seconds);

 private:
  // Today's count from the checkpoint file.
  int32_t ReportsSentToday(const std::string& today) const;
  void NoteReportSent(const std::string& today, int32_t count_before);

  const base::FilePath checkpoint_file_;
  int32_t max_reports_per_day_ = 0;
  base::Duration connect_limit_ = kReportConnectTimeLimit;
  base::Duration total_limit_ = kReportTotalTimeLimit;
  std::atomic<bool> aborted_{false};
};

}  // namespace crashlib

#endif  // CRASHLIB_REPORT_SENDER_H_
