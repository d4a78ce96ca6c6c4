/*
 * Supplies fakes for what a document asks of its frame, view, style and layout, together with
 * recorders for events and probes. Notifications mostly append a line to a log, so a test can
 * compare the order of steps, while questions are answered from fields that the test sets on a
 * TestFrame record or a fake node. Frames and views are matched to records by address: RecordOf
 * answers null for an unknown frame, whereas RecordOfView treats an unknown view as a failed
 * check.
 */
#include "engine/dom/nodes/test/dom_test_support.h"

#include <stdio.h>
#include "runtime_base/style/computed_style.h"

#include "base/check/check.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Added to event and probe lines, so that a test also sees whether the step ran while script was
// forbidden; a count of 0 means it was not.
std::string Forbidden() {
  return " (script forbidden: " + std::to_string(ScriptForbiddenCounter::Count()) + ")";
}

}  // namespace

// Keeps the low seven bits of each code unit, so the result is exact for ASCII only: 0xE9 would
// come out as 0x69, the letter "i".
std::string Utf8(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i] & 0x7F));
  return out;
}

// Text is quoted so that a text node holding b, logged as 'b', differs from an element named b.
std::string NodeLabel(const Node* node) {
  if (node == nullptr) return "null";
  if (node->IsElementNode()) return Utf8(static_cast<const Element*>(node)->localName().string());
  if (node->IsTextNode()) return "'" + Utf8(static_cast<const Text*>(node)->data()) + "'";
  return Utf8(node->nodeName());
}

// TestFrameHooks.
// -------------------------------------------------------------------------------------

TestFrameHooks::~TestFrameHooks() = default;

// The empty callback leaves the DocumentInit as the longer overload prepared it.
TestFrame* TestFrameHooks::NewFrame(const std::string& name, TestFrame* parent) {
  return NewFrame(name, parent, [](DocumentInit*) {});
}

TestFrame* TestFrameHooks::RecordOf(InProcessFrame* frame) const {
  for (const auto& record : records_) {
    if (record->frame == frame) return record.get();
  }
  return nullptr;
}

// Note: the node tree never looks inside a view; a record's address stands for its view.
FrameView* TestFrameHooks::ViewOfRecord(TestFrame* record) const {
  // The result must not be dereferenced as a FrameView; it serves as a key that RecordOfView
  // matches again.
  return reinterpret_cast<FrameView*>(record);
}

// Compares addresses instead of casting back, so a foreign pointer is caught by the check before
// anything is read through it.
TestFrame* TestFrameHooks::RecordOfView(FrameView* view) const {
  for (const auto& record : records_) {
    if (reinterpret_cast<FrameView*>(record.get()) == view) return record.get();
  }
  KILN_CHECK(false, "a view the test frames did not make");
  return nullptr;
}

// `record` must not be null. Callers that pass the result of RecordOf straight on therefore rely
// on the frame having a record here.
void TestFrameHooks::Log(TestFrame* record, const std::string& what) {
  log_->push_back(record->name + ": " + what);
}

FrameView* TestFrameHooks::ViewOf(InProcessFrame* frame) {
  TestFrame* record = RecordOf(frame);
  return record != nullptr ? ViewOfRecord(record) : nullptr;
}

Document* TestFrameHooks::DocumentOfView(FrameView* view) { return RecordOfView(view)->document; }

Document* TestFrameHooks::OwnerDocumentOf(InProcessFrame* frame) {
  TestFrame* record = RecordOf(frame);
  return record != nullptr ? record->owner_document : nullptr;
}

Element* TestFrameHooks::OwnerElementOf(InProcessFrame* frame) {
  TestFrame* record = RecordOf(frame);
  return record != nullptr ? record->owner_element : nullptr;
}

void TestFrameHooks::FrameDidAttachDocument(InProcessFrame* frame) {
  Log(RecordOf(frame), "frame attached");
}
void TestFrameHooks::ScheduleHoverStateUpdate(InProcessFrame* frame) {
  Log(RecordOf(frame), "hover update");
}
void TestFrameHooks::ClearOwnerEmbeddedView(InProcessFrame*) {}
int32_t TestFrameHooks::FrameFeatureSetting(InProcessFrame* frame, bool) {
  TestFrame* record = RecordOf(frame);
  // Counted so that a test can see how often the setting was asked for, apart from the answer.
  ++record->feature_questions;
  return record->feature_setting;
}

// A depth and not a flag, so nested detaches balance: two enters give 2, and the frame is out of
// detaching only after two leaves.
void TestFrameHooks::EnterDetach(InProcessFrame* frame) { ++RecordOf(frame)->detach_depth; }
void TestFrameHooks::LeaveDetach(InProcessFrame* frame) { --RecordOf(frame)->detach_depth; }

bool TestFrameHooks::ShouldThrottleRendering(FrameView* view) {
  return RecordOfView(view)->throttled;
}

void TestFrameHooks::ScheduleVisualUpdate(FrameView* view) {
  Log(RecordOfView(view), "schedule visual update");
}

// Gives back the reference that SetLayoutViewStyle took on the last style.
FakeLayoutEngine::~FakeLayoutEngine() { runtime_base::ComputedStyle::Release(view_style); }

void FakeLayoutEngine::SetLayoutViewStyle(LayoutNode*, ComputedStyle* style) {
  // Retained before the old style is released: if both are the same object and this holds its last
  // reference, releasing first would destroy it.
  if (style != nullptr) style->Retain();
  runtime_base::ComputedStyle::Release(view_style);
  view_style = style;
  // Counts calls, not changes, so setting the same style twice adds 2.
  ++view_style_sets;
}

void TestFrameHooks::DocumentChanged(InProcessFrame* frame) {
  Log(RecordOf(frame), "document changed");
}

void TestFrameHooks::NotifyPageClient(InProcessFrame* frame) {
  Log(RecordOf(frame), "page notified");
}

void TestFrameHooks::DidChangeFormState(InProcessFrame* frame) {
  Log(RecordOf(frame), "form state changed");
}

Document* TestFrameHooks::DocumentOfFrame(InProcessFrame* frame) {
  TestFrame* record = RecordOf(frame);
  return record != nullptr ? record->document : nullptr;
}

void TestFrameHooks::EnterFullScreenForFrame(InProcessFrame* frame) {
  Log(RecordOf(frame), "enter full screen");
}

void TestFrameHooks::ExitFullScreenForFrame(InProcessFrame* frame) {
  Log(RecordOf(frame), "exit full screen");
}

void TestFrameHooks::FullScreenElementChanged(InProcessFrame* frame, Element* from, Element* to) {
  Log(RecordOf(frame), "full-screen element " + (from ? NodeLabel(from) : std::string("none")) +
                           " -> " + (to ? NodeLabel(to) : std::string("none")));
}

void TestFrameHooks::ProcessUrlFragment(FrameView* view, const runtime_base::ParsedUrl& url) {
  Log(RecordOfView(view), "fragment " + url.fragment());
}

void TestFrameHooks::BeginLifecycleUpdates(FrameView* view) {
  Log(RecordOfView(view), "begin lifecycle updates");
}

void TestFrameHooks::DidChangeViewportDescription(InProcessFrame* frame,
                                                  const ViewportDescription& description) {
  Log(RecordOf(frame), "viewport kind " + std::to_string(description.kind));
}

bool TestFrameHooks::OwnerPropertiesOf(InProcessFrame* frame, FrameOwnerSettings* properties) {
  TestFrame* record = RecordOf(frame);
  // An unknown frame and a frame without owner properties get the same answer, and `*properties`
  // is left untouched for both.
  if (record == nullptr || !record->has_owner_properties) return false;
  *properties = record->owner_properties;
  return true;
}

void TestFrameHooks::UpdateScrollbarMode(FrameView* view, int32_t scrolling_mode) {
  Log(RecordOfView(view), "scrolling " + std::to_string(scrolling_mode));
}

int32_t TestFrameHooks::LoaderState(InProcessFrame* frame) {
  TestFrame* record = RecordOf(frame);
  return record != nullptr ? record->loader_state : 0;
}

void TestFrameHooks::DidChangeTitle(InProcessFrame* frame, const RefString& title) {
  Log(RecordOf(frame), "title " + Utf8(title));
}

void TestFrameHooks::DidChangeThemeColor(InProcessFrame* frame) {
  Log(RecordOf(frame), "theme colour");
}

void TestFrameHooks::SelectorMatchesChanged(InProcessFrame* frame,
                                            const std::vector<RefString>& added,
                                            const std::vector<RefString>& removed) {
  std::string line = "selectors";
  // Added selectors come before removed ones: adding "a" and removing "b" logs "selectors +a -b".
  for (const RefString& text : added) line += " +" + Utf8(text);
  for (const RefString& text : removed) line += " -" + Utf8(text);
  Log(RecordOf(frame), line);
}

bool TestFrameHooks::ViewportSize(FrameView* view, double* width, double* height) {
  TestFrame* record = RecordOfView(view);
  if (record == nullptr) return false;
  *width = record->viewport_width;
  *height = record->viewport_height;
  return true;
}

std::string TestFrameHooks::DocumentCookies(InProcessFrame*, const Document& document) {
  // The frame is ignored and the jar is asked by cookie URL, so documents of different frames
  // share what was set.
  return cookies_.GetCookieLineForScript(document.cookie_url());
}

void TestFrameHooks::SetDocumentCookie(InProcessFrame*, const Document& document,
                                       const std::string& line) {
  // Without a valid cookie URL the line is dropped silently. Other lines are stored as not coming
  // from HTTP, the way a script's write would be.
  if (document.cookie_url().is_valid()) {
    (void)cookies_.SetCookieFromLine(document.cookie_url(), line, /*from_http=*/false);
  }
}

void TestFrameHooks::ViewScrollOffset(FrameView* view, float* x, float* y) {
  TestFrame* record = RecordOfView(view);
  KILN_CHECK(record != nullptr, "a view of no test frame");
  *x = record->scroll_x;
  *y = record->scroll_y;
}

bool TestFrameHooks::LoaderHeaderField(InProcessFrame* frame, const Document& document,
                                       bool response, const std::string& name, std::string* value) {
  TestFrame* record = RecordOf(frame);
  // The headers belong to the document the frame shows now, so asking for another document fails
  // even when the frame has a loader.
  if (record == nullptr || !record->has_loader || record->document != &document) return false;
  const auto& fields = response ? record->response_headers : record->request_headers;
  // A missing field still returns true with an empty string; false is kept for having no matching
  // loader at all.
  auto found = fields.find(name);
  *value = found != fields.end() ? found->second : std::string();
  return true;
}

void TestFrameHooks::ScheduleRedirect(InProcessFrame* frame, double delay_seconds,
                                      const std::string& url) {
  char delay[32];
  // "%g" drops trailing zeros, so a delay of 5 is logged as "5" where std::to_string would give
  // "5.000000".
  snprintf(delay, sizeof(delay), "%g", delay_seconds);
  Log(RecordOf(frame), "redirect to " + url + " after " + delay + " s");
}

void TestFrameHooks::DidRecalcStyle(FrameView* view) {
  Log(RecordOfView(view), "did recalc style");
}

bool TestFrameHooks::NeedsLayout(FrameView* view) { return RecordOfView(view)->needs_layout; }

void TestFrameHooks::UpdateLayoutIfNeeded(FrameView* view) {
  TestFrame* record = RecordOfView(view);
  std::string states;
  // Steps the document through the states in this order and lists them in one log line. The record
  // must have a document, which ends up in kLifecycleLayoutClean.
  for (int32_t state : {kLifecycleLayoutRunning, kLifecycleLayoutPassDone, kLifecycleLayoutClean}) {
    record->document->SetLifecycleState(state);
    states += " " + std::to_string(state);
  }
  record->needs_layout = false;
  Log(record, "layout through" + states);
}

void TestFrameHooks::DidUpdateLayout(FrameView* view) {
  Log(RecordOfView(view), "did update layout");
}
void TestFrameHooks::ProcessPendingUpdateSets(FrameView* view) {
  Log(RecordOfView(view), "update sets");
}
void TestFrameHooks::DidAttachDocument(FrameView* view) {
  Log(RecordOfView(view), "view attached");
}

void TestFrameHooks::WillBeDisposed(FrameView* view) {
  TestFrame* record = RecordOfView(view);
  Log(record, "will be disposed");
  // Runs after the log line, so whatever the callback logs follows "will be disposed". An unset
  // callback is skipped.
  if (record->on_dispose) record->on_dispose();
}

void TestFrameHooks::FlushPendingViewReparenting() {}

// FakeStyleEngine and FakeLayoutEngine. -----------------------------------------------------------

void FakeStyleEngine::ProcessPendingInvalidations(StyleEngineState*) {
  ++recalculations;
  log_->push_back("style: recalc");
  // Called last, so the callback finds this recalculation already counted and logged.
  if (during_recalc) during_recalc();
}

LayoutNode* FakeLayoutEngine::CreateLayoutView(Document&, ComputedStyle*) {
  // `nodes` owns the fake nodes through pointers, so handles given out earlier stay valid when the
  // vector grows.
  nodes.push_back(std::make_unique<FakeLayoutNode>());
  log_->push_back("layout: view made");
  return nodes.back()->handle();
}

bool FakeLayoutEngine::NeedsLayoutTreeRebuild(LayoutNode* view) {
  return FakeLayoutNode::From(view)->needs_layout_tree_rebuild;
}

void FakeLayoutEngine::RebuildLayoutTree(Document& document, LayoutNode* view) {
  // The state is read at the time of the call, so the log shows at which lifecycle step the
  // rebuild happened.
  log_->push_back("layout: rebuild in state " + std::to_string(document.lifecycle_state()));
  // Cleared as the rebuild's result; otherwise NeedsLayoutTreeRebuild would go on answering true.
  FakeLayoutNode::From(view)->needs_layout_tree_rebuild = false;
}

bool FakeLayoutEngine::NeedsLayout(LayoutNode* view) {
  return FakeLayoutNode::From(view)->needs_layout;
}

void FakeLayoutEngine::DestroyLayoutView(Document&, LayoutNode*) {
  // Only logged: the fake node stays in `nodes`, so a test can still look at it afterwards.
  log_->push_back("layout: view destroyed");
}

// Recorders. --------------------------------------------------------------------------------------

void RecordingEventListener::HandleEvent(ExecutionContext*, Event* event) {
  // An event without a target gives a null node, which is labelled "null" and handed to `on_event`
  // as it is.
  Node* target = event->target() != nullptr ? event->target()->ToNode() : nullptr;
  log_->push_back("event " + Utf8(event->type()) + " at " + NodeLabel(target) + Forbidden());
  if (on_event) on_event(target, event);
}

// One listener serves all the given types, so their lines land in one log in dispatch order.
// Listening in the capture phase lets a listener on an ancestor hear events that do not bubble,
// and before listeners on the target itself.
RecordingEventListener* RecordEvents(EventTarget* target, DomLog* log,
                                     std::initializer_list<const char*> types) {
  auto* listener = MakeGarbageCollected<RecordingEventListener>(log);
  for (const char* type : types)
    target->AddListenerWithOptions(InternedString(type), listener, /*capture=*/true);
  return listener;
}

void RecordingProbes::WillInsertChildren(Node* parent, Node* const* nodes, uint32_t count,
                                         Node* reference) {
  // Logs the number of nodes and not their names, for example "probe: will insert 2 into div"
  // followed by the script count.
  log_->push_back("probe: will insert " + std::to_string(count) + " into " + NodeLabel(parent) +
                  Forbidden());
}

void RecordingProbes::DidInsertNode(Node* node) {
  log_->push_back("probe: inserted " + NodeLabel(node) + Forbidden());
}

void RecordingProbes::WillRemoveNode(Node* node) {
  // The label is taken while the node is still in place, as this runs ahead of the removal.
  log_->push_back("probe: will remove " + NodeLabel(node) + Forbidden());
}

// DomTest. ----------------------------------------------------------------------------------------

Element* DomTest::NewElement(const char* tag) {
  // The temporary reference adopts the name and lives until the end of the statement, so the raw
  // pointer stays valid throughout the CreateElement call.
  return document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
}

Text* DomTest::NewText(const char* data) { return document()->CreateTextNode(Str(data)); }

Comment* DomTest::NewComment(const char* data) { return document()->CreateComment(Str(data)); }

// MakeRefString fills a string in place; returning it by value lets NewText and NewComment turn a
// literal into an argument directly.
RefString DomTest::Str(const char* text) {
  RefString string;
  MakeRefString(&string, text);
  return string;
}

}  // namespace engine
