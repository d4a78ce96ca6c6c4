/*
 * Turns the voice's utterance records into two outputs: a list value for the dump, and a WAV file
 * for each record that kept samples. InstallSpeechRecords registers a producer for each under one
 * name, and each producer reads the records for itself. WavName ties them together: a record must
 * have the same index in both, or its entry would name another utterance's file.
 */
#include "runtime_base/ui/speech_records.h"

#include <string>
#include <utility>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/ui/desktop_dump.h"
#include "win/services/speech_voice.h"

namespace runtime_base {

namespace {

// Counts beyond 32 bits are written as (exact) doubles.
std::unique_ptr<base::Value> Count(std::uint64_t value) {
  // 2147483647 still goes out as an integer and 2147483648 as a double; doubles hold whole numbers
  // exactly up to 2^53.
  if (value <= 0x7FFFFFFF) return base::MakeIntegerValue(static_cast<int32_t>(value));
  return base::MakeDoubleValue(static_cast<double>(value));
}

std::string WavName(std::size_t index) { return "speech-" + std::to_string(index + 1) + ".wav"; }

// Emits the lowest byte first whatever the host's byte order: 22050 (0x5622) in 4 bytes gives 22
// 56 00 00.
void AppendLittleEndian(std::string* bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::vector<DesktopDumpFile> SpeechWavFiles() {
  std::vector<DesktopDumpFile> files;
  const std::vector<win::SpokenUtteranceRecord> records = win::GetSpokenUtterances();
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A skipped record still uses up its number: with audio only in the first and third records,
    // the files are speech-1.wav and speech-3.wav.
    if (records[i].audio.empty()) continue;
    files.push_back({WavName(i), EncodeWav(records[i].audio, records[i].sample_rate)});
  }
  return files;
}

}  // namespace

std::string EncodeWav(const std::vector<int16_t>& samples, int sample_rate) {
  // A RIFF file of one "fmt " chunk (PCM, one channel, 16 bits) and one "data" chunk. The kept
  // samples are bounded well below the 4 GiB a chunk size can say.
  const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
  // A negative rate becomes 0 here rather than a huge unsigned number.
  const auto rate = static_cast<uint32_t>(sample_rate > 0 ? sample_rate : 0);
  std::string bytes = "RIFF";
  // The RIFF size leaves out its own 8-byte header: it counts 4 bytes for WAVE, 24 for the format
  // chunk, 8 for the data chunk's header, then the samples. Three samples give 36 + 6 = 42 in a
  // 50-byte file.
  AppendLittleEndian(&bytes, 36 + data_bytes, 4);
  bytes += "WAVEfmt ";
  AppendLittleEndian(&bytes, 16, 4);        // the format chunk's size
  AppendLittleEndian(&bytes, 1, 2);         // PCM
  AppendLittleEndian(&bytes, 1, 2);         // one channel
  AppendLittleEndian(&bytes, rate, 4);      // samples a second
  AppendLittleEndian(&bytes, rate * 2, 4);  // bytes a second
  AppendLittleEndian(&bytes, 2, 2);         // bytes a sample frame
  AppendLittleEndian(&bytes, 16, 2);        // bits a sample
  bytes += "data";
  AppendLittleEndian(&bytes, data_bytes, 4);
  bytes.reserve(bytes.size() + data_bytes);
  for (const int16_t sample : samples) AppendLittleEndian(&bytes, static_cast<uint16_t>(sample), 2);
  return bytes;
}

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
    if (record.audio.empty()) {
      entry->StoreForKey("wav", std::make_unique<base::Value>());
    } else {
      // This entry is not in the list yet, so the list's size is the record's index, as in
      // SpeechWavFiles. That holds because every record adds an entry, with audio or without.
      entry->StoreForKey("wav",
                         std::make_unique<base::Value>(base::StringSpan(WavName(list->size()))));
    }
    entry->StoreForKey("wavWhole", std::make_unique<base::Value>(record.audio_whole));
    list->AddLast(std::move(entry));
  }
  return list;
}

void InstallSpeechRecords() {
  RegisterDesktopDumpSection("speech", &SpeechRecordsSection);
  RegisterDesktopDumpFiles("speech", &SpeechWavFiles);
}

}  // namespace runtime_base
