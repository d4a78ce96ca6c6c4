/*
 * Forwards tasks from four queue runners to one replaceable target runner. The scheduler and its
 * queues share a single Target, so one SetTarget call redirects all four, and the destructor
 * clears it so that queues still held elsewhere refuse work.
 */
#include "engine/frame/frame_scheduler.h"

#include <utility>

namespace engine {

class FrameScheduler::Queue final : public base::TaskRunner {
 public:
  explicit Queue(base::RefPtr<Target> target) : target_(std::move(target)) {}

  bool PostTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                     base::Duration delay) override {
    // Get hands back its own reference, so the runner outlives the post even if another thread
    // swaps the target meanwhile, and the lock is not held while posting.
    base::RefPtr<base::TaskRunner> runner = target_->Get();
    if (runner == nullptr) return false;
    return runner->PostTaskAfter(location, std::move(task), delay);
  }
  bool IsCurrentSequence() const override {
    base::RefPtr<base::TaskRunner> runner = target_->Get();
    return runner != nullptr && runner->IsCurrentSequence();
  }
  bool PostOuterRunTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                             base::Duration delay) override {
    base::RefPtr<base::TaskRunner> runner = target_->Get();
    if (runner == nullptr) return false;
    return runner->PostOuterRunTaskAfter(location, std::move(task), delay);
  }

 private:
  base::RefPtr<Target> target_;
};

base::RefPtr<base::TaskRunner> FrameScheduler::Target::Get() {
  std::lock_guard<std::mutex> hold(lock_);
  return runner_;
}

void FrameScheduler::Target::Set(base::RefPtr<base::TaskRunner> runner) {
  // Declared outside the locked block so that the old runner is released after the mutex is free:
  // if this drops its last reference, whatever its destruction runs may call Get, which takes the
  // same lock.
  base::RefPtr<base::TaskRunner> old;
  {
    std::lock_guard<std::mutex> hold(lock_);
    old = std::move(runner_);
    runner_ = std::move(runner);
  }
}

FrameScheduler::FrameScheduler() : target_(base::MakeRefCounted<Target>()) {
  for (base::RefPtr<base::TaskRunner>& queue : queues_) {
    queue = base::RefPtr<base::TaskRunner>(new Queue(target_));
  }
}

FrameScheduler::~FrameScheduler() { target_->Set(nullptr); }

base::RefPtr<base::TaskRunner> FrameScheduler::FirstQueue() { return queues_[0]; }
base::RefPtr<base::TaskRunner> FrameScheduler::SecondQueue() { return queues_[1]; }
base::RefPtr<base::TaskRunner> FrameScheduler::ThirdQueue() { return queues_[2]; }
base::RefPtr<base::TaskRunner> FrameScheduler::FourthQueue() { return queues_[3]; }

void FrameScheduler::SetTarget(base::RefPtr<base::TaskRunner> target) {
  target_->Set(std::move(target));
}

}  // namespace engine
