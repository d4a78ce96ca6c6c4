// PartitionPreferences: the preference store of one partition, a JSON object kept in one file
// ("Preferences") in the partition's folder and written through the atomic file writer, so a
// reader sees the old file or the whole new one. An in-memory partition's store has no file.
//
//   app::PartitionPreferences prefs(context->data_path(), file_runner);   // reads the file
//   prefs.SetValue("download.default_directory", base::Value("/home/me/Downloads"));
//   const base::Value* folder = prefs.GetValue("download.default_directory");
//   prefs.CommitPendingWrite();                                           // or wait 10 s
//
// Keys are dotted paths into the object. A file that is missing starts an empty store; a file
// that does not read as a JSON object also starts an empty store and is kept beside it as
// "Preferences.bad" (overwritten on the next write otherwise). Changes are written after the
// writer's commit interval, and at once by CommitPendingWrite or the destructor. The store
// belongs to the thread that made it (the main thread); writes run on the given runner.
//
// One file has one store: Open hands out the store that is already open on the folder's file,
// so two partitions (or two services of one) never write the same file over each other.

#ifndef APP_SERVICES_PARTITIONS_PARTITION_PREFERENCES_H_
#define APP_SERVICES_PARTITIONS_PARTITION_PREFERENCES_H_

#include <map>
#include <memory>
#include <string>

#include "base/files/atomic_file_writer.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"

namespace app {

class PartitionPreferences final : private base::AtomicFileWriter::Serializer {
 public:
  static constexpr char kFileName[] = "Preferences";
  static constexpr char kBadFileSuffix[] = ".bad";

  // `folder` empty: an in-memory store. Otherwise the file is read now.
  PartitionPreferences(
      const base::FilePath& folder, base::RefPtr<base::TaskRunner> file_runner,
      base::Duration commit_interval = base::AtomicFileWriter::kDefaultCommitInterval);
  PartitionPreferences(const PartitionPreferences&) = delete;
  PartitionPreferences& operator=(const PartitionPreferences&) = delete;
  ~PartitionPreferences() override;

  // The store open on the file in `folder`, made (and the file read) when there is none. An empty
  // folder gives a new in-memory store each time.
  static std::shared_ptr<PartitionPreferences> Open(const base::FilePath& folder,
                                                    base::RefPtr<base::TaskRunner> file_runner);

  // Null when nothing is stored at the path.
  const base::Value* GetValue(const std::string& path) const;
  // Stores (a copy of) the value and schedules a write when it changed.
  void SetValue(const std::string& path, base::Value value);
  // Removes the value; schedules a write when there was one.
  void RemoveValue(const std::string& path);

  // Writes the pending changes now (nothing when none are pending).
  void CommitPendingWrite();
  bool HasPendingWrite() const { return dirty_; }
  // True when the file existed but could not be read as a JSON object.
  bool read_error() const { return read_error_; }
  const base::ValueDictionary& values() const { return values_; }
  // The file; empty for an in-memory store.
  base::FilePath file_path() const;

 private:
  // base::AtomicFileWriter::Serializer:
  bool SerializeData(std::string* data) override;

  void Read();
  void ScheduleWrite();

  base::FilePath folder_;
  base::ValueDictionary values_;
  std::unique_ptr<base::AtomicFileWriter> writer_;
  bool dirty_ = false;
  bool read_error_ = false;
};

// Stores the current time under `key` (microseconds since 1601 as decimal text: a JSON number
// would lose digits).
void StampPreferenceTime(PartitionPreferences* store, const std::string& key);

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_PARTITION_PREFERENCES_H_
