#include "runtime_base/ui/speech_records.h"

#include <string>
#include <utility>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/ui/desktop_dump.h"
#include "win/speech_voice.h"

namespace runtime_base {

namespace {

// Counts beyond 32 bits are written as (exact) doubles.
std::unique_ptr<base::Value> Count(std::uint64_t value) {
  if (value <= 0x7FFFFFFF) return base::MakeIntegerValue(static_cast<int32_t>(value));
  return base::MakeDoubleValue(static_cast<double>(value));
}

}  // namespace

std::unique_ptr<base::Value> SpeechRecordsSection() {
  auto list = std::make_unique<base::ValueList>();
  for (const win::SpokenUtteranceRecord& record : win::GetSpokenUtterances()) {
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreForKey("text", std::make_unique<base::Value>(base::WideStringSpan(record.text)));
    entry->StoreForKey("voice", std::make_unique<base::Value>(base::StringSpan(record.voice)));
    entry->StoreForKey("rate", base::MakeIntegerValue(static_cast<int32_t>(record.rate)));
    entry->StoreForKey("volume", base::MakeIntegerValue(record.volume));
    entry->StoreForKey("pitch", base::MakeIntegerValue(record.pitch));
    entry->StoreForKey("sampleRate", base::MakeIntegerValue(record.sample_rate));
    entry->StoreForKey("samples", Count(record.samples));
    entry->StoreForKey("durationMs", Count(record.DurationMilliseconds()));
    entry->StoreForKey("peak", base::MakeIntegerValue(record.peak));
    entry->StoreForKey("cancelled", std::make_unique<base::Value>(record.cancelled));
    list->AddLast(std::move(entry));
  }
  return list;
}

void InstallSpeechRecords() { RegisterDesktopDumpSection("speech", &SpeechRecordsSection); }

}  // namespace runtime_base
