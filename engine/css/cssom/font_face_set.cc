/*
 * Turns font strings into descriptions, matches them against the document's registered faces, and
 * tracks face loads until they can be announced. A loading face enters through AddToLoadingFonts
 * and leaves through NotifyLoaded or NotifyError; once the loading list empties, a queued task
 * fires the events and settles ready, provided layout is up to date. Load and Check share
 * ResolveFontString and bring the active style sheets up to date before they read the registry.
 * Script-added faces are listed both here and in the registry, so the two must change together.
 */
#include "engine/css/cssom/font_face_set.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/cssom/document_style_objects_state.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/document_resolution_state.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/layout/text_style.h"

namespace engine {
namespace {

// Borrowed, not copied, so the hooks must outlive their use. While null, FireDoneEventIfPossible
// returns before any done event or ready resolution.
const FontFrameHooks* g_frame_hooks = nullptr;

RefString FromUtf8(const std::string& utf8) {
  RefString out;
  MakeRefStringFromUtf8(&out, utf8.data(), utf8.size());
  return out;
}

// The family the default description names before a font string's families replace it.
constexpr char kDefaultFontFamily[] = "sans-serif";

RefString FontStringError(const RefString& font) {
  return FromUtf8("Could not resolve '" + RefStringToUtf8(font) + "' as a font.");
}

// Copies unit by unit, leaving a surrogate pair as two entries; the registry joins the pair when
// it tests a face's coverage.
std::u16string TextOf(const RefString& text) {
  std::u16string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(text[i]);
  return out;
}

// Tells `callback` at once when `face` has finished loading already, else when it finishes.
void NotifyNowOrWhenFinished(FontFace* face, FontLoadCallback* callback) {
  // A finished face calls back before this returns, so the caller must have its own lists and
  // counters in place first.
  switch (face->status()) {
    case kLoaded:
      callback->NotifyLoaded(face);
      break;
    case kError:
      callback->NotifyError(face);
      break;
    case kUnloaded:
    case kLoading:
      face->AddLoadCallback(callback);
      break;
  }
}

// A request for the loads of the faces a font string matched: resolves with the faces once all
// loaded, rejects once with the first face error.
class FontLoadRequest final : public FontLoadCallback {
 public:
  // The count starts at the full number of faces, so a face that finishes during the walk in
  // LoadFonts cannot bring it to zero while others are still to be visited.
  FontLoadRequest(std::vector<FontFace*> faces, PendingPromise* resolver)
      : faces_(std::move(faces)),
        loading_(static_cast<int32_t>(faces_.size())),
        resolver_(resolver) {}

  void LoadFonts() {
    // No matched face is a success, not an error: the promise resolves with an empty list.
    if (loading_ == 0) return Resolve();
    // A copy: a face's notification may arrive while the walk goes on.
    const std::vector<FontFace*> faces = faces_;
    for (FontFace* face : faces) {
      // Load may finish at once, as with a local source, so the status is read again by the next
      // call instead of being remembered from before.
      if (face->status() == kUnloaded) face->Load();
      NotifyNowOrWhenFinished(face, this);
    }
  }
  // The count falls for failures too, so zero alone does not mean success. With three faces that
  // load, fail and load, it goes 3, 2, 1, 0: the rejection comes at the second and the error flag
  // stops a resolve at the last.
  void NotifyLoaded(FontFace*) override {
    --loading_;
    if (loading_ == 0 && !error_occurred_) Resolve();
  }
  void NotifyError(FontFace* face) override {
    --loading_;
    if (error_occurred_) return;
    error_occurred_ = true;
    // Rejects with the failing face's own error; the flag set above makes later failures return
    // early, so the promise is settled once.
    resolver_->Settle(face->error(), PendingPromise::kToBeRejected);
  }
  void Trace(GcTracer* tracer) const override {
    for (FontFace* face : faces_) tracer->TraceMember(face);
    tracer->TraceMember(resolver_);
  }

 private:
  // The faces are handed over in match order, whatever order their loads finished in.
  void Resolve() {
    resolver_->ResolveWithList(std::vector<WrappableObject*>(faces_.begin(), faces_.end()));
  }

  // Must stay declared before loading_: members are initialised in declaration order, and loading_
  // takes its value from faces_.size() after the constructor's argument has been moved from.
  std::vector<FontFace*> faces_;
  int32_t loading_;
  bool error_occurred_ = false;
  PendingPromise* resolver_;
};

// With no parent weight to step from, bolder and lighter become fixed weights. atoi gives 0 for a
// word such as "normal", which falls outside 1 to 1000 and so becomes 400, as does "1200"; "350"
// stays 350.
int WeightFromText(const std::string& text) {
  if (text == "bold" || text == "bolder") return 700;
  if (text == "lighter") return 100;
  const int weight = std::atoi(text.c_str());
  return weight >= 1 && weight <= 1000 ? weight : 400;
}

}  // namespace

void SetFontFrameHooks(const FontFrameHooks* hooks) { g_frame_hooks = hooks; }

// Writes `out` only on success, so a caller's description is untouched when this returns false. A
// null document is allowed and takes the path without a style engine.
bool ResolveFontString(Document* document, const RefString& font,
                       runtime_base::FontDescription* out) {
  if (font.IsEmpty()) return false;
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  (void)set->ParseAndSetProperty(kPropertyFont, font, true, nullptr);
  // The parse result is dropped above; an empty set is what shows that the string was no valid
  // font value.
  if (set->count() == 0) return false;
  const std::string whole = RefStringToUtf8(set->GetPropertyText(kPropertyFont));
  // These parse as valid values for the property, but a font string has no element to inherit
  // from, so they are refused.
  if (whole == "inherit" || whole == "initial") return false;
  runtime_base::FontDescription description;
  description.families = {kDefaultFontFamily};
  // Remains the size only on the path without an engine, when the string's size is not in px, such
  // as "2em"; the engine path overwrites it.
  description.size = 10;
  // The longhands the shorthand set, applied onto the default.
  if (const StyleValue* families = set->GetPropertyValue(kPropertyFontFamily);
      families != nullptr && static_cast<int32_t>(families->value_class()) >=
                                 static_cast<int32_t>(StyleValueClass::kList)) {
    // The cast rests on the class check above, which treats every class from kList upward as a
    // list and so depends on the order of that enum.
    const auto* list = static_cast<const StyleValueList*>(families);
    description.families.clear();
    for (uint32_t i = 0; i < list->size(); ++i) {
      const StyleValue* item = list->item(i);
      if (item == nullptr) continue;
      // Named families and identifiers hold their text differently, hence the two branches; items
      // of another class are skipped.
      if (item->IsA(StyleValueClass::kFontFamily)) {
        description.families.push_back(
            RefStringToUtf8(static_cast<const FontFamilyValue*>(item)->name()));
      } else if (item->IsA(StyleValueClass::kIdentifier)) {
        description.families.push_back(RefStringToUtf8(item->ToText()));
      }
    }
    // Keeps the list from ever being empty, even when no item gave a name.
    if (description.families.empty()) description.families = {kDefaultFontFamily};
  }
  // Size, weight and style as style resolution computes them onto a style of the default font:
  // em and percentage sizes measure its 10px, keywords (medium, larger) follow the settings, and
  // bolder and lighter step from its weight.
  DocumentResolutionState* resolution =
      document != nullptr ? DocumentResolutionState::Of(*document) : nullptr;
  StyleResolutionEngine* engine =
      resolution != nullptr ? resolution->EnsureStyleResolutionEngine() : nullptr;
  if (engine != nullptr) {
    MutablePropertySet* defaults = MutablePropertySet::Create(kStandardParserMode);
    (void)defaults->ParseAndSetProperty(
        kPropertyFont, FromUtf8(std::string("10px ") + kDefaultFontFamily), true, nullptr);
    runtime_base::ComputedStyle* style = engine->CreateInitialElementStyle();
    engine->ComputeFontStyle(style, *defaults);
    // Must follow the defaults. For "2em serif" the call above sets 10px and this one makes it
    // 20px; in the other order the defaults would overwrite what the string asked for.
    engine->ComputeFontStyle(style, *set);
    const runtime_base::FontDescription computed = runtime_base::FontDescriptionFor(*style);
    // The style is released by hand, and only after the description has been read out of it.
    runtime_base::ComputedStyle::Release(style);
    // Just these three come from the computed style; the families stay the ones collected from the
    // list above.
    description.size = computed.size;
    description.weight = computed.weight;
    description.italic = computed.italic;
    *out = std::move(description);
    return true;
  }
  // Without a document's style engine: px sizes and the weight and style keywords as written.
  const std::string size = RefStringToUtf8(set->GetPropertyText(kPropertyFontSize));
  // For "12px" the suffix matches and strtof stops at the "p", giving 12. The length test demands
  // something before the unit.
  if (size.size() > 2 && size.compare(size.size() - 2, 2, "px") == 0) {
    description.size = std::strtof(size.c_str(), nullptr);
  }
  description.weight = WeightFromText(RefStringToUtf8(set->GetPropertyText(kPropertyFontWeight)));
  const std::string style = RefStringToUtf8(set->GetPropertyText(kPropertyFontStyle));
  // The search from position 0 is a prefix test, so an oblique with an angle, such as "oblique
  // 10deg", counts as italic too.
  description.italic = style == "italic" || style.rfind("oblique", 0) == 0;
  *out = std::move(description);
  return true;
}

// --- FontFaceSetLoadEvent ---

FontFaceSetLoadEvent* FontFaceSetLoadEvent::Create(const RefString& type,
                                                   std::vector<FontFace*> faces) {
  return MakeGarbageCollected<FontFaceSetLoadEvent>(type, std::move(faces));
}

FontFaceSetLoadEvent::FontFaceSetLoadEvent(const RefString& type, std::vector<FontFace*> faces)
    : Event(type, false, false, false, EventTimeNow()), faces_(std::move(faces)) {}

void FontFaceSetLoadEvent::Trace(GcTracer* tracer) const {
  Event::Trace(tracer);
  for (FontFace* face : faces_) tracer->TraceMember(face);
}

// --- FontFaceSet ---

FontFaceSet* FontFaceSet::From(Document& document) {
  DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(document);
  return state != nullptr ? state->EnsureFontFaceSet() : nullptr;
}

// Unlike From, never makes a set, so a caller that only wants to notify an existing one can pass
// over documents without any.
FontFaceSet* FontFaceSet::FromIfExists(Document& document) {
  DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(document);
  return state != nullptr ? state->font_face_set() : nullptr;
}

FontFaceSet::FontFaceSet(Document* document) : document_(document) { SetContext(document); }

FontFaceSet::~FontFaceSet() = default;

Document* FontFaceSet::document() const { return document_; }

// Gates the calls that read or change the set. A true result also promises a non-null document_,
// which those methods then dereference unchecked.
bool FontFaceSet::IsContextActive() const {
  if (context() == nullptr || context()->IsContextDestroyed() || document_ == nullptr) return false;
  const int32_t state = document_->lifecycle_state();
  return state >= 2 && state <= 18;
}

// Returns the set itself in every case, so calls can be chained; a null face, an inactive context
// or a face already present changes nothing.
FontFaceSet* FontFaceSet::Add(FontFace* face) {
  if (face == nullptr || !IsContextActive()) return this;
  if (std::find(script_faces_.begin(), script_faces_.end(), face) != script_faces_.end() ||
      IsCssConnectedFace(face)) {
    return this;
  }
  script_faces_.push_back(face);
  DocumentFontSelector* selector = DocumentFontSelector::For(*document_);
  selector->registry().AddFontFace(face, false);
  // Only a load already under way opens or joins a loading period. Adding an unloaded face does
  // not start it, and a finished one brings no events.
  if (face->status() == kLoading) AddToLoadingFonts(face);
  // The registry does not advance its own version, so each change made through it has to be
  // followed by this call.
  selector->FontFacesInvalidated();
  return this;
}

// Removes faces that scripts added; a style sheet's face is not in script_faces_, so it stays and
// the answer is false.
bool FontFaceSet::Delete(FontFace* face) {
  if (!IsContextActive()) return false;
  auto found = std::find(script_faces_.begin(), script_faces_.end(), face);
  if (found == script_faces_.end()) return false;
  script_faces_.erase(found);
  DocumentFontSelector* selector = DocumentFontSelector::For(*document_);
  selector->registry().RemoveFontFace(face);
  // If this was the last face loading, its removal queues the run that ends the loading period.
  if (face->status() == kLoading) RemoveFromLoadingFonts(face);
  selector->FontFacesInvalidated();
  return true;
}

void FontFaceSet::Clear() {
  if (!IsContextActive() || script_faces_.empty()) return;
  DocumentFontSelector* selector = DocumentFontSelector::For(*document_);
  // Taken into a local and the member cleared, so the set already reads as empty while the faces
  // are withdrawn one by one.
  std::vector<FontFace*> faces = std::move(script_faces_);
  script_faces_.clear();
  for (FontFace* face : faces) {
    selector->registry().RemoveFontFace(face);
    if (face->status() == kLoading) RemoveFromLoadingFonts(face);
  }
  // Once after the loop, so clearing many faces invalidates fonts a single time.
  selector->FontFacesInvalidated();
}

bool FontFaceSet::Has(FontFace* face) {
  if (!IsContextActive()) return false;
  return std::find(script_faces_.begin(), script_faces_.end(), face) != script_faces_.end() ||
         IsCssConnectedFace(face);
}

// Updates the active style sheets first, since that may add or remove the registry's
// style-connected faces. Requires a non-null document_, which the callers check through
// IsContextActive.
bool FontFaceSet::IsCssConnectedFace(FontFace* face) {
  DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(*document_);
  if (state == nullptr) return false;
  state->UpdateActiveStyleSheets();
  return state->EnsureFontSelector()->registry().IsCssConnected(face);
}

// The const counterpart of Has: it neither updates style sheets nor creates a font selector, so
// for sheet faces it answers from the registry as it last stood.
bool FontFaceSet::Contains(const FontFace* face) const {
  if (!IsContextActive()) return false;
  if (std::find(script_faces_.begin(), script_faces_.end(), face) != script_faces_.end()) {
    return true;
  }
  DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(*document_);
  return state != nullptr && state->font_selector() != nullptr &&
         state->font_selector()->registry().IsCssConnected(face);
}

std::vector<FontFace*> FontFaceSet::Faces() {
  DocumentStyleObjectsState* state =
      IsContextActive() ? DocumentStyleObjectsState::Of(*document_) : nullptr;
  if (state == nullptr) return {};
  state->UpdateActiveStyleSheets();
  // Copied after the update above, giving the registry's own order: sheet faces first, then script
  // faces in the order they were added.
  std::vector<FontFace*> faces =
      DocumentFontSelector::For(*document_)->registry().css_connected_faces();
  faces.insert(faces.end(), script_faces_.begin(), script_faces_.end());
  return faces;
}

// The first face opens a loading period: it owes a loading event and, if ready had resolved,
// resets every settlement so that ready waits again. Faces that join during the period only extend
// it.
void FontFaceSet::AddToLoadingFonts(FontFace* face) {
  if (!is_loading_) {
    should_fire_loading_event_ = true;
    is_loading_ = true;
    if (ready_resolved_) {
      ready_resolved_ = false;
      for (FontFaceSetReadySettlement* settlement : ready_settlements_) settlement->Reset();
    }
    ScheduleEventsAndPromises();
  }
  if (std::find(loading_.begin(), loading_.end(), face) == loading_.end()) {
    loading_.push_back(face);
  }
  // Must come after the face is in loading_. A finished face notifies at once, and the removal
  // that follows has to find it in the list.
  NotifyNowOrWhenFinished(face, this);
}

void FontFaceSet::RemoveFromLoadingFonts(FontFace* face) {
  auto found = std::find(loading_.begin(), loading_.end(), face);
  if (found == loading_.end()) return;
  loading_.erase(found);
  // Only the last face out schedules a run; with two loading, the first to finish just shortens
  // the list.
  if (loading_.empty()) ScheduleEventsAndPromises();
}

// The face is kept in loaded_faces_ until the loadingdone event takes the whole batch.
void FontFaceSet::NotifyLoaded(FontFace* face) {
  loaded_faces_.push_back(face);
  RemoveFromLoadingFonts(face);
  if (document_ != nullptr) DomServices::Current().probes->DidLoadWebFont(document_);
}

void FontFaceSet::NotifyError(FontFace* face) {
  failed_faces_.push_back(face);
  RemoveFromLoadingFonts(face);
}

// The second chance for a run that stopped because layout was out of date: nothing is left
// loading, but a period is still open or ready still unresolved.
void FontFaceSet::DidLayout() {
  if (loading_.empty() && (is_loading_ || !ready_resolved_)) ScheduleEventsAndPromises();
}

void FontFaceSet::ScheduleEventsAndPromises() {
  if (context() == nullptr || context()->IsContextDestroyed()) return;
  if (context()->IsContextPaused()) {
    // No task is posted during a pause; OnContextResumed reads this flag and schedules then.
    run_when_unpaused_ = true;
    return;
  }
  // Any number of calls before the task runs share one task, which reads the state as it is by
  // then.
  if (run_queued_) return;
  run_queued_ = true;
  const uint64_t generation = run_generation_;
  LifecycleNotifier* notifier = this->notifier();
  base::RefPtr<base::TaskRunner> runner =
      notifier != nullptr ? notifier->TaskRunner() : base::GetCurrentTaskRunner();
  runner->PostTask(KILN_FROM_HERE, base::BindOnce(
                                       [](GcRootHandle<FontFaceSet> set, uint64_t generation) {
                                         // The root handle bound into the task keeps the set alive
                                         // until the run.
                                         FontFaceSet* self = set.Get();
                                         // A stop (the context's destruction) drops runs queued
                                         // before it.
                                         if (self->run_generation_ != generation) return;
                                         // Cleared before the handling, so that a listener which
                                         // starts another load can queue a new run.
                                         self->run_queued_ = false;
                                         self->HandleEventsAndPromises();
                                       },
                                       GcRootHandle<FontFaceSet>(this), generation));
}

void FontFaceSet::HandleEventsAndPromises() {
  if (context() == nullptr || context()->IsContextDestroyed()) return;
  // Checked again because the context may have been paused between posting and running.
  if (context()->IsContextPaused()) {
    run_when_unpaused_ = true;
    return;
  }
  if (should_fire_loading_event_) {
    // Cleared before the dispatch, as FireDoneEventIfPossible refuses to go on while it is set and
    // a listener may open a new period.
    should_fire_loading_event_ = false;
    Event* loading = FontFaceSetLoadEvent::Create(FromUtf8("loading"), {});
    DispatchTrustedEvent(loading);
  }
  // Follows the loading event in the same run, so a load that finished before the task ran still
  // gives loading first and loadingdone after it.
  FireDoneEventIfPossible();
}

void FontFaceSet::FireDoneEventIfPossible() {
  // Stops while a loading event is owed, while a face is still loading, or when there is neither a
  // period to close nor a ready to resolve.
  if (should_fire_loading_event_ || !loading_.empty() || (!is_loading_ && ready_resolved_)) return;
  // The events and ready wait for a view whose layout is up to date.
  bool needs_layout = true;
  if (document_ == nullptr || g_frame_hooks == nullptr || g_frame_hooks->view_state == nullptr ||
      !g_frame_hooks->view_state(*document_, &needs_layout) || needs_layout) {
    // Leaves all state as it is, so the next DidLayout can schedule another try.
    return;
  }
  if (is_loading_) {
    FontFaceSetLoadEvent* done =
        FontFaceSetLoadEvent::Create(FromUtf8("loadingdone"), std::move(loaded_faces_));
    // A moved-from vector has no promised content, so it is cleared to start the next batch empty.
    loaded_faces_.clear();
    FontFaceSetLoadEvent* error = nullptr;
    if (!failed_faces_.empty()) {
      error = FontFaceSetLoadEvent::Create(FromUtf8("loadingerror"), std::move(failed_faces_));
      failed_faces_.clear();
    }
    // Ended before the events go out, so a face added by a listener opens a new period with its
    // own loading event.
    is_loading_ = false;
    // Rooted: listeners run script, which may collect.
    GcRootHandle<FontFaceSetLoadEvent> done_root(done);
    GcRootHandle<FontFaceSetLoadEvent> error_root(error);
    DispatchTrustedEvent(done);
    if (error != nullptr) DispatchTrustedEvent(error);
  }
  // Tests the context once more because the listeners above may have destroyed it.
  if (!ready_resolved_ && context() != nullptr && !context()->IsContextDestroyed()) {
    ready_resolved_ = true;
    // Note: a settlement's resolution runs no script (the reactions are microtasks), so the
    // list cannot change while it is walked.
    for (FontFaceSetReadySettlement* settlement : ready_settlements_) settlement->Resolve(this);
  }
}

FontFaceSetReadySettlement* FontFaceSet::ReadySettlementFor(const ScriptContextState* state) const {
  for (FontFaceSetReadySettlement* settlement : ready_settlements_) {
    if (settlement->Serves(state)) return settlement;
  }
  return nullptr;
}

// Drops settlements that are no longer live first, which keeps the list from growing as script
// contexts come and go.
void FontFaceSet::AddReadySettlement(FontFaceSetReadySettlement* settlement) {
  std::erase_if(ready_settlements_,
                [](FontFaceSetReadySettlement* kept) { return !kept->IsLive(); });
  ready_settlements_.push_back(settlement);
  // A settlement that arrives after ready has resolved is resolved here, as the walk in
  // FireDoneEventIfPossible has already passed.
  if (ready_resolved_) settlement->Resolve(this);
}

void FontFaceSet::OnContextDestroyed() {
  // Stops the runner: a queued run finds a newer generation and does nothing.
  ++run_generation_;
  // Lets HasPendingActivity stop counting the queued run; the stale task returns on its generation
  // before it touches this flag.
  run_queued_ = false;
  run_when_unpaused_ = false;
}

void FontFaceSet::OnContextResumed() {
  if (!run_when_unpaused_) return;
  run_when_unpaused_ = false;
  ScheduleEventsAndPromises();
}

// True while a loading period is open or a run is queued, meaning events may still reach
// listeners. A destroyed context ends it, since no run does anything after that.
bool FontFaceSet::HasPendingActivity() const {
  return (is_loading_ || run_queued_) && context() != nullptr && !context()->IsContextDestroyed();
}

PromiseHandle FontFaceSet::Load(ScriptContextState* state, const RefString& font,
                                const RefString& text) {
  if (!IsContextActive()) return PromiseHandle();
  auto* resolver = MakeGarbageCollected<PendingPromise>(state);
  // Taken first: a settlement that happens at once lets the resolver go.
  PromiseHandle promise = resolver->Promise();
  runtime_base::FontDescription description;
  if (!ResolveFontString(document_, font, &description)) {
    // A bad font string rejects the promise here, whereas Check throws the same error through its
    // error state.
    resolver->Settle(CreateErrorFromCode(kSyntaxErrorCode, FontStringError(font), RefString()),
                     PendingPromise::kToBeRejected);
    return promise;
  }
  DocumentStyleObjectsState* style = DocumentStyleObjectsState::Of(*document_);
  style->UpdateActiveStyleSheets();
  FontFaceRegistry& registry = style->EnsureFontSelector()->registry();
  const std::u16string characters = TextOf(text);
  std::vector<FontFace*> faces;
  for (const std::string& family : description.families) {
    if (CompositeFontFace* composite = registry.Get(family)) {
      // Match skips faces already in the list, so a family named twice adds its faces once. It
      // finds none for an empty text, and the request then resolves with an empty list.
      composite->Match(description, characters, &faces);
    }
  }
  auto* request = MakeGarbageCollected<FontLoadRequest>(std::move(faces), resolver);
  // Held for the walk, since loads may notify the request and settle its promise before LoadFonts
  // returns.
  GcRootHandle<FontLoadRequest> rooted(request);
  request->LoadFonts();
  return promise;
}

// False covers three cases: an inactive context, a font string that does not resolve (which also
// throws when `errors` is given), and a font that is not ready for the text.
bool FontFaceSet::Check(const RefString& font, const RefString& text, BindingErrorState* errors) {
  if (!IsContextActive()) return false;
  runtime_base::FontDescription description;
  if (!ResolveFontString(document_, font, &description)) {
    if (errors != nullptr) errors->ThrowDomException(kSyntaxErrorCode, FontStringError(font));
    return false;
  }
  DocumentStyleObjectsState* style = DocumentStyleObjectsState::Of(*document_);
  style->UpdateActiveStyleSheets();
  DocumentFontSelector* selector = style->EnsureFontSelector();
  const std::u16string characters = TextOf(text);
  bool found_face = false;
  for (const std::string& family : description.families) {
    CompositeFontFace* composite = selector->registry().Get(family);
    if (composite == nullptr) continue;
    // CheckFont is also true when none of the family's faces covers the text. Such a family still
    // counts as found, so the platform is not asked.
    if (!composite->CheckFont(description, characters)) return false;
    found_face = true;
  }
  if (found_face) return true;
  // Reached only when the registry has none of the named families; one installed match is then
  // enough.
  for (const std::string& family : description.families) {
    if (selector->IsPlatformFamilyMatchAvailable(description, family)) return true;
  }
  return false;
}

// Each list is traced by itself because a face can outlast its place in another: one deleted from
// script_faces_ may still wait in loaded_faces_ for its event.
void FontFaceSet::Trace(GcTracer* tracer) const {
  EventTargetWithStore::Trace(tracer);
  tracer->TraceMember(document_);
  for (FontFaceSetReadySettlement* settlement : ready_settlements_) tracer->TraceMember(settlement);
  for (const std::vector<FontFace*>* list :
       {&loading_, &loaded_faces_, &failed_faces_, &script_faces_}) {
    for (FontFace* face : *list) tracer->TraceMember(face);
  }
}

}  // namespace engine
