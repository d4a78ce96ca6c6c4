// The switches and fixed texts of the crash-report service mode.
//
//   kiln --application-name=demo --crash-data-folder=/home/u/.cache/demo/crashes
//        [--dumps-dir=DIR] [--daily-limit=N] [--pipe-name=NAME] [--no-window]
//        [--reporter=TAG] [--collect-addr=https://collector/upload]
//
// with KILN_CRASH_SERVICE set. The service mode itself fixes --no-window, --daily-limit,
// --reporter and --pipe-name (crash_service_main.h), so those matter only to a service object
// built another way (tests). Constants only.

#ifndef APP_STARTUP_CRASH_SERVICE_SWITCHES_H_
#define APP_STARTUP_CRASH_SERVICE_SWITCHES_H_

#include <string_view>

namespace app {

inline constexpr std::string_view kApplicationNameSwitch = "application-name";
inline constexpr std::string_view kCrashDirectorySwitch = "crash-data-folder";
inline constexpr std::string_view kDumpDirectorySwitch = "dumps-dir";
inline constexpr std::string_view kReportLimitSwitch = "daily-limit";
inline constexpr std::string_view kPipeNameSwitch = "pipe-name";
inline constexpr std::string_view kNoWindowSwitch = "no-window";
inline constexpr std::string_view kReporterTagSwitch = "reporter";
inline constexpr std::string_view kUploadAddressSwitch = "collect-addr";

// The values the service mode puts in place of the starting process's: a positive per-day
// limit (so the service uploads and closes itself after its last client) and its own tag.
inline constexpr std::string_view kServiceModeReportLimit = "100";
inline constexpr std::string_view kServiceModeReporterTag = "kiln-crash-service-run";

// The service window's class, made from the application name.
inline constexpr std::u16string_view kServiceWindowClassTemplate = u"Kiln-CrashService-$1";
inline constexpr char16_t kServiceWindowTitle[] = u"Kiln crash-report service";

// Files in the crash directory.
inline constexpr std::u16string_view kCheckpointFileName = u"upload-limit-day.txt";
inline constexpr std::u16string_view kServiceLogFileName = u"crash-service.log";

inline constexpr std::u16string_view kDefaultReporterTag = u"kiln-core";
// No collector is built in: without --collect-addr nothing is sent and dumps stay.
inline constexpr std::u16string_view kDefaultUploadAddress = u"";

static_assert(kApplicationNameSwitch.size() == 16 && kCrashDirectorySwitch.size() == 17 &&
              kDumpDirectorySwitch.size() == 9 && kReportLimitSwitch.size() == 11 &&
              kPipeNameSwitch.size() == 9 && kNoWindowSwitch.size() == 9 &&
              kReporterTagSwitch.size() == 8 && kUploadAddressSwitch.size() == 12);
static_assert(kServiceModeReportLimit.size() == 3 && kServiceModeReporterTag.size() == 22);
static_assert(kServiceWindowClassTemplate.size() == 20);
static_assert(kCheckpointFileName.size() == 20 && kServiceLogFileName.size() == 17);
static_assert(kDefaultReporterTag.size() == 9);

}  // namespace app

#endif  // APP_STARTUP_CRASH_SERVICE_SWITCHES_H_
