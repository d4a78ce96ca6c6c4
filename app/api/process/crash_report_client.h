// CrashReportClient: the process-wide client of the crash-report service. It keeps the extra
// crash parameters (notes) of this process, builds the custom information every dump carries,
// owns the in-process dump client, reads the report list a service left in a dump folder and
// holds the user's consent setting for uploads.
//
//   app::CrashReportClient* client = app::GetCrashReportClient();   // made on first use
//   client->ReplaceParameters({{"build", "7"}});
//   std::string error;
//   if (!client->Start("demo", kReportedVersionText, "", "", dump_path, true, false, &error)) ...
//   client->ListReports(folder);     // {time, id} pairs from the folder's report list
//
// GetCrashReportClient is safe from any thread (a LazySingletonWord); the client is destroyed by
// the process's exit callbacks. Everything else runs on the thread of the calling script. Each
// Start replaces the dump client, so at most one exists. Dumps go to the parent folder of the
// path given to Start; nothing is uploaded by the client itself: the crash-report service sends
// reports, and only to the collector address it was given.

#ifndef APP_API_PROCESS_CRASH_REPORT_CLIENT_H_
#define APP_API_PROCESS_CRASH_REPORT_CLIENT_H_

#include <stdint.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/path/file_path.h"
#include "crashlib/custom_info_entry.h"

namespace crashlib {
class CrashDumpClient;
}

namespace app {

// The process-type switch; without it (or with a value that is not ASCII) this is the main
// process.
inline constexpr std::string_view kProcessTypeSwitch = "type";
// The parameter naming the process type, and its two values.
inline constexpr char kProcessTypeParameter[] = "process_type";
inline constexpr char kMainProcessTypeText[] = "main";
inline constexpr char kChildProcessTypeText[] = "child";
// The parameter naming the platform, and its value.
inline constexpr char kPlatformParameter[] = "platform";
inline constexpr char kPlatformText[] = "linux";
// The fixed names and values of the custom information, before the parameters.
inline constexpr char16_t kProductEntryName[] = u"prod";
inline constexpr char16_t kProductEntryValue[] = u"Kiln";
inline constexpr char16_t kVersionEntryName[] = u"ver";
inline constexpr char16_t kChannelEntryName[] = u"channel";
inline constexpr char16_t kChannelEntryValue[] = u"stable";
// The report list a service keeps in a dump folder: lines of "number,id", one per upload (the
// crash-report service appends to it, app/startup/dump_annotations.h).
inline constexpr char16_t kReportListFileName[] = u"uploads.log";
static_assert(sizeof(kProcessTypeParameter) - 1 == 12 && sizeof(kPlatformParameter) - 1 == 8);
static_assert(sizeof(kPlatformText) - 1 == 5);
static_assert(sizeof(kReportListFileName) / sizeof(char16_t) - 1 == 11);

// One line of a report list: its time (seconds since the Unix epoch) and the report's id.
struct CrashReportRecord {
  int32_t number = 0;
  std::string text;

  bool operator==(const CrashReportRecord&) const = default;
};

class CrashReportClient {
 public:
  // Parameters ordered by byte comparison of their keys.
  using StringMap = std::map<std::string, std::string>;
  using ParameterMap = StringMap;

  // Reads the process-type switch of this process's command line.
  CrashReportClient();
  CrashReportClient(const CrashReportClient&) = delete;
  CrashReportClient& operator=(const CrashReportClient&) = delete;
  virtual ~CrashReportClient();

  // The report list in `directory`; empty when the file is missing or unreadable. Lines with
  // fewer than two fields or a first field that is not a 32-bit decimal number are skipped.
  virtual std::vector<CrashReportRecord> ListReports(const base::FilePath& directory) const;
  // The consent setting: whether the user agreed to uploads. False until set.
  virtual void SetReportFlag(bool enabled);
  virtual bool GetReportFlag() const;
  virtual void SetParameter(const std::string& key, const std::string& value);
  virtual void RemoveParameter(const std::string& key);
  // A copy of the parameters.
  virtual StringMap GetParameters() const;

  // Starts (or restarts) crash reporting. `name` names the service's pipe and readiness event;
  // `version_text` and `skip_third_entry` shape the custom information; `dump_path`'s parent
  // folder is where this process writes its own dumps; `treat_as_handled` makes a dumped crash
  // end the process quietly. `upload_address` may name the collector the reports go to: empty
  // means none; an address that is not on the loopback must be https, else nothing starts and
  // `*error` says why (answer false). `publisher` is kept for the service and not used here.
  virtual bool Start(const std::string& name, const std::string& version_text,
                     const std::string& publisher, const std::string& upload_address,
                     const base::FilePath& dump_path, bool skip_third_entry, bool treat_as_handled,
                     std::string* error);

  // Adds the platform's fixed parameter.
  virtual void ApplyParameters();

  // The parameter map becomes a copy of `parameters` plus the process-type entry, then
  // ApplyParameters runs.
  void ReplaceParameters(const StringMap& parameters);

  // Rebuilds the custom information: the product, the version and (unless `skip_third_entry`)
  // the channel, then one entry per parameter in key order, every text cut to 63 units.
  const crashlib::CustomInfo* BuildCustomInfo(const std::string& version_text,
                                              bool skip_third_entry);

  const std::vector<crashlib::CustomInfoEntry>& custom_entries() const { return custom_entries_; }
  bool has_dump_client() const { return dump_client_ != nullptr; }
  const crashlib::CrashDumpClient* dump_client() const { return dump_client_.get(); }
  bool treat_as_handled() const { return treat_as_handled_; }
  bool code_range_registered() const { return code_range_registered_; }
  bool type_switch_absent() const { return type_switch_absent_; }

 private:
  StringMap parameters_;
  bool type_switch_absent_ = true;
  std::vector<crashlib::CustomInfoEntry> custom_entries_;
  crashlib::CustomInfo custom_info_;
  bool treat_as_handled_ = false;
  bool code_range_registered_ = false;
  bool report_flag_ = false;
  std::unique_ptr<crashlib::CrashDumpClient> dump_client_;
};

// The process-wide client, made on first use; destroyed by the exit callbacks.
CrashReportClient* GetCrashReportClient();

// Puts `client` (not owned) in place of the process-wide one for the caller's scope; null puts
// the made one back. For tests that watch what reaches a client.
CrashReportClient* SetCrashReportClient(CrashReportClient* client);

// The dump-done answer: a crash counts as handled only when its dump was written and the client
// (the context) treats crashes as handled.
bool ReportDumpDone(const char16_t* dump_path, const char16_t* dump_id, void* context,
                    const void* exception_pointers, bool succeeded);

// `text` cut to at most `units` UTF-16 units, never between the two halves of a surrogate pair.
std::u16string CutWithoutSplittingPair(std::u16string_view text, size_t units);

// Parses a whole field as a signed 32-bit decimal number: an optional sign, then digits only.
bool ParseReportNumber(std::string_view field, int32_t* number);

// The 32-byte record that describes the engine's generated code to an x64 unwinder: a function
// entry covering `size` bytes from the record, unwind information naming a handler, and a thunk
// that jumps to `handler_address`. `size` must be below 4 GiB (fatal otherwise). On Linux the
// record is built but not registered: faults in generated code reach the signal handlers anyway.
std::array<uint8_t, 32> BuildCodeRangeHandlerRecord(uint64_t size, uint64_t handler_address);

}  // namespace app

#endif  // APP_API_PROCESS_CRASH_REPORT_CLIENT_H_
