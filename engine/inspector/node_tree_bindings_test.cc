/*
 * Drives the NodeTree bindings from JSON text to JSON text: a command is parsed, routed through a
 * ProtocolRouter to a fake backend, and the reply is read back from a recording channel. The fake
 * keeps the arguments it was given, so a test can check the decoded parameters as well as the
 * encoded result. The record and notifier tests at the end need no router and call those classes
 * directly. Expectations are mostly whole JSON strings, so member order, null handling and
 * escaping are all held fixed here.
 */
#include "engine/inspector/node_tree_bindings.h"

#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <string>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

// Serves a few operations; every other one answers as the generated default does.
class FakeNodeTreeBackend : public NodeTreeBackend {
 public:
  // Counts first, then runs the hook while the dispatcher's call is still on the stack. That lets
  // a test rewire the domain in mid-command and still see that the operation ran.
  ResponseStatus Enable() override {
    ++enables;
    if (on_enable) on_enable();
    return ResponseStatus::Success();
  }
  // Answers with the same two-level tree whatever the arguments are. The root has children but no
  // parent or attributes, and the child has the reverse, so one reply shows optional members both
  // present and left out.
  ResponseStatus GetRootNode(std::optional<int32_t> depth, std::optional<bool> pierce,
                             std::unique_ptr<NodeTreeNodeRecord>* out_root) override {
    // Plain assignment lets an absent parameter clear what an earlier command left, which the
    // has_value checks after a second command depend on.
    seen_depth = depth;
    seen_pierce = pierce;
    auto root = std::make_unique<NodeTreeNodeRecord>();
    root->node_id = 1;
    root->backend_node_id = 5;
    root->node_type = 9;
    root->node_name = MakeProtocolText("#document");
    root->local_name = MakeProtocolText("");
    root->node_value = MakeProtocolText("");
    root->child_node_count = 1;
    root->children = std::make_unique<std::vector<std::unique_ptr<NodeTreeNodeRecord>>>();
    // The child sets no backend id, type, local name or value. These are required members, so the
    // reply still writes them, as 0 or an empty string.
    auto child = std::make_unique<NodeTreeNodeRecord>();
    child->node_id = 2;
    child->parent_id = 1;
    child->node_name = MakeProtocolText("HTML");
    // The list is flat, with a name followed by its value, so these two entries make one
    // attribute.
    child->attributes = std::make_unique<std::vector<RefString>>();
    child->attributes->push_back(MakeProtocolText("lang"));
    child->attributes->push_back(MakeProtocolText("en"));
    root->children->push_back(std::move(child));
    *out_root = std::move(root);
    return ResponseStatus::Success();
  }
  // Hands back an empty vector rather than null, which the reply shows as "nodes":[].
  ResponseStatus ListAllNodes(
      std::optional<int32_t> depth, std::optional<bool> pierce,
      std::unique_ptr<std::vector<std::unique_ptr<NodeTreeNodeRecord>>>* out_nodes) override {
    seen_depth = depth;
    seen_pierce = pierce;
    *out_nodes = std::make_unique<std::vector<std::unique_ptr<NodeTreeNodeRecord>>>();
    return ResponseStatus::Success();
  }
  // Reads quad without a null check, so it relies on the bindings refusing a command whose quad is
  // missing or malformed. The colour is moved into the fake to outlive the call; the unnamed last
  // argument is dropped.
  ResponseStatus HighlightQuadrilateral(std::unique_ptr<std::vector<double>> quad,
                                        std::unique_ptr<NodeTreeComponentRecord> color,
                                        std::unique_ptr<NodeTreeComponentRecord>) override {
    seen_quad = *quad;
    seen_color = std::move(color);
    return ResponseStatus::Success();
  }
  // Keeps the config it is given. As long as no call has got this far the field stays null, which
  // ParameterErrors uses to show that bad input never reached the backend.
  ResponseStatus SetPickMode(const RefString&,
                             std::unique_ptr<NodeTreeHighlightRecord> config) override {
    seen_config = std::move(config);
    return ResponseStatus::Success();
  }
  // The result is JSON text, not a plain string: the reply must carry it as an object, without
  // quotes around it.
  ResponseStatus ScriptObjectForNode(int32_t, std::optional<RefString>,
                                     RefString* out_object) override {
    *out_object = MakeProtocolText(R"({"type":"object","objectId":"7"})");
    return ResponseStatus::Success();
  }

  int enables = 0;
  // Empty by default, in which case Enable skips it.
  std::function<void()> on_enable;
  std::optional<int32_t> seen_depth;
  std::optional<bool> seen_pierce;
  std::vector<double> seen_quad;
  std::unique_ptr<NodeTreeComponentRecord> seen_color;
  std::unique_ptr<NodeTreeHighlightRecord> seen_config;
};

// Wires a fresh channel, backend and router for each test, so counts and recorded arguments start
// clean every time.
class NodeTreeBindingsTest : public ::testing::Test {
 protected:
  // The false turns fall-through off, so an unknown method gets an error reply instead of silence.
  NodeTreeBindingsTest() : router_(&channel_, false) {
    WireNodeTreeDispatcher(&router_, &backend_);
  }

  // The one reply a command got.
  std::string Reply(const std::string& command) {
    // Comparing the count before and after makes a silent command fail here and return an empty
    // string, rather than pass off an older reply as its own.
    size_t before = channel_.replies.size();
    router_.Dispatch(ParseJsonValueFromText(command));
    EXPECT_EQ(channel_.replies.size(), before + 1) << command;
    return channel_.replies.size() > before ? channel_.replies.back() : std::string();
  }

  // Order matters: the router is given pointers to the channel and the backend, so it is declared
  // last, built after them and destroyed before them.
  RecordingChannel channel_;
  FakeNodeTreeBackend backend_;
  ProtocolRouter router_;
};

// Every command is registered: each either runs (the fake's and the default operations) or, when
// it has required parameters, names them; none is unknown.
TEST_F(NodeTreeBindingsTest, EveryCommandIsDispatched) {
  // Pins the size of the command table, so adding or removing a command means changing this number
  // too.
  EXPECT_EQ(std::size(kNodeTreeCommands), 42u);
  int id = 0;
  for (const char* method : kNodeTreeCommands) {
    SCOPED_TRACE(method);
    // The command has no params member at all. One with required parameters therefore stops at the
    // parameter check, while the others go on to the backend.
    std::string reply =
        Reply("{\"id\":" + std::to_string(++id) + ",\"method\":\"" + method + "\"}");
    // -32601 is the JSON-RPC code for an unknown method. A result or any other error code is
    // accepted, since each of them proves that the name was found.
    EXPECT_EQ(reply.find("-32601"), std::string::npos) << reply;
  }
  // The fake does not override undoEdit, so this is the inherited default's answer: a server
  // error, -32000, with the fixed text.
  EXPECT_EQ(Reply(R"({"id":1,"method":"NodeTree.undoEdit"})"),
            std::string(R"({"error":{"code":-32000,"message":")") + kNotAvailableMessage +
                R"("},"id":1})");
  EXPECT_EQ(Reply(R"({"id":2,"method":"NodeTree.noSuchCommand"})"),
            std::string(R"({"error":{"code":-32601,"message":")") + kMethodNotFoundPrefix +
                "NodeTree.noSuchCommand" + kMethodNotFoundSuffix + R"("},"id":2})");
}

// Each bad value is named by its path, with dots between the steps: quad.1 is the element at index
// 1 of quad, and color.b is the member b missing from color. Several errors are joined by "; ".
TEST_F(NodeTreeBindingsTest, ParameterErrors) {
  // A case holds only the text of the reply's data member, since the code, message and id are the
  // same for all of them. Every command must therefore use id 1.
  struct Case {
    const char* command;
    std::string data;
  } cases[] = {
      // Missing or non-object params name every required parameter, in order.
      {R"({"id":1,"method":"NodeTree.highlightRectangle"})",
       std::string("x: ") + kIntegerExpected + "; y: " + kIntegerExpected +
           "; width: " + kIntegerExpected + "; height: " + kIntegerExpected},
      {R"({"id":1,"method":"NodeTree.setAttribute","params":[1]})",
       std::string("nodeId: ") + kIntegerExpected + "; name: " + kStringExpected +
           "; value: " + kStringExpected},
      // Two bad parameters given: both are named, in table order, and the good ones not.
      {R"({"id":1,"method":"NodeTree.highlightRectangle",)"
       R"("params":{"height":2,"width":1.5,"y":3,"x":"1"}})",
       std::string("x: ") + kIntegerExpected + "; width: " + kIntegerExpected},
      // JSON null for an optional parameter is an error of its kind.
      {R"({"id":1,"method":"NodeTree.getRootNode","params":{"depth":null}})",
       std::string("depth: ") + kIntegerExpected},
      {R"({"id":1,"method":"NodeTree.deleteNode","params":{"nodeId":1.5}})",
       std::string("nodeId: ") + kIntegerExpected},
      {R"({"id":1,"method":"NodeTree.deleteNode","params":{"nodeId":"1"}})",
       std::string("nodeId: ") + kIntegerExpected},
      {R"({"id":1,"method":"NodeTree.highlightQuadrilateral","params":{"quad":[1,"a"]}})",
       std::string("quad.1: ") + kDoubleExpected},
      {R"({"id":1,"method":"NodeTree.highlightQuadrilateral",)"
       R"("params":{"quad":[],"color":{"r":1,"g":2}}})",
       std::string("color.b: ") + kIntegerExpected},
      {R"({"id":1,"method":"NodeTree.setPickMode","params":{"mode":"x","highlightConfig":[]}})",
       std::string("highlightConfig: ") + kObjectExpected},
      {R"({"id":1,"method":"NodeTree.setPickMode",)"
       R"("params":{"mode":"x","highlightConfig":{"paddingColor":"red"}}})",
       std::string("highlightConfig.paddingColor: ") + kObjectExpected},
  };
  // The whole reply is compared, so an extra or reordered error fails the case as surely as a
  // missing one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Reply(c.command), std::string(R"({"error":{"code":-32602,"message":")") +
                                    kInvalidParamsMessage + R"(","data":")" + c.data +
                                    R"("},"id":1})");
  }
  // Both setPickMode cases have a valid mode and a bad highlightConfig. The operation must not run
  // with a config that was only partly read.
  EXPECT_EQ(backend_.seen_config, nullptr);
}

// Params that are not an object count as absent. That is an error only for a command with required
// parameters, so the string "x" does no harm here.
TEST_F(NodeTreeBindingsTest, OptionalParametersAndResults) {
  // All parameters absent: the operation runs with none of them.
  std::string reply = Reply(R"({"id":3,"method":"NodeTree.getRootNode","params":"x"})");
  EXPECT_FALSE(backend_.seen_depth.has_value());
  EXPECT_FALSE(backend_.seen_pierce.has_value());
  // Required members first in record order; optional ones only when present, at every level.
  EXPECT_EQ(reply,
            R"({"id":3,"result":{"root":{"nodeId":1,"backendNodeId":5,"nodeType":9,)"
            R"("nodeName":"#document","localName":"","nodeValue":"","childNodeCount":1,)"
            R"("children":[{"nodeId":2,"parentId":1,"backendNodeId":0,"nodeType":0,)"
            R"("nodeName":"HTML","localName":"","nodeValue":"","attributes":["lang","en"]}]}}})");
  // Sets both values so that the loop below can show them being cleared again.
  Reply(R"({"id":4,"method":"NodeTree.getRootNode","params":{"depth":-1,"pierce":true}})");
  // An empty optional never equals a value, so this checks presence and value at once.
  EXPECT_EQ(backend_.seen_depth, -1);
  EXPECT_EQ(backend_.seen_pierce, true);
  // So does the other command with only optional parameters, whatever stands for its params.
  for (const char* params : {"", R"(,"params":[2])", R"(,"params":"x")"}) {
    // Each fragment brings its own leading comma, and the empty one gives a command without
    // params.
    EXPECT_EQ(Reply(std::string(R"({"id":4,"method":"NodeTree.listAllNodes")") + params + "}"),
              R"({"id":4,"result":{"nodes":[]}})")
        << params;
    EXPECT_FALSE(backend_.seen_depth.has_value());
    EXPECT_FALSE(backend_.seen_pierce.has_value());
  }
  // Parameters sent to a command without any are ignored.
  EXPECT_EQ(Reply(R"({"id":5,"method":"NodeTree.enable","params":[1]})"),
            R"({"id":5,"result":{}})");
  // This test sends enable once, so the count also shows that the array in params did not stop the
  // operation.
  EXPECT_EQ(backend_.enables, 1);
  // JSON text results are embedded as they stand.
  EXPECT_EQ(Reply(R"({"id":6,"method":"NodeTree.scriptObjectForNode","params":{"nodeId":2}})"),
            R"({"id":6,"result":{"object":{"type":"object","objectId":"7"}}})");
}

// Nested objects become records the backend owns. An optional member that is missing stays unset
// in the record and is left out when the record is written again.
TEST_F(NodeTreeBindingsTest, RecordsReadFromParameters) {
  Reply(R"({"id":1,"method":"NodeTree.highlightQuadrilateral",)"
        R"("params":{"quad":[1,2.5],"color":{"r":1,"g":2,"b":3,"a":1}}})");
  // The JSON integer 1 is accepted where a double is expected.
  EXPECT_EQ(backend_.seen_quad, (std::vector<double>{1.0, 2.5}));
  ASSERT_NE(backend_.seen_color, nullptr);
  EXPECT_EQ(backend_.seen_color->a, 1.0);
  EXPECT_EQ(RefStringToUtf8(backend_.seen_color->ToJsonText()), R"({"r":1,"g":2,"b":3,"a":1})");
  // Once reset, the member disappears from the text; it is not written as null or as a default.
  backend_.seen_color->a.reset();
  EXPECT_EQ(RefStringToUtf8(backend_.seen_color->ToJsonText()), R"({"r":1,"g":2,"b":3})");
  Reply(R"({"id":2,"method":"NodeTree.setPickMode","params":{"mode":"x","highlightConfig":{}}})");
  // An empty object still gives a record, one with nothing set. The assertion stops the test
  // before the next line would dereference null.
  ASSERT_NE(backend_.seen_config, nullptr);
  EXPECT_EQ(RefStringToUtf8(backend_.seen_config->ToJsonText()), "{}");
}

// A router that lets unknown methods fall through answers nothing for one of this domain's names.
TEST(NodeTreeFallThroughTest, UnknownCommandFallsThroughSilently) {
  // Builds its own objects because the fixture's router has fall-through off.
  RecordingChannel channel;
  FakeNodeTreeBackend backend;
  ProtocolRouter router(&channel, /*fall_through=*/true);
  WireNodeTreeDispatcher(&router, &backend);
  EXPECT_EQ(router.Dispatch(ParseJsonValueFromText(R"({"id":1,"method":"NodeTree.noSuch"})")),
            DispatchOutcome::kFallThrough);
  EXPECT_TRUE(channel.replies.empty());
  EXPECT_TRUE(channel.notifications.empty());
  // Fall-through affects only names the domain does not know; a known command is still run and
  // reported as a success.
  EXPECT_EQ(router.Dispatch(ParseJsonValueFromText(R"({"id":2,"method":"NodeTree.enable"})")),
            DispatchOutcome::kSuccess);
  EXPECT_EQ(backend.enables, 1);
}

// A backend operation that rewires the domain destroys the dispatcher running the command.
TEST_F(NodeTreeBindingsTest, DispatcherDestroyedDuringTheCallSendsNothing) {
  backend_.on_enable = [this] { WireNodeTreeDispatcher(&router_, &backend_); };
  // Calls Dispatch directly, because Reply would fail on a command that sends no reply.
  router_.Dispatch(ParseJsonValueFromText(R"({"id":1,"method":"NodeTree.enable"})"));
  // The operation itself ran to its end; only its reply is lost with the old dispatcher.
  EXPECT_EQ(backend_.enables, 1);
  EXPECT_TRUE(channel_.replies.empty());
  // The second dispatcher serves the next command.
  backend_.on_enable = nullptr;
  // With the hook still set, this command would rewire the domain again and get no reply either.
  EXPECT_EQ(Reply(R"({"id":2,"method":"NodeTree.enable"})"), R"({"id":2,"result":{}})");
}

// Records write their text directly; it must be the text of the object ToObject builds.
TEST(NodeTreeRecordsTest, DirectTextEqualsTheObjectsText) {
  NodeTreeBoxModelRecord model;
  // JSON has no NaN, so the third number must come out as null while its neighbours keep their
  // places.
  model.content = std::make_unique<std::vector<double>>(std::vector<double>{0, 0.5, NAN, -2});
  // An empty vector is written as [], unlike the unset border and margin, which are written as
  // null.
  model.padding = std::make_unique<std::vector<double>>();
  model.width = 10;
  model.shape_outside = std::make_unique<NodeTreeBoxShapeRecord>();
  model.shape_outside->bounds = std::make_unique<std::vector<double>>();
  model.shape_outside->shape = std::make_unique<std::vector<std::unique_ptr<ProtocolValue>>>();
  model.shape_outside->shape->push_back(ParseJsonValueFromText(R"({"k":["M",1.5]})"));
  // A default ProtocolValue is JSON null, and it must keep its slot in the array.
  model.shape_outside->shape->push_back(std::make_unique<ProtocolValue>());
  // border, margin and marginShape stay unset: written as null both ways.
  EXPECT_EQ(RefStringToUtf8(model.ToJsonText()), RefStringToUtf8(model.ToObject()->ToJsonText()));
  // The comparison above would also hold if both writers were wrong in the same way, so the text
  // itself is fixed here.
  EXPECT_EQ(RefStringToUtf8(model.ToJsonText()),
            R"({"content":[0,0.5,null,-2],"padding":[],"border":null,"margin":null,"width":10,)"
            R"("height":0,"shapeOutside":{"bounds":[],"shape":[{"k":["M",1.5]},null],)"
            R"("marginShape":null}})");
  // Unlike the box model's unset members, those of this record are left out of the text
  // altogether.
  NodeTreeHighlightRecord highlight;
  // A member set to false is still set: it must be written, not taken for absent.
  highlight.show_info = false;
  highlight.border_color = std::make_unique<NodeTreeComponentRecord>();
  highlight.border_color->a = 0.25;
  highlight.selector_list = MakeProtocolText("a > \"b\"");
  EXPECT_EQ(RefStringToUtf8(highlight.ToJsonText()),
            RefStringToUtf8(highlight.ToObject()->ToJsonText()));
  EXPECT_EQ(RefStringToUtf8(highlight.ToJsonText()),
            R"({"showInfo":false,"borderColor":{"r":0,"g":0,"b":0,"a":0.25},)"
            R"("selectorList":"a \u003E \"b\""})");
}

TEST(NodeTreeNotifierTest, Notifications) {
  RecordingChannel channel;
  NodeTreeNotifier notifier(&channel);
  notifier.DocumentUpdated();
  auto nodes = std::make_unique<std::vector<std::unique_ptr<NodeTreeNodeRecord>>>();
  notifier.SetChildren(4, std::move(nodes));
  notifier.AttributeChanged(2, MakeProtocolText("id"), MakeProtocolText("<a>"));
  // Stops here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(channel.notifications.size(), 3u);
  EXPECT_EQ(channel.notifications[0], R"({"method":"NodeTree.documentUpdated","params":{}})");
  EXPECT_EQ(channel.notifications[1],
            R"({"method":"NodeTree.setChildren","params":{"parentId":4,"nodes":[]}})");
  EXPECT_EQ(channel.notifications[2], R"({"method":"NodeTree.attributeChanged","params":)"
                                      R"({"nodeId":2,"name":"id","value":"\u003Ca\u003E"}})");
  // A first child is inserted after node 0; members come in the table's order.
  auto inserted = std::make_unique<NodeTreeNodeRecord>();
  // Only the required strings and the id are set, so the expected node has no parentId, attributes
  // or children.
  inserted->node_id = 9;
  inserted->node_name = MakeProtocolText("I");
  inserted->local_name = MakeProtocolText("i");
  inserted->node_value = MakeProtocolText("");
  notifier.ChildInserted(4, 0, std::move(inserted));
  EXPECT_EQ(channel.notifications.back(),
            R"({"method":"NodeTree.childInserted","params":{"parentNodeId":4,"previousNodeId":0,)"
            R"("node":{"nodeId":9,"backendNodeId":0,"nodeType":0,"nodeName":"I","localName":"i",)"
            R"("nodeValue":""}}})");
}

// Without a channel every notification is dropped, with what it owns (the address checker's leak
// report catches a record or vector kept alive).
TEST(NodeTreeNotifierTest, NullChannelDropsWhatItWasGiven) {
  // Builds a new node on each call, because the notifier takes ownership of what it is given. The
  // node has a child, so dropping it must free a nested record as well.
  auto record = [] {
    auto node = std::make_unique<NodeTreeNodeRecord>();
    node->node_name = MakeProtocolText("DIV");
    node->children = std::make_unique<std::vector<std::unique_ptr<NodeTreeNodeRecord>>>();
    node->children->push_back(std::make_unique<NodeTreeNodeRecord>());
    return node;
  };
  // Nothing is asserted from here on: the test passes by getting through each call with no channel
  // and leaving nothing allocated.
  NodeTreeNotifier silent(nullptr);
  auto nodes = std::make_unique<std::vector<std::unique_ptr<NodeTreeNodeRecord>>>();
  nodes->push_back(record());
  silent.SetChildren(1, std::move(nodes));
  silent.InlineStylesInvalidated(
      std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{1, 2}));
  silent.ChildInserted(1, 0, record());
  silent.ShadowRootAdded(1, record());
  silent.PseudoElementAdded(1, record());
  auto distributed = std::make_unique<std::vector<std::unique_ptr<NodeTreeStableNodeRecord>>>();
  distributed->push_back(std::make_unique<NodeTreeStableNodeRecord>());
  silent.DistributionChanged(1, std::move(distributed));
  silent.NodeIndicated(1);
}

}  // namespace
}  // namespace engine
