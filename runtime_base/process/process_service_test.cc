/*
 * Exercises the process-wide service through its public calls: ordered reports, a duplicate add,
 * removal during a report, and the feature dictionary before and after the switches are set. The
 * recorders append to one shared log, so a single vector shows both who was told and in which
 * order. The service outlives each test, so the fixture resets it afterwards.
 */
#include "runtime_base/process/process_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runtime_base {
namespace {

class StatusRecorder final : public ProcessServiceObserver {
 public:
  StatusRecorder(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
  void OnProcessStatus(int32_t status) override {
    // The entry is the name followed by the status number: "a" told of kProcessStatusKilled (2)
    // logs "a2".
    log_->push_back(name_ + std::to_string(status));
    if (remove_on_report != nullptr) ProcessService::Get()->RemoveObserver(remove_on_report);
  }
  ProcessServiceObserver* remove_on_report = nullptr;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class ProcessServiceTest : public testing::Test {
 protected:
  // The recorders are locals of the test body and already gone here; the reset only drops their
  // pointers.
  void TearDown() override { ProcessService::Get()->ResetForTesting(); }
};

TEST_F(ProcessServiceTest, ReportsReachObserversInOrderAndOneRemovedMeanwhileIsSkipped) {
  ProcessService* service = ProcessService::Get();
  std::vector<std::string> log;
  StatusRecorder a(&log, "a"), b(&log, "b"), c(&log, "c");
  service->AddObserver(&a);
  service->AddObserver(&b);
  service->AddObserver(&a);  // once only
  service->AddObserver(&c);
  service->ReportStatus(kProcessStatusKilled);
  EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2", "c2"}));
  // b takes c out before c's turn: c is not told.
  log.clear();
  b.remove_on_report = &c;
  service->ReportStatus(kProcessStatusCrashed);
  EXPECT_EQ(log, (std::vector<std::string>{"a3", "b3"}));
  log.clear();
  service->RemoveObserver(&b);
  service->ReportStatus(kProcessStatusNormal);
  // c went during the previous report and b just now, which leaves a alone.
  EXPECT_EQ(log, (std::vector<std::string>{"a0"}));
}

TEST_F(ProcessServiceTest, TheFeatureDictionarySaysSoftwareAndShowsTheSwitches) {
  ProcessService* service = ProcessService::Get();
  // Each lookup asks for a new dictionary, so a switch set between two calls shows in the second.
  auto text = [&](const char* key) {
    std::string value;
    EXPECT_TRUE(service->GetFeatureStatus()->LookupStringForKey(key, &value)) << key;
    return value;
  };
  EXPECT_EQ(text("canvas2d"), "software");
  EXPECT_EQ(text("compositing"), "software");
  EXPECT_EQ(text("webgl"), "unavailable");
  EXPECT_EQ(text("hardwareAcceleration"), "unavailable");
  EXPECT_EQ(text("domainBlockingFor3d"), "on");
  service->DisableHardwareAcceleration();
  service->DisableDomainBlockingFor3DApis();
  EXPECT_EQ(text("hardwareAcceleration"), "disabled");
  EXPECT_EQ(text("domainBlockingFor3d"), "off");
}

}  // namespace
}  // namespace runtime_base
