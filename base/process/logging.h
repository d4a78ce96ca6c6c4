// Logging: messages with a header line prefix, sent to a handler, standard error (with the
// debugger output) and a log file.
//
//   KILN_LOG(kLogWarning) << "cache miss for " << key;
//   KILN_VLOG(2) << "detail";        // only when this file's verbose level is 2 or more
//   KILN_PLOG(kLogError) << "open";  // adds the text of the current errno
//   KILN_LOG_ALWAYS(kLogError) << "settings not saved";  // also below the severity threshold
//
// A message is built in a string stream behind its header, "[" optional process id, thread id,
// MMDD/HHMMSS.mmm local time and tick count (each followed by ':'), then the severity, ':', the
// base name of the source file, "(line)] ". When the message object goes out of scope the text
// goes to the installed handler (which may swallow it) or else to the destinations chosen by
// InitLogging. A fatal message is stored for crash reports and then stops the process. Logging
// never changes the caller's errno. Problems the Windows layer reports
// (win/problem_report.h) become error messages of the reporting file and line, through
// a sink installed during static initialisation, before main runs.
//
// The process-wide settings are plain variables written during start-up, before other threads
// log; messages themselves may be logged from any thread at once (each is written with one
// system write).

#ifndef BASE_PROCESS_LOGGING_H_
#define BASE_PROCESS_LOGGING_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <sstream>
#include <string>

#include "base/process/verbose_logging.h"
#include "base/text/string_span.h"

namespace base {

class VerbosityTable;

// Severities; a negative value -n is verbose level n.
inline constexpr int32_t kLogInfo = 0;
inline constexpr int32_t kLogWarning = 1;
inline constexpr int32_t kLogError = 2;
inline constexpr int32_t kLogFatal = 3;

// Destination bits.
inline constexpr int32_t kLogToFile = 1;
inline constexpr int32_t kLogToSystemDebugLog = 2;  // The debugger output and standard error.

// The log file's name, beside the executable by default.
inline constexpr char16_t kLogFileName[] = u"debug.log";

// Messages below this severity are not created.
extern int32_t LogSeverityThreshold;
// The destinations of the last InitLogging.
extern int32_t LogDestinations;
// What the header shows before the severity.
extern bool HeaderShowsProcessId;
extern bool HeaderShowsThreadId;
extern bool HeaderShowsTime;
extern bool HeaderShowsTicks;
// A fatal message ends the process with exit code 1 instead of a breakpoint trap.
extern bool ExitOnFatal;

struct LogSettings {
  int32_t destinations = 0;
  // Zero-terminated path of the log file; null or empty for the default beside the executable.
  const char16_t* log_file = nullptr;
  int32_t reserved = 0;  // Not read by InitLogging.
  // 0 deletes the old log file before it is opened.
  int32_t append = 1;
};

// Takes (severity, file, line, message start, full text); true means the message is handled and
// nothing else is done with it, also for a fatal message.
using LogHandler = bool (*)(int32_t severity, const char* file, int32_t line, size_t message_start,
                            const std::string& text);
// Called with the full text of a fatal message instead of stopping the process.
using FatalLogHook = void (*)(const std::string& text);
// Keeps a copy of a fatal message for crash reports (installed by the activity recorder).
using FatalMessageRecorder = void (*)(StringSpan text);

bool IsSeverityLogged(int32_t severity);
int32_t GetLogSeverityThreshold();
bool IsLoggingToFile();
// A copy of the log file path; empty when none was made yet.
std::u16string GetLogFilePath();

void InstallLogHandler(LogHandler handler);
void InstallFatalLogHook(FatalLogHook hook);
void InstallFatalMessageRecorder(FatalMessageRecorder recorder);

// Applies the settings: the verbose switches of the process command line (when present) make a
// new active VerbosityTable (a table may be replaced only once), the destinations are stored, and
// when logging to a file the file is (re)opened, first deleted unless appending. False when the
// log file could not be opened anywhere.
bool InitLogging(const LogSettings& settings);

// Opens the log file when it is not open (at the configured path, else beside the executable,
// else in the current directory). True when open or not logging to a file.
bool OpenLogFile();
// Closes the log file; the next message that needs it opens it again.
void CloseLogFile();

// The executable's directory followed by the log file name.
std::u16string DefaultLogFilePath();

// The system's text for an error code (an errno value here) with the code in hexadecimal.
std::string SystemErrorToString(uint32_t code);

// Writes the wide text as UTF-8; null writes nothing.
void WriteWideStringToStream(std::ostream& stream, const char16_t* text);

// The table built by InitLogging, or null.
const VerbosityTable* GetActiveVerbosityTable();

// Makes `table` (owned by the caller, or null) the active table until destroyed, then puts the
// previous one back. For tests, which cannot rebuild the process command line.
class VerbosityTableOverride {
 public:
  explicit VerbosityTableOverride(const VerbosityTable* table);
  ~VerbosityTableOverride();

 private:
  const VerbosityTable* previous_;
};

class LogMessage {
 public:
  LogMessage(const char* file, int32_t line, int32_t severity);
  // The check-failure form: fatal, with the fixed prefix and the failure text after the header.
  LogMessage(const char* file, int32_t line, std::unique_ptr<std::string> failure_text);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  ~LogMessage();

  std::ostream& stream() { return stream_; }
  int32_t severity() const { return severity_; }

 private:
  void WriteHeader();
  void Finish();

  int32_t severity_;
  std::ostringstream stream_;
  size_t message_start_ = 0;
  const char* file_;
  int32_t line_;
  int saved_error_;
};

// A message that ends with the text of a system error code.
class SystemErrorLogMessage {
 public:
  SystemErrorLogMessage(const char* file, int32_t line, int32_t severity, uint32_t error_code);
  ~SystemErrorLogMessage();

  std::ostream& stream() { return message_.stream(); }

 private:
  uint32_t error_code_;
  LogMessage message_;
};

// Ends a streamed log statement: its `&`, which binds looser than `<<`, takes the stream once every
// part is written and yields void, so the statement fits the macros' conditional beside `(void)0`.
struct LogStatementEnd {
  void operator&(std::ostream&) {}
};

// The errno of the calling thread.
uint32_t GetLastSystemErrorCode();

}  // namespace base

#define KILN_LOG(severity)            \
  !::base::IsSeverityLogged(severity) \
      ? (void)0                       \
      : ::base::LogStatementEnd() & ::base::LogMessage(__FILE__, __LINE__, (severity)).stream()

// A message made whatever the severity threshold: for failures that lose the user's data, which
// must be seen also with logging off. An error (or fatal) message always reaches standard error.
#define KILN_LOG_ALWAYS(severity) \
  ::base::LogStatementEnd() & ::base::LogMessage(__FILE__, __LINE__, (severity)).stream()

#define KILN_VLOG_IS_ON(level) \
  ((level) <= ::base::GetVerboseLevelForFile(__FILE__, sizeof(__FILE__)))

#define KILN_VLOG(level)  \
  !KILN_VLOG_IS_ON(level) \
      ? (void)0           \
      : ::base::LogStatementEnd() & ::base::LogMessage(__FILE__, __LINE__, -(level)).stream()

#define KILN_PLOG(severity)                                                 \
  !::base::IsSeverityLogged(severity)                                       \
      ? (void)0                                                             \
      : ::base::LogStatementEnd() &                                         \
            ::base::SystemErrorLogMessage(__FILE__, __LINE__, (severity),   \
                                          ::base::GetLastSystemErrorCode()) \
                .stream()

#endif  // BASE_PROCESS_LOGGING_H_
