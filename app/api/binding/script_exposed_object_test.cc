/*
 * Exercises the link between native objects and their script wrappers: collection, explicit
 * deletion, unwrapping, the init hook and teardown. The test classes report their construction and
 * destruction to a Counts block, and the tests compare its numbers after they collect, delete or
 * tear down. Two tests hook the collector's epilogue and reach their data through file-level
 * globals, since the callback carries none of its own; these must be set before the collection
 * starts. Objects are made with plain new and freed by their wrapper's collection, by a delete or
 * by DeleteScriptExposedObjectsOf.
 */
#include "app/api/binding/script_exposed_object.h"

#include <gtest/gtest.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

// Counts constructions, deletions and the weak pass in which a deletion happened.
struct Counts {
  // Goes up in Counted's constructor and down in its destructor, so 0 means that nothing is left
  // over.
  int alive = 0;
  // Only ever grows, so an object deleted twice would show as a count that is too high.
  int deleted = 0;
  int attached_calls = 0;
};

class Counted : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  explicit Counted(Counts* counts, bool first_pass = false)
      : ScriptExposedObject(&kScriptClass), counts_(counts) {
    ++counts_->alive;
    // Picks the weak pass that deletes the object; set in the constructor, so it is settled before
    // a wrapper exists to be collected.
    set_delete_in_first_pass(first_pass);
  }
  ~Counted() override {
    --counts_->alive;
    ++counts_->deleted;
  }

 protected:
  // Runs as part of AttachWrapper and checks that the isolate and the wrapper are already in place
  // when the hook is called.
  void OnWrapperAttached(v8::Isolate* isolate) override {
    EXPECT_EQ(isolate, this->isolate());
    EXPECT_TRUE(HasWrapper());
    ++counts_->attached_calls;
  }

 private:
  // Borrowed: the destructor writes here, so the block must outlive the object.
  Counts* counts_;
};
const ScriptClassTag Counted::kScriptClass = {"Counted", nullptr};

class Other : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  Other() : ScriptExposedObject(&kScriptClass) {}
};
const ScriptClassTag Other::kScriptClass = {"Other", nullptr};

class DerivedCounted : public Counted {
 public:
  static const ScriptClassTag kScriptClass;
  explicit DerivedCounted(Counts* counts) : Counted(counts) {}
};
const ScriptClassTag DerivedCounted::kScriptClass = {"DerivedCounted", &Counted::kScriptClass};

class ScriptExposedObjectTest : public ScriptEngineTest {
 protected:
  // One internal field is the shape that unwrapping accepts; a test passes 2 to get an object it
  // must refuse.
  v8::Local<v8::Object> NewWrapper(int fields = 1) {
    v8::Local<v8::ObjectTemplate> tmpl = v8::ObjectTemplate::New(isolate());
    tmpl->SetInternalFieldCount(fields);
    return tmpl->NewInstance(context()).ToLocalChecked();
  }
  Counts counts_;
};

// The deletions seen when the collector's epilogue ran: first-pass deletions happen before it,
// second-pass ones after it.
Counts* g_watched_counts = nullptr;
// -1 means that no epilogue has been recorded yet, which keeps it apart from a true reading of 0.
int g_deleted_at_epilogue = -1;
void RecordAtEpilogue(v8::Isolate*, v8::GCType, v8::GCCallbackFlags) {
  // Only the first epilogue after a reset counts. A second collection within the same request
  // would otherwise overwrite the 0 of a second-pass deletion with 1.
  if (g_watched_counts != nullptr && g_deleted_at_epilogue < 0) {
    g_deleted_at_epilogue = g_watched_counts->deleted;
  }
}

// Each round has its own Counts, so both start from zero. The final numbers are the same for both
// modes; only the reading taken at the epilogue tells them apart, 0 for the second pass and 1 for
// the first.
TEST_F(ScriptExposedObjectTest, CollectedWrapperDeletesItsObjectInTheRightPass) {
  isolate()->AddGCEpilogueCallback(&RecordAtEpilogue, v8::kGCTypeMarkSweepCompact);
  for (bool first_pass : {false, true}) {
    SCOPED_TRACE(first_pass ? "first pass" : "second pass");
    Counts counts;
    g_watched_counts = &counts;
    g_deleted_at_epilogue = -1;
    {
      // The local handle to the wrapper must be gone before the collection, or the wrapper would
      // still be reachable and survive.
      v8::HandleScope scope(isolate());
      auto* object = new Counted(&counts, first_pass);
      object->AttachWrapper(isolate(), NewWrapper());
      EXPECT_EQ(object->delete_in_first_pass(), first_pass);
      EXPECT_EQ(counts.attached_calls, 1);
    }
    CollectAllGarbageForTesting(isolate());
    EXPECT_EQ(g_deleted_at_epilogue, first_pass ? 1 : 0);
    EXPECT_EQ(counts.alive, 0);
    EXPECT_EQ(counts.deleted, 1);
  }
  // The global still holds the address of a Counts from a finished loop round.
  g_watched_counts = nullptr;
  isolate()->RemoveGCEpilogueCallback(&RecordAtEpilogue);
}

// An owner deleting its object after the collector's first weak pass found the wrapper dead and
// before the second pass ran, as a window's shutdown does.
ScriptExposedObject* g_delete_at_epilogue = nullptr;
// Deleting null does nothing, so further epilogues after the first have no effect.
void DeleteAtEpilogue(v8::Isolate*, v8::GCType, v8::GCCallbackFlags) {
  delete g_delete_at_epilogue;
  g_delete_at_epilogue = nullptr;
}

// The object keeps the default second-pass mode, so it is still alive when the epilogue deletes
// it. The second pass, already due for this wrapper, must then leave it alone.
TEST_F(ScriptExposedObjectTest, AnObjectDeletedBetweenTheWeakPassesIsDeletedOnce) {
  {
    v8::HandleScope scope(isolate());
    auto* object = new Counted(&counts_);
    object->AttachWrapper(isolate(), NewWrapper());
    g_delete_at_epilogue = object;
  }
  isolate()->AddGCEpilogueCallback(&DeleteAtEpilogue, v8::kGCTypeMarkSweepCompact);
  CollectAllGarbageForTesting(isolate());
  isolate()->RemoveGCEpilogueCallback(&DeleteAtEpilogue);
  // Shows that the callback did run; without this check an ordinary collection would satisfy the
  // two counts below.
  EXPECT_EQ(g_delete_at_epilogue, nullptr);
  EXPECT_EQ(counts_.deleted, 1);
  EXPECT_EQ(counts_.alive, 0);
}

TEST_F(ScriptExposedObjectTest, ExplicitDeletionLeavesAnEmptyShellAndNoSecondDeletion) {
  v8::Global<v8::Object> kept;
  {
    v8::HandleScope scope(isolate());
    auto* object = new Counted(&counts_);
    v8::Local<v8::Object> wrapper = NewWrapper();
    object->AttachWrapper(isolate(), wrapper);
    EXPECT_EQ(UnwrapScriptObject<Counted>(isolate(), wrapper), object);
    kept.Reset(isolate(), wrapper);
    delete object;
    // The wrapper outlives its object here, so field 0 must be cleared: unwrapping then gives null
    // instead of a dangling pointer.
    EXPECT_EQ(wrapper->GetAlignedPointerFromInternalField(0), nullptr);
    EXPECT_EQ(GetWrappedNative(isolate(), wrapper), nullptr);
  }
  // With the last strong handle gone the shell itself can be collected, and the count staying at 1
  // shows that this does not delete the object again.
  kept.Reset();
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(counts_.deleted, 1);
}

TEST_F(ScriptExposedObjectTest, UnwrappingChecksShapeLivenessAndClass) {
  v8::HandleScope scope(isolate());
  auto* counted = new Counted(&counts_);
  v8::Local<v8::Object> counted_wrapper = NewWrapper();
  counted->AttachWrapper(isolate(), counted_wrapper);
  auto* other = new Other;
  v8::Local<v8::Object> other_wrapper = NewWrapper();
  other->AttachWrapper(isolate(), other_wrapper);
  auto* derived = new DerivedCounted(&counts_);
  v8::Local<v8::Object> derived_wrapper = NewWrapper();
  derived->AttachWrapper(isolate(), derived_wrapper);

  // Two fields: not a wrapper of ours, whatever field 0 holds.
  v8::Local<v8::Object> two_fields = NewWrapper(2);
  two_fields->SetAlignedPointerInInternalField(0, counted);
  // One field holding a pointer we never attached.
  alignas(8) static char foreign[16];
  // The buffer above is aligned because the engine takes only pointers with a clear lowest bit in
  // such a field.
  v8::Local<v8::Object> foreign_field = NewWrapper();
  foreign_field->SetAlignedPointerInInternalField(0, foreign);

  EXPECT_EQ(GetWrappedNative(isolate(), counted_wrapper), counted);
  EXPECT_EQ(GetWrappedNative(isolate(), two_fields), nullptr);
  EXPECT_EQ(GetWrappedNative(isolate(), foreign_field), nullptr);
  // A plain object has no internal field and a number is no object at all; both must be refused
  // before any field is read.
  EXPECT_EQ(GetWrappedNative(isolate(), v8::Object::New(isolate())), nullptr);
  EXPECT_EQ(GetWrappedNative(isolate(), v8::Number::New(isolate(), 1)), nullptr);
  EXPECT_EQ(UnwrapScriptObject<Counted>(isolate(), other_wrapper), nullptr);
  EXPECT_EQ(UnwrapScriptObject<Other>(isolate(), other_wrapper), other);
  EXPECT_EQ(UnwrapScriptObject<Counted>(isolate(), derived_wrapper), derived);
  // A Counted is not a DerivedCounted, so asking for the narrower class gives null.
  EXPECT_EQ(UnwrapScriptObject<DerivedCounted>(isolate(), counted_wrapper), nullptr);
}

TEST_F(ScriptExposedObjectTest, AttachCallsTheWrappersInitFunction) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Object> wrapper = NewWrapper();
  SetGlobal("w", wrapper);
  // The function sets its mark before it throws, so the test sees both that it ran with the
  // wrapper as this and that its exception did not stop the attaching.
  ASSERT_FALSE(
      Run("w._init = function() { this.ready = true; throw new Error('ignored'); }").IsEmpty());
  (new Counted(&counts_))->AttachWrapper(isolate(), wrapper);
  v8::Local<v8::Value> ready = Run("w.ready");
  ASSERT_FALSE(ready.IsEmpty()) << LastErrorMessage();
  EXPECT_TRUE(ready->IsTrue());
}

TEST_F(ScriptExposedObjectTest, TeardownDeletesWhatIsStillAttached) {
  {
    v8::HandleScope scope(isolate());
    (new Counted(&counts_))->AttachWrapper(isolate(), NewWrapper());
  }
  // No collection was requested, so the deletion counted below is the work of this call.
  DeleteScriptExposedObjectsOf(isolate());
  EXPECT_EQ(counts_.deleted, 1);
}

// Deletes the object it owns with itself unless that went first, as a window does its views.
class Owned;
class Owning : public Counted {
 public:
  explicit Owning(Counts* counts) : Counted(counts) {}
  ~Owning() override;
  // Set by Owned's constructor and cleared by its destructor if that runs first, so the owner
  // never deletes a dead object.
  Owned* owned = nullptr;
};
class Owned : public Counted {
 public:
  Owned(Counts* counts, Owning* owner) : Counted(counts), owner(owner) { owner->owned = this; }
  ~Owned() override {
    if (owner != nullptr) owner->owned = nullptr;
  }
  Owning* owner;
};
Owning::~Owning() {
  if (owned == nullptr) return;
  // Cutting the back link first keeps Owned's destructor from writing into an owner that is itself
  // being destroyed.
  owned->owner = nullptr;
  delete owned;
}

// Deleting an owner also deletes a second registered object while teardown is under way. The 64
// pairs must give exactly 128 deletions: fewer would be a leak, more a double deletion.
TEST_F(ScriptExposedObjectTest, TeardownDeletesObjectsThatOwnOthersOnce) {
  // Many pairs, so that owners come before and after what they own in the set's order.
  constexpr int kPairs = 64;
  {
    v8::HandleScope scope(isolate());
    for (int i = 0; i < kPairs; ++i) {
      auto* owner = new Owning(&counts_);
      owner->AttachWrapper(isolate(), NewWrapper());
      (new Owned(&counts_, owner))->AttachWrapper(isolate(), NewWrapper());
    }
  }
  ASSERT_EQ(counts_.alive, 2 * kPairs);
  DeleteScriptExposedObjectsOf(isolate());
  EXPECT_EQ(counts_.deleted, 2 * kPairs);
  EXPECT_EQ(counts_.alive, 0);
}

using ScriptExposedObjectDeathTest = ScriptExposedObjectTest;

// The death check runs its statement in a child process, so the object here keeps its single
// wrapper; the text is matched against the child's error output.
TEST_F(ScriptExposedObjectDeathTest, SecondAttachIsFatal) {
  v8::HandleScope scope(isolate());
  auto* object = new Counted(&counts_);
  object->AttachWrapper(isolate(), NewWrapper());
  EXPECT_DEATH(object->AttachWrapper(isolate(), NewWrapper()), "second wrapper");
}

}  // namespace
}  // namespace app
