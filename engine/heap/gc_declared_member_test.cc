#include "engine/heap/gc_declared_member.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/gc_test_objects.h"
#include "runtime_base/heap/gc_collector.h"

namespace engine {
namespace {

// The record is only declared where its holder is traced, as in a lower folder.
class DeclaredRecord;
KILN_DECLARE_DECLARED_MEMBER_TRACE(DeclaredRecord);

struct RecordHolder {
  void Trace(GcTracer* tracer) const { TraceDeclaredMember(tracer, record); }
  DeclaredRecord* record = nullptr;
};

// Defined after the holder's trace was compiled, as in the record's own folder, which defines
// nothing for it: the trace its allocation registered is found from its header.
class DeclaredRecord {
 public:
  void Trace(GcTracer* tracer) const {
    ++trace_count;
    tracer->TraceMember(child);
  }
  TestGcNode* child = nullptr;
  mutable int32_t trace_count = 0;
};

// An off-heap record its holder owns, only declared where the holder is traced.
class OwnedRecord;
KILN_DECLARE_DECLARED_OWNED_MEMBER_TRACE(OwnedRecord);

struct OwnedRecordHolder {
  void Trace(GcTracer* tracer) const { TraceDeclaredMember(tracer, record.get()); }
  std::unique_ptr<OwnedRecord> record;
};

class OwnedRecord {
 public:
  void Trace(GcTracer* tracer) const {
    ++trace_count;
    tracer->TraceMember(child);
  }
  TestGcNode* child = nullptr;
  mutable int32_t trace_count = 0;
};

KILN_DEFINE_DECLARED_OWNED_MEMBER_TRACE(OwnedRecord)

class GcDeclaredMemberTest : public testing::Test {
 protected:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    GcFinalizeLog::Clear();
  }
  void TearDown() override { runtime_base::ClearGcMarks(CurrentGcThreadData()); }
};

TEST_F(GcDeclaredMemberTest, ADeclaredMemberIsMarkedAndTracedLikeAnyMember) {
  runtime_base::GcMarkingHeap heap;
  runtime_base::GcMarkingState state{&heap};
  GcTracer tracer;
  tracer.marking_state = &state;
  tracer.mode = runtime_base::kGcPlainMarking;

  RecordHolder holder;
  holder.Trace(&tracer);  // a null member is skipped
  EXPECT_EQ(heap.marked_count, 0u);

  holder.record = MakeGarbageCollected<DeclaredRecord>();
  holder.record->child = MakeGarbageCollected<TestGcNode>(7);
  holder.Trace(&tracer);
  holder.Trace(&tracer);  // marked already: not traced again
  EXPECT_TRUE(GcObjectHeader::FromPayload(holder.record)->IsMarked());
  EXPECT_TRUE(GcObjectHeader::FromPayload(holder.record->child)->IsMarked());
  EXPECT_EQ(holder.record->trace_count, 1);
  EXPECT_EQ(heap.marked_count, 2u);
}

TEST_F(GcDeclaredMemberTest, AnOwnedDeclaredMemberIsTracedInPlaceAtEveryTrace) {
  runtime_base::GcMarkingHeap heap;
  runtime_base::GcMarkingState state{&heap};
  GcTracer tracer;
  tracer.marking_state = &state;
  tracer.mode = runtime_base::kGcPlainMarking;

  OwnedRecordHolder holder;
  holder.Trace(&tracer);  // a null member is skipped
  EXPECT_EQ(heap.marked_count, 0u);

  holder.record = std::make_unique<OwnedRecord>();
  holder.record->child = MakeGarbageCollected<TestGcNode>(7);
  holder.Trace(&tracer);
  holder.Trace(&tracer);  // the record has no mark of its own: traced again, its child once
  EXPECT_TRUE(GcObjectHeader::FromPayload(holder.record->child)->IsMarked());
  EXPECT_EQ(holder.record->trace_count, 2);
  EXPECT_EQ(heap.marked_count, 1u);
}

}  // namespace
}  // namespace engine
