// StartCrashReportingFromOptions: the script function that starts crash reporting from an
// options object (bound by the script-runtime mode as process.dumpReporting.start).
//
//   process.dumpReporting.start({programName: 'demo', publisherId: 'acme',
//                                uploadUrl: 'https://reports.example/upload',
//                                crashDumpsFolder: '/tmp/dumps', notes: {build: '7'}});
//
// Every key is optional; a missing key or one of the wrong type leaves its value empty. The
// notes (string values only) become annotation parameters, with the program name and the
// publisher id added under two fixed keys. A collector address that is neither https nor on the
// loopback starts nothing and is logged as an error. Engine thread, inside the call's scopes.

#ifndef APP_API_PROCESS_CRASH_REPORTING_START_H_
#define APP_API_PROCESS_CRASH_REPORTING_START_H_

#include <string_view>

#include "app/api/binding/script_dictionary.h"

namespace app {

inline constexpr std::string_view kProgramNameOption = "programName";
inline constexpr std::string_view kPublisherIdOption = "publisherId";
inline constexpr std::string_view kUploadUrlOption = "uploadUrl";
inline constexpr std::string_view kDumpFolderOption = "crashDumpsFolder";
inline constexpr std::string_view kNotesOption = "notes";

// The annotation keys that always carry the program name and the publisher id.
inline constexpr char kProgramNameParameter[] = "program_name";
inline constexpr char kPublisherIdParameter[] = "publisher_id";

// The version text reported with every dump.
inline constexpr char kReportedVersionText[] = "0.1.0";

void StartCrashReportingFromOptions(const ScriptDictionary& options);

}  // namespace app

#endif  // APP_API_PROCESS_CRASH_REPORTING_START_H_
