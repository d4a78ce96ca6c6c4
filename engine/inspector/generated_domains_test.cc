// The generated bindings of the domains whose agents live outside this folder (breakpoints, input
// injection, compositing layers, message logs, object counters) or outside the engine (the two
// auxiliary domains): each command over a recording backend, which keeps one line per call, so
// that what reaches the backend (or that nothing does) is checked beside the reply.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/auxiliary_control_bindings.h"
#include "engine/inspector/auxiliary_toggles_bindings.h"
#include "engine/inspector/compositing_layer_bindings.h"
#include "engine/inspector/dom_breakpoint_bindings.h"
#include "engine/inspector/input_injection_bindings.h"
#include "engine/inspector/message_log_bindings.h"
#include "engine/inspector/object_counters_bindings.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

// Uses the stream's default format, which drops trailing zeros: 2.5 gives "2.5" and 50.0 gives
// "50", where std::to_string would give "50.000000". A number sent as an integer therefore reads
// in the call line just as it was sent.
std::string Num(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
std::string Utf8Of(const RefString& text) { return RefStringToUtf8(text); }
// An absent value prints as "-", which keeps it apart from a set 0, false or empty text. A set
// text of "-" would look the same as an absent one; no case here sends that.
std::string Opt(const std::optional<RefString>& v) { return v ? Utf8Of(*v) : "-"; }
std::string Opt(const std::optional<int32_t>& v) { return v ? std::to_string(*v) : "-"; }
std::string Opt(const std::optional<double>& v) { return v ? Num(*v) : "-"; }
std::string Opt(const std::optional<bool>& v) { return v ? (*v ? "true" : "false") : "-"; }
std::string Flag(bool v) { return v ? "true" : "false"; }
// Prints x, y, width and height joined by commas without spaces, as "1,2,30,40", so that a
// rectangle stays one word of the call line. Null, meaning no rectangle was given, prints as "-".
std::string Rect(const NodeTreeRectangle* r) {
  return r == nullptr ? "-"
                      : Num(r->x) + "," + Num(r->y) + "," + Num(r->width) + "," + Num(r->height);
}

// Every backend of these tests: its calls, and the status its next call answers.
class Recorder {
 public:
  // The line is kept before the status is returned, so a call that is made to fail or to decline
  // is recorded like one that succeeds.
  ResponseStatus Record(std::string line) {
    calls.push_back(std::move(line));
    return status;
  }
  std::vector<std::string> calls;
  // Stays as set for all later calls, not just the next one, until a test assigns it again. The
  // tests that change it do so after their successful cases.
  ResponseStatus status = ResponseStatus::Success();
};

// As in the other recorders, the first base is what the dispatcher calls and the second is what
// Check reads. A call line is the method's name and its arguments parted by single spaces, so an
// empty text leaves a trailing space, as in "RemoveRequestBreakpoint ".
class BreakpointRecorder final : public DomBreakpointBackend, public Recorder {
 public:
  ResponseStatus SetNodeBreakpoint(int32_t node_id, const RefString& type) override {
    return Record("SetNodeBreakpoint " + std::to_string(node_id) + " " + Utf8Of(type));
  }
  ResponseStatus RemoveNodeBreakpoint(int32_t node_id, const RefString& type) override {
    return Record("RemoveNodeBreakpoint " + std::to_string(node_id) + " " + Utf8Of(type));
  }
  // The target is optional: without it the line ends in "-", and a target of "*" is recorded as it
  // came, with no special meaning at this level.
  ResponseStatus SetListenerBreakpoint(const RefString& name,
                                       std::optional<RefString> target) override {
    return Record("SetListenerBreakpoint " + Utf8Of(name) + " " + Opt(target));
  }
  ResponseStatus RemoveListenerBreakpoint(const RefString& name,
                                          std::optional<RefString> target) override {
    return Record("RemoveListenerBreakpoint " + Utf8Of(name) + " " + Opt(target));
  }
  ResponseStatus SetProbeBreakpoint(const RefString& name) override {
    return Record("SetProbeBreakpoint " + Utf8Of(name));
  }
  ResponseStatus RemoveProbeBreakpoint(const RefString& name) override {
    return Record("RemoveProbeBreakpoint " + Utf8Of(name));
  }
  ResponseStatus SetRequestBreakpoint(const RefString& url) override {
    return Record("SetRequestBreakpoint " + Utf8Of(url));
  }
  ResponseStatus RemoveRequestBreakpoint(const RefString& url) override {
    return Record("RemoveRequestBreakpoint " + Utf8Of(url));
  }
  ResponseStatus ListEventListeners(
      const RefString& object_id, std::optional<int32_t> depth, std::optional<bool> pierce,
      std::unique_ptr<std::vector<std::unique_ptr<DomBreakpointListenerRecord>>>* out) override {
    *out = std::make_unique<std::vector<std::unique_ptr<DomBreakpointListenerRecord>>>();
    // With the default count of 0 the list is made but empty, which the reply shows as
    // "listeners":[].
    for (int i = 0; i < listener_count; ++i) {
      auto record = std::make_unique<DomBreakpointListenerRecord>();
      record->type = MakeProtocolText("click");
      // Only the first record captures, so the two records of the longer reply differ and their
      // order can be seen.
      record->capture = i == 0;
      // The script id is text and is quoted in the reply, whereas line and column are written as
      // plain numbers.
      record->script_id = MakeProtocolText("12");
      record->line = 3;
      record->column = 9;
      (*out)->push_back(std::move(record));
    }
    // The output list is already filled when the status is returned. With a failing status this
    // leaves records behind that the reply must not contain.
    return Record("ListEventListeners " + Utf8Of(object_id) + " " + Opt(depth) + " " + Opt(pierce));
  }
  // How many records the next listings return. The test raises it to 2 only after the table of
  // cases that expect an empty list.
  int listener_count = 0;
};

class TouchRecorder final : public InputInjectionBackend, public Recorder {
 public:
  // `points` is read without a null check because the parameter is required: a command with no
  // list, or with an object in its place, is refused before the backend is reached. The other two
  // parameters may be absent.
  ResponseStatus InjectTouchEvent(
      const RefString& type,
      std::unique_ptr<std::vector<std::unique_ptr<InputInjectionTouchPoint>>> points,
      std::optional<int32_t> modifiers, std::optional<double> timestamp) override {
    std::string line = "InjectTouchEvent " + Utf8Of(type) + " [";
    for (const auto& p : *points) {
      // Each point becomes one parenthesised group: state, x, y, both extents, angle, pressure,
      // id. A point with every member set reads "(moved 1 2 3 4 0.5 1 9)"; an optional member that
      // is not set would show as "-" in its place.
      line += "(" + Utf8Of(p->state) + " " + std::to_string(p->x) + " " + std::to_string(p->y) +
              " " + Opt(p->extent_x) + " " + Opt(p->extent_y) + " " + Opt(p->angle) + " " +
              Opt(p->pressure) + " " + Opt(p->id) + ")";
    }
    return Record(line + "] " + Opt(modifiers) + " " + Opt(timestamp));
  }
};

// Besides recording, it fills each output with a fixed value, so the reply's shape can be checked
// without any real layer. The picture ids differ by command, "7" for a capture and "8" for a load,
// which would show an answer taken from the wrong method.
class LayerRecorder final : public CompositingLayerBackend, public Recorder {
 public:
  ResponseStatus Enable() override { return Record("Enable"); }
  ResponseStatus Disable() override { return Record("Disable"); }
  // Hands out a fresh copy of `reasons`, since the caller takes ownership of the list it receives.
  ResponseStatus ExplainCompositing(const RefString& layer_id,
                                    std::unique_ptr<std::vector<RefString>>* out) override {
    *out = std::make_unique<std::vector<RefString>>(reasons);
    return Record("ExplainCompositing " + Utf8Of(layer_id));
  }
  ResponseStatus CapturePicture(const RefString& layer_id, RefString* out) override {
    *out = MakeProtocolText("7");
    return Record("CapturePicture " + Utf8Of(layer_id));
  }
  // The tile list is a required parameter and so is not null here, but it may be empty, which is
  // recorded as "LoadPicture []". Coordinates go through Num, so 1 and 2.5 print as they were
  // sent.
  ResponseStatus LoadPicture(
      std::unique_ptr<std::vector<std::unique_ptr<CompositingPictureTile>>> tiles,
      RefString* out) override {
    *out = MakeProtocolText("8");
    std::string line = "LoadPicture [";
    for (const auto& t : *tiles)
      line += "(" + Num(t->x) + " " + Num(t->y) + " " + Utf8Of(t->picture) + ")";
    return Record(line + "]");
  }
  ResponseStatus ReleasePicture(const RefString& id) override {
    return Record("ReleasePicture " + Utf8Of(id));
  }
  // The result has two rows, one of them empty, so the nested array writer is tried on both forms:
  // the reply holds [[1,2.5],[]].
  ResponseStatus ProfilePicture(const RefString& id, std::optional<int32_t> repeat,
                                std::optional<double> minimum,
                                std::unique_ptr<NodeTreeRectangle> clip,
                                std::unique_ptr<std::vector<std::vector<double>>>* out) override {
    *out = std::make_unique<std::vector<std::vector<double>>>(
        std::vector<std::vector<double>>{{1, 2.5}, {}});
    // The clip is null when the command has none and then prints as "-". A clip that lacks a side
    // does not get this far, as its error "clip.height: number needed" shows.
    return Record("ProfilePicture " + Utf8Of(id) + " " + Opt(repeat) + " " + Opt(minimum) + " " +
                  Rect(clip.get()));
  }
  ResponseStatus RenderPicture(const RefString& id, std::optional<int32_t> start,
                               std::optional<int32_t> end, std::optional<double> scale,
                               RefString* out) override {
    *out = MakeProtocolText("data:,");
    return Record("RenderPicture " + Utf8Of(id) + " " + Opt(start) + " " + Opt(end) + " " +
                  Opt(scale));
  }
  // The elements are free-form protocol values, not generated records: an object and a bare
  // number. Both must appear in the reply as the JSON they are.
  ResponseStatus ListPictureCommands(
      const RefString& id,
      std::unique_ptr<std::vector<std::unique_ptr<ProtocolValue>>>* out) override {
    *out = std::make_unique<std::vector<std::unique_ptr<ProtocolValue>>>();
    (*out)->push_back(ParseJsonValueFromText(MakeProtocolText(R"({"op":"draw"})")));
    (*out)->push_back(ParseJsonValueFromText(MakeProtocolText("3")));
    return Record("ListPictureCommands " + Utf8Of(id));
  }
  // Left empty by the tests here, so the explanation is answered with an empty array, not with a
  // missing member.
  std::vector<RefString> reasons;
};

class MessageLogRecorder final : public MessageLogBackend, public Recorder {
 public:
  ResponseStatus Enable() override { return Record("Enable"); }
  ResponseStatus Disable() override { return Record("Disable"); }
  ResponseStatus Clear() override { return Record("Clear"); }
  // The list is a required parameter and is not null here. Each threshold is recorded as its name
  // and number, so the command with one entry gives "[(longTask 50)]" and an empty list gives
  // "[]".
  ResponseStatus StartViolationReports(
      std::unique_ptr<std::vector<std::unique_ptr<MessageLogViolationThreshold>>> config) override {
    std::string line = "StartViolationReports [";
    for (const auto& t : *config) line += "(" + Utf8Of(t->name) + " " + Num(t->threshold) + ")";
    return Record(line + "]");
  }
  ResponseStatus StopViolationReports() override { return Record("StopViolationReports"); }
};

class CountersRecorder final : public ObjectCountersBackend, public Recorder {
 public:
  // Three different numbers, so that exchanged outputs would show in the reply, where they stand
  // in the order documents, nodes, scriptListeners.
  ResponseStatus ReadCounters(int32_t* documents, int32_t* nodes, int32_t* listeners) override {
    *documents = 2;
    *nodes = 41;
    *listeners = 5;
    return Record("ReadCounters");
  }
};

// Covers commands with no parameter, with required ones, and with a required one followed by an
// optional one. Several methods share a signature, so the method's name in the line is what shows
// that a command was wired to the right one.
class ControlRecorder final : public AuxiliaryControlBackend, public Recorder {
 public:
  ResponseStatus SetNumberTriple(double a, double b, double c) override {
    return Record("SetNumberTriple " + Num(a) + " " + Num(b) + " " + Num(c));
  }
  ResponseStatus RunFirstAction() override { return Record("RunFirstAction"); }
  ResponseStatus RunSecondAction() override { return Record("RunSecondAction"); }
  ResponseStatus SetFirstNumber(double v) override { return Record("SetFirstNumber " + Num(v)); }
  ResponseStatus SetFirstFlag(bool v) override { return Record("SetFirstFlag " + Flag(v)); }
  // The flag is required and prints as true or false; the text after it is optional and prints as
  // "-" when the command leaves it out.
  ResponseStatus SetFlagWithOptionalText(bool v, std::optional<RefString> text) override {
    return Record("SetFlagWithOptionalText " + Flag(v) + " " + Opt(text));
  }
  ResponseStatus SetText(const RefString& text) override {
    return Record("SetText " + Utf8Of(text));
  }
  ResponseStatus SetSecondNumber(double v) override { return Record("SetSecondNumber " + Num(v)); }
  ResponseStatus SetTextWithOptionalInteger(const RefString& text,
                                            std::optional<int32_t> count) override {
    return Record("SetTextWithOptionalInteger " + Utf8Of(text) + " " + Opt(count));
  }
  ResponseStatus SetOptionalComponentRecord(
      std::unique_ptr<NodeTreeComponentRecord> record) override {
    // The whole record is optional, so it must be tested for null before its members are read.
    // Within a record that is given, r, g and b are required and only `a` may be absent.
    if (record == nullptr) return Record("SetOptionalComponentRecord -");
    return Record("SetOptionalComponentRecord " + std::to_string(record->r) + "," +
                  std::to_string(record->g) + "," + std::to_string(record->b) + "," +
                  Opt(record->a));
  }
};

// Five methods of the same shape: only the recorded name can reveal that one toggle's command
// reached another's method.
class TogglesRecorder final : public AuxiliaryTogglesBackend, public Recorder {
 public:
  ResponseStatus SetFirstToggle(bool v) override { return Record("SetFirstToggle " + Flag(v)); }
  ResponseStatus SetSecondToggle(bool v) override { return Record("SetSecondToggle " + Flag(v)); }
  ResponseStatus SetThirdToggle(bool v) override { return Record("SetThirdToggle " + Flag(v)); }
  ResponseStatus SetFourthToggle(bool v) override { return Record("SetFourthToggle " + Flag(v)); }
  ResponseStatus SetFifthToggle(bool v) override { return Record("SetFifthToggle " + Flag(v)); }
};

// A command, the reply it gets and the one call the backend sees ("" for none).
struct Case {
  // All three pointers are borrowed. In the tables below many point into the temporary strings
  // made by Bad, which live until the end of the full expression, that is, until Check has
  // returned. A table stored in a variable first would be left with dangling pointers.
  const char* command;
  const char* reply;
  const char* call;
};

// The -32602 reply to call 1 whose data is `data`.
std::string Bad(const std::string& data) {
  // The data is pasted in without escaping, so it must hold no quotes or backslashes. Several
  // faults are given as one text parted by "; ", as in "nodeId: integer needed; type: string
  // needed".
  return R"({"error":{"code":-32602,"message":"parameters are missing or of the wrong kind","data":")" +
         data + R"("},"id":1})";
}

// Wires seven domains to one router, each over its own recorder, and keeps what the router writes
// in one shared channel. A test mostly hands Check a table of commands; where a longer reply, an
// outcome or a notification matters, it uses Send, a record or a notifier directly.
class GeneratedDomainsTest : public ::testing::Test {
 protected:
  GeneratedDomainsTest() : router_(std::make_unique<ProtocolRouter>(&channel_, false)) {
    WireDomBreakpointDispatcher(router_.get(), &breakpoints_);
    WireInputInjectionDispatcher(router_.get(), &touches_);
    WireCompositingLayerDispatcher(router_.get(), &layers_);
    WireMessageLogDispatcher(router_.get(), &log_);
    WireObjectCountersDispatcher(router_.get(), &counters_);
    WireAuxiliaryControlDispatcher(router_.get(), &control_);
    WireAuxiliaryTogglesDispatcher(router_.get(), &toggles_);
  }

  // Returns the outcome as well as leaving any reply in the channel. Check ignores the outcome;
  // the fall-through test depends on it, since there is no reply to look at.
  DispatchOutcome Send(const std::string& text) {
    return router_->Dispatch(ParseJsonValueFromText(MakeProtocolTextFromUtf8(text)));
  }

  // Runs each case against `recorder`: the reply, and the call or its absence.
  void Check(Recorder* recorder, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // The cases share one loop, so a failed expectation is reported together with the command
      // that caused it.
      SCOPED_TRACE(c.command);
      // Replies and calls are cleared before each command, not after it, so those of the last case
      // are still there when Check returns.
      channel_.replies.clear();
      recorder->calls.clear();
      (void)Send(c.command);
      // Guards the index below. Being a fatal assertion in a helper, it leaves only Check,
      // skipping the remaining cases; the calling test goes on with its next statement.
      ASSERT_EQ(channel_.replies.size(), 1u);
      EXPECT_EQ(channel_.replies[0], c.reply);
      std::vector<std::string> expected;
      if (c.call[0] != '\0') expected.push_back(c.call);
      // The whole list is compared, so a refused command that still reached the backend fails
      // here, and so does one that reached it twice.
      EXPECT_EQ(recorder->calls, expected);
    }
  }

  RecordingChannel channel_;
  BreakpointRecorder breakpoints_;
  TouchRecorder touches_;
  LayerRecorder layers_;
  MessageLogRecorder log_;
  CountersRecorder counters_;
  ControlRecorder control_;
  TogglesRecorder toggles_;
  // The router holds plain pointers to the channel and the recorders. As the last member it is
  // destroyed first, so they outlive it.
  std::unique_ptr<ProtocolRouter> router_;
};

// The reply to a command that succeeds without results: the result object is present but empty. It
// fits only commands sent with id 1, as all the table cases are.
constexpr char kOk[] = R"({"id":1,"result":{}})";

// Runs the paired set and remove commands first, then the listing. A present optional parameter of
// the wrong kind is an error, not treated as absent: "targetName":3 is refused, while leaving
// targetName out records "-".
TEST_F(GeneratedDomainsTest, BreakpointCommands) {
  Check(
      &breakpoints_,
      {
          {R"({"id":1,"method":"DomBreakpoint.setNodeBreakpoint","params":{"nodeId":4,"type":"subtree"}})",
           kOk, "SetNodeBreakpoint 4 subtree"},
          {R"({"id":1,"method":"DomBreakpoint.removeNodeBreakpoint","params":{"nodeId":4,"type":"x"}})",
           kOk, "RemoveNodeBreakpoint 4 x"},
          // A fraction is no integer, and both parameters missing are both reported.
          {R"({"id":1,"method":"DomBreakpoint.setNodeBreakpoint","params":{"nodeId":4.5,"type":"a"}})",
           Bad("nodeId: integer needed").c_str(), ""},
          {R"({"id":1,"method":"DomBreakpoint.setNodeBreakpoint"})",
           Bad("nodeId: integer needed; type: string needed").c_str(), ""},
          {R"({"id":1,"method":"DomBreakpoint.setListenerBreakpoint","params":{"eventName":"click"}})",
           kOk, "SetListenerBreakpoint click -"},
          {R"({"id":1,"method":"DomBreakpoint.removeListenerBreakpoint","params":{"eventName":"k","targetName":"*"}})",
           kOk, "RemoveListenerBreakpoint k *"},
          {R"({"id":1,"method":"DomBreakpoint.setListenerBreakpoint","params":{"eventName":"click","targetName":3}})",
           Bad("targetName: string needed").c_str(), ""},
          {R"({"id":1,"method":"DomBreakpoint.setProbeBreakpoint","params":{"eventName":"timerFired"}})",
           kOk, "SetProbeBreakpoint timerFired"},
          {R"({"id":1,"method":"DomBreakpoint.removeProbeBreakpoint","params":{"eventName":"t"}})",
           kOk, "RemoveProbeBreakpoint t"},
          {R"({"id":1,"method":"DomBreakpoint.setRequestBreakpoint","params":{"url":"api/"}})", kOk,
           "SetRequestBreakpoint api/"},
          {R"({"id":1,"method":"DomBreakpoint.removeRequestBreakpoint","params":{"url":""}})", kOk,
           "RemoveRequestBreakpoint "},
          // Without depth and pierce both are absent; a depth of -1 passes unchanged.
          {R"({"id":1,"method":"DomBreakpoint.listEventListeners","params":{"objectId":"o"}})",
           R"({"id":1,"result":{"listeners":[]}})", "ListEventListeners o - -"},
          {R"({"id":1,"method":"DomBreakpoint.listEventListeners","params":{"objectId":"o","depth":-1,"pierce":true}})",
           R"({"id":1,"result":{"listeners":[]}})", "ListEventListeners o -1 true"},
          {R"({"id":1,"method":"DomBreakpoint.listEventListeners","params":{"objectId":"o","pierce":1}})",
           Bad("pierce: boolean needed").c_str(), ""},
      });
  // A listener record without node id and handlers has exactly its seven members.
  breakpoints_.listener_count = 2;
  // The last table case left its reply in the channel, so it has to go before the reply count is
  // checked.
  channel_.replies.clear();
  (void)Send(R"({"id":2,"method":"DomBreakpoint.listEventListeners","params":{"objectId":"o"}})");
  ASSERT_EQ(channel_.replies.size(), 1u);
  // The recorder sets neither `passive` nor `once`, yet both are written as false: they are plain
  // members with a default, not optional ones.
  EXPECT_EQ(
      channel_.replies[0],
      R"({"id":2,"result":{"listeners":[)"
      R"({"type":"click","capture":true,"passive":false,"once":false,"scriptId":"12","line":3,"column":9},)"
      R"({"type":"click","capture":false,"passive":false,"once":false,"scriptId":"12","line":3,"column":9}]}})");
  // A failure writes no member, whatever the backend left in its list.
  breakpoints_.status = ResponseStatus::ServerError("no such object");
  channel_.replies.clear();
  (void)Send(R"({"id":3,"method":"DomBreakpoint.listEventListeners","params":{"objectId":"o"}})");
  ASSERT_EQ(channel_.replies.size(), 1u);
  // The recorder again built two records before it returned the failure, but the reply has an
  // error and no result at all.
  EXPECT_EQ(channel_.replies[0], R"({"error":{"code":-32000,"message":"no such object"},"id":3})");
}

TEST_F(GeneratedDomainsTest, ListenerRecordWritesHandlersAsEmbeddedJson) {
  DomBreakpointListenerRecord record;
  record.type = MakeProtocolText("keyup");
  record.script_id = MakeProtocolText("4");
  // The handler is held as JSON text but written as the object it describes. Were it treated as
  // ordinary text, the output would have a quoted string with escaped quotes.
  record.handler = MakeProtocolText(R"({"type":"function"})");
  record.backend_node_id = 17;
  EXPECT_EQ(Utf8Of(record.ToJsonText()),
            R"({"type":"keyup","capture":false,"passive":false,"once":false,"scriptId":"4",)"
            R"("line":0,"column":0,"handler":{"type":"function"},"backendNodeId":17})");
  // There are two ways to text, directly and through a generic object. They must agree in members
  // and in order.
  EXPECT_EQ(Utf8Of(record.ToObject()->ToJsonText()), Utf8Of(record.ToJsonText()));
}

TEST_F(GeneratedDomainsTest, TouchInjection) {
  // This prefix leaves the outer object open, so each text below ends its parameters with one more
  // brace than they need by themselves.
  const std::string method = R"({"id":1,"method":"InputInjection.injectTouchEvent","params":)";
  const std::string empty = method + R"({"type":"touchStart","points":[]}})";
  const std::string full =
      method + R"({"type":"touchMove","points":[{"state":"moved","x":1,"y":2,"extentX":3,)"
               R"("extentY":4,"angle":0.5,"pressure":1,"id":9}],"modifiers":2,"timestamp":1.25}})";
  const std::string fraction = method + R"({"type":"t","points":[{"state":"s","x":10.5,"y":2}]}})";
  // The first point is complete and the second lacks its state. The error names "points.1.state",
  // counted from zero, and nothing is recorded: one bad element refuses the whole command.
  const std::string stateless =
      method + R"({"type":"t","points":[{"state":"s","x":1,"y":2},{"x":1,"y":2}]}})";
  // A single point outside an array is not taken as a list of one.
  const std::string not_list = method + R"({"type":"t","points":{"state":"s"}}})";
  // The composed commands are named strings that last through the call, as the borrowed pointers
  // of the cases require.
  Check(&touches_,
        {
            // An empty list reaches the backend; absent modifiers and timestamp stay absent.
            {empty.c_str(), kOk, "InjectTouchEvent touchStart [] - -"},
            // An integer is taken where a number is due.
            {full.c_str(), kOk, "InjectTouchEvent touchMove [(moved 1 2 3 4 0.5 1 9)] 2 1.25"},
            {fraction.c_str(), Bad("points.0.x: integer needed").c_str(), ""},
            {stateless.c_str(), Bad("points.1.state: string needed").c_str(), ""},
            {not_list.c_str(), Bad("points: array needed").c_str(), ""},
            {R"({"id":1,"method":"InputInjection.injectTouchEvent"})",
             Bad("type: string needed; points: array needed").c_str(), ""},
        });
  // The point writes its set optional members only, in order.
  InputInjectionTouchPoint point;
  point.state = MakeProtocolText("ended");
  point.x = 5;
  point.y = 6;
  // The only optional member set. Extents, angle and id are left out of the text altogether, not
  // written as null or 0.
  point.pressure = 1;
  EXPECT_EQ(Utf8Of(point.ToJsonText()), R"({"state":"ended","x":5,"y":6,"pressure":1})");
}

// Commands without parameters do not look at what they are sent, so "params":"ignored" still
// enables. For the others, missing or wrong values are named by path down into nested records, as
// in "tiles.1.y" or "clip.height".
TEST_F(GeneratedDomainsTest, CompositingLayerCommands) {
  Check(
      &layers_,
      {
          {R"({"id":1,"method":"CompositingLayer.enable","params":"ignored"})", kOk, "Enable"},
          {R"({"id":1,"method":"CompositingLayer.disable"})", kOk, "Disable"},
          // No reasons: an empty array.
          {R"({"id":1,"method":"CompositingLayer.explainCompositing","params":{"layerId":"3"}})",
           R"({"id":1,"result":{"reasons":[]}})", "ExplainCompositing 3"},
          {R"({"id":1,"method":"CompositingLayer.explainCompositing","params":{"layerId":3}})",
           Bad("layerId: string needed").c_str(), ""},
          {R"({"id":1,"method":"CompositingLayer.capturePicture","params":{"layerId":"3"}})",
           R"({"id":1,"result":{"pictureId":"7"}})", "CapturePicture 3"},
          // Tiles: an empty list reaches the backend; an element's missing field names its path.
          {R"({"id":1,"method":"CompositingLayer.loadPicture","params":{"tiles":[]}})",
           R"({"id":1,"result":{"pictureId":"8"}})", "LoadPicture []"},
          {R"({"id":1,"method":"CompositingLayer.loadPicture","params":{"tiles":[{"x":1,"y":2.5,"picture":"AA=="}]}})",
           R"({"id":1,"result":{"pictureId":"8"}})", "LoadPicture [(1 2.5 AA==)]"},
          {R"({"id":1,"method":"CompositingLayer.loadPicture","params":{"tiles":[{"x":1,"y":2,"picture":"a"},{"x":1,"picture":"b"}]}})",
           Bad("tiles.1.y: number needed").c_str(), ""},
          {R"({"id":1,"method":"CompositingLayer.releasePicture","params":{"pictureId":"7"}})", kOk,
           "ReleasePicture 7"},
          // Only the picture id: every optional value absent and no clip.
          {R"({"id":1,"method":"CompositingLayer.profilePicture","params":{"pictureId":"7"}})",
           R"({"id":1,"result":{"timings":[[1,2.5],[]]}})", "ProfilePicture 7 - - -"},
          // A clip given in integers is read as numbers.
          {R"({"id":1,"method":"CompositingLayer.profilePicture","params":{"pictureId":"7","repeatCount":3,"minimumTime":0.5,"clip":{"x":1,"y":2,"width":30,"height":40}}})",
           R"({"id":1,"result":{"timings":[[1,2.5],[]]}})", "ProfilePicture 7 3 0.5 1,2,30,40"},
          {R"({"id":1,"method":"CompositingLayer.profilePicture","params":{"pictureId":"7","clip":{"x":1,"y":2,"width":30}}})",
           Bad("clip.height: number needed").c_str(), ""},
          {R"({"id":1,"method":"CompositingLayer.profilePicture","params":{"pictureId":"7","clip":[]}})",
           Bad("clip: object needed").c_str(), ""},
          {R"({"id":1,"method":"CompositingLayer.renderPicture","params":{"pictureId":"7","rangeStart":2.5}})",
           Bad("rangeStart: integer needed").c_str(), ""},
          {R"({"id":1,"method":"CompositingLayer.renderPicture","params":{"pictureId":"7","scale":2}})",
           R"({"id":1,"result":{"image":"data:,"}})", "RenderPicture 7 - - 2"},
          {R"({"id":1,"method":"CompositingLayer.listPictureCommands","params":{"pictureId":"7"}})",
           R"({"id":1,"result":{"commands":[{"op":"draw"},3]}})", "ListPictureCommands 7"},
      });
}

TEST_F(GeneratedDomainsTest, CompositingLayerRecordsAndNotifications) {
  // A layer without parent, node, transform, hidden flag and regions has seven members.
  CompositingLayerRecord layer;
  layer.layer_id = MakeProtocolText("5");
  layer.offset_x = 1;
  // offset_y and has_content are not set in the test but are written as 0 and false, while
  // optional members that are not set leave no trace.
  layer.width = 20.5;
  layer.height = 10;
  layer.repaint_count = 4;
  EXPECT_EQ(Utf8Of(layer.ToJsonText()),
            R"({"layerId":"5","offsetX":1,"offsetY":0,"width":20.5,"height":10,"repaintCount":4,)"
            R"("hasContent":false})");
  // A transformed layer carries its origin; regions write their rectangles as numbers.
  layer.transform = std::make_unique<std::vector<double>>(
      std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1});
  layer.origin_x = 0.5;
  // A zero that was set counts as present: "originY":0 is written, whereas the layer above, with
  // no origin set, had no such member.
  layer.origin_y = 0;
  layer.origin_z = 2;
  layer.hidden = true;
  layer.regions = std::make_unique<std::vector<std::unique_ptr<CompositingLayerRegion>>>();
  auto region = std::make_unique<CompositingLayerRegion>();
  // Only width and height are given; x and y keep their default and appear as 0 in the region.
  region->rectangle = std::make_unique<NodeTreeRectangle>();
  region->rectangle->width = 3;
  region->rectangle->height = 4;
  region->type = MakeProtocolText("wheel");
  layer.regions->push_back(std::move(region));
  // This time the text comes by way of the generic object. Members follow the record's own order,
  // not that of the assignments: the transform and the origin come before repaintCount, which was
  // set long before them.
  EXPECT_EQ(
      Utf8Of(layer.ToObject()->ToJsonText()),
      R"({"layerId":"5","offsetX":1,"offsetY":0,"width":20.5,"height":10,)"
      R"("transform":[1,0,0,0,0,1,0,0,0,0,1,0,5,6,0,1],"originX":0.5,"originY":0,"originZ":2,)"
      R"("repaintCount":4,"hasContent":false,"hidden":true,)"
      R"("regions":[{"rectangle":{"x":0,"y":0,"width":3,"height":4},"type":"wheel"}]})");

  // The notifier writes straight to the channel; no router or backend takes part.
  CompositingLayerNotifier notifier(&channel_);
  // No list and an empty list are different messages: null leaves "layers" out, while an empty
  // vector sends "layers":[].
  notifier.TreeChanged(nullptr);
  notifier.TreeChanged(std::make_unique<std::vector<std::unique_ptr<CompositingLayerRecord>>>());
  auto clip = std::make_unique<NodeTreeRectangle>();
  clip->x = 1;
  clip->width = 2;
  notifier.LayerPainted(MakeProtocolText("5"), std::move(clip));
  EXPECT_EQ(channel_.notifications,
            (std::vector<std::string>{
                R"({"method":"CompositingLayer.treeChanged","params":{}})",
                R"({"method":"CompositingLayer.treeChanged","params":{"layers":[]}})",
                R"({"method":"CompositingLayer.layerPainted","params":{"layerId":"5",)"
                R"("clip":{"x":1,"y":0,"width":2,"height":0}}})"}));
  // Without a channel nothing is sent.
  CompositingLayerNotifier silent(nullptr);
  silent.LayerPainted(MakeProtocolText("5"), std::make_unique<NodeTreeRectangle>());
  // The count is still the three notifications sent above.
  EXPECT_EQ(channel_.notifications.size(), 3u);
}

// As elsewhere, a command without parameters runs whatever "params" holds, here a 5. A threshold
// given as the text "2" is not converted to a number, and the valid entry before it does not save
// the command: nothing is recorded.
TEST_F(GeneratedDomainsTest, MessageLogCommands) {
  Check(
      &log_,
      {
          {R"({"id":1,"method":"MessageLog.enable"})", kOk, "Enable"},
          {R"({"id":1,"method":"MessageLog.disable","params":5})", kOk, "Disable"},
          {R"({"id":1,"method":"MessageLog.clear"})", kOk, "Clear"},
          {R"({"id":1,"method":"MessageLog.startViolationReports","params":{"config":[]}})", kOk,
           "StartViolationReports []"},
          // A threshold given as an integer is taken as a number.
          {R"({"id":1,"method":"MessageLog.startViolationReports","params":{"config":[{"name":"longTask","threshold":50}]}})",
           kOk, "StartViolationReports [(longTask 50)]"},
          {R"({"id":1,"method":"MessageLog.startViolationReports","params":{"config":[{"name":"a","threshold":1},{"name":"b","threshold":"2"}]}})",
           Bad("config.1.threshold: number needed").c_str(), ""},
          {R"({"id":1,"method":"MessageLog.startViolationReports","params":{"config":{}}})",
           Bad("config: array needed").c_str(), ""},
          {R"({"id":1,"method":"MessageLog.stopViolationReports"})", kOk, "StopViolationReports"},
      });
}

TEST_F(GeneratedDomainsTest, MessageLogRecords) {
  // An entry without a source location has its four members.
  auto entry = std::make_unique<MessageLogEntry>();
  entry->source = MakeProtocolText("other");
  entry->level = MakeProtocolText("info");
  entry->text = MakeProtocolText("hi");
  entry->timestamp = 3;
  EXPECT_EQ(Utf8Of(entry->ToJsonText()),
            R"({"source":"other","level":"info","text":"hi","timestamp":3})");
  // The stack is embedded as the JSON it is; a line of 0 is written.
  entry->line = 0;
  entry->stack = MakeProtocolText(R"({"frames":[]})");
  MessageLogNotifier notifier(&channel_);
  // The entry is given away here, so its text without the optional members had to be checked
  // before. In the notification it stands under "message".
  notifier.EntryAdded(std::move(entry));
  EXPECT_EQ(channel_.notifications,
            std::vector<std::string>{
                R"({"method":"MessageLog.entryAdded","params":{"message":{"source":"other",)"
                R"("level":"info","text":"hi","timestamp":3,"line":0,"stack":{"frames":[]}}}})"});
  // Thresholds write back as a list that reads again.
  std::vector<std::unique_ptr<MessageLogViolationThreshold>> list;
  list.push_back(std::make_unique<MessageLogViolationThreshold>());
  list[0]->name = MakeProtocolText("longTask");
  list[0]->threshold = 50;
  // Writing leaves the records in place: the list is only read, and the array made from it is a
  // separate value.
  std::unique_ptr<ProtocolArray> written = MessageLogViolationThreshold::ToArray(list);
  EXPECT_EQ(Utf8Of(written->ToJsonText()), R"([{"name":"longTask","threshold":50}])");
  ProtocolErrorCollector errors;
  // The parser takes the same collector type that gathers path errors, and a null result would
  // mean the list was not accepted, so the result is tested before it is used.
  auto read = MessageLogViolationThreshold::ParseArray(written.get(), &errors);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->size(), 1u);
  // The comparison of the written text already covers the threshold; after reading back, only the
  // size and the name are compared.
  EXPECT_EQ(Utf8Of((*read)[0]->name), "longTask");
}

// The first run succeeds despite an unknown parameter. The second shows that a failing read is
// still one recorded call, but that the three numbers the backend filled in do not reach the
// reply.
TEST_F(GeneratedDomainsTest, ObjectCounters) {
  Check(&counters_,
        {
            // Parameters it does not define are ignored; exactly three members, in order.
            {R"({"id":1,"method":"ObjectCounters.readCounters","params":{"extra":true}})",
             R"({"id":1,"result":{"documents":2,"nodes":41,"scriptListeners":5}})", "ReadCounters"},
        });
  // Must come after the successful case, as the status holds for every later call on this
  // recorder.
  counters_.status = ResponseStatus::ServerError("not counting");
  Check(&counters_,
        {{R"({"id":1,"method":"ObjectCounters.readCounters"})",
          R"({"error":{"code":-32000,"message":"not counting"},"id":1})", "ReadCounters"}});
}

// Each command is first tried with valid or wrongly typed values in the table, then those with
// required parameters are tried with none. For the triple, 1, 2.5 and -3 arrive as numbers and are
// recorded as "1 2.5 -3".
TEST_F(GeneratedDomainsTest, AuxiliaryControlCommands) {
  Check(
      &control_,
      {
          // Integers are taken as numbers.
          {R"({"id":1,"method":"AuxiliaryControl.setNumberTriple","params":{"first":1,"second":2.5,"third":-3}})",
           kOk, "SetNumberTriple 1 2.5 -3"},
          {R"({"id":1,"method":"AuxiliaryControl.runFirstAction","params":[1]})", kOk,
           "RunFirstAction"},
          {R"({"id":1,"method":"AuxiliaryControl.runSecondAction"})", kOk, "RunSecondAction"},
          {R"({"id":1,"method":"AuxiliaryControl.setFirstNumber","params":{"value":0.25}})", kOk,
           "SetFirstNumber 0.25"},
          {R"({"id":1,"method":"AuxiliaryControl.setFirstFlag","params":{"flag":false}})", kOk,
           "SetFirstFlag false"},
          {R"({"id":1,"method":"AuxiliaryControl.setFirstFlag","params":{"flag":0}})",
           Bad("flag: boolean needed").c_str(), ""},
          {R"({"id":1,"method":"AuxiliaryControl.setFlagWithOptionalText","params":{"flag":true}})",
           kOk, "SetFlagWithOptionalText true -"},
          {R"({"id":1,"method":"AuxiliaryControl.setFlagWithOptionalText","params":{"flag":true,"text":7}})",
           Bad("text: string needed").c_str(), ""},
          {R"({"id":1,"method":"AuxiliaryControl.setText","params":{"text":"t"}})", kOk,
           "SetText t"},
          {R"({"id":1,"method":"AuxiliaryControl.setSecondNumber","params":{"value":9}})", kOk,
           "SetSecondNumber 9"},
          {R"({"id":1,"method":"AuxiliaryControl.setTextWithOptionalInteger","params":{"text":"t","count":1.5}})",
           Bad("count: integer needed").c_str(), ""},
          {R"({"id":1,"method":"AuxiliaryControl.setTextWithOptionalInteger","params":{"text":"t","count":2}})",
           kOk, "SetTextWithOptionalInteger t 2"},
          {R"({"id":1,"method":"AuxiliaryControl.setOptionalComponentRecord"})", kOk,
           "SetOptionalComponentRecord -"},
          {R"({"id":1,"method":"AuxiliaryControl.setOptionalComponentRecord","params":{"record":{"r":1,"g":2,"b":3,"a":0.5}}})",
           kOk, "SetOptionalComponentRecord 1,2,3,0.5"},
          {R"({"id":1,"method":"AuxiliaryControl.setOptionalComponentRecord","params":{"record":{"r":1,"b":3}}})",
           Bad("record.g: integer needed").c_str(), ""},
      });
  // Without a parameters object every required parameter is named; commands 2, 3 and 10 run.
  const struct {
    // The command's name without its domain, which the loop puts in front.
    const char* method;
    // The errors expected, in parameter order. Only required parameters are listed:
    // setFlagWithOptionalText names its flag but not its text, and setTextWithOptionalInteger its
    // text but not its count.
    const char* data;
  } missing[] = {
      {"setNumberTriple", "first: number needed; second: number needed; third: number needed"},
      {"setFirstNumber", "value: number needed"},
      {"setFirstFlag", "flag: boolean needed"},
      {"setFlagWithOptionalText", "flag: boolean needed"},
      {"setText", "text: string needed"},
      {"setSecondNumber", "value: number needed"},
      {"setTextWithOptionalInteger", "text: string needed"},
  };
  for (const auto& m : missing) {
    SCOPED_TRACE(m.method);
    channel_.replies.clear();
    // The table above ended with a refused command, but the list is cleared for each command all
    // the same, so the check for emptiness speaks of this one alone.
    control_.calls.clear();
    (void)Send(std::string(R"({"id":1,"method":"AuxiliaryControl.)") + m.method +
               R"(","params":3})");
    ASSERT_EQ(channel_.replies.size(), 1u);
    // A "params" of 3 is not an object and is handled as if no parameters had been given: each
    // required one is reported as missing, with no separate error about the 3 itself.
    EXPECT_EQ(channel_.replies[0], Bad(m.data));
    EXPECT_TRUE(control_.calls.empty());
  }
  // The event carries an empty parameters object.
  AuxiliaryControlNotifier notifier(&channel_);
  // The event has nothing to say beyond its name, but "params" is still written, as {}.
  notifier.Signal();
  EXPECT_EQ(channel_.notifications,
            std::vector<std::string>{R"({"method":"AuxiliaryControl.signal","params":{}})"});
}

// Builds the same three cases for each toggle: true is accepted, a 1 is refused because numbers
// are not taken as booleans, and missing parameters get the same error as the wrong kind.
TEST_F(GeneratedDomainsTest, AuxiliaryToggles) {
  const char* methods[] = {"setFirstToggle", "setSecondToggle", "setThirdToggle", "setFourthToggle",
                           "setFifthToggle"};
  // Runs parallel to `methods`: entry i is the backend method that command i must reach, so the
  // two lists have to keep the same order and length.
  const char* ops[] = {"SetFirstToggle", "SetSecondToggle", "SetThirdToggle", "SetFourthToggle",
                       "SetFifthToggle"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(methods[i]);
    // The first toggle's parameter has another name than that of the other four. The name also
    // stands in the expected error, as in "flag: boolean needed" against "enabled: boolean
    // needed".
    const std::string key = i == 0 ? "flag" : "enabled";
    // Ends after the method's name with the object still open. The first two commands add their
    // parameters and both closing braces; the last adds just one brace and so has no "params"
    // member.
    const std::string head =
        std::string(R"({"id":1,"method":"AuxiliaryToggles.)") + methods[i] + "\"";
    const std::string on = head + R"(,"params":{")" + key + R"(":true}})";
    const std::string one = head + R"(,"params":{")" + key + R"(":1}})";
    const std::string none = head + "}";
    const std::string call = std::string(ops[i]) + " true";
    const std::string bad = Bad(key + ": boolean needed");
    // The cases borrow these strings, which belong to the loop's body and last until Check is done
    // with them.
    Check(&toggles_, {{on.c_str(), kOk, call.c_str()},
                      {one.c_str(), bad.c_str(), ""},
                      {none.c_str(), bad.c_str(), ""}});
  }
}

// A backend that returns FallThrough has been called but leaves the command unanswered. The
// dispatch then reports kFallThrough, and the caller can tell this from a failure, which would
// have written an error reply.
TEST_F(GeneratedDomainsTest, DecliningBackendsFallThroughUnanswered) {
  control_.status = ResponseStatus::FallThrough();
  toggles_.status = ResponseStatus::FallThrough();
  layers_.status = ResponseStatus::FallThrough();
  EXPECT_EQ(Send(R"({"id":1,"method":"AuxiliaryControl.runFirstAction"})"),
            DispatchOutcome::kFallThrough);
  EXPECT_EQ(
      Send(R"({"id":2,"method":"AuxiliaryToggles.setThirdToggle","params":{"enabled":false}})"),
      DispatchOutcome::kFallThrough);
  // This backend fills in its picture id before it declines; the id must be dropped with the rest
  // of the answer.
  EXPECT_EQ(Send(R"({"id":3,"method":"CompositingLayer.capturePicture","params":{"layerId":"1"}})"),
            DispatchOutcome::kFallThrough);
  // Nothing was cleared between the three commands, so one check covers them all.
  EXPECT_TRUE(channel_.replies.empty());
}

}  // namespace
}  // namespace engine
