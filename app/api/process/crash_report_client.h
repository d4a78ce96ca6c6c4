// CrashReportClient: the process-wide client of the crash-report service, as the script-facing
// crash-reporting functions see it.
//
//   if (app::CrashReportClient* client = app::GetCrashReportClient()) client->Start(...);
//
// No client exists until one is installed (the crash-report client of the application mode
// installs itself); until then the functions that would start crash reporting do nothing. The
// slot is set and read on the main thread.

#ifndef APP_API_PROCESS_CRASH_REPORT_CLIENT_H_
#define APP_API_PROCESS_CRASH_REPORT_CLIENT_H_

#include <map>
#include <string>

#include "base/path/file_path.h"

namespace app {

class CrashReportClient {
 public:
  // Annotation parameters sent with every report, UTF-8 keys and values.
  using ParameterMap = std::map<std::string, std::string>;

  virtual ~CrashReportClient() = default;

  // Replaces the annotation parameters.
  virtual void SetParameters(const ParameterMap& parameters) = 0;

  // Starts crash reporting for this process. `dump_directory` is where dumps are kept (empty for
  // the default); `skip_third_entry` leaves out the third annotation entry; `treat_as_handled`
  // reports crashes as handled ones.
  virtual void Start(const std::string& program_name, const std::string& version_text,
                     const std::string& publisher_id, const std::string& upload_url,
                     const base::FilePath& dump_directory, bool skip_third_entry,
                     bool treat_as_handled) = 0;
};

// The installed client, or null.
CrashReportClient* GetCrashReportClient();

// Installs `client` (not owned; null removes it) and answers the previous one.
CrashReportClient* SetCrashReportClient(CrashReportClient* client);

}  // namespace app

#endif  // APP_API_PROCESS_CRASH_REPORT_CLIENT_H_
