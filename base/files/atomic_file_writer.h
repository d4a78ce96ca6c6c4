// Saving a file so that readers see either the old or the whole new contents, never a torn file;
// writes may be coalesced over a commit interval.
//
//   base::AtomicFileWriter writer(settings_path, blocking_runner);   // commit interval 10 s
//   writer.ScheduleWrite(&settings);     // settings.SerializeData runs when the timer fires
//   writer.WriteNow(std::make_unique<std::string>(text));   // or at once
//
// The data goes to a new temporary file beside the target, is flushed, and is then moved over the
// target in one rename. A process killed at any point leaves the target as it was or complete
// (a leftover temporary file may remain). Writes run on the task runner given at construction
// (one that may block), on the calling thread only when posting fails.
//
// The writer itself, its timer and the serializer belong to the thread that owns the writer.
// Destroying it stops a scheduled write; a write already posted still completes. Failures reach
// the caller only through the after-next-write callback; each is counted in a histogram.

#ifndef BASE_FILES_ATOMIC_FILE_WRITER_H_
#define BASE_FILES_ATOMIC_FILE_WRITER_H_

#include <memory>
#include <string>

#include "base/callback/callback.h"
#include "base/files/atomic_file_write.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/tasks/loop_timer.h"
#include "base/tasks/task_runner.h"
#include "base/text/string_span.h"
#include "base/time/time_values.h"

namespace base {

class AtomicFileWriter {
 public:
  // Produces the data of a scheduled write, on the writer's thread, when the write happens.
  class Serializer {
   public:
    virtual ~Serializer() = default;
    // False drops the write.
    virtual bool SerializeData(std::string* data) = 0;
  };

  static constexpr Duration kDefaultCommitInterval = Duration::FromSeconds(10);

  AtomicFileWriter(const FilePath& path, RefPtr<TaskRunner> task_runner,
                   Duration commit_interval = kDefaultCommitInterval);
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter();

  // A scheduled write is waiting for its timer.
  bool HasPendingWrite() const;
  // Writes at once (on the task runner), cancelling a scheduled write. Data of more than 2^31 - 1
  // bytes is dropped.
  void WriteNow(std::unique_ptr<std::string> data);
  // Writes what `serializer` gives when the commit interval has passed. A later call within the
  // interval replaces the serializer but keeps the first deadline. The serializer must outlive
  // the write (or the writer).
  void ScheduleWrite(Serializer* serializer);
  // Callbacks for the next write only: `before` runs before it, `after` with its result. They run
  // on the task runner.
  void RegisterOnNextWriteCallbacks(Callback<void()> before, Callback<void(bool)> after);

  const FilePath& path() const { return path_; }

 private:
  void DoScheduledWrite();

  Callback<void()> before_next_write_;
  Callback<void(bool)> after_next_write_;
  const FilePath path_;
  RefPtr<TaskRunner> task_runner_;
  LoopTimer timer_{/*retain_user_task=*/false, /*repeating=*/false};
  Serializer* pending_serializer_ = nullptr;
  const Duration commit_interval_;
  WeakLinkIssuerFor<AtomicFileWriter> weak_links_{this};
};

}  // namespace base

#endif  // BASE_FILES_ATOMIC_FILE_WRITER_H_
