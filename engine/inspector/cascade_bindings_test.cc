/*
 * Checks the JSON layer between protocol messages and a backend, comparing whole strings, so
 * member order and escaping count. Commands enter the router as text, pass through the wired
 * dispatcher to a scripted backend, and their replies are read from a recording channel. The
 * backend keeps state between calls, such as whether tracking is on and the last edits it got, so
 * the order of commands matters. The record and notifier tests go without the router: they parse
 * or serialize records directly, or send events straight to a channel.
 */
#include "engine/inspector/cascade_bindings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_readers.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

// The order is start line, start column, end line, end column, with the end column just past the
// text. "color: red;" has 11 characters, so starting at column 4 it gives (0, 4, 0, 15).
std::unique_ptr<CascadeSourceRange> Range(int32_t a, int32_t b, int32_t c, int32_t d) {
  auto range = std::make_unique<CascadeSourceRange>();
  range->start_line = a;
  range->start_column = b;
  range->end_line = c;
  range->end_column = d;
  return range;
}

// An empty list is not the same as a null one: the empty list is written as [], while a list left
// null drops its member from the reply.
template <typename T>
std::unique_ptr<std::vector<std::unique_ptr<T>>> EmptyList() {
  return std::make_unique<std::vector<std::unique_ptr<T>>>();
}

// Answers with scripted statuses: enabling fails while the node tree is "off", usage reads fail
// until tracking started.
class FakeCascadeBackend : public CascadeBackend {
 public:
  // A failure is sent at once. Otherwise the callback is stored unanswered, and the client hears
  // nothing until the test sends the success itself.
  void Enable(std::unique_ptr<EnableCallback> callback) override {
    if (!node_tree_enabled) {
      callback->SendFailure(ResponseStatus::ServerError("node tree not enabled"));
      return;
    }
    kept = std::move(callback);
  }
  // The node id picks the script: 0 fails, 1 fills the inline declaration and every list, and any
  // other id fills the matched rules alone. Results that stay null do not appear in the reply.
  ResponseStatus CollectNodeMatches(
      int32_t node_id, std::unique_ptr<CascadeDeclaration>* out_inline,
      std::unique_ptr<CascadeDeclaration>*,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleMatch>>>* out_matched,
      std::unique_ptr<std::vector<std::unique_ptr<CascadePseudoElementMatches>>>* out_pseudo,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeInheritedEntry>>>* out_inherited,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeKeyframesRule>>>* out_keyframes) override {
    // Returns before any result is set, so the reply holds just the error.
    if (node_id == 0) return ResponseStatus::ServerError("no node with that id");
    *out_matched = EmptyList<CascadeRuleMatch>();
    if (node_id == 1) {  // an element with an inline style
      // Only the two lists are set, so the declaration is written with two empty arrays and no
      // sheet id or range.
      auto inline_declaration = std::make_unique<CascadeDeclaration>();
      inline_declaration->properties = EmptyList<CascadeProperty>();
      inline_declaration->shorthand_entries = EmptyList<CascadeShorthandEntry>();
      *out_inline = std::move(inline_declaration);
      *out_pseudo = EmptyList<CascadePseudoElementMatches>();
      *out_inherited = EmptyList<CascadeInheritedEntry>();
      *out_keyframes = EmptyList<CascadeKeyframesRule>();
    }
    return ResponseStatus::Success();
  }
  ResponseStatus ReplaceSheetText(const RefString&, const RefString& text,
                                  std::optional<RefString>* out_map) override {
    // Any other text leaves the optional unset, and the reply is then an empty result without
    // sourceMapURL.
    if (RefStringToUtf8(text) == "mapped") *out_map = MakeProtocolText("a.map");
    return ResponseStatus::Success();
  }
  ResponseStatus EditDeclarationTexts(
      std::unique_ptr<std::vector<std::unique_ptr<CascadeTextEdit>>> edits,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeDeclaration>>>* out) override {
    // Keeping the edits lets a test tell whether the command arrived: the field is non-null after
    // a call, even for an empty list, and null if parameter reading stopped it.
    seen_edits = std::move(edits);
    *out = EmptyList<CascadeDeclaration>();
    return ResponseStatus::Success();
  }
  ResponseStatus SetForcedStates(int32_t, std::unique_ptr<std::vector<RefString>> states) override {
    // Kept for the same reason as the edits: a null field proves that the command was refused
    // before it reached the backend.
    seen_states = std::move(states);
    return ResponseStatus::Success();
  }
  ResponseStatus ListBackdropColors(int32_t node_id,
                                    std::unique_ptr<std::vector<RefString>>* out) override {
    // Other nodes succeed without a list, which gives {} as the result and not an empty
    // backdropColors array.
    if (node_id == 1) {
      *out = std::make_unique<std::vector<RefString>>();
      (*out)->push_back(MakeProtocolText("rgb(0, 0, 0)"));
    }
    return ResponseStatus::Success();
  }
  ResponseStatus StartRuleUsageTracking() override {
    tracking = true;
    return ResponseStatus::Success();
  }
  ResponseStatus StopRuleUsageTracking(
      std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleUsage>>>* out) override {
    // Stopping turns tracking off, so a second stop without a new start fails here too.
    if (!tracking) return ResponseStatus::ServerError("rule usage tracking is not on");
    tracking = false;
    *out = EmptyList<CascadeRuleUsage>();
    return ResponseStatus::Success();
  }
  ResponseStatus TakeRuleUsage(
      std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleUsage>>>* out) override {
    // Unlike stopping, taking leaves tracking on, so it can be repeated and a later stop still
    // succeeds.
    if (!tracking) return ResponseStatus::ServerError("rule usage tracking is not on");
    *out = EmptyList<CascadeRuleUsage>();
    // One fixed record, enough to show how offsets and flags are written: offsets 0 and 41 come
    // out as bare numbers.
    auto usage = std::make_unique<CascadeRuleUsage>();
    usage->sheet_id = MakeProtocolText("3");
    usage->start_offset = 0;
    usage->end_offset = 41;
    usage->used = true;
    (*out)->push_back(std::move(usage));
    return ResponseStatus::Success();
  }

  // Starts off, so a test must turn it on before enabling can leave a callback in kept.
  bool node_tree_enabled = false;
  bool tracking = false;
  // Owns the callback of the last successful Enable until the test answers through it.
  std::unique_ptr<EnableCallback> kept;
  std::unique_ptr<std::vector<std::unique_ptr<CascadeTextEdit>>> seen_edits;
  std::unique_ptr<std::vector<RefString>> seen_states;
};

class CascadeBindingsTest : public ::testing::Test {
 protected:
  // Wiring happens in the body, when the channel, the backend and the router are all built. The
  // dispatcher is given a pointer to the backend member, so replacing a field there changes later
  // replies.
  CascadeBindingsTest() : router_(&channel_, false) { WireCascadeDispatcher(&router_, &backend_); }

  // Demands exactly one new reply per command, so a command whose answer stays pending must be
  // dispatched directly instead. Comparing with the count from before keeps an older reply from
  // being taken for the new one.
  std::string Reply(const std::string& command) {
    size_t before = channel_.replies.size();
    router_.Dispatch(ParseJsonValueFromText(command));
    EXPECT_EQ(channel_.replies.size(), before + 1) << command;
    return channel_.replies.size() > before ? channel_.replies.back() : std::string();
  }

  RecordingChannel channel_;
  FakeCascadeBackend backend_;
  // Declared after the channel and the backend it points to, so it is destroyed before them.
  ProtocolRouter router_;
};

TEST_F(CascadeBindingsTest, EveryCommandIsRegisteredInOrder) {
  // Index 22 below is the last of these 23 entries, so adding or moving a command means updating
  // the count and the checked positions together.
  ASSERT_EQ(std::size(kCascadeCommands), 23u);
  EXPECT_STREQ(kCascadeCommands[2], "Cascade.collectNodeMatches");
  EXPECT_STREQ(kCascadeCommands[22], "Cascade.takeRuleUsage");
  // With the node tree on, enabling stores its callback and records no reply, which is why the
  // loop first checks that there is one.
  backend_.node_tree_enabled = true;
  for (const char* method : kCascadeCommands) {
    SCOPED_TRACE(method);
    // Every command is sent with empty params. Those that need parameters may answer with an
    // error, and that is fine here, since only an unknown method fails the test.
    router_.Dispatch(ParseJsonValueFromText(std::string(R"({"id":1,"method":")") + method +
                                            R"(","params":{}})"));
    if (!channel_.replies.empty()) {
      // -32601 is the JSON-RPC code for a method that was not found.
      EXPECT_EQ(channel_.replies.back().find("-32601"), std::string::npos);
    }
  }
  // Operations the fake leaves alone answer as not available.
  EXPECT_EQ(Reply(R"({"id":9,"method":"Cascade.readSheetText","params":{"sheetId":"1"}})"),
            std::string(R"({"error":{"code":-32000,"message":")") + kNotAvailableMessage +
                R"("},"id":9})");
}

// Enabling answers only through the callback; the handler reports the reply as pending either way.
TEST_F(CascadeBindingsTest, EnableAnswersThroughItsCallback) {
  // The failure is already recorded when Dispatch returns, yet the outcome is still pending,
  // because the handler does not look at what the callback did.
  EXPECT_EQ(router_.Dispatch(ParseJsonValueFromText(R"({"id":1,"method":"Cascade.enable"})")),
            DispatchOutcome::kReplyPending);
  ASSERT_EQ(channel_.replies.size(), 1u);
  EXPECT_EQ(channel_.replies[0],
            R"({"error":{"code":-32000,"message":"node tree not enabled"},"id":1})");
  backend_.node_tree_enabled = true;
  EXPECT_EQ(router_.Dispatch(ParseJsonValueFromText(R"({"id":2,"method":"Cascade.enable"})")),
            DispatchOutcome::kReplyPending);
  // Still the one reply from the failed command: the second one has not been answered yet.
  EXPECT_EQ(channel_.replies.size(), 1u);
  // The callback remembers its own request, so the late answer carries id 2.
  backend_.kept->SendSuccess();
  EXPECT_EQ(channel_.replies.back(), R"({"id":2,"result":{}})");
}

// The rows share one backend and must stay in order. Rows 8 and 9 need tracking to be off, row 10
// turns it on, row 11 reads while it is on, and row 12 stops it.
TEST_F(CascadeBindingsTest, ResultsAndStatuses) {
  struct Case {
    const char* command;
    const char* reply;
  } cases[] = {
      // An element gets every list, even empty, and only the declarations it has.
      {R"({"id":1,"method":"Cascade.collectNodeMatches","params":{"nodeId":1}})",
       R"({"id":1,"result":{"inlineDeclaration":{"properties":[],"shorthandEntries":[]},)"
       R"("matchedRules":[],"pseudoElementMatches":[],"inherited":[],"keyframesRules":[]}})"},
      // A pseudo-element node gets its matched rules only.
      {R"({"id":2,"method":"Cascade.collectNodeMatches","params":{"nodeId":2}})",
       R"({"id":2,"result":{"matchedRules":[]}})"},
      {R"({"id":3,"method":"Cascade.collectNodeMatches","params":{"nodeId":0}})",
       R"({"error":{"code":-32000,"message":"no node with that id"},"id":3})"},
      {R"({"id":4,"method":"Cascade.replaceSheetText","params":{"sheetId":"1","text":"a{}"}})",
       R"({"id":4,"result":{}})"},
      {R"({"id":5,"method":"Cascade.replaceSheetText","params":{"sheetId":"1","text":"mapped"}})",
       R"({"id":5,"result":{"sourceMapURL":"a.map"}})"},
      {R"({"id":6,"method":"Cascade.listBackdropColors","params":{"nodeId":2}})",
       R"({"id":6,"result":{}})"},
      {R"({"id":7,"method":"Cascade.listBackdropColors","params":{"nodeId":1}})",
       R"x({"id":7,"result":{"backdropColors":["rgb(0, 0, 0)"]}})x"},
      // Usage cannot be read before tracking starts; a malformed params member is not looked at.
      {R"({"id":8,"method":"Cascade.takeRuleUsage","params":[1]})",
       R"({"error":{"code":-32000,"message":"rule usage tracking is not on"},"id":8})"},
      {R"({"id":9,"method":"Cascade.stopRuleUsageTracking"})",
       R"({"error":{"code":-32000,"message":"rule usage tracking is not on"},"id":9})"},
      {R"({"id":10,"method":"Cascade.startRuleUsageTracking","params":7})",
       R"({"id":10,"result":{}})"},
      // The two usage lists carry different names; offsets are numbers.
      {R"({"id":11,"method":"Cascade.takeRuleUsage"})",
       R"({"id":11,"result":{"usageSinceLastTake":[{"sheetId":"3","startOffset":0,)"
       R"("endOffset":41,"used":true}]}})"},
      {R"({"id":12,"method":"Cascade.stopRuleUsageTracking"})",
       R"({"id":12,"result":{"ruleUsage":[]}})"},
      {R"({"id":13,"method":"Cascade.editDeclarationTexts","params":{"edits":[]}})",
       R"({"id":13,"result":{"declarations":[]}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Reply(c.command), c.reply);
  }
  // The last row sent an empty array, which has to arrive as an existing list with no elements and
  // not as null.
  ASSERT_NE(backend_.seen_edits, nullptr);
  EXPECT_TRUE(backend_.seen_edits->empty());
}

// A bad parameter is answered with -32602 and a data text that gives the path of each problem.
// Path parts are joined by dots and list indexes count from 0, so edits.1 is the second edit. An
// absent member is reported like one of the wrong type, as with endColumn. Several problems are
// joined by "; ", as when sheetId is a number and location is absent.
TEST_F(CascadeBindingsTest, ParameterErrors) {
  struct Case {
    const char* command;
    // A std::string because each row joins a path with a message constant at run time.
    std::string data;
  } cases[] = {
      {R"({"id":1,"method":"Cascade.collectNodeMatches","params":{"nodeId":1.5}})",
       std::string("nodeId: ") + kIntegerExpected},
      {R"({"id":1,"method":"Cascade.listNodeComputedValues","params":{"nodeId":"1"}})",
       std::string("nodeId: ") + kIntegerExpected},
      {R"({"id":1,"method":"Cascade.setForcedStates","params":{"nodeId":1,)"
       R"("forcedStates":["hover",2]}})",
       std::string("forcedStates.1: ") + kStringExpected},
      {R"({"id":1,"method":"Cascade.editRuleSelectors","params":{"sheetId":"1",)"
       R"("range":{"startLine":0.5,"startColumn":0,"endLine":0,"endColumn":1},)"
       R"("selectorText":"a"}})",
       std::string("range.startLine: ") + kIntegerExpected},
      // A list element's error names the list, the index and the member.
      {R"({"id":1,"method":"Cascade.editDeclarationTexts","params":{"edits":[)"
       R"({"sheetId":"1","range":{"startLine":0,"startColumn":0,"endLine":0,"endColumn":1},)"
       R"("text":""},{"sheetId":"1","range":{"startLine":0,"startColumn":0,"endLine":0},)"
       R"("text":"x"}]}})",
       std::string("edits.1.range.endColumn: ") + kIntegerExpected},
      {R"({"id":1,"method":"Cascade.insertRule","params":{"sheetId":1,"ruleText":"a{}"}})",
       std::string("sheetId: ") + kStringExpected + "; location: " + kObjectExpected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // All rows use id 1, so the data text is the only part of the expected reply that differs.
    EXPECT_EQ(Reply(c.command), std::string(R"({"error":{"code":-32602,"message":")") +
                                    kInvalidParamsMessage + R"(","data":")" + c.data +
                                    R"("},"id":1})");
  }
  // Both fields would be set if a call had reached the backend, so null shows that the edits and
  // the forced states were refused while their parameters were read.
  EXPECT_EQ(backend_.seen_edits, nullptr);
  EXPECT_EQ(backend_.seen_states, nullptr);
}

// An error inside a nested record makes the whole outer record null, and its path gains the name
// of the member that holds it.
TEST(CascadeRecordsTest, RangeReaderReportsOneErrorUnderItsPath) {
  ProtocolErrorCollector errors;
  auto value = ParseJsonValueFromText(R"({"sheetId":"2","range":{"startLine":0,"startColumn":0,)"
                                      R"("endLine":1},"text":"color: red"})");
  EXPECT_EQ(CascadeTextEdit::Parse(value.get(), &errors), nullptr);
  // Only the absent endColumn counts: the edit adds no second error for the range that could not
  // be read.
  EXPECT_EQ(errors.errors().size(), 1u);
  EXPECT_EQ(RefStringToUtf8(errors.JoinedErrors()),
            std::string("range.endColumn: ") + kIntegerExpected);
  // A value held as a number is refused even when it is whole (the wire reader makes whole
  // numbers integers; records built in the engine need not).
  ProtocolObject range;
  // The other three members are valid integers, so the error can come only from this one.
  range.Put("startLine", MakeProtocolDouble(3.0));
  range.Put("startColumn", MakeProtocolInteger(0));
  range.Put("endLine", MakeProtocolInteger(0));
  range.Put("endColumn", MakeProtocolInteger(1));
  ProtocolErrorCollector range_errors;
  // The range is parsed on its own here, so the path is plain startLine without the "range." in
  // front.
  EXPECT_EQ(CascadeSourceRange::Parse(&range, &range_errors), nullptr);
  EXPECT_EQ(RefStringToUtf8(range_errors.JoinedErrors()),
            std::string("startLine: ") + kIntegerExpected);
}

// Members without a value are left out of the JSON. The property added without text therefore
// shows only name, value and implicit, and "parsed" appears only for the rejected one, where it is
// false.
TEST(CascadeRecordsTest, PropertyMembersFollowTheirSource) {
  // From source text, parsed, enabled and not important.
  CascadeProperty ranged;
  ranged.name = MakeProtocolText("color");
  ranged.value = MakeProtocolText("red");
  ranged.implicit = false;
  ranged.text = MakeProtocolText("color: red;");
  ranged.disabled = false;
  // The 11 characters of "color: red;" starting at column 4 end at column 15.
  ranged.range = Range(0, 4, 0, 15);
  // Added by the declaration object without text, implicit.
  CascadeProperty added;
  added.name = MakeProtocolText("margin-top");
  added.value = MakeProtocolText("0px");
  added.implicit = true;
  // Rejected by the parser.
  CascadeProperty rejected;
  rejected.name = MakeProtocolText("colr");
  rejected.value = MakeProtocolText("red");
  rejected.implicit = false;
  rejected.text = MakeProtocolText("colr: red;");
  // Set only here: the other two properties leave it alone, and their expected texts have no such
  // member.
  rejected.parsed = false;
  rejected.disabled = false;
  rejected.range = Range(1, 0, 1, 10);
  struct Case {
    const CascadeProperty* property;
    const char* text;
  } cases[] = {
      {&ranged, R"({"name":"color","value":"red","implicit":false,"text":"color: red;",)"
                R"("disabled":false,"range":{"startLine":0,"startColumn":4,"endLine":0,)"
                R"("endColumn":15}})"},
      {&added, R"({"name":"margin-top","value":"0px","implicit":true})"},
      {&rejected, R"({"name":"colr","value":"red","implicit":false,"text":"colr: red;",)"
                  R"("parsed":false,"disabled":false,"range":{"startLine":1,"startColumn":0,)"
                  R"("endLine":1,"endColumn":10}})"},
  };
  // There are two ways to JSON, writing the record directly or building an object first and
  // writing that. Both must give the same text, so a member added to one has to be added to the
  // other at the same place.
  for (const Case& c : cases) {
    EXPECT_EQ(RefStringToUtf8(c.property->ToJsonText()), c.text);
    EXPECT_EQ(RefStringToUtf8(c.property->ToObject()->ToJsonText()), c.text);
  }
}

// Shows what a header writes by default. Empty strings are kept, as in "frameId":"", and so are
// false flags and zero numbers, but ownerNode is left out because it was never set.
TEST(CascadeRecordsTest, HeaderOfAnOwnerlessEmptySheet) {
  CascadeSheetHeader header;
  header.sheet_id = MakeProtocolText("1");
  header.frame_id = MakeProtocolText("");
  header.source_url = MakeProtocolText("");
  header.origin = MakeProtocolText("injected");
  header.title = MakeProtocolText("");
  // Start line and column are numbers here, integers in a range; both write whole values bare.
  EXPECT_EQ(RefStringToUtf8(header.ToJsonText()),
            R"({"sheetId":"1","frameId":"","sourceURL":"","origin":"injected","title":"",)"
            R"("disabled":false,"isInline":false,"startLine":0,"startColumn":0,"length":0})");
  EXPECT_EQ(RefStringToUtf8(header.ToJsonText()), RefStringToUtf8(header.ToObject()->ToJsonText()));
}

TEST(CascadeRecordsTest, SelectorListWithoutSourceDataHasTextOnly) {
  CascadeSelectorList list;
  list.selectors = EmptyList<CascadeTextSpan>();
  for (const char* text : {"a", ".b > c"}) {
    auto span = std::make_unique<CascadeTextSpan>();
    span->text = MakeProtocolText(text);
    // The list owns its spans, so each one is moved in.
    list.selectors->push_back(std::move(span));
  }
  list.text = MakeProtocolText("a, .b > c");
  EXPECT_EQ(RefStringToUtf8(list.ToJsonText()),
            R"({"selectors":[{"text":"a"},{"text":".b \u003E c"}],"text":"a, .b \u003E c"})");
}

// Each notifier call sends one message at once, so the recorded notifications stand in call order,
// from index 0 to 4. Signals without data still carry an empty params object.
TEST(CascadeNotifierTest, EventsCarryTheirRecords) {
  RecordingChannel channel;
  CascadeNotifier notifier(&channel);
  auto header = std::make_unique<CascadeSheetHeader>();
  header->sheet_id = MakeProtocolText("4");
  header->frame_id = MakeProtocolText("1.1");
  header->source_url = MakeProtocolText("");
  header->origin = MakeProtocolText("regular");
  header->title = MakeProtocolText("");
  // Once set, ownerNode appears between title and disabled, unlike in the header of the ownerless
  // sheet.
  header->owner_node = 6;
  header->length = 12;
  // The header is handed over here and must not be used afterwards.
  notifier.SheetAdded(std::move(header));
  notifier.SheetRemoved(MakeProtocolText("4"));
  notifier.SheetChanged(MakeProtocolText("5"));
  notifier.FirstChangeSignal();
  notifier.SecondChangeSignal();
  ASSERT_EQ(channel.notifications.size(), 5u);
  EXPECT_EQ(channel.notifications[0],
            R"({"method":"Cascade.sheetAdded","params":{"header":{"sheetId":"4",)"
            R"("frameId":"1.1","sourceURL":"","origin":"regular","title":"","ownerNode":6,)"
            R"("disabled":false,"isInline":false,"startLine":0,"startColumn":0,"length":12}}})");
  EXPECT_EQ(channel.notifications[1],
            R"({"method":"Cascade.sheetRemoved","params":{"sheetId":"4"}})");
  EXPECT_EQ(channel.notifications[2],
            R"({"method":"Cascade.sheetChanged","params":{"sheetId":"5"}})");
  EXPECT_EQ(channel.notifications[3], R"({"method":"Cascade.firstChangeSignal","params":{}})");
  EXPECT_EQ(channel.notifications[4], R"({"method":"Cascade.secondChangeSignal","params":{}})");
  // Without a channel the header given is simply destroyed.
  CascadeNotifier silent(nullptr);
  // There is no output to compare: the check is that the call returns without touching the null
  // channel.
  silent.SheetAdded(std::make_unique<CascadeSheetHeader>());
}

}  // namespace
}  // namespace engine
