// Test support of the node tree: recording stand-ins for the layers above it, and a fixture with
// a document and node makers.
//
//   TEST_F(DomTest, Something) {
//     Element* div = NewElement("div");
//     document()->AppendChild(div, &errors_);
//   }
//
// TestFrameHooks is a frame layer of recording frames (TestFrame): real InProcessFrames (made
// without an engine instance) with a view each, whose hooks log what the node tree asks
// ("frame-name: operation") and whose layout steps the shown document through states 8, 9 and 10.
// FakeStyleEngine answers a settable dirty flag and counts recalculations
// (ProcessPendingInvalidations) and invalidations; FakeLayoutEngine makes FakeLayoutNodes for
// layout views. RecordingEventListener and RecordingProbes log the events they hear and probe
// calls, each with the script-forbidden count seen. All of these trap on calls about objects they
// did not make. Main thread only.
//
// What needs more than the node tree is defined above it, so that the tests of every node-tree
// folder can use these: the frames of TestFrameHooks are made in engine/testing/test_frame_hooks.cc
// (above the frame layer), and DomTest's set-up is in engine/dom/test/dom_test_setup.cc (above the
// node tree's folders, so that it may install what they provide at a page's start-up).

#ifndef ENGINE_DOM_NODES_TEST_DOM_TEST_SUPPORT_H_
#define ENGINE_DOM_NODES_TEST_DOM_TEST_SUPPORT_H_

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/loader/cookie_store.h"

namespace engine {

// The shared log of the recording stand-ins.
using DomLog = std::vector<std::string>;

// A recording frame: a real InProcessFrame (made without an engine instance) with a view.
struct TestFrame {
  std::string name;
  InProcessFrame* frame = nullptr;
  Document* document = nullptr;
  Document* owner_document = nullptr;
  // The frame's owner element in its parent (set by the test; null: none).
  Element* owner_element = nullptr;
  bool throttled = false;
  bool needs_layout = false;
  int32_t detach_depth = 0;
  // The frame client's setting for the second context feature (-1: no settings).
  int32_t feature_setting = -1;
  int32_t feature_questions = 0;
  // The stand-in view's layout viewport.
  double viewport_width = 800;
  double viewport_height = 600;
  // The stand-in view's scroll offset.
  float scroll_x = 0;
  float scroll_y = 0;
  // Called when the view is told it will be disposed.
  std::function<void()> on_dispose;
  // The frame's loader: whether it has one showing the document, and its request's and
  // response's header fields.
  bool has_loader = false;
  std::map<std::string, std::string> request_headers;
  std::map<std::string, std::string> response_headers;
  // What the frame's owner element asks of the document (used when `has_owner_properties`), and
  // the state of the frame's loader.
  bool has_owner_properties = false;
  FrameOwnerSettings owner_properties;
  int32_t loader_state = 0;
  // Keeps the frame alive (a root handle of it, made where the frame is).
  std::shared_ptr<void> frame_root;
  GcRootHandle<Document> document_root;
};

class TestFrameHooks final : public DomFrameHooks {
 public:
  explicit TestFrameHooks(DomLog* log) : log_(log) {}
  ~TestFrameHooks() override;

  // A frame named `name` with a view showing a new HTML document of the frame (in state 1);
  // `parent`'s document becomes the frame's owner document (a local parent).
  TestFrame* NewFrame(const std::string& name, TestFrame* parent = nullptr);
  // The same, with the document's creation record adjusted by `configure` first (its URL, its
  // sandbox flags, the document it inherits from).
  TestFrame* NewFrame(const std::string& name, TestFrame* parent,
                      const std::function<void(DocumentInit*)>& configure);
  // Lets every frame and its document go.
  void Clear() { records_.clear(); }
  TestFrame* RecordOf(InProcessFrame* frame) const;
  FrameView* ViewOfRecord(TestFrame* record) const;

  FrameView* ViewOf(InProcessFrame* frame) override;
  Document* DocumentOfView(FrameView* view) override;
  Document* OwnerDocumentOf(InProcessFrame* frame) override;
  Element* OwnerElementOf(InProcessFrame* frame) override;
  void FrameDidAttachDocument(InProcessFrame* frame) override;
  void ScheduleHoverStateUpdate(InProcessFrame* frame) override;
  void ClearOwnerEmbeddedView(InProcessFrame* frame) override;
  int32_t FrameFeatureSetting(InProcessFrame* frame, bool default_value) override;
  void EnterDetach(InProcessFrame* frame) override;
  void LeaveDetach(InProcessFrame* frame) override;
  bool ShouldThrottleRendering(FrameView* view) override;
  void ScheduleVisualUpdate(FrameView* view) override;
  void DidRecalcStyle(FrameView* view) override;
  bool NeedsLayout(FrameView* view) override;
  void UpdateLayoutIfNeeded(FrameView* view) override;
  void DidUpdateLayout(FrameView* view) override;
  void ProcessPendingUpdateSets(FrameView* view) override;
  void DidAttachDocument(FrameView* view) override;
  void WillBeDisposed(FrameView* view) override;
  void FlushPendingViewReparenting() override;
  bool ViewportSize(FrameView* view, double* width, double* height) override;
  // Cookies of the documents' cookie URLs, kept in one in-memory store of the hooks.
  std::string DocumentCookies(InProcessFrame* frame, const Document& document) override;
  void SetDocumentCookie(InProcessFrame* frame, const Document& document,
                         const std::string& line) override;
  // Every point hits `hit_node` (null: nothing); the last point asked is kept.
  Node* hit_node = nullptr;
  double hit_x = 0, hit_y = 0;
  Node* HitTestDocumentPoint(Document&, double x, double y, uint32_t) override {
    hit_x = x;
    hit_y = y;
    return hit_node;
  }
  void ViewScrollOffset(FrameView* view, float* x, float* y) override;
  // The frame's own scale factors (InProcessFrame's), without a page once it is cut from it.
  bool PageScaleFactors(InProcessFrame* frame, float* device_scale, float* page_zoom) override;
  bool LoaderHeaderField(InProcessFrame* frame, const Document& document, bool response,
                         const std::string& name, std::string* value) override;
  // The features counted on the frames' pages, in order (every count, not only the first).
  std::vector<uint16_t> page_features;
  void CountFeatureOnPage(InProcessFrame*, uint16_t feature) override {
    page_features.push_back(feature);
  }
  // Logs "name: redirect to URL after N s".
  void ScheduleRedirect(InProcessFrame* frame, double delay_seconds,
                        const std::string& url) override;
  void DidChangeTitle(InProcessFrame* frame, const RefString& title) override;
  // Logs "name: theme colour".
  void DidChangeThemeColor(InProcessFrame* frame) override;
  // Logs "name: selectors +added... -removed...".
  void SelectorMatchesChanged(InProcessFrame* frame, const std::vector<RefString>& added,
                              const std::vector<RefString>& removed) override;
  // Whether the running script is taken to be of an isolated world with a policy of its own.
  bool running_script_has_own_policy = false;
  bool RunningScriptHasOwnPolicy(InProcessFrame*) override { return running_script_has_own_policy; }
  // Every page's settings flags.
  uint32_t page_settings_flags = 0;
  uint32_t PageSettingsFlags(InProcessFrame*) override { return page_settings_flags; }
  void DocumentChanged(InProcessFrame* frame) override;
  void ProcessUrlFragment(FrameView* view, const runtime_base::ParsedUrl& url) override;
  // Logs "name: begin lifecycle updates".
  void BeginLifecycleUpdates(FrameView* view) override;
  // Logs "name: viewport kind K", and "name: scrolling M".
  void DidChangeViewportDescription(InProcessFrame* frame,
                                    const ViewportDescription& description) override;
  bool OwnerPropertiesOf(InProcessFrame* frame, FrameOwnerSettings* properties) override;
  void UpdateScrollbarMode(FrameView* view, int32_t scrolling_mode) override;
  int32_t LoaderState(InProcessFrame* frame) override;
  // Logs "name: page notified"; a frame whose page is gone (`pageless`) has none.
  bool HasPage(InProcessFrame* frame) override { return frame != nullptr && !pageless; }
  void NotifyPageClient(InProcessFrame* frame) override;
  // Logs "name: form state changed".
  void DidChangeFormState(InProcessFrame* frame) override;
  bool pageless = false;
  // Full-screen mode: the frame tree of the test frames; a user gesture is processed while
  // `user_gesture` is set; the page's settings support full-screen mode unless
  // `full_screen_unsupported`. The page client's calls are logged as "name: enter full screen",
  // "name: exit full screen" and "name: full-screen element FROM -> TO".
  InProcessFrame* NextFrameInTree(InProcessFrame* frame, InProcessFrame* stay_within) override;
  Document* DocumentOfFrame(InProcessFrame* frame) override;
  bool PageSupportsFullScreen(InProcessFrame*) override { return !full_screen_unsupported; }
  bool IsProcessingUserGesture(InProcessFrame*) override { return user_gesture; }
  void EnterFullScreenForFrame(InProcessFrame* frame) override;
  void ExitFullScreenForFrame(InProcessFrame* frame) override;
  void FullScreenElementChanged(InProcessFrame* frame, Element* from, Element* to) override;
  bool user_gesture = false;
  bool full_screen_unsupported = false;
  // The frames whose feature policy enables full-screen mode.
  std::vector<InProcessFrame*> full_screen_policy_frames;
  bool FeaturePolicyEnables(InProcessFrame* frame, int32_t) override {
    for (InProcessFrame* allowed : full_screen_policy_frames) {
      if (allowed == frame) return true;
    }
    return false;
  }

 private:
  TestFrame* RecordOfView(FrameView* view) const;
  void Log(TestFrame* record, const std::string& what);

  DomLog* log_;
  runtime_base::CookieStore cookies_;
  std::vector<std::unique_ptr<TestFrame>> records_;
};

class FakeStyleEngine final : public DomStyleHooks {
 public:
  explicit FakeStyleEngine(DomLog* log) : log_(log) {}

  bool dirty = false;
  int32_t recalculations = 0;
  int32_t invalidations = 0;
  // Runs inside each recalculation (state 3).
  std::function<void()> during_recalc;

  void RetainStyle(ComputedStyle*) override {}
  void ReleaseStyle(ComputedStyle*) override {}
  bool StylesDiffer(const ComputedStyle* a, const ComputedStyle* b) override { return a != b; }
  StyleEngineState* CreateStyleEngineState(Document&) override { return nullptr; }
  void TraceStyleEngineState(const StyleEngineState*, GcTracer*) override {}
  void DetachStyleEngineState(StyleEngineState*) override { log_->push_back("style: detach"); }
  bool HasPendingStyleWork(StyleEngineState*) override { return dirty; }
  bool HasPendingScriptBlockingSheets(StyleEngineState*) override { return false; }
  bool IgnoresPendingSheets(StyleEngineState*) override { return false; }
  void SetIgnoresPendingSheets(StyleEngineState*, bool) override {}
  void MarkAllScopesDirty(StyleEngineState*) override {}
  uint32_t ResolvedStyleCount(StyleEngineState*) override { return 0; }
  void PrepareForStyleUpdate(Document&) override {}
  void UpdateActiveStyle(StyleEngineState*) override {}
  void InvalidateStyle(StyleEngineState*, Document&) override { ++invalidations; }
  void ProcessPendingInvalidations(StyleEngineState*) override;
  ComputedStyle* StyleForDocument(Document&) override { return nullptr; }
  void ClearResolverRecalcCache(StyleEngineState*) override {}
  bool TimelineNeedsAnimationUpdate(Document&) override { return false; }
  void ViewportUnitsChanged(Document&) override { log_->push_back("style: viewport units"); }
  void QueueViewportListenerNotifications(Document&) override {
    log_->push_back("style: viewport listeners");
  }
  // Every style's display kind, and its visibility (1: hidden).
  int32_t display = 0;
  int32_t DisplayOf(const ComputedStyle*) override { return display; }
  int32_t visibility = 0;
  int32_t VisibilityOf(const ComputedStyle*) override { return visibility; }
  // The watched-selector list of each style (others: none).
  std::map<const ComputedStyle*, std::vector<RefString>> watched_selectors;
  std::vector<RefString> WatchedSelectorsOf(const ComputedStyle* style) override {
    auto found = watched_selectors.find(style);
    return found == watched_selectors.end() ? std::vector<RefString>() : found->second;
  }
  // Whether every style scrolls its overflow.
  bool potentially_scrollable = false;
  bool IsPotentiallyScrollable(const ComputedStyle*) override { return potentially_scrollable; }
  // Overflow values by style (others: visible); setting one records it.
  std::map<const ComputedStyle*, std::pair<int32_t, int32_t>> overflow;
  int32_t OverflowOf(const ComputedStyle* style, bool vertical) override {
    auto found = overflow.find(style);
    if (found == overflow.end()) return 0;
    return vertical ? found->second.second : found->second.first;
  }
  void SetOverflowOf(ComputedStyle* style, bool vertical, int32_t value) override {
    auto& entry = overflow[style];
    (vertical ? entry.second : entry.first) = value;
  }
  // The sheets each tree scope answers.
  std::map<const NodeScope*, std::vector<const void*>> scope_sheets;
  std::vector<const void*> StyleSheetContentsOfScope(Document&, NodeScope* scope) override {
    auto found = scope_sheets.find(scope);
    return found == scope_sheets.end() ? std::vector<const void*>() : found->second;
  }

 private:
  DomLog* log_;
};

// A layout node of the fake layout engine.
struct FakeLayoutNode {
  bool needs_layout_tree_rebuild = false;
  bool needs_layout = false;
  LayoutNode* handle() { return reinterpret_cast<LayoutNode*>(this); }
  static FakeLayoutNode* From(LayoutNode* node) { return reinterpret_cast<FakeLayoutNode*>(node); }
};

class FakeLayoutEngine final : public DomLayoutHooks {
 public:
  explicit FakeLayoutEngine(DomLog* log) : log_(log) {}
  LayoutNode* CreateLayoutView(Document& document, ComputedStyle* style) override;
  ~FakeLayoutEngine() override;
  // The style of every view: none until one is set (each set holds a reference and is counted).
  ComputedStyle* LayoutViewStyle(LayoutNode*) override { return view_style; }
  void SetLayoutViewStyle(LayoutNode*, ComputedStyle* style) override;
  ComputedStyle* view_style = nullptr;
  int32_t view_style_sets = 0;
  bool NeedsLayoutTreeRebuild(LayoutNode* view) override;
  void RebuildLayoutTree(Document&, LayoutNode* view) override;
  void DidUpdateStyle(LayoutNode*) override {}
  bool NeedsLayout(LayoutNode* view) override;
  void DestroyLayoutNode(LayoutNode*) override { log_->push_back("layout: destroy node"); }
  void DestroyLayoutView(Document&, LayoutNode*) override;
  // The style every layout node answers.
  ComputedStyle* node_style = nullptr;
  ComputedStyle* StyleOfLayoutNode(LayoutNode*) override { return node_style; }
  void InvalidatePaintOfView(LayoutNode*) override { log_->push_back("layout: full paint"); }

  std::vector<std::unique_ptr<FakeLayoutNode>> nodes;

 private:
  DomLog* log_;
};

// A native listener that logs each event it hears as "event TYPE at TARGET (script forbidden: N)"
// (TARGET: NodeLabel of the event's target), then runs `on_event`.
class RecordingEventListener final : public EventListener {
 public:
  explicit RecordingEventListener(DomLog* log) : EventListener(kNativeListener), log_(log) {}
  void HandleEvent(ExecutionContext* context, Event* event) override;
  std::function<void(Node*, Event*)> on_event;

 private:
  DomLog* log_;
};

// A new recording listener added to `target` as a capture listener of each of `types` (the target
// keeps it).
RecordingEventListener* RecordEvents(EventTarget* target, DomLog* log,
                                     std::initializer_list<const char*> types);

// Logs the probes' calls with the script-forbidden count.
class RecordingProbes final : public DomProbes {
 public:
  explicit RecordingProbes(DomLog* log) : log_(log) {}
  void WillInsertChildren(Node* parent, Node* const* nodes, uint32_t count,
                          Node* reference) override;
  void DidInsertNode(Node* node) override;
  void WillRemoveNode(Node* node) override;

 private:
  DomLog* log_;
};

// The text of ASCII test data (each unit's low seven bits as one byte).
std::string Utf8(const RefString& text);

// A short name of a node for logs: the element's tag, the text's data, or the node name.
std::string NodeLabel(const Node* node);

// An HTML layer that keeps the console messages documents add (the element factories are the
// inert ones': generic elements).
class RecordingHtmlHooks final : public DomHtmlHooks {
 public:
  Element* CreateHtmlElement(QualifiedName*, Document&, int32_t) override { return nullptr; }
  Element* CreateSvgElement(QualifiedName*, Document&, int32_t) override { return nullptr; }
  void AddConsoleMessage(Document&, const ConsoleMessage& message) override {
    messages.push_back(message);
  }
  void LoadEventDelayTimerFired(Document&) override { ++load_checks; }
  // The documents' window runner (null: none, their work goes to the thread's current runner).
  base::RefPtr<base::TaskRunner> TaskRunnerFor(Document&, int32_t) override { return runner; }

  base::RefPtr<base::TaskRunner> runner;
  std::vector<ConsoleMessage> messages;
  int32_t load_checks = 0;
};

// A document with node makers and a record-only error state; the mutation observers' and custom
// elements' node-tree hooks are installed, as at a page's start-up.
class DomTest : public testing::Test {
 protected:
  void SetUp() override;
  // Lets the fixture's document go and collects, so that every node the test made is finalised.
  void TearDown() override;

  Document* document() const { return document_.Get(); }
  // An HTML element, a text node and a comment of the fixture's document.
  Element* NewElement(const char* tag);
  Text* NewText(const char* data);
  Comment* NewComment(const char* data);
  static RefString Str(const char* text);

  BindingErrorState errors_;
  GcRootHandle<Document> document_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_TEST_DOM_TEST_SUPPORT_H_
