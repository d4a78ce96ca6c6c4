/*
 * Runs a thread's tasks and, when none are left, blocks in epoll until a descriptor is ready, a
 * wake-up arrives or delayed work falls due. Watch stores each watcher with a generation number
 * and puts descriptor and generation into the epoll event's data. WaitAndDispatch takes them apart
 * again and calls the watcher only if that generation is still current. ScheduleWork ends a wait
 * by writing to the eventfd, while Quit only clears a flag that Run tests between the delegate's
 * steps.
 */
#include "runtime_base/threads/descriptor_watch_pump.h"

#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "base/check/check.h"

namespace runtime_base {

namespace {

// Further ready descriptors are not lost: they stay ready and come with a later wait, after tasks
// have had a turn.
constexpr int kEventsPerRound = 16;
// The wake-up eventfd is marked with generation 0, which no watch uses.
constexpr uint64_t kWakeMark = 0;

thread_local DescriptorWatchPump* g_current_pump = nullptr;

// With neither bit set the result is 0, yet epoll still reports hang-ups and errors for the
// descriptor.
uint32_t EpollEventsFor(uint32_t events) {
  uint32_t out = 0;
  if (events & kWatchReadable) out |= EPOLLIN;
  if (events & kWatchWritable) out |= EPOLLOUT;
  return out;
}

uint64_t Mark(int descriptor, uint32_t generation) {
  // Descriptor 5 in generation 2 gives 0x0000000200000005. The cast to 32 bits keeps a negative
  // descriptor's sign from spilling into the generation.
  return uint64_t{generation} << 32 | static_cast<uint32_t>(descriptor);
}

}  // namespace

DescriptorWatchPump::DescriptorWatchPump() : epoll_(std::make_shared<base::OwnedOsHandle>()) {
  epoll_->Set(epoll_create1(EPOLL_CLOEXEC));
  // Non-blocking, so that the draining loop in WaitAndDispatch ends at an empty counter instead of
  // hanging.
  wake_.Set(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  KILN_CHECK(epoll_->IsValid() && wake_.IsValid(),
             "the I/O pump needs an epoll set and an eventfd");
  epoll_event event = {};
  event.events = EPOLLIN;
  event.data.u64 = kWakeMark;
  KILN_CHECK(epoll_ctl(static_cast<int>(epoll_->Get()), EPOLL_CTL_ADD,
                       static_cast<int>(wake_.Get()), &event) == 0,
             "the I/O pump cannot watch its wake-up event");
}

DescriptorWatchPump::~DescriptorWatchPump() {
  // Taken first: a watcher letting go may be destroyed, and nothing may watch anew through this
  // pump now.
  std::unordered_map<int, WatchEntry> remaining;
  remaining.swap(watches_);
  // A watcher that calls Unwatch from here finds watches_ empty, so the map being walked does not
  // change.
  for (const auto& [descriptor, entry] : remaining) entry.watcher->OnWatchPumpGone(descriptor);
}

DescriptorWatchPump* DescriptorWatchPump::Current() { return g_current_pump; }

bool DescriptorWatchPump::Watch(int descriptor, uint32_t events, DescriptorWatcher* watcher) {
  auto it = watches_.find(descriptor);
  const bool known = it != watches_.end();
  // Changing a watch keeps its generation, so RemoteWatch handles and events already fetched stay
  // valid. A new watch gets a fresh one, which sets it apart from an earlier watch of the same
  // descriptor number.
  const uint32_t generation = known ? it->second.generation : next_generation_++;
  epoll_event event = {};
  event.events = EpollEventsFor(events);
  event.data.u64 = Mark(descriptor, generation);
  if (epoll_ctl(static_cast<int>(epoll_->Get()), known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, descriptor,
                &event) != 0) {
    return false;
  }
  // Recorded only once epoll has accepted, so a refused call leaves the map as it was.
  watches_[descriptor] = {watcher, generation};
  return true;
}

void DescriptorWatchPump::Unwatch(int descriptor) {
  auto it = watches_.find(descriptor);
  if (it == watches_.end()) return;
  // The descriptor may be closed already, which took it out of the set.
  epoll_ctl(static_cast<int>(epoll_->Get()), EPOLL_CTL_DEL, descriptor, nullptr);
  watches_.erase(it);
}

DescriptorWatchPump::RemoteWatch DescriptorWatchPump::RemoteWatchOf(int descriptor) const {
  RemoteWatch handle;
  auto it = watches_.find(descriptor);
  if (it == watches_.end()) return handle;
  handle.set_ = epoll_;
  handle.descriptor_ = descriptor;
  handle.mark_ = Mark(descriptor, it->second.generation);
  return handle;
}

bool DescriptorWatchPump::RemoteWatch::SetEvents(uint32_t events) const {
  if (set_ == nullptr) return false;
  epoll_event event = {};
  event.events = EpollEventsFor(events);
  // The modification replaces the data along with the events, so the mark must be given again. A
  // mark from an earlier watch would make WaitAndDispatch drop the events.
  event.data.u64 = mark_;
  return epoll_ctl(static_cast<int>(set_->Get()), EPOLL_CTL_MOD, descriptor_, &event) == 0;
}

// Each delegate step may call Quit, hence the test after each one. A Quit from a watcher takes
// effect after the next RunImmediateWork. Idle work runs only when the first two steps report
// nothing more, and the wait follows only when idle work does too.
void DescriptorWatchPump::Run(base::PumpDelegate* delegate) {
  DescriptorWatchPump* outer = g_current_pump;
  g_current_pump = this;
  for (;;) {
    bool more = delegate->RunImmediateWork();
    if (!keep_running_) break;
    more |= delegate->RunDueDelayedWork(&delayed_work_time_);
    if (!keep_running_) break;
    if (more) continue;
    more = delegate->RunIdleWork();
    if (!keep_running_) break;
    if (more) continue;
    int timeout_ms = -1;
    if (!delayed_work_time_.IsNull()) {
      // Rounded up: 0.4 ms left becomes 1, where rounding down would give 0 and spin until the
      // time came.
      int64_t wait = (delayed_work_time_ - base::MonotonicTime::Now()).ToMillisecondsCeiling();
      // Overdue work must give 0, a mere poll, since epoll_wait takes -1 as no time limit.
      timeout_ms = wait < 0 ? 0 : (wait > INT32_MAX ? INT32_MAX : static_cast<int>(wait));
    }
    WaitAndDispatch(timeout_ms);
  }
  // Set again so that a later Run, or an outer one still active, does not end at once.
  keep_running_ = true;
  g_current_pump = outer;
}

void DescriptorWatchPump::WaitAndDispatch(int timeout_ms) {
  epoll_event events[kEventsPerRound];
  int count = epoll_wait(static_cast<int>(epoll_->Get()), events, kEventsPerRound, timeout_ms);
  // A failed wait, for example one interrupted by a signal, returns -1; nothing is dispatched and
  // Run goes round again.
  for (int i = 0; i < count; ++i) {
    const uint64_t mark = events[i].data.u64;
    if (mark == kWakeMark) {
      uint64_t ignored;
      // Reading resets the counter; left raised, it would end every later wait immediately.
      while (read(static_cast<int>(wake_.Get()), &ignored, sizeof(ignored)) > 0) {
      }
      continue;
    }
    const int descriptor = static_cast<int>(mark & 0xFFFFFFFF);
    auto it = watches_.find(descriptor);
    // Unwatched (or watched anew) since the wait returned: not this watch's event.
    if (it == watches_.end() || it->second.generation != static_cast<uint32_t>(mark >> 32)) {
      continue;
    }
    uint32_t ready = 0;
    if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR | EPOLLRDHUP)) ready |= kWatchReadable;
    if (events[i].events & EPOLLOUT) ready |= kWatchWritable;
    // `it` must not be used after this call, because the watcher may unwatch itself and erase the
    // entry.
    it->second.watcher->OnDescriptorReady(descriptor, ready);
  }
}

void DescriptorWatchPump::Quit() { keep_running_ = false; }

void DescriptorWatchPump::ScheduleWork() {
  const uint64_t one = 1;
  // The write can be refused when the counter is full, but then a wake-up is already pending.
  ssize_t ignored = write(static_cast<int>(wake_.Get()), &one, sizeof(one));
  (void)ignored;
}

void DescriptorWatchPump::ScheduleDelayedWork(const base::MonotonicTime& delayed_work_time) {
  // Storing is enough without a wake-up: this runs on the pump's own thread, and Run reads the
  // time before it waits.
  delayed_work_time_ = delayed_work_time;
}

std::unique_ptr<base::MessagePump> MakeDescriptorWatchPump() {
  return std::make_unique<DescriptorWatchPump>();
}

}  // namespace runtime_base
