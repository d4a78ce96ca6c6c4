/*
 * Runs script-implemented resolvers against a simulated window and compares the text they give and
 * the console errors they log. The fixture installs window, owner and console hooks before any
 * script runs, and the console hook appends to one global record that SetUp clears for each test.
 * Lookup carries a test from script source to result: it evaluates the source, wraps the object in
 * a resolver and makes one query.
 */
#include "engine/bindings/callbacks/script_namespace_resolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// Keeps the low eight bits of each character, which is enough for the ASCII text used in these
// tests.
std::string NarrowText(const RefString& string) {
  std::string out;
  for (uint32_t i = 0; i < string.Length(); ++i) out.push_back(static_cast<char>(string[i]));
  return out;
}

// Serves twice: it collects the console messages, and its address stands for the execution context
// that the owner hook returns.
struct ResolverDocument {
  std::vector<std::pair<int32_t, std::string>> console;
} g_resolver_document;

class ScriptNamespaceResolverTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    g_resolver_document = ResolverDocument();
    window_hooks_.window_record = &TestWrappable::kWrapperTypeRecord;
    SetWindowProxyHooks(&window_hooks_);
    // The pointer matters here only as a non-null owner; the console hook below ignores the owner
    // it is handed.
    owner_hooks_.window_owner = [](WrappableObject*) {
      return reinterpret_cast<ExecutionContext*>(&g_resolver_document);
    };
    SetScriptContextOwnerHooks(&owner_hooks_);
    message_hooks_.add_console_message = [](ExecutionContext*, int32_t, int32_t level,
                                            const RefString& text,
                                            std::unique_ptr<ScriptSourceLocation>) {
      g_resolver_document.console.emplace_back(level, NarrowText(text));
    };
    SetScriptMessageHooks(&message_hooks_);
    window_ = MakeGarbageCollected<TestWrappable>();
    SetGlobal("native", WrapNative(window_.Get(), {}, isolate()));
    // Puts the wrapper on the global's prototype chain. Together with the window record set above,
    // this lets the global be taken for a window.
    Run("Object.setPrototypeOf(globalThis, native)");
  }
  void TearDown() override {
    window_ = nullptr;
    // The root is dropped first so that this full collection can free the window, and the hooks
    // come out only afterwards.
    isolate()->RequestGarbageCollectionForTesting(
        v8::Isolate::kFullGarbageCollection,
        v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
    SetScriptMessageHooks(nullptr);
    SetScriptContextOwnerHooks(nullptr);
    SetWindowProxyHooks(nullptr);
    BindingTest::TearDown();
  }

  // The resolver of the object `source` evaluates to, asked for `prefix` (null for nullptr).
  std::string Lookup(const char* source, const char* prefix) {
    // The root keeps the resolver alive while its script runs, since script may allocate and set
    // off a collection.
    GcRootHandle<ScriptNamespaceResolver> resolver(
        CreateScriptNamespaceResolver(state(), Run(source).As<v8::Object>()));
    RefString text;
    if (prefix != nullptr) MakeRefString(&text, prefix);
    RefString uri = resolver->LookupNamespaceUri(text);
    // The parentheses tell a null string apart from the text "null", which a resolver returning
    // null produces.
    return uri.IsNull() ? "(null)" : NarrowText(uri);
  }

  // The setters are given the addresses of these structs; as members they last from SetUp until
  // TearDown has removed the hooks.
  WindowProxyHooks window_hooks_;
  ScriptContextOwnerHooks owner_hooks_;
  ScriptMessageHooks message_hooks_;
  GcRootHandle<TestWrappable> window_;
};

TEST_F(ScriptNamespaceResolverTest, ResolvesThroughTheMethodOrTheCallableObject) {
  struct Case {
    const char* resolver;
    const char* prefix;
    const char* expected;
  };
  // Prefix "x" makes the method return null, which converts to "null"; the throwing method never
  // yields a value, so it gives "(null)". The nullptr prefix reaches the arrow function as an
  // empty string, hence the empty brackets.
  const Case kCases[] = {
      {"({lookupNamespaceURI(p) { return p === 'm' ? 'urn:math' : null; }})", "m", "urn:math"},
      {"({lookupNamespaceURI(p) { return p === 'm' ? 'urn:math' : null; }})", "x", "null"},
      {"(p) => 'called with [' + p + ']'", "svg", "called with [svg]"},
      {"(p) => 'called with [' + p + ']'", nullptr, "called with []"},
      {"({lookupNamespaceURI() { return 5; }})", "a", "5"},
      {"({lookupNamespaceURI() { throw new Error('no'); }})", "a", "(null)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.resolver);
    EXPECT_EQ(Lookup(c.resolver, c.prefix), c.expected);
  }
  EXPECT_TRUE(g_resolver_document.console.empty());
  try_catch().Reset();
}

TEST_F(ScriptNamespaceResolverTest, AnObjectWithoutAMethodLogsOneConsoleError) {
  // The property exists but holds a string, and an object literal is not callable, so both ways of
  // finding a function fail.
  EXPECT_EQ(Lookup("({lookupNamespaceURI: 'not a function'})", "a"), "(null)");
  ASSERT_EQ(g_resolver_document.console.size(), 1u);
  EXPECT_EQ(g_resolver_document.console[0].first, kConsoleError);
}

}  // namespace
}  // namespace engine
