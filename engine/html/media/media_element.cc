// The media element's structure: construction and teardown, the registry, its attributes, and
// how it follows its node through insertion, removal and moves between documents. Loading is in
// media_element_loading.cc, ready state and time in media_element_timing.cc, play and pause in
// media_element_playback.cc.

#include "engine/html/media/media_element.h"

#include <float.h>
#include <math.h>
#include <time.h>

#include <atomic>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/source_element.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/media/audio_element.h"
#include "engine/html/media/autoplay_metrics_recorder.h"
#include "engine/html/media/element_visibility_observer.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/html/media/media_controls_token_list.h"
#include "engine/html/media/media_error.h"
#include "engine/html/media/media_track.h"
#include "engine/html/media/media_track_list_hooks.h"
#include "engine/html/media/time_range_list.h"
#include "engine/html/media/video_element.h"
#include "engine/html/media/video_element_for_overlays.h"
#include "engine/html/window_object.h"
#include "runtime_base/markup/html_element_factory.h"

namespace engine {
namespace {

// Relaxed order is enough for its updates: the number only counts elements and guards no other
// data.
std::atomic<int64_t> g_live_media_elements{0};
MediaElement::Clock g_clock = nullptr;

// The monotonic clock does not jump when the wall clock is set. 5 seconds and 250000000
// nanoseconds give 5.25.
double MonotonicSeconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

using ElementSet = std::unordered_set<MediaElement*>;
// Holds plain pointers that keep neither documents nor elements alive, so each element has to take
// itself out, in PreFinalize or when it changes documents. The map is never destroyed, so late
// removals still find it.
std::unordered_map<Document*, ElementSet>& RegistryMap() {
  static auto* const map = new std::unordered_map<Document*, ElementSet>;
  return *map;
}

// A document without a window, a frame or installed hooks counts as not cross-origin, so no
// gesture is demanded on that ground.
bool FrameIsCrossOriginToParent(Document& document) {
  WindowObject* window = WindowOfDocument(document);
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (window == nullptr || hooks == nullptr || document.frame() == nullptr) return false;
  return hooks->IsCrossOriginToParent(*window);
}

void* MakeAudioElement(void*, void* document, int32_t) {
  return AudioElement::Create(*static_cast<Document*>(document));
}

void* MakeVideoElement(void*, void* document, int32_t) {
  return VideoElement::Create(*static_cast<Document*>(document));
}

void SourceInserted(Element& parent, Element& source) {
  // The parent may be some other kind of element; the conversion then gives null and the source is
  // ignored.
  if (MediaElement* media = ToMediaElement(&parent)) {
    media->SourceWasAdded(static_cast<SourceElement*>(&source));
  }
}

void SourceRemoved(Element& parent, Element& source) {
  if (MediaElement* media = ToMediaElement(&parent)) {
    media->SourceWasRemoved(static_cast<SourceElement*>(&source));
  }
}

constexpr MediaSourceChildHooks kSourceChildHooks = {&SourceInserted, &SourceRemoved};

// What the video overlays and the autoplay metrics read of a media element, from the element.
class MediaElementAnswers final : public VideoElementForOverlays {
 public:
  // An element that is not a media element gets a neutral answer here and in the methods below: 0,
  // false or an empty string.
  int32_t ReadyStateOf(Element& video) override {
    MediaElement* media = ToMediaElement(&video);
    return media != nullptr ? media->ready_state() : 0;
  }
  bool HasPlayer(Element& video) override {
    MediaElement* media = ToMediaElement(&video);
    return media != nullptr && media->player() != nullptr;
  }
  void SetEffectivelyFullscreen(Element&, bool) override {
    // FIXME: the player is told once it takes the effectively-fullscreen hint.
  }
  std::string PosterUrlOf(Element& video) override {
    MediaElement* media = ToMediaElement(&video);
    return media != nullptr ? media->PosterAddress() : std::string();
  }
  bool IsVideo(Element& element) override {
    MediaElement* media = ToMediaElement(&element);
    return media != nullptr && media->IsVideoElement();
  }
  bool IsMuted(Element& element) override {
    MediaElement* media = ToMediaElement(&element);
    return media != nullptr && media->muted();
  }
  bool HasEnded(Element& element) override {
    MediaElement* media = ToMediaElement(&element);
    return media != nullptr && media->EndedPlayback(false);
  }
  bool IsSeeking(Element& element) override {
    MediaElement* media = ToMediaElement(&element);
    return media != nullptr && media->seeking();
  }
  bool FrameIsCrossOriginToParent(Element& element) override {
    Document* document = element.document();
    // The qualifier is needed: inside this class the bare name finds this method, which hides the
    // free function.
    return document != nullptr && engine::FrameIsCrossOriginToParent(*document);
  }
  bool MutedAutoplayEnabled() override { return GetMediaElementSettings().muted_autoplay; }
  bool FramePreloadOverridden(Element& element) override {
    Document* document = element.document();
    return document != nullptr && document->frame() != nullptr &&
           GetMediaElementSettings().force_preload_none;
  }
  bool AutoplayAllowedFor(Element& element) override {
    Document* document = element.document();
    return document != nullptr && MediaElement::AutoplayAllowedByClient(*document);
  }
};

}  // namespace

// One mutable object shared by all media elements. Settings are read at the time of each decision,
// so a change does not revise gesture bits that an element has already computed.
MediaElementSettings& GetMediaElementSettings() {
  static MediaElementSettings* const settings = new MediaElementSettings;
  return *settings;
}

void MediaElement::SetClockForTesting(Clock clock) { g_clock = clock; }

// An installed clock replaces the monotonic one for every element at once; passing null to
// SetClockForTesting brings the real one back.
double MediaElement::Now() { return g_clock != nullptr ? g_clock() : MonotonicSeconds(); }

// Audio and video tags get their own classes; a tag with another local name becomes a plain
// MediaElement.
MediaElement* MediaElement::Create(QualifiedName* tag, Document& document) {
  if (tag->local_name().string().EqualsCString("audio")) return AudioElement::Create(document);
  if (tag->local_name().string().EqualsCString("video")) return VideoElement::Create(document);
  return MakeNode<MediaElement>(tag, &document);
}

// The NaN members stand for values not known yet; NaN compares unequal even to itself, so they
// need isnan rather than ==. self_ is a shared cell with the element's address: PreFinalize nulls
// it, so a holder of the cell that outlives the element can tell it is gone.
MediaElement::MediaElement(QualifiedName* tag, Document* document)
    : HtmlElement(tag, document),
      load_timer_(this, &MediaElement::OnLoadTimer),
      progress_timer_(this, &MediaElement::OnProgressTimer),
      playback_progress_timer_(this, &MediaElement::OnPlaybackProgressTimer),
      audio_tracks_timer_(this, &MediaElement::OnAudioTracksTimer),
      dominant_visibility_timer_(this, &MediaElement::OnDominantVisibleTimer),
      visibility_check_timer_(this, &MediaElement::OnVisibilityCheckTimer),
      event_queue_(this),
      previous_progress_time_(DBL_MAX),
      duration_(NAN),
      last_time_update_position_(NAN),
      deferred_load_timer_(this, &MediaElement::OnDeferredLoadTimer),
      fragment_end_time_(NAN),
      self_(std::make_shared<MediaElement*>(this)) {
  // The lifecycle observer follows the document's execution context.
  SetContext(document);
  g_live_media_elements.fetch_add(1, std::memory_order_relaxed);
  RegisterPreFinalizer(this);
  // Paused, autoplaying, cross-origin gesture bit provisionally set, text-track selection
  // allowed, tracks ready; then the gesture bits are recomputed and the third byte cleared.
  flags_ = 0x30A2;
  third_flags_ &= ~0x3;
  autoplay_metrics_ = AutoplayMetricsRecorder::Create(this);
  controls_list_ = MakeGarbageCollected<MediaControlsTokenList>(this);
  // Without installed hooks the element is made without audio and video track lists.
  if (const MediaTrackListHooks* hooks = GetMediaTrackListHooks()) {
    audio_tracks_ = hooks->create(this, kAudioTrackType);
    video_tracks_ = hooks->create(this, kVideoTrackType);
  }
  // Both answers are false for a document without a frame, so an element made there starts with no
  // gesture requirement; DidMoveToNewDocument can add one later.
  SetBit(kGestureRequiredFlag, document != nullptr && DocumentRequiresGesture(*document));
  SetBit(kCrossOriginGestureFlag, document != nullptr && FrameIsCrossOriginToParent(*document));
  Node::SetFlag(kNodeHasOwnStyleHooks);
  if (document != nullptr) {
    MediaElementRegistry::Add(this, document);
    // Remembers the key the element is registered under. Removal must use this one, as document()
    // already returns the new document by the time a move is handled.
    registered_document_ = document;
    if (document->frame() != nullptr) document->CountFeatureOnPage(kMediaElementFeature);
  }
}

MediaElement::~MediaElement() {
  // The pre-finalizer may have run before the destructor, so each step of PreFinalize has to bear
  // a second call.
  PreFinalize();
  g_live_media_elements.fetch_sub(1, std::memory_order_relaxed);
}

// The shared cell is nulled before the media source and the player are taken down, so a callback
// during teardown that looks through self_ finds no element. Nulling registered_document_ makes a
// second run skip the registry.
void MediaElement::PreFinalize() {
  WillBeCollected();
  *self_ = nullptr;
  CloseMediaSourceAttachment();
  DestroyPlayer();
  if (registered_document_ != nullptr) {
    MediaElementRegistry::Remove(this, registered_document_);
    registered_document_ = nullptr;
  }
}

const WrapperTypeRecord* MediaElement::GetWrapperTypeRecord() const {
  return IsVideoElement() ? &kVideoElementRecord : &kWrapperTypeRecord;
}

bool MediaElement::IsVideoElement() const {
  return TagQName()->local_name().string().EqualsCString("video");
}

// Every collected object the element refers to has to be traced here; one left out could be
// collected while the element still uses it.
void MediaElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(played_ranges_);
  // The text track list and cue refresher are traced by the hooks.
  if (const TextTrackListHooks* hooks = GetTextTrackListHooks()) {
    hooks->trace(tracer, text_tracks_, cue_refresher_);
  }
  tracer->TraceMember(audio_tracks_);
  tracer->TraceMember(video_tracks_);
  event_queue_.Trace(tracer);
  tracer->TraceMember(error_);
  tracer->TraceMember(current_source_child_);
  tracer->TraceMember(next_source_child_);
  // A promise sits in one of three lists, waiting to be settled or already picked for a resolve or
  // reject task, so all three are traced.
  for (PendingPromise* promise : pending_play_promises_) tracer->TraceMember(promise);
  for (PendingPromise* promise : promises_to_resolve_) tracer->TraceMember(promise);
  for (PendingPromise* promise : promises_to_reject_) tracer->TraceMember(promise);
  tracer->TraceMember(autoplay_metrics_);
  tracer->TraceMember(controls_list_);
  tracer->TraceMember(source_object_);
  tracer->TraceMember(autoplay_visibility_observer_);
  HtmlElement::Trace(tracer);
}

// Prefers the window's runner, so that work follows the document, then the current thread's. Null
// comes back when there is neither, and callers have to allow for that.
base::RefPtr<base::TaskRunner> MediaElement::TaskRunnerForTimers() const {
  Document* document = this->document();
  if (document != nullptr) {
    if (WindowObject* window = WindowOfDocument(*document)) {
      if (base::RefPtr<base::TaskRunner> runner = window->task_runner()) return runner;
    }
  }
  if (base::HasCurrentTaskRunner()) return base::GetCurrentTaskRunner();
  return nullptr;
}

// The order of the tests sets their priority: no frame means no requirement, an exempt host wins
// over both settings, and the cross-origin setting can demand a gesture by itself. With
// gesture_required false and cross_origin_gesture_required true, a cross-origin frame gives true
// and a same-origin one false.
bool MediaElement::DocumentRequiresGesture(Document& document) {
  if (document.frame() == nullptr) return false;
  const MediaElementSettings& settings = GetMediaElementSettings();
  // The empty test matters: an unset exemption would otherwise match documents whose address has
  // no host, such as about:blank.
  if (!settings.gesture_exempt_host.empty() &&
      settings.gesture_exempt_host == runtime_base::ParsedUrl(document.url()).host()) {
    return false;
  }
  if (settings.cross_origin_gesture_required && FrameIsCrossOriginToParent(document)) return true;
  return settings.gesture_required;
}

// Only presence counts, as for any boolean attribute: autoplay="false" still turns autoplay on.
bool MediaElement::HasAutoplayAttribute() const {
  static QualifiedName* const name = AttributeName("autoplay");
  return !GetStoredAttribute(name).IsNull();
}

bool MediaElement::HasControlsAttribute() const {
  static QualifiedName* const name = AttributeName("controls");
  return !GetStoredAttribute(name).IsNull();
}

bool MediaElement::HasLoopAttribute() const {
  static QualifiedName* const name = AttributeName("loop");
  return !GetStoredAttribute(name).IsNull();
}

void MediaElement::SetLoop(bool loop) {
  static QualifiedName* const name = AttributeName("loop");
  if (loop) {
    SetAttribute(name, InternedString("").string());
  } else {
    RemoveAttributeByQualifiedName(name);
  }
}

// Events go through the element's queue instead of being dispatched here, so listeners do not run
// inside the caller. Queued events also count as pending activity.
void MediaElement::QueueEvent(Event* event) { event_queue_.Enqueue(event); }

void MediaElement::QueueEventNamed(const char* type) {
  QueueEvent(Event::CreateCancelableNonBubbling(InternedString(type).string()));
}

void MediaElement::SetSourceObject(WrappableObject* provider) {
  // The object is stored before the load starts, so that the load sees the new source. A null
  // provider runs the algorithm as well.
  source_object_ = provider;
  RunLoadAlgorithm();
}

void MediaElement::Load() {
  // A load made during a user gesture lifts both gesture bits for good, so a later play() from a
  // timer, for example, is not held back by them. Only a move to another document sets them again
  // in this code.
  if (GestureTokenScope::IsProcessingUserGesture() && Bit(kGestureRequiredFlag)) {
    SetBit(kGestureRequiredFlag, false);
    SetBit(kCrossOriginGestureFlag, false);
  }
  // Marks a load asked for through Load(). The loads started by src, by insertion and by a
  // document move clear this flag before they run the algorithm.
  SetBit(kLoadRequestedFlag, true);
  RunLoadAlgorithm();
}

// Names are compared by pointer, which works because AttributeName gives one object per name. An
// attribute handled here returns without reaching HtmlElement; the rest fall through to it.
void MediaElement::OnAttributeChanged(const AttributeChange& change) {
  static QualifiedName* const src = AttributeName("src");
  static QualifiedName* const controls = AttributeName("controls");
  static QualifiedName* const preload = AttributeName("preload");
  static QualifiedName* const hint = AttributeName("lowlatency");
  Document* document = this->document();
  if (change.name == src) {
    // A present value, even an empty one, loads; removing the attribute does not.
    if (change.new_value.IsNull()) return;
    SetBit(kLoadRequestedFlag, false);
    RunLoadAlgorithm();
    return;
  }
  if (change.name == controls) {
    if (document != nullptr) document->CountFeatureOnPage(kMediaControlsAttributeFeature);
    UpdateControlsVisibility();
    return;
  }
  if (change.name == ControlsListAttributeName()) {
    if (document != nullptr) document->CountFeatureOnPage(kMediaControlsListFeature);
    // The list follows the attribute; a change the list wrote itself is told to the controls
    // by the list.
    const bool from_list = controls_list_->reflecting();
    controls_list_->DidUpdateValue(change.new_value);
    if (!from_list && controls_ != nullptr) controls_->OnControlsListChanged();
    return;
  }
  if (change.name == preload) {
    OnPreloadChanged();
    return;
  }
  if (change.name == hint) {
    if (document != nullptr) document->CountFeatureOnPage(kMediaPlayerHintFeature);
    // Only a change of presence is passed on: going from absent to "" tells the player true, while
    // going from "" to "1" tells it nothing.
    if (change.old_value.IsNull() != change.new_value.IsNull() && player_ != nullptr) {
      player_->SetBooleanHint(!change.new_value.IsNull());
    }
    return;
  }
  HtmlElement::OnAttributeChanged(change);
}

int32_t MediaElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  // Insertion into a detached subtree ends here; counting and loading wait until the element joins
  // a document.
  if (insertion_point == nullptr || !insertion_point->IsConnected()) return result;
  static QualifiedName* const src = AttributeName("src");
  if (Document* document = this->document()) {
    document->CountFeatureOnPage(kMediaElementInDocumentFeature);
  }
  const RefString value = GetStoredAttribute(src);
  // An empty src is no source here, although setting one does start a load in OnAttributeChanged.
  const bool has_source = (!value.IsNull() && !value.IsEmpty()) || source_object_ != nullptr;
  // Only an element that has loaded nothing yet starts now, so taking it out and putting it back
  // does not restart a resource already chosen.
  if (has_source && network_state_ == kNetworkEmpty) {
    SetBit(kLoadRequestedFlag, false);
    RunLoadAlgorithm();
  }
  return result;
}

void MediaElement::RemovedFrom(ParentNode* insertion_point) {
  HtmlElement::RemovedFrom(insertion_point);
  // The insertion point is the former parent. If that is not connected, the element has only left
  // a detached subtree, and playback is not touched.
  if (insertion_point == nullptr || !insertion_point->IsConnected()) return;
  Document* document = this->document();
  // A document that is no longer active gets no controls update and no pause.
  if (document == nullptr || !document->IsActive()) return;
  UpdateControlsVisibility();
  if (network_state_ != kNetworkEmpty) Pause();
}

void MediaElement::DidMoveToNewDocument(Document* old_document) {
  Document* document = this->document();
  // 1. Timers, events and promise tasks ask the element for their runner at each post, so they
  // follow it to the new document without more.
  if (document != nullptr) {
    // 2. A move may add a gesture requirement, never take one away.
    if (DocumentRequiresGesture(*document) &&
        (old_document == nullptr || !DocumentRequiresGesture(*old_document))) {
      SetBit(kGestureRequiredFlag, true);
    }
    if (FrameIsCrossOriginToParent(*document) &&
        (old_document == nullptr || old_document->frame() == nullptr ||
         !FrameIsCrossOriginToParent(*old_document))) {
      SetBit(kCrossOriginGestureFlag, true);
    }
  }
  // 3. A delay the element holds moves to the new document; otherwise the old document's count
  // is raised, so that lowering it below lets its load finish when nothing else holds it.
  Document* raised = Bit(kDelayingLoadEventFlag) ? document : old_document;
  // Example: if the element holds a delay, with counts of 1 old and 0 new, the new count becomes 1
  // here and the old one drops to 0 in step 6. If it holds none, an old count of 0 goes to 1 here
  // and back to 0. Either way the old count stays above 0 while the load algorithm runs.
  if (raised != nullptr) raised->IncrementLoadEventDelayCount();
  // 4. The registry lists the element under its new document.
  if (registered_document_ != nullptr) MediaElementRegistry::Remove(this, registered_document_);
  registered_document_ = document;
  if (document != nullptr) MediaElementRegistry::Add(this, document);
  // 5. The new document loads the element's resource afresh.
  SetBit(kLoadRequestedFlag, false);
  // This runs with document() already the new one, so a delay taken or released by the load counts
  // against the new document.
  RunLoadAlgorithm();
  // 6. The old document's count drops: it lets go of the element's delay (or of the raise of
  // step 3); at 0 its load may finish.
  if (old_document != nullptr) old_document->DecrementLoadEventDelayCount();
  // 7. The lifecycle observer follows the new context.
  SetContext(document);
  HtmlElement::DidMoveToNewDocument(old_document);
}

void MediaElement::FinishParsingChildren() {
  HtmlElement::FinishParsingChildren();
  OnChildrenFinishedParsing();
}

void MediaElement::OnChildrenFinishedParsing() {
  // The flag is set before the style is marked, so that the recalculation sees the children as
  // parsed.
  Node::SetFlag(kNodeChildrenFinishedParsing);
  // Selectors may read whether the children are parsed: the element's style is recalculated.
  MarkForStyleRecalc(kNodeLocalStyleChange, "media children parsed");
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    // Only direct children are looked at, and one track is enough: a single scheduled selection
    // serves the whole element, so the loop stops.
    if (dynamic_cast<MediaTrackElement*>(child) != nullptr) {
      ScheduleTextTrackSelection();
      break;
    }
  }
}

bool MediaElement::SupportsFocus() const {
  Document* document = this->document();
  if (document == nullptr) return false;
  // The element is focusable when it shows controls; otherwise as any element.
  if (HasControlsAttribute()) return true;
  return HtmlElement::SupportsFocus();
}

bool MediaElement::ShowsControlsForStyle(uint32_t style_word) const {
  if (!HasControlsAttribute()) return false;
  // The appearance is the five-bit field at bits 26 to 30. A word of 0x50000000 gives 20 and one
  // of 0x58000000 gives 22, the two values for which no controls are shown; bit 31 is masked away.
  const uint32_t appearance = (style_word >> 26) & 0x1F;
  return appearance != 20 && appearance != 22;
}

bool MediaElement::IsUrlAttribute(const AttributeEntry& entry) const {
  static QualifiedName* const src = AttributeName("src");
  return entry.name.get() == src;
}

void MediaElement::SetDelayingLoadEvent() {
  // The flag limits the element to one share of the document's count, however often this is
  // called. Two calls here followed by one ClearDelayingLoadEvent leave the count where it began.
  if (Bit(kDelayingLoadEventFlag)) return;
  SetBit(kDelayingLoadEventFlag, true);
  if (Document* document = this->document()) document->IncrementLoadEventDelayCount();
}

void MediaElement::ClearDelayingLoadEvent() {
  // The count is shared with other holders, so the element may lower it only if it raised it.
  // Without this test a second call would release someone else's delay.
  if (!Bit(kDelayingLoadEventFlag)) return;
  SetBit(kDelayingLoadEventFlag, false);
  // DecrementLoadEventDelayCount starts the zero-delay timer when the count reaches 0.
  if (Document* document = this->document()) document->DecrementLoadEventDelayCount();
}

namespace {
// The paint-invalidation reason of a media element's new frame, poster or size.
constexpr uint32_t kMediaLayoutUpdatePaintReason = 3;
}  // namespace

void MediaElement::ForwardLayoutUpdate() {
  LayoutNode* layout_node = GetLayoutNode();
  // An element that is not rendered has nothing to resize or repaint.
  if (layout_node == nullptr) return;
  DomLayoutHooks* layout = DomServices::Current().layout;
  // The new size is announced before the repaint is requested, and the frame is scheduled last, so
  // that it finds both already marked.
  layout->ReplacedContentSizeChanged(layout_node);
  layout->RequestFullPaintInvalidation(layout_node, kMediaLayoutUpdatePaintReason);
  if (Document* document = this->document()) document->ScheduleFrameUpdate();
}

void MediaElement::OnStyleAttached() { UpdateControlsVisibility(); }

// True while the element still has work that can lead to events or settled promises: a load,
// possible playback, a seek, a promise task or queued events.
bool MediaElement::HasPendingActivity() const {
  auto* self = const_cast<MediaElement*>(this);
  if (Bit(kDelayingLoadEventFlag) || network_state_ == kNetworkLoading) return true;
  // Evaluated without refreshing the position from the player.
  const bool stale = self->position_stale_;
  // The query has to leave the element as it found it. Clearing the flag keeps
  // CouldPlayIfEnoughData from asking the player, and restoring it lets the next ordinary read
  // refresh the position.
  self->position_stale_ = false;
  const bool could_play = self->CouldPlayIfEnoughData();
  self->position_stale_ = stale;
  if (could_play || Bit(kSeekingFlag)) return true;
  if (resolve_task_pending_ || reject_task_pending_) return true;
  return event_queue_.HasPendingEvents();
}

// Decides by the address of the wrapper record, which has to be one of these three. A new media
// element class with a record of its own must be added here, or ToMediaElement will give null for
// it.
bool IsMediaElement(const Node* node) {
  if (node == nullptr || !node->IsElementNode()) return false;
  const WrapperTypeRecord* record = static_cast<const Element*>(node)->GetWrapperTypeRecord();
  return record == &MediaElement::kWrapperTypeRecord || record == &kVideoElementRecord ||
         record == &kAudioElementRecord;
}

MediaElement* ToMediaElement(Node* node) {
  // The static_cast is valid only because IsMediaElement has checked the type; null goes in and
  // comes out as null.
  return IsMediaElement(node) ? static_cast<MediaElement*>(node) : nullptr;
}

void MediaElementRegistry::Add(MediaElement* element, Document* document) {
  // The first element of a document creates its entry. Adding the same element twice has no
  // further effect, as the entry is a set.
  RegistryMap()[document].insert(element);
}

void MediaElementRegistry::Remove(MediaElement* element, Document* document) {
  auto& map = RegistryMap();
  auto it = map.find(document);
  // Removing from a document that has no entry does nothing.
  if (it == map.end()) return;
  it->second.erase(element);
  // An empty set goes with its document's entry.
  if (it->second.empty()) map.erase(it);
}

// Returns a copy, so a caller may run code that adds or removes elements while it walks the
// result. The order is unspecified, as the set is unordered.
std::vector<MediaElement*> MediaElementRegistry::ElementsOf(Document* document) {
  auto& map = RegistryMap();
  auto it = map.find(document);
  if (it == map.end()) return {};
  return std::vector<MediaElement*>(it->second.begin(), it->second.end());
}

// True means at least one element is registered, because Remove drops an entry as soon as it is
// empty.
bool MediaElementRegistry::HasEntry(Document* document) {
  return RegistryMap().count(document) != 0;
}

void MediaElementRegistry::UpdateControlsForDocument(Document* document) {
  // Walks the copy from ElementsOf, so a registry change made by the controls does not disturb the
  // loop. Elements without controls are skipped, not given any.
  for (MediaElement* element : ElementsOf(document)) {
    if (MediaControls* controls = element->controls()) controls->OnDocumentSettingsChanged();
  }
}

// The objects handed over are static and never destroyed, so the receivers may keep the pointers
// for the life of the process. A second call passes the same objects again instead of making new
// ones.
void InstallMediaElementClasses() {
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName("audio"),
                                           &MakeAudioElement);
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName("video"),
                                           &MakeVideoElement);
  SetMediaSourceChildHooks(&kSourceChildHooks);
  static FakeMediaPlayerFactory* const fake_players = new FakeMediaPlayerFactory;
  SetDefaultMediaPlayerFactory(fake_players);
  static MediaElementAnswers* const answers = new MediaElementAnswers;
  VideoElementForOverlays::SetDefault(answers);
}

}  // namespace engine
