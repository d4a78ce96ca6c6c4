/*
 * Checks what `AcceptNode` answers, and which error code it leaves, for filters written in script,
 * and when it answers without running script. The first three tests build conditions directly and
 * enter the frame's main context first, since both the `Condition` helper and the feature counts
 * depend on the current context. The last test goes through a tree walker in page script instead,
 * so that filter calls can nest. Each test gets a new frame from `SetUp`.
 */
#include "engine/dom/collections/node_filter_condition.h"

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

class NodeFilterConditionTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }

  // A condition over the filter that `script` evaluates to, owned by a plain script object, in
  // the frame's context.
  NodeFilterCondition* Condition(const char* script) {
    // Call this only with the frame's context entered: the owner is created in the current context
    // and the condition's script state is taken from it.
    v8::Local<v8::Object> owner = v8::Object::New(isolate());
    return MakeGarbageCollected<NodeFilterCondition>(
        owner, Run(script), ScriptContextState::FromContext(isolate()->GetCurrentContext()));
  }

  InProcessFrame* frame_ = nullptr;
};

TEST_F(NodeFilterConditionTest, AnswersAreTheScriptsValuesAndFailuresReject) {
  v8::Context::Scope scope(MainContextOf(frame_));
  Document* document = frame_->document();
  // The `n === doc` row answers 1 only if the filter receives this same wrapper object; a second
  // wrapper for the document would give 2.
  SetGlobal("doc", WrapNative(document, {}, isolate()));
  struct Case {
    const char* filter;
    uint32_t answer;
    int32_t code;
  };
  // Answers are converted to numbers, so `'2'` gives 2, and `this` in `acceptNode` is the filter
  // object, which gives 3. The failing rows all reject but differ in code: failing to get a
  // callable `acceptNode` is a type error, even when a getter threw its own error, while a throw
  // from the call or from converting its result is a rethrow.
  const Case kCases[] = {
      {"(n => 3)", 3, kNoError},
      {"(n => '2')", 2, kNoError},
      {"(n => 4)", 4, kNoError},  // no range check
      {"(n => n === doc ? 1 : 2)", 1, kNoError},
      {"({answer: 3, acceptNode(n) { return this.answer; }})", 3, kNoError},
      {"({})", kFilterReject, kTypeErrorCode},
      {"({acceptNode: 5})", kFilterReject, kTypeErrorCode},
      {"({get acceptNode() { throw new Error('getter'); }})", kFilterReject, kTypeErrorCode},
      {"(() => { throw new Error('thrown'); })", kFilterReject, kRethrowCode},
      {"(() => ({valueOf() { throw 1; }}))", kFilterReject, kRethrowCode},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.filter);
    NodeFilterCondition* condition = Condition(c.filter);
    SilentBindingErrorState errors(isolate());
    EXPECT_EQ(condition->AcceptNode(document, &errors), c.answer);
    EXPECT_EQ(errors.code(), c.code);
    errors.Clear();
  }
  // The throwing rows must leave their exceptions in `errors` alone, with nothing reaching the
  // fixture's own try-catch.
  EXPECT_FALSE(try_catch().HasCaught());
}

TEST_F(NodeFilterConditionTest, WithoutAFilterEveryNodeIsAcceptedWithoutScript) {
  v8::Context::Scope scope(MainContextOf(frame_));
  Run("var calls = 0;");
  // None of these values is an object, so each counts as no filter, even the string that spells
  // the method's name.
  for (const char* filter : {"undefined", "5", "'acceptNode'"}) {
    SCOPED_TRACE(filter);
    NodeFilterCondition* condition = Condition(filter);
    EXPECT_FALSE(condition->HasFilter());
    SilentBindingErrorState errors(isolate());
    EXPECT_EQ(condition->AcceptNode(frame_->document(), &errors), kFilterAccept);
    EXPECT_EQ(errors.code(), kNoError);
  }
  // Here the filter is a working function but the owner handle is empty. Had it run, the answer
  // would be 2 and `calls` would be 1.
  NodeFilterCondition* without_owner = MakeGarbageCollected<NodeFilterCondition>(
      v8::Local<v8::Object>(), Run("(() => { calls++; return 2; })"), state());
  SilentBindingErrorState errors(isolate());
  EXPECT_EQ(without_owner->AcceptNode(frame_->document(), &errors), kFilterAccept);
  EXPECT_EQ(RunString("String(calls)"), "0");
}

// The two forms are counted apart, for the document the condition's context belongs to; the
// owner's wrapper holds the filter under the private key.
TEST_F(NodeFilterConditionTest, FormsAreCountedAndTheOwnerKeepsTheFilter) {
  v8::Context::Scope scope(MainContextOf(frame_));
  Document* document = frame_->document();
  // Baselines are read before either condition exists, so the checks below hold whether a use is
  // counted at construction or at the call.
  int32_t functions = document->FeatureUseCount(kNodeFilterFunctionFeature);
  int32_t objects = document->FeatureUseCount(kNodeFilterObjectFeature);
  v8::Local<v8::Object> owner = v8::Object::New(isolate());
  v8::Local<v8::Value> filter = Run("({acceptNode() { return 1; }})");
  auto* condition = MakeGarbageCollected<NodeFilterCondition>(
      owner, filter, ScriptContextState::FromContext(isolate()->GetCurrentContext()));
  SilentBindingErrorState errors(isolate());
  condition->AcceptNode(document, &errors);
  Condition("(() => 1)")->AcceptNode(document, &errors);
  EXPECT_EQ(document->FeatureUseCount(kNodeFilterObjectFeature), objects + 1);
  EXPECT_EQ(document->FeatureUseCount(kNodeFilterFunctionFeature), functions + 1);
  v8::Local<v8::Value> kept;
  // A missing private property would read as undefined and fail the next check, which compares
  // identity, so a copy of the filter would fail too.
  ASSERT_TRUE(owner->GetPrivate(context(), NodeFilterPrivateKey(isolate())).ToLocal(&kept));
  EXPECT_TRUE(kept->StrictEquals(filter));
}

// A filter that walks again from inside itself is refused once the nesting limit is reached: the
// innermost move throws the stack-overflow error and every filter call on the way rejects.
TEST_F(NodeFilterConditionTest, NestedFilterCallsStopAtTheNestingLimit) {
  // The `html` child gives `nextNode` something to filter, and resetting `currentNode` makes each
  // nested move start from the document and meet it again. The innermost catch runs first, so
  // `first` holds the original error; `e === first` then shows that the same object passed out
  // through every level. `depth` counts filter entries, so the limit must stop the recursion
  // before 50.
  EXPECT_EQ(RunInFrame(frame_,
                       "document.appendChild(document.createElement('html'));"
                       "var depth = 0; var first = null;"
                       "var walker = document.createTreeWalker(document, 0xFFFFFFFF, function () {"
                       "  depth++;"
                       "  try { walker.currentNode = document; walker.nextNode(); }"
                       "  catch (e) { if (!first) first = e; throw e; }"
                       "  return 1;"
                       "});"
                       "try { walker.nextNode(); 'no error' } catch (e) {"
                       "  (first instanceof RangeError) + ' ' + (e === first) + ' ' + (depth < 50)"
                       "}"),
            "true true true");
}

}  // namespace
}  // namespace engine
