/*
 * Drives MutationObserver from scripts in a frame and compares what its callbacks, takeRecords and
 * the debugger link report with expected strings. The fixture puts the MutationObserver interface
 * object on the frame's global before a test runs any script. Records wait for a microtask
 * checkpoint, so a test changes the tree first, lets the checkpoint run, and then reads what the
 * callback stored in script globals with a later call.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/observers/mutation_observer.h"
#include "engine/dom/observers/mutation_record.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class MutationObserverBindingsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    // The context is entered for Set, and FromMaybe(false) turns an exception during it into a
    // failed assertion.
    ASSERT_TRUE(context->Global()
                    ->Set(context, v8::String::NewFromUtf8Literal(isolate(), "MutationObserver"),
                          CreateInterfaceObject(isolate(), &MutationObserver::kWrapperTypeRecord))
                    .FromMaybe(false));
  }

  // Runs the script, then a microtask checkpoint.
  std::string RunAndCheckpoint(const char* source) {
    // The result is the script's value before the checkpoint, so it can't show what a callback
    // did. Callers read that with a further RunInFrame.
    std::string result = RunInFrame(frame_, source);
    v8::Context::Scope scope(MainContextOf(frame_));
    isolate()->PerformMicrotaskCheckpoint();
    return result;
  }

  InProcessFrame* frame_ = nullptr;
};

TEST_F(MutationObserverBindingsTest, ScriptObserversReceiveTheirRecords) {
  RunAndCheckpoint(
      "var log = []; var div = document.createElement('div'); document.appendChild(div);"
      "var seen = null;"
      "var mo = new MutationObserver(function(records, observer) {"
      "  seen = observer === mo && this === mo;"
      "  for (const r of records) log.push(r.type + ':' + r.attributeName + ':' + r.oldValue + ':'"
      "    + r.addedNodes.length + ':' + r.removedNodes.length + ':' + (r.target === div));"
      "});"
      "mo.observe(div, {attributeOldValue: true, childList: true});"
      "div.setAttribute('a', '1'); div.setAttribute('a', '2');"
      "div.appendChild(document.createElement('p'));");
  // attributeOldValue alone turns on attribute records. The first has oldValue null because 'a'
  // did not exist yet, the second carries '1', and the childList record has one added node and no
  // attribute name.
  EXPECT_EQ(RunInFrame(frame_, "seen + ' ' + log.join(' ')"),
            "true attributes:a:null:0:0:true attributes:a:1:0:0:true "
            "childList:null:null:1:0:true");
  // takeRecords empties the queue, so the 'b' record is in taken and is not delivered; 'c' is set
  // after disconnect and makes no record. The checkpoint therefore finds nothing and the log stays
  // empty.
  EXPECT_EQ(RunAndCheckpoint("div.setAttribute('b', '1'); var taken = mo.takeRecords();"
                             "mo.disconnect(); div.setAttribute('c', '1'); log.length = 0;"
                             "taken.length + ' ' + taken[0].attributeName"),
            "1 b");
  EXPECT_EQ(RunInFrame(frame_, "log.length"), "0");
}

// A script's observer is tracked from its construction, and with records waiting it keeps its
// wrapper through a collection although no script holds it: the callback's `this` still carries
// what the script stored on it.
TEST_F(MutationObserverBindingsTest, PendingRecordsKeepTheObserversWrapper) {
  size_t tracked = EngineInstanceData::From(isolate())->tracked_objects()->size();
  // RunInFrame adds no checkpoint of its own accord here, so the record is still waiting when the
  // collection starts. The function scope lets go of mo, leaving no script variable that names it.
  RunInFrame(frame_,
             "var seen = 'nothing'; var watched = document.createElement('div');"
             "(function () {"
             "  var mo = new MutationObserver(function () { seen = this.tag; });"
             "  mo.tag = 'kept'; mo.observe(watched, {attributes: true});"
             "})();"
             "watched.id = 'x';");
  EXPECT_EQ(EngineInstanceData::From(isolate())->tracked_objects()->size(), tracked + 1);
  // kNoHeapPointers tells the collector that the stack holds no pointers into the embedder heap,
  // so the observer can't survive merely through a conservative stack scan.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  RunAndCheckpoint("0");
  EXPECT_EQ(RunInFrame(frame_, "seen"), "kept");
}

TEST_F(MutationObserverBindingsTest, ARecordHandsOutOneListObjectPerAttribute) {
  // rs[0] is the childList record and rs[1] the attributes record, taken before a checkpoint could
  // deliver them. The attributes record has empty lists, yet reading one twice must still give the
  // same object.
  EXPECT_EQ(
      RunAndCheckpoint("var d = document.createElement('div'); document.appendChild(d);"
                       "var o = new MutationObserver(function() {});"
                       "o.observe(d, {childList: true, attributes: true});"
                       "d.appendChild(document.createElement('p')); d.setAttribute('id', 'x');"
                       "var rs = o.takeRecords();"
                       "[rs[0].addedNodes === rs[0].addedNodes,"
                       " rs[0].removedNodes === rs[0].removedNodes,"
                       " rs[1].addedNodes === rs[1].addedNodes,"
                       " rs[1].addedNodes.length, rs[0].addedNodes[0].nodeName].join()"),
      "true,true,true,0,p");
}

// Writes what the debugger hears of asynchronous tasks as "scheduled:attributes:0" and the like,
// a task named by the order in which it was first scheduled.
class AsyncTaskLog final : public EngineDebuggerLink {
 public:
  using EngineDebuggerLink::EngineDebuggerLink;
  void AsyncTaskScheduled(const char* name, const void* task) override {
    // emplace keeps an existing entry, so a task scheduled again keeps its first number. The size
    // before the insertion gives 0, 1, 2 and so on.
    ids_.emplace(task, ids_.size());
    Add(std::string("scheduled:") + name, task);
  }
  void AsyncTaskStarted(const void* task) override { Add("started", task); }
  void AsyncTaskFinished(const void* task) override { Add("finished", task); }
  void AsyncTaskCanceled(const void* task) override { Add("canceled", task); }
  // The entries since the last call, space-separated.
  std::string Take() {
    std::string text;
    for (const std::string& entry : entries_) text += (text.empty() ? "" : " ") + entry;
    entries_.clear();
    return text;
  }

 private:
  void Add(const std::string& what, const void* task) {
    auto found = ids_.find(task);
    entries_.push_back(what + ":" + (found == ids_.end() ? "?" : std::to_string(found->second)));
  }
  // Take leaves the ids alone, so numbering runs on over a whole test: the second batch below
  // starts at 2.
  std::map<const void*, size_t> ids_;
  std::vector<std::string> entries_;
};

// Every record is a task the debugger sees scheduled; a delivery runs as the task of its first
// record (the others' tasks are cancelled after it), and records that will never be delivered
// (dropped by disconnect, taken by takeRecords) have their tasks cancelled.
TEST_F(MutationObserverBindingsTest, TheDebuggerSeesRecordsAsAsynchronousTasks) {
  AsyncTaskLog log(isolate());
  EngineDebuggerLink* previous = EngineDebuggerLink::From(isolate());
  // The log is a local object, so the previous link has to be put back before the function
  // returns.
  EngineDebuggerLink::Install(isolate(), &log);
  RunAndCheckpoint(
      "var calls = 0; var d = document.createElement('div'); document.appendChild(d);"
      "var mo = new MutationObserver(function() { ++calls; });"
      "mo.observe(d, {attributes: true, childList: true});"
      "d.id = 'a'; d.appendChild(document.createElement('p'));");
  EXPECT_EQ(log.Take(),
            "scheduled:attributes:0 scheduled:childList:1 started:0 finished:0 canceled:0 canceled:1");
  RunAndCheckpoint("d.id = 'b'; d.id = 'c'; mo.disconnect();");
  EXPECT_EQ(log.Take(), "scheduled:attributes:2 scheduled:attributes:3 canceled:2 canceled:3");
  RunAndCheckpoint("mo.observe(d, {attributes: true}); d.id = 'e'; mo.takeRecords();");
  EXPECT_EQ(log.Take(), "scheduled:attributes:4 canceled:4");
  // Only the first batch reached the callback, and its two records came in one call.
  EXPECT_EQ(RunInFrame(frame_, "calls"), "1");
  EngineDebuggerLink::Install(isolate(), previous);
}

// In order: a callback that is not callable, a call without new, a target that is not a node,
// options that ask for nothing, and attributes: false contradicted by attributeOldValue.
TEST_F(MutationObserverBindingsTest, BadArgumentsThrowTypeErrors) {
  struct Case {
    const char* script;
  } cases[] = {
      {"new MutationObserver(1)"},
      {"MutationObserver(function() {})"},
      {"new MutationObserver(function() {}).observe({}, {childList: true})"},
      {"new MutationObserver(function() {}).observe(document, {})"},
      {"new MutationObserver(function() {}).observe(document, {attributes: false,"
       " attributeOldValue: true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The script's value is 'no error' when nothing throws, so a call that is accepted fails the
    // comparison.
    EXPECT_EQ(RunInFrame(frame_, (std::string("try { ") + c.script +
                                  "; 'no error' } catch (e) { e.constructor.name }")
                                     .c_str()),
              "TypeError");
  }
}

}  // namespace
}  // namespace engine
