#include "app/services/partitions/partition_preferences.h"

#include <iterator>
#include <utility>

#include "base/callback/bind.h"
#include "base/files/whole_file_io.h"
#include "base/process/logging.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"

namespace app {

namespace {

// Larger files are not preferences: they are treated as unreadable.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

// Runs on the file runner after each write. Lost settings must be heard of, also with logging off.
void ReportWrite(const base::FilePath& path, bool written) {
  if (!written)
    KILN_LOG_ALWAYS(base::kLogError) << "preferences not written: " << path.ToUtf8Text();
}

// The stores handed out by Open, by file (main thread only).
std::map<std::u16string, std::weak_ptr<PartitionPreferences>>& OpenStores() {
  static auto* stores = new std::map<std::u16string, std::weak_ptr<PartitionPreferences>>();
  return *stores;
}

}  // namespace

std::shared_ptr<PartitionPreferences> PartitionPreferences::Open(
    const base::FilePath& folder, base::RefPtr<base::TaskRunner> file_runner) {
  if (folder.empty()) return std::make_shared<PartitionPreferences>(folder, std::move(file_runner));
  auto& stores = OpenStores();
  std::u16string key = folder.AddAsciiComponent(kFileName).value();
  if (std::shared_ptr<PartitionPreferences> open = stores[key].lock()) return open;
  // Entries of closed stores go on the way, so the table stays as small as the open set.
  for (auto entry = stores.begin(); entry != stores.end();)
    entry = entry->second.expired() ? stores.erase(entry) : std::next(entry);
  auto store = std::make_shared<PartitionPreferences>(folder, std::move(file_runner));
  stores[key] = store;
  return store;
}

PartitionPreferences::PartitionPreferences(const base::FilePath& folder,
                                           base::RefPtr<base::TaskRunner> file_runner,
                                           base::Duration commit_interval)
    : folder_(folder) {
  if (folder_.empty()) return;
  writer_ = std::make_unique<base::AtomicFileWriter>(file_path(), std::move(file_runner),
                                                     commit_interval);
  Read();
}

PartitionPreferences::~PartitionPreferences() { CommitPendingWrite(); }

base::FilePath PartitionPreferences::file_path() const {
  if (folder_.empty()) return base::FilePath();
  return folder_.AddAsciiComponent(kFileName);
}

void PartitionPreferences::Read() {
  std::string text;
  if (!base::ReadWholeFileUpTo(file_path(), &text, kMaxFileSize)) {
    // A missing file is an empty store; one that exists but cannot be read is an error.
    FILE* stream = base::OpenFile(file_path(), "rb");
    read_error_ = stream != nullptr;
    if (stream != nullptr) base::CloseFile(stream);
    return;
  }
  std::unique_ptr<base::ValueDictionary> read =
      base::ValueDictionary::TakeFromOwned(base::ReadJson(text));
  if (read == nullptr) {
    read_error_ = true;
    // Kept for whoever wants to look at it; the next write replaces the original.
    base::WriteFileAtomically(file_path().WithExtensionAdded(u"bad"), text);
    return;
  }
  values_ = std::move(*read);
}

const base::Value* PartitionPreferences::GetValue(const std::string& path) const {
  const base::Value* value = nullptr;
  return values_.LookupPath(path, &value) ? value : nullptr;
}

void PartitionPreferences::SetValue(const std::string& path, base::Value value) {
  const base::Value* old = GetValue(path);
  if (old != nullptr && *old == value) return;
  values_.StoreAtPath(path, std::make_unique<base::Value>(std::move(value)));
  ScheduleWrite();
}

void PartitionPreferences::RemoveValue(const std::string& path) {
  if (GetValue(path) == nullptr) return;
  values_.RemoveAtPath(path, nullptr);
  ScheduleWrite();
}

void PartitionPreferences::ScheduleWrite() {
  if (!writer_) return;
  dirty_ = true;
  writer_->ScheduleWrite(this);
}

void PartitionPreferences::CommitPendingWrite() {
  if (!writer_ || !dirty_) return;
  std::string data;
  if (!SerializeData(&data)) return;
  writer_->WriteNow(std::make_unique<std::string>(std::move(data)));
}

bool PartitionPreferences::SerializeData(std::string* data) {
  dirty_ = false;
  // Every write is about to follow from here, scheduled or at once.
  writer_->RegisterOnNextWriteCallbacks(base::Callback<void()>(),
                                        base::BindOnce(&ReportWrite, file_path()));
  return base::JsonWriter::WriteWithFlags(values_, base::JsonIndentedLayout, data);
}

void StampPreferenceTime(PartitionPreferences* store, const std::string& key) {
  store->SetValue(key,
                  base::Value(std::to_string(base::WallTime::Now().ToMicrosecondsSince1601())));
}

}  // namespace app
