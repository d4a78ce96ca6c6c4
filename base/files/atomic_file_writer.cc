/*
 * Takes data to save on the owner's thread, bundles it with the path and the registered callbacks,
 * and hands the bundle to a task runner, where WriteFileAtomically does the work. Scheduled writes
 * first wait on a one-shot timer, which asks the serializer for the data and then joins the route
 * of immediate ones. The bundle has no pointer to the writer, so a posted write can finish after
 * the writer is gone.
 */
#include "base/files/atomic_file_writer.h"

#include <stdint.h>

#include <atomic>
#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "base/files/file.h"
#include "base/files/file_operations.h"
#include "base/metrics/histogram.h"

namespace base {

namespace {

// One write with the callbacks that are its alone. Shared between the posted task and the
// posting code, so that a refused post can still run it on the posting thread.
struct PendingWrite {
  FilePath path;
  std::unique_ptr<std::string> data;
  Callback<void()> before;
  Callback<void(bool)> after;
};

void RunPendingWrite(std::shared_ptr<PendingWrite> write) {
  if (write->before) write->before.Run();
  const bool written = WriteFileAtomically(write->path, *write->data);
  if (write->after) write->after.Run(written);
  // Frees the text now, even while another holder keeps the shared record.
  write->data.reset();
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const FilePath& path, RefPtr<TaskRunner> task_runner,
                                   Duration commit_interval)
    : path_(path), task_runner_(std::move(task_runner)), commit_interval_(commit_interval) {}

AtomicFileWriter::~AtomicFileWriter() = default;

bool AtomicFileWriter::HasPendingWrite() const { return timer_.IsRunning(); }

void AtomicFileWriter::WriteNow(std::unique_ptr<std::string> data) {
  if (data->size() > static_cast<size_t>(INT32_MAX)) return;
  if (timer_.IsRunning()) {
    timer_.Stop();
    pending_serializer_ = nullptr;
  }
  // Moving the callbacks out ties them to this write; a later one has none unless they are
  // registered again.
  auto write = std::make_shared<PendingWrite>(PendingWrite{
      path_, std::move(data), std::move(before_next_write_), std::move(after_next_write_)});
  if (!task_runner_->PostTask(KILN_FROM_HERE, BindOnce(&RunPendingWrite, write))) {
    RunPendingWrite(std::move(write));
  }
}

void AtomicFileWriter::ScheduleWrite(Serializer* serializer) {
  // Set before the timer check: with a 10 s interval, calls at 0 s and 7 s give one write at 10 s,
  // from the second serializer.
  pending_serializer_ = serializer;
  if (timer_.IsRunning()) return;
  timer_.Start(KILN_FROM_HERE, commit_interval_,
               BindOnce(&AtomicFileWriter::DoScheduledWrite, weak_links_.GetWeakLink()));
}

void AtomicFileWriter::DoScheduledWrite() {
  Serializer* serializer = pending_serializer_;
  pending_serializer_ = nullptr;
  if (serializer == nullptr) return;
  auto data = std::make_unique<std::string>();
  // When the serializer declines, the next-write callbacks stay registered for a later write.
  if (serializer->SerializeData(data.get())) WriteNow(std::move(data));
}

void AtomicFileWriter::RegisterOnNextWriteCallbacks(Callback<void()> before,
                                                    Callback<void(bool)> after) {
  before_next_write_ = std::move(before);
  after_next_write_ = std::move(after);
}

}  // namespace base
