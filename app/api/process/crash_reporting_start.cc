/*
 * Turns a script's options object into one start of the process-wide crash report client. Values
 * are read into locals that begin empty, and the parameters are handed over before the start.
 */
#include "app/api/process/crash_reporting_start.h"

#include <string>

#include "app/api/process/crash_report_client.h"
#include "base/process/logging.h"

namespace app {

void StartCrashReportingFromOptions(const ScriptDictionary& options) {
  CrashReportClient* client = GetCrashReportClient();
  if (client == nullptr) return;
  std::string program_name;
  std::string publisher_id;
  std::string upload_url;
  base::FilePath dump_directory;
  CrashReportClient::ParameterMap parameters;
  options.GetString(kProgramNameOption, &program_name);
  options.GetString(kPublisherIdOption, &publisher_id);
  options.GetString(kUploadUrlOption, &upload_url);
  options.GetFilePath(kDumpFolderOption, &dump_directory);
  options.GetStringMap(kNotesOption, &parameters);
  // Set after the notes are read, so a note named program_name or publisher_id cannot displace the
  // real value.
  parameters[kProgramNameParameter] = program_name;
  parameters[kPublisherIdParameter] = publisher_id;
  client->ReplaceParameters(parameters);
  std::string error;
  if (!client->Start(program_name, kReportedVersionText, publisher_id, upload_url, dump_directory,
                     /*skip_third_entry=*/true, /*treat_as_handled=*/false, &error)) {
    // A refusal is only logged; the script gets no exception.
    KILN_LOG(base::kLogError) << error;
  }
}

}  // namespace app
