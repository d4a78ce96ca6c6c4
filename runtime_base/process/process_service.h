// ProcessService: the process-wide service that owns how this application draws: whether
// hardware drawing may be used, whether 3D interfaces of pages that lost their drawing process
// are blocked per domain, what the drawing features are, and the reports of the drawing
// process's end to whoever listens.
//
//   runtime_base::ProcessService* service = runtime_base::ProcessService::Get();
//   service->DisableHardwareAcceleration();            // before the application is ready
//   std::unique_ptr<base::ValueDictionary> features = service->GetFeatureStatus();
//   service->AddObserver(&listener);                   // hears OnProcessStatus(status)
//
// This build draws in software, in the process that shows the window: there is no drawing
// process, so the feature dictionary says "software" for drawing, compositing, rasterisation and
// video decoding and "unavailable" for the 3D interfaces, and nothing reports a status yet. The
// two switches are recorded (the dictionary shows them) and must be set before the application
// is ready. Later work adds the drawing process: its host reports each end of that process
// through ReportStatus, the switches decide whether it starts and which pages may use 3D, and the
// dictionary comes from the features the drawing process found.
//
// Status codes: 0 the process ended normally, 1 it ended with an error, 2 it was killed, 3 it
// crashed. Observers are added, removed and told on the main thread; an observer may remove
// itself or another while being told (one removed before its turn is not told). The switches and
// the dictionary may be used from any thread.

#ifndef RUNTIME_BASE_PROCESS_PROCESS_SERVICE_H_
#define RUNTIME_BASE_PROCESS_PROCESS_SERVICE_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <vector>

#include "base/values/value_dictionary.h"

namespace runtime_base {

inline constexpr int32_t kProcessStatusNormal = 0;
inline constexpr int32_t kProcessStatusError = 1;
inline constexpr int32_t kProcessStatusKilled = 2;
inline constexpr int32_t kProcessStatusCrashed = 3;

class ProcessServiceObserver {
 public:
  // The drawing process ended with `status` (one of the codes above).
  virtual void OnProcessStatus(int32_t status) {}

 protected:
  virtual ~ProcessServiceObserver() = default;
};

class ProcessService {
 public:
  // The process's service, made on first use and never destroyed.
  static ProcessService* Get();

  ProcessService() = default;
  ProcessService(const ProcessService&) = delete;
  ProcessService& operator=(const ProcessService&) = delete;

  // Adding an observer twice adds it once.
  void AddObserver(ProcessServiceObserver* observer);
  void RemoveObserver(ProcessServiceObserver* observer);
  // Tells every observer, in the order they were added.
  void ReportStatus(int32_t status);

  // The two switches that must come before the application is ready.
  void DisableHardwareAcceleration() { hardware_acceleration_disabled_.store(true); }
  void DisableDomainBlockingFor3DApis() { domain_blocking_disabled_.store(true); }
  bool hardware_acceleration_disabled() const { return hardware_acceleration_disabled_.load(); }
  bool domain_blocking_disabled() const { return domain_blocking_disabled_.load(); }

  // What this build can draw with, one text per feature (see the file comment).
  std::unique_ptr<base::ValueDictionary> GetFeatureStatus() const;

  // Forgets the switches and the observers, for tests.
  void ResetForTesting();

 private:
  std::vector<ProcessServiceObserver*> observers_;
  // Bumped by every removal, so a notification sees removals made while it runs.
  uint64_t removals_ = 0;
  std::atomic<bool> hardware_acceleration_disabled_{false};
  std::atomic<bool> domain_blocking_disabled_{false};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_PROCESS_SERVICE_H_
