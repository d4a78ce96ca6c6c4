// Small object graphs for the tests of the joined collectors: GcTestNode, a wrappable engine
// object with a traced reference to another node and a TracedScriptHandle, counted when it is
// finalized; GcTestActiveNode, whose record allows pending activity. Both are made with
// MakeGarbageCollected on a BindingTest's thread.

#ifndef ENGINE_BINDINGS_CORE_TEST_GC_TEST_WRAPPABLES_H_
#define ENGINE_BINDINGS_CORE_TEST_GC_TEST_WRAPPABLES_H_

#include <functional>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/core/tracked_object_set.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class GcTestNode : public TestWrappable {
 public:
  GcTestNode() : held(this) {}
  ~GcTestNode() override;
  void Trace(GcTracer* tracer) const override;

  GcTestNode* next = nullptr;
  TracedScriptHandle held;

  // Finalized nodes since the last reset, and a hook each finalizer calls.
  static int finalized;
  static std::function<void()> on_finalize;
};

// Registered as a tracked object when it is made on a thread with an engine instance.
class GcTestActiveNode final : public WrappableObject, public TrackedObjectMixin {
 public:
  GcTestActiveNode() { TrackedObjectMixin::Construct(); }
  static const WrapperTypeRecord kWrapperTypeRecord;
  WrappableObject* TrackedWrappable() override { return this; }
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  bool HasPendingActivity() const override { return pending; }
  bool IsTrackedObjectFinished() const override { return finished; }
  ~GcTestActiveNode() override { ++finalized; }

  bool pending = false;
  bool finished = false;
  static int finalized;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_TEST_GC_TEST_WRAPPABLES_H_
