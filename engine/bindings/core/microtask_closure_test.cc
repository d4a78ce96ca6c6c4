/*
 * Checks when microtask closures run and when they let go of what they bind. A reference-counted
 * probe appends to a string as it is called and destroyed, so the order of events can be compared
 * as text.
 */
#include "engine/bindings/support/microtask_closure.h"

#include <string>

#include <gtest/gtest.h>

#include "base/callback/bind.h"
#include "base/memory/ref_counted_object.h"
#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

using MicrotaskClosureTest = BindingTest;

// The log is borrowed and must outlive the last reference, because the destructor writes to it.
class Probe : public base::RefCountedObject {
 public:
  explicit Probe(std::string* log) : log_(log) {}
  ~Probe() override { *log_ += "released;"; }
  void Note(const char* text) { *log_ += text; }

 private:
  std::string* log_;
};

TEST_F(MicrotaskClosureTest, ClosuresRunInOrderAtTheCheckpointAndAreReleasedAfter) {
  std::string log;
  {
    // The inner block drops the test's own reference, leaving the two closures as sole owners;
    // "released;" therefore appears once, after both have gone.
    base::RefPtr<Probe> probe = base::MakeRefCounted<Probe>(&log);
    EnqueueMicrotaskClosure(isolate(), base::BindOnce(&Probe::Note, probe, "first;"));
    EnqueueMicrotaskClosure(isolate(), base::BindOnce(&Probe::Note, probe, "second;"));
  }
  EXPECT_EQ(log, "");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(log, "first;second;released;");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(log, "first;second;released;");  // each ran once
}

TEST_F(MicrotaskClosureTest, ClosuresShareTheQueueWithScriptReactions) {
  std::string log;
  DefineFunction("note", [&log](const v8::FunctionCallbackInfo<v8::Value>&) { log += "script;"; });
  // This reference lasts past the final comparison, so no "released;" shows up there.
  base::RefPtr<Probe> probe = base::MakeRefCounted<Probe>(&log);
  EnqueueMicrotaskClosure(isolate(), base::BindOnce(&Probe::Note, probe, "native;"));
  // The script's reaction is queued after the closure; the checkpoint after the script runs both.
  Run("Promise.resolve().then(() => note())");
  EXPECT_EQ(log, "native;script;");
}

}  // namespace
}  // namespace engine
