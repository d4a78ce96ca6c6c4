// DescriptorWatchPump: the pump of the host's I/O thread. Besides its tasks it waits for
// descriptors (sockets, process descriptors) to become readable or writable and tells their
// watchers on its own thread.
//
//   base::LoopThreadOptions options;
//   options.pump_factory = base::BindRepeating(&runtime_base::MakeDescriptorWatchPump);
//   io_thread.LaunchWith(options);
//   ...a task on that thread:
//   runtime_base::DescriptorWatchPump::Current()->Watch(socket, kWatchReadable, &reader);
//
// It waits in one epoll set holding an eventfd (raised by ScheduleWork from any thread) and the
// watched descriptors; delayed work bounds the wait. A watcher is told of each readiness (level
// triggered) until it is unwatched; it may unwatch itself or others from its callback, and a
// descriptor unwatched during a round is not reported later in that round. Everything but
// ScheduleWork and RemoteWatch::SetEvents belongs to the pump's thread; watchers are not owned and
// must be unwatched before they go. Watchers still watched when the pump is destroyed are told
// (OnWatchPumpGone).
//
// A RemoteWatch changes the events of one watch from another thread without a hand-off to the
// pump's thread (a thread that reads a socket itself for a while takes it out of the pump's watch
// so that what arrives wakes only that thread). The owner of the watch keeps it from racing the
// pump's Watch and Unwatch of that descriptor and uses it only while the descriptor is watched and
// open; the epoll set it changes is shared, so a handle outliving the pump changes nothing that
// anyone waits on.

#ifndef RUNTIME_BASE_THREADS_DESCRIPTOR_WATCH_PUMP_H_
#define RUNTIME_BASE_THREADS_DESCRIPTOR_WATCH_PUMP_H_

#include <stdint.h>

#include <memory>
#include <unordered_map>

#include "base/os/owned_os_handle.h"
#include "base/tasks/message_pump.h"

namespace runtime_base {

inline constexpr uint32_t kWatchReadable = 1;
inline constexpr uint32_t kWatchWritable = 2;

class DescriptorWatcher {
 public:
  virtual ~DescriptorWatcher() = default;
  // `events` holds kWatchReadable and/or kWatchWritable; a hang-up or an error on the descriptor
  // reads as readable, so that the watcher's read sees the end.
  virtual void OnDescriptorReady(int descriptor, uint32_t events) = 0;
  // The pump is being destroyed while `descriptor` is still watched: its thread runs no more
  // tasks, so work posted to it (a close, an unwatch) never comes. A watcher that keeps itself
  // alive while watched lets go here. Called from the pump's destructor, once per watch.
  virtual void OnWatchPumpGone(int descriptor) {}
};

class DescriptorWatchPump final : public base::MessagePump {
 public:
  DescriptorWatchPump();
  DescriptorWatchPump(const DescriptorWatchPump&) = delete;
  DescriptorWatchPump& operator=(const DescriptorWatchPump&) = delete;
  ~DescriptorWatchPump() override;

  // The pump whose Run is active on the calling thread, or null.
  static DescriptorWatchPump* Current();

  // Starts (or changes) the watch of `descriptor`; false when the system refuses it.
  bool Watch(int descriptor, uint32_t events, DescriptorWatcher* watcher);
  // Ends the watch; nothing happens for a descriptor that is not watched.
  void Unwatch(int descriptor);

  class RemoteWatch {
   public:
    RemoteWatch() = default;
    // Any thread: the watch reports `events` from now on (level triggered: what is ready already
    // is reported at once). False when the system refuses it or the handle is empty.
    bool SetEvents(uint32_t events) const;
    bool empty() const { return set_ == nullptr; }

   private:
    friend class DescriptorWatchPump;
    std::shared_ptr<const base::OwnedOsHandle> set_;
    int descriptor_ = -1;
    uint64_t mark_ = 0;
  };
  // The handle of the current watch of `descriptor` (empty when it is not watched). A new Watch of
  // an unwatched descriptor needs a new handle.
  RemoteWatch RemoteWatchOf(int descriptor) const;
  size_t watch_count() const { return watches_.size(); }

  void Run(base::PumpDelegate* delegate) override;
  void Quit() override;
  void ScheduleWork() override;
  void ScheduleDelayedWork(const base::MonotonicTime& delayed_work_time) override;

 private:
  struct WatchEntry {
    DescriptorWatcher* watcher;
    uint32_t generation;
  };

  void WaitAndDispatch(int timeout_ms);

  // Shared with the RemoteWatch handles.
  std::shared_ptr<base::OwnedOsHandle> epoll_;
  base::OwnedOsHandle wake_;
  std::unordered_map<int, WatchEntry> watches_;
  uint32_t next_generation_ = 1;
  bool keep_running_ = true;
  base::MonotonicTime delayed_work_time_;
};

// A new DescriptorWatchPump, for LoopThreadOptions::pump_factory.
std::unique_ptr<base::MessagePump> MakeDescriptorWatchPump();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_THREADS_DESCRIPTOR_WATCH_PUMP_H_
