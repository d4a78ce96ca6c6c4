/*
 * Holds the list of status observers and two atomic switches behind one lazily made instance. A
 * report walks a snapshot of the list and consults the live list only after a removal. The feature
 * dictionary is built afresh on each call from fixed texts and the current switches. Unlike the
 * switches, the list and its removal counter have no synchronisation.
 */
#include "runtime_base/process/process_service.h"

#include <algorithm>

namespace runtime_base {

ProcessService* ProcessService::Get() {
  static ProcessService* const service = new ProcessService;
  return service;
}

void ProcessService::AddObserver(ProcessServiceObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
  observers_.push_back(observer);
}

void ProcessService::RemoveObserver(ProcessServiceObserver* observer) {
  auto found = std::find(observers_.begin(), observers_.end(), observer);
  if (found == observers_.end()) return;
  observers_.erase(found);
  ++removals_;
}

void ProcessService::ReportStatus(int32_t status) {
  // A copy, so observers may come and go; one removed meanwhile is checked for before its turn.
  const std::vector<ProcessServiceObserver*> told = observers_;
  const uint64_t removals = removals_;
  for (ProcessServiceObserver* observer : told) {
    // The search runs only once the counter has moved. It compares pointers without dereferencing
    // them, so an observer removed earlier in this report may already be destroyed.
    if (removals_ != removals &&
        std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
      continue;
    }
    observer->OnProcessStatus(status);
  }
}

std::unique_ptr<base::ValueDictionary> ProcessService::GetFeatureStatus() const {
  auto features = std::make_unique<base::ValueDictionary>();
  // Everything is drawn by the processor in this build.
  for (const char* feature : {"canvas2d", "compositing", "rasterization", "videoDecode"}) {
    features->StoreStringForKey(feature, "software");
  }
  for (const char* feature : {"webgl", "webgl2"}) {
    features->StoreStringForKey(feature, "unavailable");
  }
  features->StoreStringForKey("hardwareAcceleration",
                              hardware_acceleration_disabled() ? "disabled" : "unavailable");
  features->StoreStringForKey("domainBlockingFor3d", domain_blocking_disabled() ? "off" : "on");
  return features;
}

void ProcessService::ResetForTesting() {
  observers_.clear();
  // Counts as a removal, so a report in progress skips the observers it has not reached yet.
  ++removals_;
  hardware_acceleration_disabled_.store(false);
  domain_blocking_disabled_.store(false);
}

}  // namespace runtime_base
