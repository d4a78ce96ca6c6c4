/*
 * Exercises the trial registry inside one process: forcing and finding trials, the states text,
 * activation notices, record contents, and both sides of segment sharing. The fixture gives each
 * test a new registry and cleared feature and parameter singletons, because the static operations
 * act on whichever registry is live. Sharing tests play parent and child in turn: they duplicate
 * the read-only descriptor, destroy the registry, then attach the duplicate to a new one. Tests
 * with observers also need a task loop on the test thread and must run it until idle before they
 * look at what was delivered.
 */
#include "base/trials/trial_registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/metrics/sparse_histogram.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/trials/feature_switchboard.h"
#include "base/trials/trial_record.h"

namespace base {
namespace {

class TrialRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    TrialParamsRegistry::Instance()->ClearForTesting();
    FeatureSwitchboard::ClearInstanceForTesting();
    registry_ = std::make_unique<TrialRegistry>(nullptr);
  }
  void TearDown() override {
    // A test may have reset the registry itself already; resetting an empty pointer does nothing.
    registry_.reset();
    FeatureSwitchboard::ClearInstanceForTesting();
    TrialParamsRegistry::Instance()->ClearForTesting();
  }

  // The bytes of the trial's record payload.
  std::vector<uint8_t> RecordBytes(const Trial& trial) {
    RecordAllocator* segment = registry_->segment();
    // This size includes the allocator's padding, so it can exceed what the trial wrote.
    uint32_t size = segment->PayloadSize(trial.record_ref());
    auto* payload =
        static_cast<const uint8_t*>(segment->PayloadOf(trial.record_ref(), kTrialRecordType, size));
    // The result is a snapshot: a later activation changes the segment but not this copy, so a
    // test has to call again to see it.
    return std::vector<uint8_t>(payload, payload + size);
  }

  // A read-only descriptor of this registry's segment that outlives the registry.
  int KeepReadonlySegment() {
    std::vector<int> handles;
    // This call also creates the segment if there is none yet, so trials forced earlier get their
    // records here.
    TrialRegistry::InheritableHandles(&handles);
    EXPECT_EQ(handles.size(), 1u);
    // The duplicate refers to the same memory file, so it stays usable after the registry has
    // closed its own handle. The minimum of 3 keeps it clear of the standard streams.
    return handles.empty() ? -1 : fcntl(handles[0], F_DUPFD_CLOEXEC, 3);
  }

  std::unique_ptr<TrialRegistry> registry_;
};

// Collects notices as "trial=group" texts. The vector needs no lock because notices arrive on the
// sequence that added the listener.
struct GroupListener : TrialRegistry::Observer {
  void OnTrialGroupFinalized(const std::string& trial_name,
                             const std::string& group_name) override {
    seen.push_back(trial_name + "=" + group_name);
  }
  std::vector<std::string> seen;
};

TEST_F(TrialRegistryTest, ForceTrialCreatesOnceAndRefusesAnotherGroup) {
  RefPtr<Trial> trial = TrialRegistry::ForceTrial("Layout", "Wide");
  ASSERT_TRUE(trial);
  EXPECT_EQ(trial->group(), Trial::kChosenGroup);
  EXPECT_EQ(trial->group_name(), "Wide");
  EXPECT_TRUE(trial->forced());
  EXPECT_TRUE(trial->registered());
  // Forcing settles the group but is not a use of the trial, so it stays inactive.
  EXPECT_FALSE(trial->activated());

  // The second call must return the same object, not an equal copy.
  EXPECT_EQ(TrialRegistry::ForceTrial("Layout", "Wide"), trial);
  EXPECT_FALSE(TrialRegistry::ForceTrial("Layout", "Narrow"));
  EXPECT_FALSE(TrialRegistry::ForceTrial("", "Wide"));
  EXPECT_FALSE(TrialRegistry::ForceTrial("Other", ""));
  EXPECT_EQ(TrialRegistry::Find("Layout"), trial);
  EXPECT_FALSE(TrialRegistry::Find("Missing"));
}

TEST_F(TrialRegistryTest, NothingWithoutARegistry) {
  // The fixture's registry goes first, so each call below runs with none in the process.
  registry_.reset();
  EXPECT_FALSE(TrialRegistry::ForceTrial("Layout", "Wide"));
  EXPECT_EQ(TrialRegistry::GroupNameOf("Layout"), "");
  // True here means only that nothing failed; no trial is created.
  EXPECT_TRUE(TrialRegistry::LoadTrialsFromText("A/1/", {}));
  std::string text;
  TrialRegistry::WriteStatesText(&text);
  EXPECT_EQ(text, "");
}

TEST_F(TrialRegistryTest, StatesTextMarksActivatedTrials) {
  // B is forced before A so that the expected text shows name order, not creation order.
  RefPtr<Trial> b = TrialRegistry::ForceTrial("B", "2");
  RefPtr<Trial> a = TrialRegistry::ForceTrial("A", "1");
  EXPECT_EQ(TrialRegistry::GroupNameOf("A"), "1");  // activates A
  std::string text;
  TrialRegistry::WriteStatesText(&text);
  // The star marks A, which the name lookup activated; B was only forced and has none.
  EXPECT_EQ(text, "*A/1/B/2/");

  std::vector<ActiveTrialGroup> active;
  TrialRegistry::ActiveGroups(&active);
  EXPECT_EQ(active, (std::vector<ActiveTrialGroup>{{"A", "1"}}));
}

TEST_F(TrialRegistryTest, LoadsTrialsFromText) {
  EXPECT_TRUE(TrialRegistry::LoadTrialsFromText("*A/1/B/2/Skip/x/", {"Skip"}));
  ASSERT_TRUE(TrialRegistry::Find("A"));
  EXPECT_TRUE(TrialRegistry::Find("A")->activated());
  EXPECT_FALSE(TrialRegistry::Find("B")->activated());
  EXPECT_FALSE(TrialRegistry::Find("Skip"));

  // A malformed text creates nothing, not even its well-formed first entry.
  EXPECT_FALSE(TrialRegistry::LoadTrialsFromText("C/3/D//", {}));
  EXPECT_FALSE(TrialRegistry::Find("C"));
  // A trial taken with another group stops the load; the entries after it are skipped.
  EXPECT_FALSE(TrialRegistry::LoadTrialsFromText("E/5/A/9/F/6/", {}));
  // The load is not rolled back: E came before the clash with A, so it stays registered.
  EXPECT_TRUE(TrialRegistry::Find("E"));
  EXPECT_FALSE(TrialRegistry::Find("F"));
  // An entry without a group names no group at all.
  EXPECT_FALSE(TrialRegistry::LoadTrialsFromText("G/", {}));
}

TEST_F(TrialRegistryTest, ActivationNotifiesObserversOnceOnTheirSequence) {
  // The loop must exist before AddObserver, which does nothing on a thread without a sequenced
  // runner.
  TaskLoop loop(TaskLoop::kTypeDefault);
  GroupListener listener;
  TrialRegistry::AddObserver(&listener);
  RefPtr<Trial> trial = TrialRegistry::ForceTrial("Layout", "Wide");
  trial->MarkActive();
  trial->MarkActive();
  // Asking for the group number also counts as a use, but the trial is active by now and no
  // further notice may follow.
  trial->GroupNumber();
  // Notices are posted rather than delivered inside MarkActive, so the listener stays empty until
  // the loop runs.
  RunLoopUntilIdle();
  EXPECT_EQ(listener.seen, std::vector<std::string>{"Layout=Wide"});
  TrialRegistry::RemoveObserver(&listener);
}

TEST_F(TrialRegistryTest, ConcurrentActivationsNotifyOnce) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  GroupListener listener;
  TrialRegistry::AddObserver(&listener);
  // With the segment in place beforehand, the threads also contend over writing records, not only
  // over the activation flag.
  TrialRegistry::EnsureSharedSegment();
  RefPtr<Trial> trial = TrialRegistry::ForceTrial("Layout", "Wide");
  constexpr int kThreads = 4;
  // Holds the threads back until all four have arrived, so that their first activations overlap as
  // far as possible.
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value, since the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      if (i % 2 == 0) {
        trial->GroupNumber();
      } else {
        EXPECT_EQ(TrialRegistry::GroupNameOf("Layout"), "Wide");
      }
      // Each thread also registers a trial of its own, which makes insertions into the registry's
      // map concurrent too.
      TrialRegistry::ForceTrial("Thread" + std::to_string(i), "G")->MarkActive();
    });
  }
  // Joining before the loop runs ensures that all notices have been posted when it drains them.
  for (std::thread& thread : threads) thread.join();
  RunLoopUntilIdle();
  EXPECT_EQ(std::count(listener.seen.begin(), listener.seen.end(), "Layout=Wide"), 1);
  // One notice for the shared trial and one for each thread's own: 1 + 4 = 5.
  EXPECT_EQ(listener.seen.size(), 1u + kThreads);
  EXPECT_TRUE(IsTrialRecordActivated(*registry_->segment(), trial->record_ref()));
  std::string text;
  TrialRegistry::WriteStatesText(&text);
  EXPECT_EQ(text, "*Layout/Wide/*Thread0/G/*Thread1/G/*Thread2/G/*Thread3/G/");
  TrialRegistry::RemoveObserver(&listener);
}

TEST_F(TrialRegistryTest, ObserverAddedDuringANotificationMissesIt) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  GroupListener late;
  struct Adder : GroupListener {
    GroupListener* late;
    void OnTrialGroupFinalized(const std::string& trial, const std::string& group) override {
      GroupListener::OnTrialGroupFinalized(trial, group);
      // Runs in the middle of delivering A=1, so the late listener must not receive that notice.
      TrialRegistry::AddObserver(late);
    }
  } adder;
  adder.late = &late;
  TrialRegistry::AddObserver(&adder);
  TrialRegistry::ForceTrial("A", "1")->MarkActive();
  RunLoopUntilIdle();
  EXPECT_EQ(adder.seen, std::vector<std::string>{"A=1"});
  EXPECT_TRUE(late.seen.empty());
  TrialRegistry::ForceTrial("B", "2")->MarkActive();
  RunLoopUntilIdle();
  EXPECT_EQ(late.seen, std::vector<std::string>{"B=2"});
  TrialRegistry::RemoveObserver(&adder);
  TrialRegistry::RemoveObserver(&late);
}

TEST_F(TrialRegistryTest, RecordHasTheSharedLayout) {
  RefPtr<Trial> trial = TrialRegistry::ForceTrial("T", "G");
  // The trial is older than the segment here, so its record comes from the pass over existing
  // trials when the segment is created.
  TrialRegistry::EnsureSharedSegment();
  RecordAllocator* segment = registry_->segment();
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->size(), TrialRegistry::kSegmentSize);
  EXPECT_EQ(segment->Name(), "TrialSharingSegment");
  // Zero is the reference of a trial without a record.
  ASSERT_NE(trial->record_ref(), 0u);
  EXPECT_EQ(segment->TypeOf(trial->record_ref()), 0xABA17E15u);
  const uint8_t kExpected[28] = {0, 0, 0,   0, 20, 0, 0, 0, 16, 0, 0,   0, 1, 0,
                                 0, 0, 'T', 0, 0,  0, 1, 0, 0,  0, 'G', 0, 0, 0};
  // 28 payload bytes, padded by the allocator to a 48-byte record.
  std::vector<uint8_t> bytes = RecordBytes(*trial);
  // The 28 written bytes are rounded up to 32, so only the first 28 are compared below.
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 28),
            std::vector<uint8_t>(kExpected, kExpected + 28));
  EXPECT_EQ(segment->GetRecord(trial->record_ref(), 0)->size, 48u);

  // Activation writes the activated word in place.
  trial->MarkActive();
  EXPECT_EQ(RecordBytes(*trial)[0], 1);
  EXPECT_TRUE(IsTrialRecordActivated(*segment, trial->record_ref()));
}

TEST_F(TrialRegistryTest, RecordsCarryParametersAndAreWrittenUnderTheLock) {
  // The segment must exist before the trials are forced, so that each one allocates its record at
  // once, while the probe is attached.
  TrialRegistry::EnsureSharedSegment();
  // Every record allocation reports its size here; the probe checks the registry's lock then.
  struct LockProbe : SparseHistogram {
    explicit LockProbe(LockWord* lock) : SparseHistogram("Test.TrialLockProbe"), lock(lock) {}
    void AddCount(int32_t, int32_t) override {
      ++allocations;
      // Success proves that nobody held the lock, and it must be given back at once. Failure means
      // the registry holds it, as this test has no other thread.
      if (lock->TryAcquire()) {
        lock->Release();
      } else {
        ++under_lock;
      }
    }
    LockWord* lock;
    int allocations = 0;
    int under_lock = 0;
  } probe(registry_->lock_for_testing());
  registry_->segment()->SetAllocationSizeHistogram(&probe);

  // The parameters are set before the trial is forced, because its record is written then and has
  // to include them.
  TrialParamsRegistry::Instance()->SetParams("Layout", "Wide", {{"gap", "4"}, {"edge", ""}});
  RefPtr<Trial> trial = TrialRegistry::ForceTrial("Layout", "Wide");
  TrialRegistry::ForceTrial("Plain", "On")->MarkActive();
  EXPECT_EQ(probe.allocations, 2);
  EXPECT_EQ(probe.under_lock, 2);
  // The probe is a local that goes before the segment does, so it is detached as soon as the
  // counts are checked.
  registry_->segment()->SetAllocationSizeHistogram(nullptr);

  TrialParamMap params;
  ASSERT_TRUE(TrialRegistry::TrialParams(*trial, &params));
  EXPECT_EQ(params, (TrialParamMap{{"edge", ""}, {"gap", "4"}}));
  // The store answers first; the record is the fallback.
  TrialParamMap stored;
  EXPECT_TRUE(TrialParamsRegistry::Instance()->GetParams("Layout", &stored));
  EXPECT_EQ(stored, params);
  // With the store emptied, the next successful answer can only come from the record.
  TrialParamsRegistry::Instance()->ClearForTesting();
  TrialParamMap from_record;
  EXPECT_TRUE(TrialParamsRegistry::Instance()->GetParams("Layout", &from_record));
  EXPECT_EQ(from_record, params);
  TrialParamMap untouched = {{"keep", "me"}};
  EXPECT_FALSE(TrialParamsRegistry::Instance()->GetParams("Missing", &untouched));
  // A failed lookup leaves the caller's map as it was.
  EXPECT_EQ(untouched, (TrialParamMap{{"keep", "me"}}));
}

TEST_F(TrialRegistryTest, AChildSegmentIsReadOnly) {
  TrialRegistry::ForceTrial("Shown", "Yes")->MarkActive();
  TrialRegistry::ForceTrial("Later", "No");
  int readonly = KeepReadonlySegment();
  ASSERT_GE(readonly, 3);
  // The parent's registry has to go before the child's is made, since a second live one is a fatal
  // trap.
  registry_.reset();

  // The child: a new registry over the inherited descriptor.
  registry_ = std::make_unique<TrialRegistry>(nullptr);
  TaskLoop loop(TaskLoop::kTypeDefault);
  GroupListener listener;
  // Added before attaching, so that the activation caused by loading the parent's records is seen
  // as well.
  TrialRegistry::AddObserver(&listener);
  ASSERT_TRUE(TrialRegistry::AttachSegmentHandle(SectionHandle(readonly, getpid())));
  ASSERT_TRUE(registry_->segment()->readonly());
  RefPtr<Trial> shown = TrialRegistry::Find("Shown");
  RefPtr<Trial> later = TrialRegistry::Find("Later");
  ASSERT_TRUE(shown && later);
  EXPECT_TRUE(shown->activated());
  EXPECT_FALSE(later->activated());
  EXPECT_NE(later->record_ref(), 0u);

  later->MarkActive();
  RunLoopUntilIdle();
  // The first notice comes from attaching an activated record, the second from the explicit call
  // above.
  EXPECT_EQ(listener.seen, (std::vector<std::string>{"Shown=Yes", "Later=No"}));
  // The child's own activation stays local; the read-only record still shows the parent's state.
  EXPECT_FALSE(IsTrialRecordActivated(*registry_->segment(), later->record_ref()));
  // A trial new to the child gets no record in the read-only segment.
  RefPtr<Trial> fresh = TrialRegistry::ForceTrial("Fresh", "1");
  fresh->MarkActive();
  EXPECT_EQ(fresh->record_ref(), 0u);

  std::vector<ActiveTrialGroup> parent_groups;
  // The command line is empty, so the answer must come from the segment. Later is absent although
  // it is active in this child.
  TrialRegistry::ParentActiveGroups(CommandLine(), &parent_groups);
  EXPECT_EQ(parent_groups, (std::vector<ActiveTrialGroup>{{"Shown", "Yes"}}));
  TrialRegistry::RemoveObserver(&listener);
}

TEST_F(TrialRegistryTest, AttachingStopsAtATrialWithAnotherGroup) {
  TrialRegistry::ForceTrial("A", "1");
  TrialRegistry::ForceTrial("B", "2");
  int readonly = KeepReadonlySegment();
  registry_.reset();
  registry_ = std::make_unique<TrialRegistry>(nullptr);
  // Takes the name A with another group before the parent's records are read.
  TrialRegistry::ForceTrial("A", "other");
  EXPECT_FALSE(TrialRegistry::AttachSegmentHandle(SectionHandle(readonly, getpid())));
  // Records were written in name order, so the walk meets A first and ends before it reaches B.
  EXPECT_FALSE(TrialRegistry::Find("B"));
}

TEST_F(TrialRegistryTest, AnEmptyRegistryStillSharesItsSegment) {
  CommandLine child(FilePath(u"/bin/child"));
  TrialRegistry::AddSegmentSwitch(kTrialSegmentHandleSwitch, kEnableFeaturesSwitch,
                                  kDisableFeaturesSwitch, &child);
  ASSERT_NE(registry_->readonly_handle(), -1);
  EXPECT_EQ(child.SwitchValueNarrow(kTrialSegmentHandleSwitch),
            std::to_string(registry_->readonly_handle()));
  // The handle and the states text are alternatives: a child that gets the handle gets no states
  // switch.
  EXPECT_FALSE(child.ContainsSwitch(kTrialStatesSwitch));
}

TEST_F(TrialRegistryTest, FallbackSwitchesCarryStatesAndFeatureLists) {
  TrialRegistry::ForceTrial("A", "1")->MarkActive();
  TrialRegistry::ForceTrial("B", "2");
  FeatureSwitchboard::LoadFromSwitchLists("x,y<A", "z");
  CommandLine child(FilePath(u"/bin/child"));
  // Called directly, because AddSegmentSwitch would put the handle there instead whenever the
  // segment can be shared.
  AppendTrialStateSwitches(kEnableFeaturesSwitch, kDisableFeaturesSwitch, &child);
  EXPECT_EQ(child.SwitchValueNarrow(kTrialStatesSwitch), "*A/1/B/2/");
  EXPECT_EQ(child.SwitchValueNarrow(kEnableFeaturesSwitch), "x,y<A");
  EXPECT_EQ(child.SwitchValueNarrow(kDisableFeaturesSwitch), "z");

  // Without a registry only the lists are written.
  registry_.reset();
  CommandLine bare(FilePath(u"/bin/child"));
  TrialRegistry::AddSegmentSwitch(kTrialSegmentHandleSwitch, kEnableFeaturesSwitch,
                                  kDisableFeaturesSwitch, &bare);
  EXPECT_FALSE(bare.ContainsSwitch(kTrialSegmentHandleSwitch));
  EXPECT_FALSE(bare.ContainsSwitch(kTrialStatesSwitch));
  EXPECT_EQ(bare.SwitchValueNarrow(kEnableFeaturesSwitch), "x,y<A");
}

using TrialRegistryDeathTest = TrialRegistryTest;

TEST_F(TrialRegistryDeathTest, TwoTrialsOfOneNameTrap) {
  RefPtr<Trial> first = TrialRegistry::ForceTrial("Twice", "1");
  // The death statement runs in a separate process, so this one's registry survives. Registering
  // the same object again is enough, since the trap goes by name.
  EXPECT_DEATH(TrialRegistry::Register(first.get()), "two trials of one name");
}

TEST_F(TrialRegistryDeathTest, ASecondRegistryTraps) {
  // The fixture's registry is already live, so constructing another is what traps.
  EXPECT_DEATH(TrialRegistry second(nullptr), "a second trial registry");
}

}  // namespace
}  // namespace base
