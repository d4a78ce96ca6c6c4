#include "base/process/logging.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "base/check/check.h"
#include "base/memory/keep_alive.h"
#include "base/process/internal/verbose_switches.h"
#include "base/process/verbose_logging.h"
#include "base/text/format_string.h"
#include "base/text/utf_conversion.h"
#include "base/text/whitespace_trim.h"
#include "win/diagnostics/debug_output.h"
#include "win/problem_report.h"

namespace base {

int32_t LogSeverityThreshold = 0;
int32_t LogDestinations = 0;
bool HeaderShowsProcessId = false;
bool HeaderShowsThreadId = false;
bool HeaderShowsTime = false;
bool HeaderShowsTicks = false;
bool ExitOnFatal = false;

namespace {

constexpr const char* kSeverityNames[] = {"INFO", "WARNING", "ERROR", "FATAL"};
constexpr char kUnknownSeverityName[] = "UNKNOWN";
constexpr char kVerboseSeverityName[] = "VERBOSE";
constexpr char kSeveritySeparator[] = ":";
constexpr char kBeforeLineNumber[] = "(";
constexpr char kAfterLineNumber[] = ")] ";
constexpr char kCheckFailedPrefix[] = "Check failed: ";
constexpr char kSystemErrorSeparator[] = ": ";
constexpr char kSystemErrorFormat[] = " (0x%X)";
constexpr char kSystemErrorFallbackFormat[] = "Error (0x%X) while retrieving error. (0x%X)";

// How much of a fatal message is copied onto the stack for crash dumps.
constexpr size_t kFatalCopySize = 1024;

LogHandler g_log_handler = nullptr;
FatalLogHook g_fatal_log_hook = nullptr;
FatalMessageRecorder g_fatal_message_recorder = nullptr;
int g_log_file = -1;                               // LogFileHandle.
std::u16string* g_log_file_path = nullptr;         // LogFilePath, made on first use.
const VerbosityTable* g_active_table = nullptr;    // The active table.
const VerbosityTable* g_replaced_table = nullptr;  // Replaced by InitLogging; never freed.
bool g_table_replaced = false;

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

void WriteToStandardError(const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t written = write(STDERR_FILENO, data, left);
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      return;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

int OpenForAppending(const std::u16string& path) {
  std::string narrow = ConvertWideToUtf8(path);
  return open(narrow.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

std::u16string& LogFilePathSlot() {
  if (g_log_file_path == nullptr) g_log_file_path = new std::u16string();
  return *g_log_file_path;
}

// Writes a problem our Windows layer reported as an error message of the reporting code, ending
// with the system error's text when there is one.
void LogWindowsLayerProblem(const char* file, int line, int system_error, std::string_view text) {
  if (!IsSeverityLogged(kLogError)) return;
  if (system_error == 0) {
    LogMessage(file, line, kLogError).stream() << text;
    return;
  }
  SystemErrorLogMessage(file, line, kLogError, static_cast<uint32_t>(system_error)).stream()
      << text;
}

// The Windows layer sits below logging and cannot log; its reports reach the log through this
// sink, installed as logging is loaded so that no report made afterwards misses it.
[[maybe_unused]] const bool g_problem_sink_installed =
    (win::SetProblemReportSink(&LogWindowsLayerProblem), true);

}  // namespace

bool IsSeverityLogged(int32_t severity) {
  return severity >= LogSeverityThreshold &&
         (LogDestinations != 0 || g_log_handler != nullptr || severity >= kLogError);
}

int32_t GetLogSeverityThreshold() { return LogSeverityThreshold; }

bool IsLoggingToFile() { return (LogDestinations & kLogToFile) != 0; }

std::u16string GetLogFilePath() {
  return g_log_file_path == nullptr ? std::u16string() : *g_log_file_path;
}

void InstallLogHandler(LogHandler handler) { g_log_handler = handler; }

void InstallFatalLogHook(FatalLogHook hook) { g_fatal_log_hook = hook; }

void InstallFatalMessageRecorder(FatalMessageRecorder recorder) {
  g_fatal_message_recorder = recorder;
}

const VerbosityTable* GetActiveVerbosityTable() { return g_active_table; }

VerbosityTableOverride::VerbosityTableOverride(const VerbosityTable* table)
    : previous_(g_active_table) {
  g_active_table = table;
}

VerbosityTableOverride::~VerbosityTableOverride() { g_active_table = previous_; }

uint32_t GetLastSystemErrorCode() { return static_cast<uint32_t>(errno); }

std::u16string DefaultLogFilePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string directory;
  if (length > 0) {
    directory.assign(path, static_cast<size_t>(length));
    size_t slash = directory.rfind('/');
    if (slash != std::string::npos) directory.resize(slash + 1);
  }
  return ConvertUtf8ToWide(directory) + kLogFileName;
}

bool OpenLogFile() {
  if (g_log_file >= 0) return true;
  std::u16string& path = LogFilePathSlot();
  if (path.empty()) path = DefaultLogFilePath();
  if (!IsLoggingToFile()) return true;
  g_log_file = OpenForAppending(path);
  if (g_log_file >= 0) return true;

  // Fall back to the current directory.
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof(directory)) == nullptr) return false;
  std::u16string fallback = ConvertUtf8ToWide(directory);
  if (fallback.empty() || fallback.back() != u'/') fallback.push_back(u'/');
  fallback += kLogFileName;
  path = fallback;
  g_log_file = OpenForAppending(path);
  return g_log_file >= 0;
}

void CloseLogFile() {
  if (g_log_file >= 0) close(g_log_file);
  g_log_file = -1;
}

bool InitLogging(const LogSettings& settings) {
  std::string verbose_level;
  std::string per_module;
  if (internal::ReadVerboseSwitches(&verbose_level, &per_module)) {
    // A table may be replaced only once; the replaced one stays alive for sites that read it.
    KILN_CHECK(!g_table_replaced, "the verbose-logging table was already replaced");
    g_table_replaced = true;
    g_replaced_table = g_active_table;
    g_active_table = new VerbosityTable(verbose_level, per_module);
  }
  LogDestinations = settings.destinations;
  if (!IsLoggingToFile()) return true;
  CloseLogFile();
  std::u16string& path = LogFilePathSlot();
  path.clear();
  if (settings.log_file != nullptr) path = settings.log_file;
  if (settings.append == 0 && !path.empty()) {
    unlink(ConvertWideToUtf8(path).c_str());  // Failure ignored.
  }
  return OpenLogFile();
}

std::string SystemErrorToString(uint32_t code) {
  char buffer[256];
  errno = 0;
  // The GNU form gives a static or filled text; unknown codes give a text that names them so.
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof(buffer));
  int failure = errno;
  if (text == nullptr || failure != 0 || strncmp(text, "Unknown error", 13) == 0) {
    return FormatString(kSystemErrorFallbackFormat, failure != 0 ? failure : EINVAL, code);
  }
  return SqueezeAsciiWhitespace(text, true) + FormatString(kSystemErrorFormat, code);
}

void WriteWideStringToStream(std::ostream& stream, const char16_t* text) {
  if (text == nullptr) return;
  stream << ConvertWideToUtf8(std::u16string(text));
}

LogMessage::LogMessage(const char* file, int32_t line, int32_t severity)
    : severity_(severity), file_(file), line_(line), saved_error_(errno) {
  WriteHeader();
}

LogMessage::LogMessage(const char* file, int32_t line, std::unique_ptr<std::string> failure_text)
    : severity_(kLogFatal), file_(file), line_(line), saved_error_(errno) {
  WriteHeader();
  stream_ << kCheckFailedPrefix << *failure_text;
}

LogMessage::~LogMessage() { Finish(); }

void LogMessage::WriteHeader() {
  const char* base_name = file_;
  for (const char* p = file_; *p != '\0'; ++p) {
    if (IsPathSeparator(*p)) base_name = p + 1;
  }
  stream_ << '[';
  if (HeaderShowsProcessId) stream_ << getpid() << ':';
  if (HeaderShowsThreadId) stream_ << static_cast<long>(syscall(SYS_gettid)) << ':';
  if (HeaderShowsTime) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    char text[32];
    snprintf(text, sizeof(text), "%02d%02d/%02d%02d%02d.%03d:", local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
    stream_ << text;
  }
  if (HeaderShowsTicks) {
    timespec ticks;
    clock_gettime(CLOCK_MONOTONIC, &ticks);
    stream_ << static_cast<uint64_t>(ticks.tv_sec) * 1000 + ticks.tv_nsec / 1000000 << ':';
  }
  if (severity_ < 0) {
    stream_ << kVerboseSeverityName << -static_cast<int64_t>(severity_);
  } else if (severity_ <= kLogFatal) {
    stream_ << kSeverityNames[severity_];
  } else {
    stream_ << kUnknownSeverityName;
  }
  stream_ << kSeveritySeparator << base_name << kBeforeLineNumber << line_ << kAfterLineNumber;
  message_start_ = stream_.str().size();
}

void LogMessage::Finish() {
  stream_ << '\n';
  std::string text = stream_.str();
  if (g_log_handler == nullptr || !g_log_handler(severity_, file_, line_, message_start_, text)) {
    if ((LogDestinations & kLogToSystemDebugLog) != 0) {
      win::OutputDebugStringA(text.c_str());
      WriteToStandardError(text);
    } else if (severity_ >= kLogError) {
      WriteToStandardError(text);
    }
    if (IsLoggingToFile() && OpenLogFile()) {
      ssize_t ignored = write(g_log_file, text.data(), text.size());  // Errors are ignored.
      (void)ignored;
    }
    if (severity_ == kLogFatal) {
      if (g_fatal_message_recorder != nullptr) g_fatal_message_recorder(text);
      char copy[kFatalCopySize] = {};
      memcpy(copy, text.data(), std::min(text.size(), sizeof(copy) - 1));
      KeepAlive(copy);
      if (g_fatal_log_hook != nullptr) {
        g_fatal_log_hook(text);
      } else if (ExitOnFatal) {
        _exit(1);
      } else {
        __builtin_trap();
      }
    }
  }
  errno = saved_error_;
}

SystemErrorLogMessage::SystemErrorLogMessage(const char* file, int32_t line, int32_t severity,
                                             uint32_t error_code)
    : error_code_(error_code), message_(file, line, severity) {}

SystemErrorLogMessage::~SystemErrorLogMessage() {
  message_.stream() << kSystemErrorSeparator << SystemErrorToString(error_code_);
  uint32_t code = error_code_;
  KeepAlive(&code);
  // The message finishes when message_ is destroyed, right after this.
}

}  // namespace base
