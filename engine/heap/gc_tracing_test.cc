/*
 * Makes marking passes by hand rather than running a collection: a test allocates objects, builds
 * a MarkingPass, traces a member or container through its tracer, then reads mark bits, trace
 * counts and the lists the pass's heap collected. The marks sit in the object headers, not in the
 * pass, so they outlast a MarkingPass and stop a second trace of the same object. Weak and
 * ephemeron callbacks are called directly where a test needs them.
 */
#include "engine/heap/gc_tracing.h"

#include <gtest/gtest.h>

#include "engine/heap/gc_part_liveness.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/test/gc_test_objects.h"
#include "runtime_base/heap/gc_collector.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {
namespace {

using runtime_base::GcMarkingHeap;
using runtime_base::GcMarkingState;

// Reads the bit itself. IsHeapObjectAlive would answer true on a thread without heap data and let
// an expectation pass for the wrong reason.
bool IsMarked(const void* object) { return GcObjectHeader::FromPayload(object)->IsMarked(); }

// One marking pass made by hand: the stack limit at 0 lets every trace run at once.
struct MarkingPass {
  explicit MarkingPass(int32_t mode = runtime_base::kGcPlainMarking) {
    tracer.marking_state = &state;
    tracer.mode = mode;
  }
  // Declared before state, whose initializer takes its address. The tracer in turn points at
  // state, so a copied pass would still mark through the one it was copied from.
  GcMarkingHeap heap;
  GcMarkingState state{&heap};
  GcTracer tracer;
};

class GcTracingTest : public testing::Test {
 protected:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    GcFinalizeLog::Clear();
  }
  // Clears the marks that passes and tests set, since an object still marked would be skipped by a
  // later trace.
  void TearDown() override { runtime_base::ClearGcMarks(CurrentGcThreadData()); }
};

// A collected object that holds a vector, a table and a weak table.
struct Holder {
  void Trace(GcTracer* tracer) const {
    TraceVectorMember(children, tracer);
    TraceHashTableBacking(by_id, tracer);
    TraceWeakTable(watched, tracer);
  }
  GcHeapVector<TestGcNode*> children;
  GcOpenHashTable<IntegerKeyTraits<int64_t>, TestGcNode*> by_id;
  GcOpenHashTable<PointerKeyTraits<TestGcNode>, TestGcNode*> watched;
};

TEST_F(GcTracingTest, MembersAreMarkedAndTracedOnce) {
  auto* a = MakeGarbageCollected<TestGcNode>(1);
  auto* b = MakeGarbageCollected<TestGcNode>(2);
  a->first = b;
  b->first = a;  // a cycle
  MarkingPass pass;
  // Marks a, then traces it, which marks and traces b; b leads back to a, whose mark ends the
  // cycle. Hence two marks and one trace each.
  pass.tracer.TraceMember(a);
  EXPECT_TRUE(IsMarked(a));
  EXPECT_TRUE(IsMarked(b));
  EXPECT_EQ(a->trace_count, 1);
  EXPECT_EQ(b->trace_count, 1);
  EXPECT_EQ(pass.heap.marked_count, 2u);

  // Null and marked members cause neither a trace nor a push.
  pass.heap.stack_limit = UINTPTR_MAX;
  // At this limit a trace that got past the null and mark checks would be pushed instead of run,
  // so the empty worklist below shows that the checks came first.
  pass.tracer.TraceMember(static_cast<TestGcNode*>(nullptr));
  pass.tracer.TraceMember(a);
  pass.tracer.TraceMemberStatic(b);
  pass.tracer.TraceLeafMember(nullptr);
  pass.tracer.MarkAndPush(a, &runtime_base::TraceTrampoline<TestGcNode>);
  EXPECT_EQ(a->trace_count, 1);
  EXPECT_TRUE(pass.heap.worklist().empty());
}

TEST_F(GcTracingTest, TheStackLimitDecidesBetweenTracingAndDeferring) {
  struct Case {
    const char* name;
    // Tracing at once needs a position strictly above the limit: an offset of -1 traces, 0 already
    // defers. The stack grows downwards, so a position taken in a deeper frame would be lower and
    // the -1 case would defer.
    intptr_t limit_offset;  // from this frame's stack position
    bool traced;
  } cases[] = {
      {"limit just below the position", -1, true},
      {"limit equal to the position", 0, false},
      {"limit above the position", 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* node = MakeGarbageCollected<TestGcNode>(1);
    MarkingPass pass;
    pass.heap.stack_limit = runtime_base::GcCurrentStackPosition() + c.limit_offset;
    pass.tracer.TraceMember(node);
    // The mark is set in both cases, before the trace is run or queued; this keeps a deferred
    // object from being queued again.
    EXPECT_TRUE(IsMarked(node));
    EXPECT_EQ(node->trace_count, c.traced ? 1 : 0);
    ASSERT_EQ(pass.heap.worklist().size(), c.traced ? 0u : 1u);
    if (!c.traced) {
      EXPECT_EQ(pass.heap.worklist()[0].object, node);
      // Lowered again so that the deferred trace runs during the drain.
      pass.heap.stack_limit = 0;
      pass.heap.DrainWorklist(&pass.tracer);
      EXPECT_EQ(node->trace_count, 1);
    }
  }
  auto* leaf = MakeGarbageCollected<TestGcLeaf>();
  MarkingPass pass;
  pass.heap.stack_limit = UINTPTR_MAX;
  pass.tracer.TraceLeafMember(leaf);
  EXPECT_TRUE(IsMarked(leaf));
  // A deferred leaf is queued too, paired with the shared empty callback because it has no members
  // to follow.
  ASSERT_EQ(pass.heap.worklist().size(), 1u);
  EXPECT_EQ(pass.heap.worklist()[0].callback, &runtime_base::GcEmptyTraceCallback);
}

TEST_F(GcTracingTest, WeakMembersRegisterUnlessTheModeSkipsThem) {
  auto* target = MakeGarbageCollected<TestGcNode>(1);
  TestGcNode* slot = target;
  for (int32_t mode : {runtime_base::kGcPlainMarking, runtime_base::kGcSkipWeakRegistrations,
                       runtime_base::kGcRegisterBackingSlots}) {
    SCOPED_TRACE(mode);
    MarkingPass pass(mode);
    pass.tracer.TraceWeakMember(&slot);
    EXPECT_EQ(pass.heap.weak_slots().size(), mode == 1 ? 0u : 1u);
    EXPECT_FALSE(IsMarked(target));  // a weak member is not marked
  }
  // No pass marked the target, so the callback finds it dead and nulls the slot. It gets the
  // slot's address, not the object's.
  runtime_base::WeakCellCallback(nullptr, &slot);
  EXPECT_EQ(slot, nullptr);
}

TEST_F(GcTracingTest, ContainersMarkTheirBackingsAndTraceLiveElements) {
  auto* holder = MakeGarbageCollected<Holder>();
  auto* a = MakeGarbageCollected<TestGcNode>(1);
  auto* b = MakeGarbageCollected<TestGcNode>(2);
  auto* key = MakeGarbageCollected<TestGcNode>(3);
  auto* removed = MakeGarbageCollected<TestGcNode>(4);
  holder->children.Append(a);
  holder->children.Append(nullptr);
  holder->by_id.Add(7, b);
  holder->by_id.Add(8, removed);
  holder->by_id.RemoveKey(8);
  // The value a is also in children, and that is where its mark comes from: key stays unmarked, so
  // the weak table alone would not keep a alive.
  holder->watched.Add(key, a);

  MarkingPass pass(runtime_base::kGcRegisterBackingSlots);
  pass.tracer.TraceMemberStatic(holder);
  pass.tracer.TraceMember(holder);  // marked already: nothing registers twice
  EXPECT_TRUE(IsMarked(holder->children.data()));
  EXPECT_TRUE(IsMarked(holder->by_id.buckets()));
  EXPECT_TRUE(IsMarked(holder->watched.buckets()));  // held weakly: it survives
  EXPECT_TRUE(IsMarked(a));
  EXPECT_TRUE(IsMarked(b));
  EXPECT_FALSE(IsMarked(key));      // weak keys are not traced
  EXPECT_FALSE(IsMarked(removed));  // a deleted bucket is skipped
  EXPECT_EQ(a->trace_count, 1);
  // Mode 3: each of the three backings registered once.
  EXPECT_EQ(pass.heap.backing_slots().size(), 3u);
  // Only watched registers for weak processing; by_id holds its values strongly.
  EXPECT_EQ(pass.heap.weak_slots().size(), 1u);
  EXPECT_EQ(pass.heap.weak_backings().size(), 1u);
  // The weak table's values need tracing: it is an ephemeron table, registered once.
  EXPECT_EQ(pass.heap.ephemeron_tables().size(), 1u);
}

TEST_F(GcTracingTest, EmptyContainersMarkTheirBackingsAndTraceNothing) {
  GcHeapVector<TestGcNode*> vector;
  // Allocates a backing while the size stays 0, so there is something to mark but no element to
  // trace.
  vector.ReserveCapacity(4);
  GcOpenHashTable<IntegerKeyTraits<int64_t>, TestGcNode*> table;
  auto* node = MakeGarbageCollected<TestGcNode>(1);
  table.Add(1, node);
  table.RemoveKey(1);  // every bucket empty or deleted
  ASSERT_NE(table.buckets(), nullptr);
  MarkingPass pass;
  TraceVectorMember(vector, &pass.tracer);
  TraceHashTableBacking(table, &pass.tracer);
  EXPECT_TRUE(IsMarked(vector.data()));
  EXPECT_TRUE(IsMarked(table.buckets()));
  EXPECT_FALSE(IsMarked(node));
  // The two marks are the two backings.
  EXPECT_EQ(pass.heap.marked_count, 2u);
  GcHeapVector<TestGcNode*> without_backing;
  TraceVectorMember(without_backing, &pass.tracer);
  EXPECT_EQ(pass.heap.marked_count, 2u);
}

TEST_F(GcTracingTest, LargeBackingsTraceEverySlotOfTheirPage) {
  constexpr uint64_t kCount = 20000;  // 160,000 bytes: beyond the header's size field
  auto* slots = static_cast<TestGcNode**>(
      GcAllocateVectorBacking<GcVectorBacking<TestGcNode*>>(kCount * sizeof(TestGcNode*)));
  // The header cannot tell the length here, so the backing's trace has to learn its extent in
  // another way.
  ASSERT_EQ(GcObjectHeader::FromPayload(slots)->Size(), 0u);
  auto* last = MakeGarbageCollected<TestGcNode>(1);
  // Only the final slot is filled, so its mark proves that the trace got as far as index 19,999.
  // The other slots are visited too and have to read as null.
  slots[kCount - 1] = last;
  MarkingPass pass;
  const GcTypeInfo* info =
      runtime_base::GcTypeInfoAt(GcObjectHeader::FromPayload(slots)->TypeIndex());
  ASSERT_NE(info->trace, nullptr);
  // Called through the type table, from nothing but the payload address and the type index in its
  // header.
  info->trace(&pass.tracer, slots);
  EXPECT_TRUE(IsMarked(last));
}

TEST_F(GcTracingTest, AnEphemeronTableRegistersOncePerPass) {
  using Table = GcOpenHashTable<PointerKeyTraits<TestGcNode>, TestGcNode*>;
  Table table;
  table.Add(MakeGarbageCollected<TestGcNode>(1), MakeGarbageCollected<TestGcNode>(2));
  MarkingPass pass(runtime_base::kGcSkipWeakRegistrations);
  TraceWeakTable(table, &pass.tracer);
  EXPECT_TRUE(pass.heap.weak_slots().empty());  // mode 1: no weak-processing callback
  // Mode 1 leaves out only the DropDeadEntries callback; the ephemeron registration does not
  // depend on the mode.
  EXPECT_EQ(pass.heap.ephemeron_tables().size(), 1u);
  EXPECT_NE(table.deleted_word() & Table::kRegisteredFlag, 0u);
  // Reached again in the same pass (its backing's mark cleared by hand): bit 31 stops it.
  GcObjectHeader::FromPayload(table.buckets())->word &= ~runtime_base::kGcMarkBit;
  TraceWeakTable(table, &pass.tracer);
  EXPECT_EQ(pass.heap.ephemeron_tables().size(), 1u);
  // The second callback ends the pass's registration.
  pass.heap.ephemeron_tables()[0].done(&table);
  // The flag lives in the table, not in the pass. Left set, it would keep the table from
  // registering in the next pass.
  EXPECT_EQ(table.deleted_word() & Table::kRegisteredFlag, 0u);
}

TEST_F(GcTracingTest, DropDeadEntriesDeletesTheBucketsOfDeadKeys) {
  using Table = GcOpenHashTable<PointerKeyTraits<TestGcNode>>;
  Table table;
  auto* live = MakeGarbageCollected<TestGcNode>(1);
  auto* dead = MakeGarbageCollected<TestGcNode>(2);
  // These three keys stay unmarked like dead, so four of the five entries are dropped and one
  // remains.
  for (int i = 0; i < 3; ++i) table.Add(MakeGarbageCollected<TestGcNode>(10 + i));
  table.Add(live);
  table.Add(dead);
  table.RemoveKey(MakeGarbageCollected<TestGcNode>(99));  // absent: nothing
  GcObjectHeader::FromPayload(live)->word |= runtime_base::kGcMarkBit;
  // Set beforehand to show that removals leave bit 31 alone while they count in the same word, and
  // that deleted_count() reads 4 without it.
  table.set_registered_flag(true);
  uint32_t size = table.table_size();
  DropDeadEntries<Table>(nullptr, &table);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.deleted_count(), 4u);
  EXPECT_TRUE(table.Contains(live));
  EXPECT_FALSE(table.Contains(dead));
  EXPECT_EQ(table.table_size(), size);  // never shrinks
  EXPECT_NE(table.deleted_word() & Table::kRegisteredFlag, 0u);
  Table empty;
  DropDeadEntries<Table>(nullptr, &empty);  // no buckets: nothing
}

// An interface part: members typed as the interface trace the enclosing object.
class Listener : public GcMixin {
 public:
  virtual int32_t Kind() const = 0;
};

// The macro ends in a private section, so the class has to open public again after it.
class ListenerNode : public Listener {
  KILN_GC_MIXIN(ListenerNode)

 public:
  int32_t Kind() const override { return 1; }
  void Trace(GcTracer* tracer) const { tracer->TraceMember(target); }
  int64_t padding = 0;
  TestGcNode* target = nullptr;
};

TEST_F(GcTracingTest, InterfaceMembersTraceTheirEnclosingObject) {
  auto* node = MakeGarbageCollected<ListenerNode>();
  node->target = MakeGarbageCollected<TestGcNode>(1);
  const Listener* as_interface = node;
  MarkingPass pass;
  EXPECT_FALSE(as_interface->IsEnclosingObjectAlive());
  // Listener has no Trace of its own; being a GcMixin, it is traced by a virtual call that reaches
  // ListenerNode, where the full object's address and type are known.
  TraceGcElement(&pass.tracer, as_interface);
  EXPECT_TRUE(IsMarked(node));
  EXPECT_TRUE(IsMarked(node->target));
  EXPECT_TRUE(as_interface->IsEnclosingObjectAlive());
  EXPECT_TRUE(IsGcObjectAlive(as_interface));
}

// A part that does not start the object it is embedded in: the liveness asked through the part is
// the mark bit of the whole object, and no part at all counts as alive.
struct PaddingFirst {
  // Being virtual, this gives PaddingFirst a vtable pointer and so keeps it at the start of
  // PartInTheMiddle. Without it, common ABIs would place the polymorphic Listener base first, at
  // offset 0.
  virtual int64_t First() const { return first; }
  int64_t first = 0;
  int64_t second = 0;
};

class PartInTheMiddle : public PaddingFirst, public Listener {
  KILN_GC_MIXIN(PartInTheMiddle)

 public:
  int32_t Kind() const override { return 2; }
  void Trace(GcTracer*) const {}
};

TEST_F(GcTracingTest, AnEmbeddedPartIsAliveWithItsContainingObject) {
  EXPECT_TRUE(IsContainingHeapObjectAlive(nullptr));

  auto* object = MakeGarbageCollected<PartInTheMiddle>();
  const Listener* part = object;
  // Guards the premise: if both addresses were equal, the checks below would not exercise the
  // search for the containing object.
  ASSERT_NE(static_cast<const void*>(part), static_cast<const void*>(object));
  // The bytes just before the part belong to PaddingFirst, not to an object header, so the mark
  // cannot be read from the part's own address.
  EXPECT_FALSE(IsContainingHeapObjectAlive(part));
  GcObjectHeader::FromPayload(object)->word |= runtime_base::kGcMarkBit;
  EXPECT_TRUE(IsContainingHeapObjectAlive(part));
}

}  // namespace
}  // namespace engine
