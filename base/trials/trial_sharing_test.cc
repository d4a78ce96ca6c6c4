// Sharing trials with child processes: the parent's segment and switches, read by a real child
// (this test program, forked and executed again) and, for bad command lines, in this process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/check/test/child_process_tests.h"
#include "base/process/logging.h"
#include "base/process/test/child_launcher.h"
#include "base/trials/feature_switchboard.h"
#include "base/trials/trial_registry.h"

namespace base {
namespace {

// The defaults are the opposite of what the parent sets: x and y start off and z starts on. An
// expectation of x on, y on and z off therefore cannot pass on defaults alone.
constexpr FeatureDefinition kSharedX = {"x", kFeatureDisabledByDefault};
constexpr FeatureDefinition kY = {"y", kFeatureDisabledByDefault};
constexpr FeatureDefinition kZ = {"z", kFeatureEnabledByDefault};

class TrialSharingTest : public testing::Test {
 protected:
  void SetUp() override {
    // The feature instance and the parameters are shared by the whole process, so whatever an
    // earlier test left is cleared before the new registry exists.
    FeatureSwitchboard::ClearInstanceForTesting();
    TrialParamsRegistry::Instance()->ClearForTesting();
    registry_ = std::make_unique<TrialRegistry>(nullptr);
  }
  void TearDown() override {
    registry_.reset();
    FeatureSwitchboard::ClearInstanceForTesting();
    TrialParamsRegistry::Instance()->ClearForTesting();
  }

  // The parent's state: A=1 (active), B=2 with parameters, features x, y<A on and z off.
  void MakeParentState() {
    TrialRegistry::ForceTrial("A", "1")->MarkActive();
    TrialParamsRegistry::Instance()->SetParams("B", "2", {{"size", "9"}});
    TrialRegistry::ForceTrial("B", "2");
    // The entry y<A ties feature y to trial A, which is why TrialOfFeature(kY) is later expected
    // to return A. The second list turns z off.
    FeatureSwitchboard::LoadFromSwitchLists("x,y<A", "z");
  }

  std::unique_ptr<TrialRegistry> registry_;
};

// The child's command line and its registry and feature list, loaded as at start-up.
struct ChildState {
  // Both members are constructed before this body runs, so the static registry calls below already
  // have a live registry to fill. Trials are loaded before features, whose entry y<A names a
  // trial.
  ChildState() : registry(nullptr) {
    FeatureSwitchboard::ClearInstanceForTesting();
    line.LoadFromArgumentList(ReadProcessArguments());
    TrialRegistry::LoadTrialsFromParent(line, kTrialSegmentHandleSwitch);
    // The list is filled while still private and only then installed, which hands over its
    // ownership. The static feature lookups go through the installed instance.
    auto features = std::make_unique<FeatureSwitchboard>();
    TrialRegistry::LoadFeatureOverrides(line, kEnableFeaturesSwitch, kDisableFeaturesSwitch,
                                        features.get());
    FeatureSwitchboard::InstallInstance(std::move(features));
  }
  TrialRegistry registry;
  CommandLine line;
};

void ExpectParentTrialsAndFeatures() {
  RefPtr<Trial> a = TrialRegistry::Find("A");
  RefPtr<Trial> b = TrialRegistry::Find("B");
  // A failed assertion leaves this helper alone. The calling test records the failure and carries
  // on with its next line.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->group_name(), "1");
  // Activation is read before any feature is looked up here, so a lookup cannot be what set A's
  // flag.
  EXPECT_TRUE(a->activated());
  EXPECT_EQ(b->group_name(), "2");
  EXPECT_FALSE(b->activated());
  EXPECT_TRUE(FeatureSwitchboard::IsEnabled(kSharedX));
  EXPECT_FALSE(FeatureSwitchboard::IsEnabled(kZ));
  EXPECT_EQ(FeatureSwitchboard::TrialOfFeature(kY), a.get());
  EXPECT_TRUE(FeatureSwitchboard::IsEnabled(kY));
}

TEST_F(TrialSharingTest, AChildSeesTheParentsSegment) {
  MakeParentState();
  ChildLaunch child;
  std::vector<int> handles;
  TrialRegistry::InheritableHandles(&handles);
  ASSERT_EQ(handles.size(), 1u);
  // The switch carries just a descriptor number, so the descriptor itself must also be kept open
  // for the child.
  child.Keep(handles[0]);
  TrialRegistry::AddSegmentSwitch(kTrialSegmentHandleSwitch, kEnableFeaturesSwitch,
                                  kDisableFeaturesSwitch, &child.command_line());
  EXPECT_FALSE(child.command_line().ContainsSwitch(kTrialStatesSwitch));
  // Switches that disagree with the segment lose; a trial only on the states switch is added.
  child.command_line().AddSwitchAscii(kEnableFeaturesSwitch, "z");
  // A has no marker here, yet the child must still see it as active, because the segment's entry
  // wins. C is in no other place, so finding it shows that this switch was read too.
  child.command_line().AddSwitchAscii(kTrialStatesSwitch, "A/1/C/3/");
  // The text must match the suite and test name of the child body below.
  ASSERT_TRUE(child.StartTest("TrialSharingChild.SeesTheParentsSegment"));
  EXPECT_EQ(child.AwaitExitCode(), kChildTestPassed);
}

KILN_CHILD_PROCESS_TEST(TrialSharingChild, SeesTheParentsSegment) {
  if (!IsChildTestRun()) GTEST_SKIP() << "runs only as a child of TrialSharingTest";
  ChildState child;
  // This is an assertion because the next lines dereference the segment.
  ASSERT_NE(child.registry.segment(), nullptr);
  EXPECT_TRUE(child.registry.segment()->readonly());
  EXPECT_TRUE(child.registry.loaded_from_parent());
  ExpectParentTrialsAndFeatures();
  ASSERT_TRUE(TrialRegistry::Find("C"));
  EXPECT_EQ(TrialRegistry::Find("C")->group_name(), "3");

  TrialParamMap params;
  // The child sets no parameters itself, so finding size=9 shows that they came from the parent.
  EXPECT_TRUE(TrialParamsRegistry::Instance()->GetParams("B", &params));
  EXPECT_EQ(params, (TrialParamMap{{"size", "9"}}));
  std::vector<ActiveTrialGroup> parent_groups;
  TrialRegistry::ParentActiveGroups(child.line, &parent_groups);
  // B is missing because it was not activated. The states switch lists A without a marker, so A's
  // activation must come from the segment.
  EXPECT_EQ(parent_groups, (std::vector<ActiveTrialGroup>{{"A", "1"}}));

  // The segment can be neither written nor mapped for writing, not even through a new open.
  void* view = const_cast<void*>(child.registry.segment()->base());
  // The cast only satisfies the signature of mprotect, which returns 0 on success; nothing is
  // written through the view.
  EXPECT_NE(mprotect(view, 4096, PROT_READ | PROT_WRITE), 0);
  int fd = atoi(child.line.SwitchValueNarrow(kTrialSegmentHandleSwitch).c_str());
  // Opening through /proc makes a new open file with its own access mode, so a read-only
  // descriptor would not be enough protection. Either the open is refused, or it succeeds and a
  // writable shared mapping must still fail.
  int reopened = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDWR | O_CLOEXEC);
  if (reopened >= 0) {
    EXPECT_EQ(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, reopened, 0), MAP_FAILED);
    close(reopened);
  }
  // An assertion that fails in this body returns before this call, so the child does not reach its
  // normal finish.
  FinishChildTest();
}

TEST_F(TrialSharingTest, AChildSeesTheFallbackSwitches) {
  MakeParentState();
  ChildLaunch child;
  AppendTrialStateSwitches(kEnableFeaturesSwitch, kDisableFeaturesSwitch, &child.command_line());
  EXPECT_EQ(child.command_line().SwitchValueNarrow(kTrialStatesSwitch), "*A/1/B/2/");
  ASSERT_TRUE(child.StartTest("TrialSharingChild.SeesTheFallbackSwitches"));
  EXPECT_EQ(child.AwaitExitCode(), kChildTestPassed);
}

KILN_CHILD_PROCESS_TEST(TrialSharingChild, SeesTheFallbackSwitches) {
  if (!IsChildTestRun()) GTEST_SKIP() << "runs only as a child of TrialSharingTest";
  ChildState child;
  // No handle switch was passed, so the trials and features checked next can only have come from
  // the text switches.
  EXPECT_EQ(child.registry.segment(), nullptr);
  ExpectParentTrialsAndFeatures();
  EXPECT_TRUE(FeatureSwitchboard::Instance()->initialized_from_command_line());
  std::vector<ActiveTrialGroup> parent_groups;
  TrialRegistry::ParentActiveGroups(child.line, &parent_groups);
  EXPECT_EQ(parent_groups, (std::vector<ActiveTrialGroup>{{"A", "1"}}));
  FinishChildTest();
}

TEST_F(TrialSharingTest, AChildGivenAWrongDescriptorAttachesNothing) {
  MakeParentState();
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  ChildLaunch child;
  // The pipe is opened close-on-exec, so it has to be kept explicitly. The child then holds an
  // open descriptor that is not shared memory.
  child.Keep(pipe_fds[0]);
  child.command_line().AddSwitchAscii(kTrialSegmentHandleSwitch, std::to_string(pipe_fds[0]));
  // The fallback switches are on the same command line, so refusing the descriptor must not stop
  // them from being loaded.
  AppendTrialStateSwitches(kEnableFeaturesSwitch, kDisableFeaturesSwitch, &child.command_line());
  ASSERT_TRUE(child.StartTest("TrialSharingChild.RefusesTheDescriptor"));
  EXPECT_EQ(child.AwaitExitCode(), kChildTestPassed);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

KILN_CHILD_PROCESS_TEST(TrialSharingChild, RefusesTheDescriptor) {
  if (!IsChildTestRun()) GTEST_SKIP() << "runs only as a child of TrialSharingTest";
  ChildState child;
  EXPECT_EQ(child.registry.segment(), nullptr);
  ExpectParentTrialsAndFeatures();  // from the switches
  FinishChildTest();
}

// The log handler is a plain function without captures, so it reaches the running test's string
// through this pointer. Null means the text is dropped.
std::string* g_log = nullptr;

bool CaptureLog(int32_t, const char*, int32_t, size_t message_start, const std::string& text) {
  if (g_log != nullptr) g_log->append(text.substr(message_start));
  return true;
}

// A memory file of `size` bytes, sealed as a trial segment is when `sealed`.
int MakeMemoryFile(uint64_t size, bool sealed) {
  int fd = memfd_create("test-segment", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  // The size is set before sealing, since F_SEAL_GROW would make a later ftruncate from zero fail.
  // EXPECT is used because ASSERT cannot return from a function with a result.
  EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  if (sealed) {
    EXPECT_EQ(
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL), 0);
  }
  return fd;
}

TEST_F(TrialSharingTest, BadHandleSwitchesAreRefusedWithAReason) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  int unsealed = MakeMemoryFile(TrialRegistry::kSegmentSize, false);
  int small = MakeMemoryFile(4096, true);
  // Numbers just outside the 32-bit range, such as -2147483649, do not count as descriptor
  // numbers, while -4 parses and is refused later. The unsealed file has the right size and the
  // small one is sealed, so each differs from a valid segment in one respect.
  const struct {
    std::string value;
    const char* reason;
  } kCases[] = {
      {"", "is not a descriptor number"},
      {"abc", "is not a descriptor number"},
      {"99999999999", "is not a descriptor number"},
      {"-2147483649", "is not a descriptor number"},
      {"-4", "not a descriptor this process inherited"},
      {"1", "not a descriptor this process inherited"},
      {"987654", "not an open descriptor"},
      {std::to_string(pipe_fds[0]), "not a shared-memory object"},
      {std::to_string(file), "not a sealed shared-memory object"},
      {std::to_string(unsealed), "not a sealed shared-memory object"},
      {std::to_string(small), "its size is 4096 bytes"},
  };
  std::string log;
  g_log = &log;
  InstallLogHandler(&CaptureLog);
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.value);
    // Several cases share a reason, so text left from an earlier case could satisfy a later one.
    log.clear();
    CommandLine line(FilePath(u"child"));
    line.AddSwitchAscii(kTrialSegmentHandleSwitch, test.value);
    TrialRegistry::LoadTrialsFromParent(line, kTrialSegmentHandleSwitch);
    EXPECT_EQ(registry_->segment(), nullptr);
    EXPECT_NE(log.find(test.reason), std::string::npos) << log;
  }
  // The handler is removed before the pointer is reset, and both happen before `log` is destroyed.
  // No early return may be added between installing the handler and this point.
  InstallLogHandler(nullptr);
  g_log = nullptr;

  // The descriptors stay the caller's: a refused one is not closed.
  for (int fd : {pipe_fds[0], pipe_fds[1], file, unsealed, small}) {
    // A closed descriptor would give -1 here, so this value shows that it is open and still
    // close-on-exec.
    EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC);
    close(fd);
  }
}

TEST_F(TrialSharingTest, AValidHandleSwitchAttachesInThisProcess) {
  TrialRegistry::ForceTrial("A", "1");
  std::vector<int> handles;
  TrialRegistry::InheritableHandles(&handles);
  ASSERT_EQ(handles.size(), 1u);
  // The duplicate stays open whatever the first registry does with its own descriptor. Starting at
  // 3 avoids the standard streams, and descriptor 1 is refused above.
  int copy = fcntl(handles[0], F_DUPFD_CLOEXEC, 3);
  // Assigning alone would construct the new registry while the old one still lived; the reset
  // keeps them from overlapping.
  registry_.reset();
  registry_ = std::make_unique<TrialRegistry>(nullptr);
  CommandLine line(FilePath(u"child"));
  // Leading spaces and trailing text are accepted: with copy 7, "  7trailing" is read as 7.
  line.AddSwitchAscii(kTrialSegmentHandleSwitch, "  " + std::to_string(copy) + "trailing");
  TrialRegistry::LoadTrialsFromParent(line, kTrialSegmentHandleSwitch);
  ASSERT_NE(registry_->segment(), nullptr);
  EXPECT_TRUE(TrialRegistry::Find("A"));
}

}  // namespace
}  // namespace base
