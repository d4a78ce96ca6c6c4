#include "app/api/process/crash_report_client.h"

#include <atomic>
#include <utility>

#include "base/check/check.h"
#include "base/files/whole_file_io.h"
#include "base/memory/lazy_instance.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/text/numbered_placeholders.h"
#include "base/text/split_text.h"
#include "base/text/utf_conversion.h"
#include "crashlib/crash_dump_client.h"
#include "crashlib/report_sender.h"
#include "crashlib/service_names.h"
#include "win/kernel/handles.h"
#include "win/kernel/synch.h"

namespace app {

namespace {

// How long Start waits for the service to say it is ready.
constexpr uint32_t kServiceReadyWaitMilliseconds = 1000;

constinit base::LazySingletonWord g_client_word;
std::atomic<CrashReportClient*> g_override{nullptr};

void DestroyCrashReportClient(void* client) {
  delete static_cast<CrashReportClient*>(client);
  g_client_word.Reset();
}

bool IsAscii(std::u16string_view text) {
  for (char16_t unit : text) {
    if (unit > 0x7f) return false;
  }
  return true;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }

void PutLittleEndian(uint8_t* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool DumpDone(const char16_t* dump_path, const char16_t* dump_id, void* context,
              const win::ExceptionPointers* pointers, bool succeeded) {
  return ReportDumpDone(dump_path, dump_id, context, pointers, succeeded);
}

}  // namespace

CrashReportClient::CrashReportClient() {
  std::u16string value;
  if (const base::CommandLine* line = base::CommandLine::OfThisProcess()) {
    value = line->SwitchValue(kProcessTypeSwitch);
  }
  type_switch_absent_ = value.empty() || !IsAscii(value);
}

CrashReportClient::~CrashReportClient() = default;

std::vector<CrashReportRecord> CrashReportClient::ListReports(
    const base::FilePath& directory) const {
  std::vector<CrashReportRecord> records;
  std::string contents;
  if (!base::ReadWholeFile(directory.AddComponent(kReportListFileName), &contents)) return records;
  for (const std::string& line : base::SplitStringByChar(
           contents, '\n', base::PieceTrimming::kTrimWhitespace, base::EmptyPieces::kDrop)) {
    std::vector<std::string> fields = base::SplitStringByChar(
        line, ',', base::PieceTrimming::kTrimWhitespace, base::EmptyPieces::kDrop);
    if (fields.size() < 2) continue;
    CrashReportRecord record;
    if (!ParseReportNumber(fields[0], &record.number)) continue;
    record.text = std::move(fields[1]);
    records.push_back(std::move(record));
  }
  return records;
}

void CrashReportClient::SetReportFlag(bool enabled) { report_flag_ = enabled; }

bool CrashReportClient::GetReportFlag() const { return report_flag_; }

void CrashReportClient::SetParameter(const std::string& key, const std::string& value) {
  parameters_[key] = value;
}

void CrashReportClient::RemoveParameter(const std::string& key) { parameters_.erase(key); }

CrashReportClient::StringMap CrashReportClient::GetParameters() const { return parameters_; }

void CrashReportClient::ApplyParameters() { parameters_[kPlatformParameter] = kPlatformText; }

void CrashReportClient::ReplaceParameters(const StringMap& parameters) {
  if (&parameters != &parameters_) parameters_ = parameters;
  parameters_[kProcessTypeParameter] =
      type_switch_absent_ ? kMainProcessTypeText : kChildProcessTypeText;
  ApplyParameters();
}

const crashlib::CustomInfo* CrashReportClient::BuildCustomInfo(const std::string& version_text,
                                                               bool skip_third_entry) {
  constexpr size_t kUnits = crashlib::kCustomInfoFieldUnits - 1;
  auto entry = [](std::u16string_view name, std::u16string_view value) {
    return crashlib::MakeCustomInfoEntry(CutWithoutSplittingPair(name, kUnits),
                                         CutWithoutSplittingPair(value, kUnits));
  };
  custom_entries_.clear();
  custom_entries_.reserve(parameters_.size() + 3);
  custom_entries_.push_back(entry(kProductEntryName, kProductEntryValue));
  custom_entries_.push_back(entry(kVersionEntryName, base::ConvertUtf8ToWide(version_text)));
  if (!skip_third_entry) custom_entries_.push_back(entry(kChannelEntryName, kChannelEntryValue));
  for (const auto& [key, value] : parameters_) {
    custom_entries_.push_back(entry(base::ConvertUtf8ToWide(key), base::ConvertUtf8ToWide(value)));
  }
  custom_info_ = {custom_entries_.data(), custom_entries_.size()};
  return &custom_info_;
}

bool CrashReportClient::Start(const std::string& name, const std::string& version_text,
                              const std::string& /*publisher*/, const std::string& upload_address,
                              const base::FilePath& dump_path, bool skip_third_entry,
                              bool treat_as_handled, std::string* error) {
  // Dumps hold the process's memory: they may only travel encrypted, or stay on this machine.
  std::string why;
  if (!upload_address.empty() && !crashlib::ReportSender::IsAllowedCollectorAddress(
                                     base::ConvertUtf8ToWide(upload_address), &why)) {
    if (error != nullptr) *error = "crash reporting not started: " + why;
    return false;
  }
  treat_as_handled_ = treat_as_handled;
  const std::u16string wide_name = base::ConvertUtf8ToWide(name);
  const std::u16string pipe_name =
      base::ReplacePlaceholder(crashlib::kCrashServicePipeTemplate, wide_name, nullptr);
  const std::u16string event_name =
      base::ReplacePlaceholder(crashlib::kCrashServiceReadyEventTemplate, wide_name, nullptr);

  // Give a service that is starting a moment to listen; go on either way.
  win::HANDLE ready =
      win::CreateEventW(nullptr, /*manual_reset=*/1, /*initial_state=*/0, event_name.c_str());
  if (ready != win::kNullHandle) {
    win::WaitForSingleObject(ready, kServiceReadyWaitMilliseconds);
    win::CloseHandle(ready);
  }

  dump_client_.reset();
  const base::FilePath dump_directory = dump_path.Parent();
  const crashlib::CustomInfo* info = BuildCustomInfo(version_text, skip_third_entry);
  auto client = std::make_unique<crashlib::CrashDumpClient>(dump_directory, /*filter=*/nullptr,
                                                            &DumpDone, this, pipe_name, info);
  dump_client_ = std::move(client);
  if (!dump_client_->IsConnected()) {
    KILN_LOG(base::kLogError) << "crash-report service not reachable; dumps are written in-process";
  }

  // The engine's generated code needs no unwind-table entry here: the crash handler's signal
  // handlers see faults in it like any other. Only the once-per-process bookkeeping remains.
  code_range_registered_ = true;
  return true;
}

CrashReportClient* GetCrashReportClient() {
  if (CrashReportClient* installed = g_override.load(std::memory_order_acquire)) return installed;
  if (void* made = g_client_word.Get()) return static_cast<CrashReportClient*>(made);
  if (g_client_word.Claim()) {
    auto* client = new CrashReportClient();
    g_client_word.Publish(client, client, &DestroyCrashReportClient);
  }
  return static_cast<CrashReportClient*>(g_client_word.Get());
}

CrashReportClient* SetCrashReportClient(CrashReportClient* client) {
  return g_override.exchange(client, std::memory_order_acq_rel);
}

bool ReportDumpDone(const char16_t*, const char16_t*, void* context, const void*, bool succeeded) {
  return succeeded && context != nullptr &&
         static_cast<const CrashReportClient*>(context)->treat_as_handled();
}

std::u16string CutWithoutSplittingPair(std::u16string_view text, size_t units) {
  if (text.size() <= units) return std::u16string(text);
  size_t cut = units;
  // Cutting after a lead surrogate would leave half a pair: cut before the pair instead.
  if (cut > 0 && IsHighSurrogate(text[cut - 1])) --cut;
  return std::u16string(text.substr(0, cut));
}

bool ParseReportNumber(std::string_view field, int32_t* number) {
  size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  if (i == field.size()) return false;
  int64_t value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    value = value * 10 + (field[i] - '0');
    if (value > int64_t{1} << 31) return false;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *number = static_cast<int32_t>(value);
  return true;
}

std::array<uint8_t, 32> BuildCodeRangeHandlerRecord(uint64_t size, uint64_t handler_address) {
  KILN_CHECK(size < (uint64_t{1} << 32), "generated-code range of 4 GiB or more");
  std::array<uint8_t, 32> record = {};
  PutLittleEndian(&record[0], 0, 4);  // range start, relative to the record
  PutLittleEndian(&record[4], size, 4);
  PutLittleEndian(&record[8], 12, 4);   // unwind information
  PutLittleEndian(&record[12], 9, 4);   // version 1, exception handler, no codes
  PutLittleEndian(&record[16], 20, 4);  // the handler thunk
  record[20] = 0x48;                    // mov rax, imm64
  record[21] = 0xb8;
  PutLittleEndian(&record[22], handler_address, 8);
  record[30] = 0xff;  // jmp rax
  record[31] = 0xe0;
  return record;
}

}  // namespace app
