/*
 * Tests how a context's global leads to its owner and how an execution context leads to an engine
 * instance. The fixture fills two hook tables, the tests install what they need and teardown
 * uninstalls them. Owners are fakes told apart by address, and a global gets its kind by
 * inheriting from the wrapper of a native object.
 */
#include "engine/bindings/contexts/script_context_owner.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Stand-ins for the document layer's execution contexts: only their addresses are passed here.
struct FakeExecutionContext {
  // Read by the fixture's is_document hook after a cast back, so that hook must be given the
  // address of one of these fakes.
  bool is_document;
};
// The result is good for comparing and for casting back; it must not be used as a real
// ExecutionContext.
ExecutionContext* AsExecutionContext(FakeExecutionContext* fake) {
  return reinterpret_cast<ExecutionContext*>(fake);
}

FakeExecutionContext g_window_document{true};
FakeExecutionContext g_worker_scope{false};

// A second global interface, unrelated to the test interface (which stands for the window).
class TestScope : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
};

void InstallTestScope(v8::Isolate* isolate, const ScriptWorld&, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "TestScope", {}, 2);
}
v8::Local<v8::FunctionTemplate> TestScopeTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TestScope::kWrapperTypeRecord,
                                       &InstallTestScope);
}
// Defined after the two functions because it names TestScopeTemplate, which itself takes this
// record's address; the declaration inside the class breaks the circle.
const WrapperTypeRecord TestScope::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &TestScopeTemplate, nullptr, nullptr, nullptr, "TestScope",
    kWrapperClassIdOther << 1};

class ScriptContextOwnerTest : public BindingTest {
 protected:
  // Fills the tables without installing them, so a test can first look at the answers given
  // without hooks.
  void SetUp() override {
    BindingTest::SetUp();
    window_hooks_.window_record = &TestWrappable::kWrapperTypeRecord;
    // This lambda and the next owner lambda ignore their object and answer a fixed address, so the
    // owner a test sees shows which hook was chosen.
    owner_hooks_.window_owner = [](WrappableObject*) {
      return AsExecutionContext(&g_window_document);
    };
    // The second slot keeps its null record, which ends the list.
    owner_hooks_.further_globals[0] = {&TestScope::kWrapperTypeRecord, [](WrappableObject*) {
                                         return AsExecutionContext(&g_worker_scope);
                                       }};
    owner_hooks_.is_document = [](const ExecutionContext* context) {
      return reinterpret_cast<const FakeExecutionContext*>(context)->is_document;
    };
  }
  // The tables are members of the fixture, so the global pointers to them are cleared before the
  // fixture goes.
  void TearDown() override {
    SetScriptContextOwnerHooks(nullptr);
    SetWindowProxyHooks(nullptr);
    BindingTest::TearDown();
  }

  // A new main-world context whose global inherits from a wrapper of `global`.
  v8::Local<v8::Context> ContextWithGlobal(WrappableObject* global) {
    v8::Local<v8::Context> made = NewContext(&MainScriptWorld());
    // SetGlobal and Run must act on the new context, not on the fixture's own.
    v8::Context::Scope in_made(made);
    // The script reaches the wrapper by this name and puts it on the global's prototype chain,
    // where the interface lookup finds it.
    SetGlobal("native", WrapNative(global, {}, isolate()));
    Run("Object.setPrototypeOf(globalThis, native)");
    return made;
  }

  WindowProxyHooks window_hooks_;
  ScriptContextOwnerHooks owner_hooks_;
};

TEST_F(ScriptContextOwnerTest, TheGlobalsKindGivesTheOwner) {
  // The same window context is asked before and after the hooks go in, so the change in its answer
  // comes from the hooks.
  v8::Local<v8::Context> window_context = ContextWithGlobal(MakeGarbageCollected<TestWrappable>());
  v8::Local<v8::Context> scope_context = ContextWithGlobal(MakeGarbageCollected<TestScope>());
  // Without hooks no context has an owner.
  EXPECT_EQ(ResolveScriptContextOwner(window_context), nullptr);

  SetWindowProxyHooks(&window_hooks_);
  SetScriptContextOwnerHooks(&owner_hooks_);
  EXPECT_EQ(ResolveScriptContextOwner(window_context), AsExecutionContext(&g_window_document));
  EXPECT_EQ(ResolveScriptContextOwner(scope_context), AsExecutionContext(&g_worker_scope));
  EXPECT_EQ(ResolveScriptContextOwner(context()), nullptr);  // a plain global
  EXPECT_EQ(ResolveScriptContextOwner(v8::Local<v8::Context>()), nullptr);
  {
    // CurrentScriptContextOwner takes no context, so this one is entered to make it current.
    v8::Context::Scope in_scope(scope_context);
    EXPECT_EQ(CurrentScriptContextOwner(isolate()), AsExecutionContext(&g_worker_scope));
  }
}

TEST_F(ScriptContextOwnerTest, DocumentsUseTheMainInstance) {
  // The fixture's instance was made on the main thread.
  EXPECT_EQ(MainEngineInstance(), isolate());
  SetScriptContextOwnerHooks(&owner_hooks_);
  // Clear the registration for a moment, so that the two answers differ.
  SetMainEngineInstance(nullptr);
  // The document gets the registered instance, which is null now; the worker scope and the null
  // context get the current one, which the registration does not affect.
  EXPECT_EQ(EngineInstanceOf(AsExecutionContext(&g_window_document)), nullptr);
  EXPECT_EQ(EngineInstanceOf(AsExecutionContext(&g_worker_scope)), isolate());
  EXPECT_EQ(EngineInstanceOf(nullptr), isolate());
  // Restores the registration that was in place when the test body began.
  SetMainEngineInstance(isolate());
}

}  // namespace
}  // namespace engine
