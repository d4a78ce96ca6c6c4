/*
 * Supplies the do-nothing neighbours a node tree runs against until real layers are installed, and
 * keeps the per-thread record that names them. A factory that would hand out a style state, layout
 * view, frame view or editing record returns null here, and the calls that could only be made with
 * a real object end in a failed check. A scoped replacement copies the record, overwrites chosen
 * pointers and puts the copy back at its end. Document completion takes a separate path: a
 * process-wide function pointer, set once by the tree, that the HTML hooks' base class calls.
 */
#include "engine/dom/hooks/dom_services.h"

#include "base/check/check.h"
#include "engine/dom/hooks/document_completion_step.h"
#include "engine/dom/names/qualified_name.h"
#include "runtime_base/markup/html_element_factory.h"

namespace engine {
namespace {

// The node tree's step that completes a document (document_completion_step.h).
using DocumentCompletionStep = void (*)(Document& document);
// Null until SetDocumentCompletionStep runs. Unlike the services record this is one pointer for
// the whole process, so a thread with its own hooks still completes documents through the same
// step.
constinit DocumentCompletionStep g_document_completion_step = nullptr;

// No style layer: no state, nothing dirty, no styles.
class InertStyleHooks final : public DomStyleHooks {
 public:
  // StyleForDocument returns null here, so no style comes from these hooks to be retained or
  // released; a call means a style came from elsewhere. The functions taking a StyleEngineState
  // must instead accept null, the only state this class creates.
  void RetainStyle(ComputedStyle*) override { NoStyle(); }
  void ReleaseStyle(ComputedStyle*) override { NoStyle(); }
  // Compares identity, not content: two nulls are equal, and a null and a non-null style differ.
  bool StylesDiffer(const ComputedStyle* a, const ComputedStyle* b) override { return a != b; }
  StyleEngineState* CreateStyleEngineState(Document&) override { return nullptr; }
  void TraceStyleEngineState(const StyleEngineState*, GcTracer*) override {}
  void DetachStyleEngineState(StyleEngineState*) override {}
  bool HasPendingStyleWork(StyleEngineState*) override { return false; }
  bool HasPendingScriptBlockingSheets(StyleEngineState*) override { return false; }
  bool IgnoresPendingSheets(StyleEngineState*) override { return false; }
  void SetIgnoresPendingSheets(StyleEngineState*, bool) override {}
  void MarkAllScopesDirty(StyleEngineState*) override {}
  uint32_t ResolvedStyleCount(StyleEngineState*) override { return 0; }
  void PrepareForStyleUpdate(Document&) override {}
  void UpdateActiveStyle(StyleEngineState*) override {}
  void InvalidateStyle(StyleEngineState*, Document&) override {}
  void ProcessPendingInvalidations(StyleEngineState*) override {}
  ComputedStyle* StyleForDocument(Document&) override { return nullptr; }
  void ClearResolverRecalcCache(StyleEngineState*) override {}
  bool TimelineNeedsAnimationUpdate(Document&) override { return false; }

 private:
  // Must not return: callers with a result type, such as NoLayout's below, have no return
  // statement and rely on the failed check ending the program.
  [[noreturn]] static void NoStyle() {
    KILN_CHECK(false, "a computed style reached the node tree without a style layer");
    __builtin_unreachable();
  }
};

// No layout layer: no layout view.
class InertLayoutHooks final : public DomLayoutHooks {
 public:
  LayoutNode* CreateLayoutView(Document&, ComputedStyle*) override { return nullptr; }
  // From here on each call needs a layout node, so the tree has to test what CreateLayoutView gave
  // it for null before making one.
  ComputedStyle* LayoutViewStyle(LayoutNode*) override { NoLayout(); }
  void SetLayoutViewStyle(LayoutNode*, ComputedStyle*) override { NoLayout(); }
  bool NeedsLayoutTreeRebuild(LayoutNode*) override { NoLayout(); }
  void RebuildLayoutTree(Document&, LayoutNode*) override { NoLayout(); }
  void DidUpdateStyle(LayoutNode*) override { NoLayout(); }
  bool NeedsLayout(LayoutNode*) override { NoLayout(); }
  void DestroyLayoutNode(LayoutNode*) override { NoLayout(); }
  void DestroyLayoutView(Document&, LayoutNode*) override { NoLayout(); }

 private:
  [[noreturn]] static void NoLayout() {
    KILN_CHECK(false, "a layout node reached the node tree without a layout layer");
    __builtin_unreachable();
  }
};

// No frame layer: frames have no views.
class InertFrameHooks final : public DomFrameHooks {
 public:
  // With null from here, callers must skip the functions that take a FrameView; those taking an
  // InProcessFrame stay callable and do nothing or give a fixed answer.
  FrameView* ViewOf(InProcessFrame*) override { return nullptr; }
  Document* DocumentOfView(FrameView*) override { NoView(); }
  Document* OwnerDocumentOf(InProcessFrame*) override { return nullptr; }
  void FrameDidAttachDocument(InProcessFrame*) override {}
  void ScheduleHoverStateUpdate(InProcessFrame*) override {}
  void ClearOwnerEmbeddedView(InProcessFrame*) override {}
  int32_t FrameFeatureSetting(InProcessFrame*, bool) override { return -1; }
  void EnterDetach(InProcessFrame*) override {}
  void LeaveDetach(InProcessFrame*) override {}
  bool ShouldThrottleRendering(FrameView*) override { NoView(); }
  void ScheduleVisualUpdate(FrameView*) override { NoView(); }
  void DidRecalcStyle(FrameView*) override { NoView(); }
  bool NeedsLayout(FrameView*) override { NoView(); }
  void UpdateLayoutIfNeeded(FrameView*) override { NoView(); }
  void DidUpdateLayout(FrameView*) override { NoView(); }
  void ProcessPendingUpdateSets(FrameView*) override { NoView(); }
  void DidAttachDocument(FrameView*) override { NoView(); }
  void WillBeDisposed(FrameView*) override { NoView(); }
  void FlushPendingViewReparenting() override {}

 private:
  [[noreturn]] static void NoView() {
    KILN_CHECK(false, "a frame view reached the node tree without a frame layer");
    __builtin_unreachable();
  }
};

// No editing layer: no record.
class InertEditingHooks final : public DomEditingHooks {
 public:
  EditingRecord* CreateEditingRecord(Document&) override { return nullptr; }
  void TraceEditingRecord(const EditingRecord*, runtime_base::GcTracer*) override {}
  // Tracing tolerates the null record, but this call and ClearEditingRecord do not: check the
  // record first.
  void EditingRecordDidLayout(EditingRecord*) override { NoRecord(); }
  void ClearEditingRecord(EditingRecord*) override { NoRecord(); }

 private:
  [[noreturn]] static void NoRecord() {
    KILN_CHECK(false, "an editing record reached the node tree without an editing layer");
    __builtin_unreachable();
  }
};

// The element classes the HTML layer registered by tag (runtime_base's factory table); the
// document makes generic elements for every other tag.
class InertHtmlHooks final : public DomHtmlHooks {
 public:
  // The cast is unchecked, so whatever the factory table makes must really be an Element. A null
  // result stays null through it. `tag` is dereferenced and must not be null.
  Element* CreateHtmlElement(QualifiedName* tag, Document& document, int32_t flags) override {
    return static_cast<Element*>(
        runtime_base::CreateHtmlElementByTag(tag->local_name().record(), tag, &document, flags));
  }
  Element* CreateSvgElement(QualifiedName*, Document&, int32_t) override { return nullptr; }
};

// The stand-ins have no state, so they and the record naming them are constant-initialised: the
// thread's record is reached without a first-use guard (it is read on every tree change).
constinit InertStyleHooks g_inert_style;
constinit InertLayoutHooks g_inert_layout;
constinit InertFrameHooks g_inert_frame;
constinit InertEditingHooks g_inert_editing;
constinit InertHtmlHooks g_inert_html;
constinit DomProbes g_inert_probes;
constinit DomMutationHooks g_inert_mutations;
constinit DomCustomElementHooks g_inert_custom_elements;

// Has to stay constexpr, because the constinit record below is built from it; only addresses of
// static objects may go in.
constexpr DomServices MakeInert() {
  return DomServices{.style = &g_inert_style,
                     .layout = &g_inert_layout,
                     .frame = &g_inert_frame,
                     .editing = &g_inert_editing,
                     .html = &g_inert_html,
                     .probes = &g_inert_probes,
                     .mutations = &g_inert_mutations,
                     .custom_elements = &g_inert_custom_elements};
}

}  // namespace

namespace dom_services_internal {
constinit thread_local DomServices t_services = MakeInert();
}  // namespace dom_services_internal

DomServices DomServices::Inert() { return MakeInert(); }

// The copy into saved_ happens before any pointer is overwritten. Null means "keep", so with only
// .frame given the other seven members stay as they were, and a scope cannot set a member to null.
ScopedDomServices::ScopedDomServices(const DomServices& replacements)
    : saved_(DomServices::Current()) {
  DomServices& current = DomServices::Current();
  if (replacements.style != nullptr) current.style = replacements.style;
  if (replacements.layout != nullptr) current.layout = replacements.layout;
  if (replacements.frame != nullptr) current.frame = replacements.frame;
  if (replacements.editing != nullptr) current.editing = replacements.editing;
  if (replacements.html != nullptr) current.html = replacements.html;
  if (replacements.probes != nullptr) current.probes = replacements.probes;
  if (replacements.mutations != nullptr) current.mutations = replacements.mutations;
  if (replacements.custom_elements != nullptr) {
    current.custom_elements = replacements.custom_elements;
  }
}

// Restores the whole record, so members installed directly during the scope are undone as well.
// Nested scopes must end in reverse order, on the thread that opened them.
ScopedDomServices::~ScopedDomServices() { DomServices::Current() = saved_; }

// The last call wins; passing null returns to the unset state, in which finishing a parse fails
// its check.
void SetDocumentCompletionStep(void (*complete)(Document& document)) {
  g_document_completion_step = complete;
}

// Unlike the quiet defaults, this one insists on being set up: SetDocumentCompletionStep must have
// run before a document finishes parsing.
void DomHtmlHooks::DocumentFinishedParsing(Document& document) {
  KILN_CHECK(g_document_completion_step != nullptr,
             "a document finished parsing in a program without the node tree");
  g_document_completion_step(document);
}

}  // namespace engine
