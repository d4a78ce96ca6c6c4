// Listing a page's event listeners for the tool: which nodes and worlds are walked, the order of
// the objects, and what the tool sees of each handler with and without an object group.

#include "engine/inspector/event_listener_listing.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/script_debugger.h"

namespace engine {
namespace {

// A debugger session that holds the objects a test puts in it, each under a group, and records
// what the listing wraps: a wrap is the text {"wrapped":n,"group":"..."}, n counting from 1.
class FakeDebuggerSession final : public ScriptDebugger {
 public:
  bool HandlesMethod(const RefString&) const override { return false; }
  void DispatchMessage(const RefString&) override {}
  RefString StateText() const override { return MakeProtocolText("{}"); }
  void SetInspectedObject(std::unique_ptr<InspectableObject>) override {}

  void Hold(const std::string& id, v8::Local<v8::Context> context, v8::Local<v8::Value> value,
            const std::string& group) {
    Held& held = held_[id];
    held.context.Reset(context->GetIsolate(), context);
    held.value.Reset(context->GetIsolate(), value);
    held.group = group;
  }

  bool UnwrapObject(const RefString& object_id, RefString* error, v8::Local<v8::Value>* value,
                    v8::Local<v8::Context>* context) override {
    RefString group;
    return UnwrapObjectInGroup(object_id, error, value, context, &group);
  }
  bool UnwrapObjectInGroup(const RefString& object_id, RefString* error,
                           v8::Local<v8::Value>* value, v8::Local<v8::Context>* context,
                           RefString* group) override {
    auto found = held_.find(RefStringToUtf8(object_id));
    if (found == held_.end()) {
      *error = MakeProtocolText("no such object here");
      return false;
    }
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    *context = found->second.context.Get(isolate);
    *value = found->second.value.Get(isolate);
    *group = MakeProtocolTextFromUtf8(found->second.group);
    return true;
  }
  RefString WrapObject(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
                       const RefString& group) override {
    wrapped.emplace_back(context->GetIsolate(), value);
    return MakeProtocolTextFromUtf8("{\"wrapped\":" + std::to_string(wrapped.size()) +
                                    ",\"group\":\"" + RefStringToUtf8(group) + "\"}");
  }

  std::vector<v8::Global<v8::Value>> wrapped;

 private:
  struct Held {
    v8::Global<v8::Context> context;
    v8::Global<v8::Value> value;
    std::string group;
  };
  std::map<std::string, Held> held_;
};

using ListenerObjects = std::vector<std::unique_ptr<EventListenerObject>>;

class EventListenerListingTest : public EnginePageTest {
 protected:
  void TearDown() override {
    session_.reset();
    EnginePageTest::TearDown();
  }

  Document* document() { return MainInProcessFrame()->document(); }
  Element* ById(const char* id) { return document()->GetElementById(InternedString(id)); }
  void RunMain(const std::string& script) {
    ASSERT_NE(RunInFrame(MainInProcessFrame(), script), "<threw>") << script;
  }

  // Holds the value of `expression` (run in the main world) under `id` in the session.
  void Hold(const std::string& id, const std::string& expression, const std::string& group = "") {
    v8::HandleScope handles(isolate());
    v8::Local<v8::Context> context = MainContextOf(MainInProcessFrame());
    v8::Context::Scope in_context(context);
    v8::Local<v8::Value> value = Run(expression);
    ASSERT_FALSE(value.IsEmpty()) << expression;
    session_->Hold(id, context, value, group);
  }

  ResponseStatus List(const std::string& id, std::optional<int32_t> depth,
                      std::optional<bool> pierce, std::unique_ptr<ListenerObjects>* out) {
    return ListEventListenersOfObject(session_.get(), isolate(), MakeProtocolTextFromUtf8(id),
                                      depth, pierce, out);
  }
  // The listed objects as "type" with " capture", " passive" and " once" for the flags set.
  std::vector<std::string> Types(const std::string& id, std::optional<int32_t> depth = {},
                                 std::optional<bool> pierce = {}) {
    std::unique_ptr<ListenerObjects> out;
    EXPECT_TRUE(List(id, depth, pierce, &out).IsSuccess());
    std::vector<std::string> types;
    if (out == nullptr) return types;
    for (const auto& object : *out) {
      std::string text = RefStringToUtf8(object->type);
      if (object->capture) text += " capture";
      if (object->passive) text += " passive";
      if (object->once) text += " once";
      types.push_back(text);
    }
    return types;
  }

  std::unique_ptr<FakeDebuggerSession> session_ = std::make_unique<FakeDebuggerSession>();
};

using Texts = std::vector<std::string>;

// Depth 1 unless given: the node alone; each level adds one generation; -1 takes the whole
// subtree. Nodes without listeners are left out, their descendants are not.
TEST_F(EventListenerListingTest, DepthCountsGenerationsAndNodesWithoutListenersAreSkipped) {
  Commit("<div id=outer><div id=middle><div id=inner><p id=deep></p></div></div></div>");
  RunMain(
      "const f = () => {};"
      "outer.addEventListener('at-outer', f);"
      "inner.addEventListener('at-inner', f);"
      "deep.addEventListener('at-deep', f);");
  Hold("outer", "outer");
  struct Case {
    std::optional<int32_t> depth;
    Texts types;
  } cases[] = {
      {std::nullopt, {"at-outer"}},
      {0, {"at-outer"}},
      {1, {"at-outer"}},
      {2, {"at-outer"}},
      {3, {"at-outer", "at-inner"}},
      {-1, {"at-outer", "at-inner", "at-deep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth.value_or(99));
    EXPECT_EQ(Types("outer", c.depth), c.types);
  }
}

// The capturing listeners of every node come before the others; each group keeps the order of
// nodes, types and registrations. The flags are the registration's.
TEST_F(EventListenerListingTest, CapturingListenersComeFirstAcrossNodes) {
  Commit("<div id=outer><span id=inner></span></div>");
  RunMain(
      "const f = () => {};"
      "outer.addEventListener('first', f);"
      "outer.addEventListener('second', () => {}, {passive: true, once: true});"
      "outer.addEventListener('first', f, true);"
      "inner.addEventListener('third', f);"
      "inner.addEventListener('fourth', f, {capture: true, passive: true});");
  Hold("outer", "outer");
  EXPECT_EQ(Types("outer", -1), (Texts{"first capture", "fourth capture passive", "first",
                                       "second passive once", "third"}));
}

// Without piercing only the listeners of the object's own world are taken, and neither frame
// documents nor shadow trees are entered; piercing takes every world and enters both.
TEST_F(EventListenerListingTest, PiercingTakesOtherWorldsFramesAndShadowTrees) {
  Commit("<div id=host></div><div id=plain></div><iframe srcdoc='<p id=inside></p>'></iframe>");
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(RunInFrame(child, "inside.addEventListener('in-frame', () => {})"), "<threw>");
  RunMain(
      "plain.addEventListener('main-world', () => {});"
      "const shadow = host.attachShadow({mode: 'open'});"
      "shadow.appendChild(document.createElement('b')).addEventListener('in-shadow', () => {});");
  ASSERT_NE(RunInIsolatedWorld(MainInProcessFrame(), 7,
                               "document.getElementById('plain')"
                               ".addEventListener('other-world', () => {})"),
            "<threw>");
  Hold("plain", "plain");
  Hold("body", "document.body");
  EXPECT_EQ(Types("plain"), (Texts{"main-world"}));
  EXPECT_EQ(Types("plain", 1, true), (Texts{"main-world", "other-world"}));
  EXPECT_EQ(Types("body", -1), (Texts{"main-world"}));
  EXPECT_EQ(Types("body", -1, true), (Texts{"in-shadow", "main-world", "other-world", "in-frame"}));
}

// Handlers, the registered objects and node ids reach the tool only when the object id names a
// group; a window never has a node id.
TEST_F(EventListenerListingTest, HandlersAndNodeIdsOnlyWithAnObjectGroup) {
  Commit("<p id=target></p>");
  RunMain(
      "var method = {handleEvent() {}};"
      "target.addEventListener('object', method);"
      "window.addEventListener('at-window', function named() {});");
  Hold("bare", "target");
  Hold("grouped", "target", "tool-group");
  Hold("window", "window", "tool-group");

  std::unique_ptr<ListenerObjects> out;
  ASSERT_TRUE(List("bare", std::nullopt, std::nullopt, &out).IsSuccess());
  ASSERT_EQ(out->size(), 1u);
  EXPECT_FALSE((*out)[0]->handler.has_value());
  EXPECT_FALSE((*out)[0]->registered_handler.has_value());
  EXPECT_FALSE((*out)[0]->backend_node_id.has_value());
  EXPECT_TRUE(session_->wrapped.empty());

  ASSERT_TRUE(List("grouped", std::nullopt, std::nullopt, &out).IsSuccess());
  ASSERT_EQ(out->size(), 1u);
  const EventListenerObject& object = *(*out)[0];
  EXPECT_EQ(RefStringToUtf8(*object.handler), R"({"wrapped":1,"group":"tool-group"})");
  EXPECT_EQ(RefStringToUtf8(*object.registered_handler), R"({"wrapped":2,"group":"tool-group"})");
  ASSERT_TRUE(object.backend_node_id.has_value());
  EXPECT_EQ(*object.backend_node_id,
            static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(ById("target"))));
  // The handler is the method the object's registration runs; the registered handler the object.
  {
    v8::HandleScope handles(isolate());
    v8::Local<v8::Context> context = MainContextOf(MainInProcessFrame());
    v8::Context::Scope in_context(context);
    ASSERT_EQ(session_->wrapped.size(), 2u);
    EXPECT_TRUE(session_->wrapped[0].Get(isolate())->StrictEquals(Run("method.handleEvent")));
    EXPECT_TRUE(session_->wrapped[1].Get(isolate())->StrictEquals(Run("method")));
  }

  ASSERT_TRUE(List("window", std::nullopt, std::nullopt, &out).IsSuccess());
  ASSERT_EQ(out->size(), 1u);
  EXPECT_EQ(RefStringToUtf8((*out)[0]->type), "at-window");
  EXPECT_TRUE((*out)[0]->handler.has_value());
  EXPECT_FALSE((*out)[0]->backend_node_id.has_value());
}

// The position is that of the function script runs for the listener, as the script engine
// counts it (from 0); a listener without such a function is left out, and finding it runs no
// page script.
TEST_F(EventListenerListingTest, PositionsAreOfTheFunctionThatRuns) {
  Commit("<p id=target></p>");
  RunMain(
      "var getterRuns = 0;\n"
      "function plain() {}\n"
      "var holder = {\n"
      "  handleEvent() {}\n"
      "};\n"
      "target.addEventListener('plain', plain);\n"
      "target.addEventListener('method', holder);\n"
      "target.addEventListener('bound', plain.bind(null, 1).bind(null, 2));\n"
      "target.addEventListener('inherited', Object.create(holder));\n"
      "target.addEventListener('no-method', {});\n"
      "target.addEventListener('getter', {get handleEvent() { getterRuns++; return plain; }});\n"
      "target.addEventListener('proxy', new Proxy({}, {get() { getterRuns++; return plain; }}));\n"
      "target.addEventListener('not-callable', {handleEvent: 5});\n");
  Hold("target", "target");
  std::unique_ptr<ListenerObjects> out;
  ASSERT_TRUE(List("target", std::nullopt, std::nullopt, &out).IsSuccess());
  struct Seen {
    std::string type;
    int32_t line;
  };
  std::vector<Seen> seen;
  for (const auto& object : *out) {
    seen.push_back({RefStringToUtf8(object->type), object->line});
    EXPECT_NE(RefStringToUtf8(object->script_id), "0");
  }
  ASSERT_EQ(seen.size(), 4u);
  const Seen expected[] = {{"plain", 1}, {"method", 3}, {"bound", 1}, {"inherited", 3}};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].type, expected[i].type);
    EXPECT_EQ(seen[i].line, expected[i].line) << seen[i].type;
  }
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "getterRuns"), "0");
}

// Event handlers set by attribute or property are listed with the listeners; an attribute's
// text is compiled to show its position.
TEST_F(EventListenerListingTest, EventHandlersAreListed) {
  Commit("<button id=b onclick='go()'>x</button>");
  RunMain("b.onkeydown = function() {}; b.addEventListener('click', () => {});");
  Hold("b", "b");
  EXPECT_EQ(Types("b"), (Texts{"click", "click", "keydown"}));
}

// An id the session cannot unwrap is answered with the session's reason and leaves the result
// alone; values that are neither nodes, targets nor windows give an empty list.
TEST_F(EventListenerListingTest, UnknownIdsAndOtherValues) {
  Commit("<p id=target></p>");
  std::unique_ptr<ListenerObjects> out;
  ResponseStatus status = List("missing", std::nullopt, std::nullopt, &out);
  EXPECT_EQ(status.code, kServerErrorCode);
  EXPECT_EQ(RefStringToUtf8(status.message), "no such object here");
  EXPECT_EQ(out, nullptr);

  RunMain("var port = new MessageChannel().port1; port.addEventListener('message', () => {});");
  Hold("number", "5");
  Hold("object", "({addEventListener() {}})");
  Hold("port", "port");
  EXPECT_TRUE(Types("number").empty());
  EXPECT_TRUE(Types("object").empty());
  EXPECT_EQ(Types("port"), (Texts{"message"}));
}

// Engine code gathers the records itself: the handler objects as registered, with the stable
// node id of the node they were found on.
TEST_F(EventListenerListingTest, GatheredRecordsCarryTheHandlersAndNodeIds) {
  Commit("<div id=outer><i id=inner></i></div>");
  RunMain(
      "var a = () => {}; var b = {handleEvent() {}};"
      "outer.addEventListener('x', a); inner.addEventListener('y', b, true);");
  v8::HandleScope handles(isolate());
  v8::Local<v8::Context> context = MainContextOf(MainInProcessFrame());
  v8::Context::Scope in_context(context);
  EventListenerRecordVector records;
  GatherEventListeners(isolate(), Run("outer"), -1, false, &records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(RefStringToUtf8(records[0].type), "x");
  EXPECT_TRUE(records[0].handler->StrictEquals(Run("a")));
  EXPECT_EQ(records[0].backend_node_id,
            static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(ById("outer"))));
  EXPECT_TRUE(records[1].capture);
  EXPECT_TRUE(records[1].handler->StrictEquals(Run("b")));
  EXPECT_EQ(records[1].backend_node_id,
            static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(ById("inner"))));
}

}  // namespace
}  // namespace engine
