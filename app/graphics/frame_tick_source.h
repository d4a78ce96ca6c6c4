// Frame tick sources: what tells frame producers (observers) when to make a frame.
// BackToBackTickSource starts the next frame as soon as an observer finishes the previous one;
// DelayBasedTickSource ticks at the display's interval aligned to its timebase, replaying a
// missed tick to an observer that joins mid-interval; ExternalTickSource passes on ticks its
// owner receives and collects the observers' acknowledgements into one for its client.
//
//   auto timer = std::make_unique<app::DelayBasedTickTimer>(runner);
//   app::DelayBasedTickSource source(std::move(timer));
//   source.OnUpdateVSyncParameters(vsync_time, base::Duration::FromMicroseconds(16666));
//   source.AddObserver(&producer);        // producer.OnTick(args) at every refresh
//
// Sources, timers and observers live on the thread that made them; only the source-id counter
// is shared (atomic). Observers are borrowed: remove them before they die.

#ifndef APP_GRAPHICS_FRAME_TICK_SOURCE_H_
#define APP_GRAPHICS_FRAME_TICK_SOURCE_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "app/graphics/delay_based_tick_timer.h"
#include "app/graphics/frame_tick_args.h"

namespace app {

class FrameTickObserver {
 public:
  virtual ~FrameTickObserver() = default;
  virtual void OnTick(const FrameTickArgs& args) = 0;
  // The arguments the observer last acted on (invalid when none).
  virtual FrameTickArgs LastUsedArgs() const = 0;
  virtual void OnSourcePausedChanged(bool paused) = 0;
};

// Remembers the last tick its subclass used and counts the ones it dropped.
class FrameTickObserverBase : public FrameTickObserver {
 public:
  void OnTick(const FrameTickArgs& args) override;
  FrameTickArgs LastUsedArgs() const override { return last_used_args_; }
  void OnSourcePausedChanged(bool paused) override {}
  uint64_t dropped_tick_count() const { return dropped_tick_count_; }

 protected:
  // True when the tick was used.
  virtual bool OnTickDerived(const FrameTickArgs& args) = 0;

 private:
  FrameTickArgs last_used_args_;
  uint64_t dropped_tick_count_ = 0;
};

class FrameTickSource {
 public:
  FrameTickSource();
  virtual ~FrameTickSource() = default;
  uint32_t source_id() const { return source_id_; }
  virtual void AddObserver(FrameTickObserver* observer) = 0;
  virtual void RemoveObserver(FrameTickObserver* observer) = 0;
  virtual void DidFinishFrame(FrameTickObserver* observer, const FrameTickAck& ack) = 0;

 private:
  const uint32_t source_id_;
};

using FrameTickObserverSet = std::unordered_set<FrameTickObserver*>;

class BackToBackTickSource final : public FrameTickSource, public TickTimerClient {
 public:
  // Takes the timer and makes it an immediate ticker (interval and timebase 0).
  explicit BackToBackTickSource(std::unique_ptr<DelayBasedTickTimer> timer);
  ~BackToBackTickSource() override;
  void AddObserver(FrameTickObserver* observer) override;
  void RemoveObserver(FrameTickObserver* observer) override;
  // The acknowledgement is not read: finishing is what asks for the next tick.
  void DidFinishFrame(FrameTickObserver* observer, const FrameTickAck& ack) override;
  void OnTimerTick() override;
  const DelayBasedTickTimer& timer() const { return *timer_; }

 private:
  std::unique_ptr<DelayBasedTickTimer> timer_;
  FrameTickObserverSet observers_;
  FrameTickObserverSet pending_;
  uint64_t next_sequence_number_ = 1;
};

class DelayBasedTickSource : public FrameTickSource, public TickTimerClient {
 public:
  explicit DelayBasedTickSource(std::unique_ptr<DelayBasedTickTimer> timer);
  ~DelayBasedTickSource() override;
  // An authoritative interval, when set, replaces `interval`; otherwise 0 means the default.
  virtual void OnUpdateVSyncParameters(base::MonotonicTime timebase, base::Duration interval);
  void SetAuthoritativeVSyncInterval(base::Duration interval);
  void AddObserver(FrameTickObserver* observer) override;
  void RemoveObserver(FrameTickObserver* observer) override;
  void DidFinishFrame(FrameTickObserver* observer, const FrameTickAck& ack) override {}
  void OnTimerTick() override;
  const DelayBasedTickTimer& timer() const { return *timer_; }

 private:
  // True when `observer` has not used a tick within half an interval before `args`.
  static bool ShouldTick(const FrameTickObserver* observer, const FrameTickArgs& args);

  std::unique_ptr<DelayBasedTickTimer> timer_;
  FrameTickObserverSet observers_;
  base::MonotonicTime last_timebase_;
  base::Duration authoritative_interval_;
  FrameTickArgs last_args_;
  uint64_t next_sequence_number_ = 1;
};

class FrameTickSourceClient {
 public:
  virtual ~FrameTickSourceClient() = default;
  virtual void OnNeedsTicks(bool needed) = 0;
  virtual void OnDidFinishFrame(const FrameTickAck& ack) = 0;
};

// What the observers of an external source have confirmed for the current tick.
class ObserverAckTracker {
 public:
  virtual ~ObserverAckTracker() = default;
  void OnSourceChanged(const FrameTickArgs& args);
  void OnObserverAdded(FrameTickObserver* observer);
  // Ignored unless the ack names this tracker's source and sequence number.
  void OnObserverFinishedFrame(FrameTickObserver* observer, const FrameTickAck& ack);
  void OnObserverRemoved(FrameTickObserver* observer);
  // The smallest of the sequence number and every observer's latest confirmed number.
  uint64_t LatestConfirmedSequenceNumber() const;
  // True when every known observer has finished.
  bool AllFinished() const;
  // Starts the tracking of a new tick.
  void StartTick(const FrameTickArgs& args);
  bool observers_had_damage() const { return observers_had_damage_; }

 private:
  static void InsertSorted(std::vector<FrameTickObserver*>* list, FrameTickObserver* observer);
  static void EraseSorted(std::vector<FrameTickObserver*>* list, FrameTickObserver* observer);

  uint32_t source_id_ = 0;
  uint64_t sequence_number_ = 1;
  std::vector<FrameTickObserver*> observers_;
  std::vector<FrameTickObserver*> finished_observers_;
  bool observers_had_damage_ = false;
  std::map<FrameTickObserver*, uint64_t> latest_confirmed_;
};

class ExternalTickSource final : public FrameTickSource {
 public:
  explicit ExternalTickSource(FrameTickSourceClient* client) : client_(client) {}
  void AddObserver(FrameTickObserver* observer) override;
  void RemoveObserver(FrameTickObserver* observer) override;
  void DidFinishFrame(FrameTickObserver* observer, const FrameTickAck& ack) override;
  // A tick received by the owner. An open frame is acknowledged first.
  void OnTick(const FrameTickArgs& args);
  void OnSetPaused(bool paused);
  bool frame_active() const { return frame_active_; }

 private:
  void MaybeFinishFrame();
  void FinishFrame();

  FrameTickArgs last_args_;
  FrameTickObserverSet observers_;
  FrameTickSourceClient* client_;
  bool paused_ = false;
  bool frame_active_ = false;
  ObserverAckTracker tracker_;
};

}  // namespace app

#endif  // APP_GRAPHICS_FRAME_TICK_SOURCE_H_
