/*
 * Keeps text tracks with their cues, and the list that orders the tracks of one media element. A
 * track reaches its element, and through it the cue schedule, only by way of the list it is in;
 * outside a list it just stores its state. Changes to mode or cues are passed on to the schedule,
 * and cues added to a disabled track stay out of it. The list keeps one vector for each track
 * source and presents them as a single sequence. Tracks cache their positions in that sequence, so
 * whatever alters the list or a mode has to clear the caches it affects.
 */
#include "engine/media/tracks/text_track.h"

#include <math.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/track_event.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/media/tracks/cue_schedule.h"
#include "engine/media/tracks/text_track_cue.h"
#include "engine/media/tracks/text_track_cue_list.h"

namespace engine {
namespace {

const InternedString& Keyword(const InternedString* const& made) { return *made; }

RefString TypeName(const char* text) {
  RefString made;
  MakeRefString(&made, text);
  return made;
}

}  // namespace

// Each keyword is made at its first use and never destroyed, so the references and pointers handed
// out stay valid until the process ends, even during shutdown.
#define KILN_TEXT_TRACK_KEYWORD(Name, text)                         \
  const InternedString& TextTrackKeyword::Name() {                  \
    static const InternedString* const keyword = new InternedString(text); \
    return Keyword(keyword);                                        \
  }
KILN_TEXT_TRACK_KEYWORD(Subtitles, "subtitles")
KILN_TEXT_TRACK_KEYWORD(Captions, "captions")
KILN_TEXT_TRACK_KEYWORD(Descriptions, "descriptions")
KILN_TEXT_TRACK_KEYWORD(Chapters, "chapters")
KILN_TEXT_TRACK_KEYWORD(Metadata, "metadata")
KILN_TEXT_TRACK_KEYWORD(Disabled, "disabled")
KILN_TEXT_TRACK_KEYWORD(Hidden, "hidden")
KILN_TEXT_TRACK_KEYWORD(Showing, "showing")
#undef KILN_TEXT_TRACK_KEYWORD

bool IsValidTextTrackKind(const RefString& kind) {
  // The text is compared as given, without trimming or case folding here; an empty kind is not
  // valid.
  InternedString interned(kind);
  return interned == TextTrackKeyword::Subtitles() || interned == TextTrackKeyword::Captions() ||
         interned == TextTrackKeyword::Descriptions() ||
         interned == TextTrackKeyword::Chapters() || interned == TextTrackKeyword::Metadata();
}

// Returns the shared keyword itself, not a copy, or null for a text that names no mode. Callers
// can use null to ignore a bad value.
const InternedString* TextTrackModeKeyword(const RefString& text) {
  InternedString interned(text);
  for (const InternedString* mode : {&TextTrackKeyword::Disabled(), &TextTrackKeyword::Hidden(),
                                     &TextTrackKeyword::Showing()}) {
    if (interned == *mode) return mode;
  }
  return nullptr;
}

// TextTrack.

TextTrack* TextTrack::Create(const InternedString& kind, const InternedString& label,
                             const InternedString& language, const RefString& id,
                             int32_t source_type) {
  return MakeGarbageCollected<TextTrack>(kind, label, language, id, source_type);
}

// A new track starts disabled and in no list, so cues given to it are only stored until it is
// listed and its mode changes.
TextTrack::TextTrack(const InternedString& kind, const InternedString& label,
                     const InternedString& language, const RefString& id, int32_t source_type)
    : mode_(TextTrackKeyword::Disabled()), source_type_(source_type) {
  core_.type = 0;
  core_.kind = kind;
  core_.label = label;
  core_.language = language;
  core_.id = id;
}

ExecutionContext* TextTrack::GetExecutionContext() const {
  MediaElementForTracks* element = ForwardToMediaElement();
  return element == nullptr ? nullptr : element->DocumentOfElement();
}

void TextTrack::Trace(GcTracer* tracer) const {
  tracer->TraceMember(cues_);
  tracer->TraceMember(active_cues_);
  tracer->TraceMember(track_list_);
  EventTargetWithStore::Trace(tracer);
}

// The single way from a track to its element. It gives null both for a track in no list and for a
// list without an owner, and Schedule and GetExecutionContext pass that null on.
MediaElementForTracks* TextTrack::ForwardToMediaElement() const {
  return track_list_ == nullptr ? nullptr : track_list_->owner();
}

CueSchedule* TextTrack::Schedule() const {
  MediaElementForTracks* element = ForwardToMediaElement();
  return element == nullptr ? nullptr : element->CueScheduleOf();
}

void TextTrack::set_readiness(int32_t readiness) {
  // An unchanged value is not reported. Otherwise it is stored before the element is told, so the
  // element reads the new state when it asks the track.
  if (readiness == readiness_) return;
  readiness_ = readiness;
  if (MediaElementForTracks* element = ForwardToMediaElement()) {
    element->TextTrackReadinessChanged(this);
  }
}

void TextTrack::SetTrackList(TextTrackList* list) {
  // The cues leave the schedule while track_list_ still points to the old list, because Schedule
  // finds the element through it. Once the pointer is cleared the schedule is out of reach and the
  // cues would stay behind in it.
  if (list == nullptr && cues_ != nullptr) {
    if (CueSchedule* schedule = Schedule()) {
      for (uint32_t i = 0; i < cues_->length(); ++i) schedule->RemoveCue(cues_->Item(i));
    }
  }
  track_list_ = list;
  // A heap pointer stored in an existing object is reported to the collector, so that marking
  // already under way does not miss it. The other such stores in this file do the same.
  HeapWriteBarrier(this, list);
  // The cached positions belong to the list just left, or to a time before this one was joined.
  ForgetCachedIndexes();
}

// Works in two halves around the assignment of mode_: what the old mode put in place is taken down
// first, and what the new mode needs is set up afterwards. Setting the current mode again does
// nothing, so no change event follows.
void TextTrack::SetMode(const InternedString& mode) {
  if (mode == mode_) return;
  CueSchedule* schedule = Schedule();
  if (cues_ != nullptr && schedule != nullptr) {
    if (mode == TextTrackKeyword::Disabled()) {
      schedule->RemoveCuesAndRefresh(cues_);
    } else if (mode == TextTrackKeyword::Hidden()) {
      // Hidden cues lose their display but stay in the schedule, so they can still become active
      // and fire events; only disabling takes them out.
      for (uint32_t i = 0; i < cues_->length(); ++i) cues_->Item(i)->RemoveDisplay(true);
    }
  }
  // Stored before the steps below, as they and the code they call look at the mode: the rendered
  // positions, the cue refresh and the display must see the new one.
  mode_ = mode;
  // The rendered positions of every track of the list depend on which tracks show.
  if (track_list_ != nullptr) track_list_->InvalidateRenderedIndexes();
  // Cues of a track that is still loading are held back until a later step adds them. A move from
  // disabled to hidden with loaded cues schedules them all in one call.
  if (mode != TextTrackKeyword::Disabled() && readiness_ == kTrackLoaded && cues_ != nullptr &&
      schedule != nullptr) {
    schedule->AddCuesAndRefresh(cues_);
  }
  MediaElementForTracks* element = ForwardToMediaElement();
  if (element == nullptr) return;
  // Recorded only for track elements' tracks, and only once they belong to a media element. The
  // clear_configured hook resets it.
  if (source_type_ == kTrackElementSource) mode_was_set_ = 1;
  element->RefreshCueDisplay();
  if (TextTrackList* list = element->TextTracks()) {
    list->QueueEvent(Event::CreateWithCurrentTime(TypeName("change"), false, false));
  }
}

TextTrackCueList* TextTrack::EnsureCues() {
  // The list is made on first need; until then a null cues_ stands for no cues, which is why the
  // other methods test it.
  if (cues_ == nullptr) {
    cues_ = TextTrackCueList::Create();
    HeapWriteBarrier(this, cues_);
  }
  return cues_;
}

TextTrackCueList* TextTrack::CuesForScript() {
  // A disabled track shows script no list, though its cues are kept. In the other modes script
  // gets a list even when it is empty.
  if (mode_ == TextTrackKeyword::Disabled()) return nullptr;
  return EnsureCues();
}

TextTrackCueList* TextTrack::ActiveCuesForScript() {
  // Null also while the track has never had a cue list, unlike CuesForScript, which makes one.
  if (cues_ == nullptr || mode_ == TextTrackKeyword::Disabled()) return nullptr;
  if (active_cues_ == nullptr) {
    active_cues_ = TextTrackCueList::Create();
    HeapWriteBarrier(this, active_cues_);
  }
  // One list object is made and refilled at each call, so script keeps seeing the same object
  // while its contents follow the active cues.
  cues_->CollectActiveCues(active_cues_);
  return active_cues_;
}

void TextTrack::AddCue(TextTrackCue* cue) {
  double start = cue->start_time();
  double end = cue->end_time();
  // Such a cue is dropped silently, and before it leaves its old track, so it stays there. An
  // infinite end passes, as does an end earlier than the start: only NaN and negative times are
  // refused.
  if (isnan(start) || isnan(end) || start < 0 || end < 0) return;
  // A cue belongs to at most one track. This also covers a cue already in this track, which is
  // removed and added anew instead of being listed twice.
  if (cue->track() != nullptr) cue->track()->RemoveCue(cue, nullptr);
  cue->set_track(this);
  EnsureCues()->Add(cue);
  CueSchedule* schedule = Schedule();
  if (schedule != nullptr && mode_ != TextTrackKeyword::Disabled()) {
    schedule->AddCue(cue);
    schedule->RefreshAtPlaybackPosition();
  }
}

// The bulk form of AddCue: the schedule is given the whole list once rather than being refreshed
// for each cue. It neither checks times nor takes cues from another track, so callers must pass
// valid cues that belong to none.
void TextTrack::AddCues(const BufferVector<TextTrackCue*>& cues) {
  TextTrackCueList* list = EnsureCues();
  for (TextTrackCue* cue : cues) {
    cue->set_track(this);
    list->Add(cue);
  }
  CueSchedule* schedule = Schedule();
  if (schedule != nullptr && mode_ != TextTrackKeyword::Disabled()) {
    schedule->AddCuesAndRefresh(list);
  }
}

void TextTrack::RemoveAllCues() {
  if (cues_ == nullptr) return;
  // The schedule lets go of the cues before they lose their track and the list is dropped, since
  // it is the list that tells it which cues to remove.
  if (CueSchedule* schedule = Schedule()) schedule->RemoveCuesAndRefresh(cues_);
  for (uint32_t i = 0; i < cues_->length(); ++i) cues_->Item(i)->set_track(nullptr);
  // The list object is dropped, not emptied; cues added later go into a new one.
  cues_ = nullptr;
}

void TextTrack::RemoveCue(TextTrackCue* cue, BindingErrorState* errors) {
  if (cue->track() != this) {
    // Callers that pass no error state get a silent return, so the pointer decides whether a
    // foreign cue is an error.
    if (errors != nullptr) {
      errors->ThrowDomException(kNotFoundErrorCode, "The cue does not belong to this track.");
    }
    return;
  }
  // The cue leaves the list and loses its track first, so that the refresh at the end runs with
  // the removal complete.
  if (cues_ != nullptr) cues_->Remove(cue);
  cue->set_track(nullptr);
  if (CueSchedule* schedule = Schedule()) {
    schedule->RemoveCue(cue);
    schedule->RefreshAtPlaybackPosition();
  }
}

// Called before a cue's values change, and paired with EndCueChange. The cue stays in the track's
// list in between; only the schedule lets go of it.
void TextTrack::BeginCueChange(TextTrackCue* cue) {
  if (CueSchedule* schedule = Schedule()) {
    // An active cue stays remembered, so that it is not entered a second time after the change.
    schedule->HoldActiveCue(cue);
    schedule->RefreshAtPlaybackPosition();
  }
}

void TextTrack::EndCueChange(TextTrackCue* cue) {
  // Taken out and added again so that its place in the list can follow its changed values. A cue
  // that was not in the list is not added.
  if (cues_ != nullptr && cues_->Remove(cue)) cues_->Add(cue);
  CueSchedule* schedule = Schedule();
  // This comes before the test for a disabled track because BeginCueChange holds cues in any mode;
  // returning first would leave the hold in place.
  if (schedule != nullptr) schedule->ReleaseHeldCues();
  if (mode_ == TextTrackKeyword::Disabled()) return;
  if (schedule != nullptr) {
    schedule->AddCue(cue);
    schedule->RefreshAtPlaybackPosition();
  }
}

int32_t TextTrack::TrackIndex() {
  // -1 means not known, so a track in no list is looked up afresh each time and a found position
  // is kept until ForgetCachedIndexes.
  if (track_index_ != -1) return track_index_;
  if (track_list_ == nullptr) return -1;
  track_index_ = static_cast<int32_t>(track_list_->IndexOf(this));
  return track_index_;
}

int32_t TextTrack::RenderedTrackIndex() {
  // A track that is not showing has no rendered position: the list answers -1, nothing is cached,
  // and the next call searches again.
  if (rendered_index_ == -1 && track_list_ != nullptr) {
    rendered_index_ = track_list_->RenderedIndexOf(this);
  }
  return rendered_index_;
}

// Looks at the load state and the kind, not at the mode: a hidden captions track counts as
// rendered here, while a chapters track does not even when showing.
bool TextTrack::IsRendered() const {
  if (readiness_ == kTrackFailedToLoad) return false;
  return core_.kind == TextTrackKeyword::Subtitles() || core_.kind == TextTrackKeyword::Captions();
}

TextTrack* AddTextTrackToElement(MediaElementForTracks* element, const RefString& kind,
                                 const RefString& label, const RefString& language,
                                 BindingErrorState* errors) {
  if (!IsValidTextTrackKind(kind)) {
    if (errors != nullptr) {
      errors->ThrowTypeError(
          "The kind of a text track is 'subtitles', 'captions', 'descriptions', 'chapters' or "
          "'metadata'.");
    }
    return nullptr;
  }
  TextTrack* track = TextTrack::Create(InternedString(kind), InternedString(label),
                                       InternedString(language), RefString(), kScriptAddedSource);
  // A script's track has nothing to load. Its state is set before the track joins the list, so the
  // element is not told of a readiness change.
  track->set_readiness(kTrackLoaded);
  element->TextTracks()->Append(track);
  // Set after Append, as the mode change reaches the element and its schedule only through the
  // list. Since the track was disabled until now, this also queues a change event after addtrack.
  track->SetMode(TextTrackKeyword::Hidden());
  return track;
}

TrackEvent* CreateTrackEvent(const RefString& type, WrappableObject* track) {
  return TrackEvent::Create(type, track);
}

// TrackElementTextTrack.

TrackElementTextTrack* TrackElementTextTrack::Create(TrackElementForTracks* element) {
  return MakeGarbageCollected<TrackElementTextTrack>(element);
}

TrackElementTextTrack::TrackElementTextTrack(TrackElementForTracks* element)
    : TextTrack(TextTrackKeyword::Subtitles(), InternedString(), InternedString(), RefString(),
                kTrackElementSource),
      element_(element) {}

void TrackElementTextTrack::Trace(GcTracer* tracer) const {
  // The element is traced along with the track, so a track that script still holds keeps its
  // element alive.
  if (element_ != nullptr) element_->TraceElement(tracer);
  TextTrack::Trace(tracer);
}

void TrackElementTextTrack::SetMode(const InternedString& mode) {
  // 1.
  TextTrack::SetMode(mode);
  // 2. A track that was never loaded starts loading once its mode is set.
  if (element_ == nullptr) return;
  // The state of the element's own track decides; this track stands in when there is none. This
  // runs even if the mode was already the one set, as the early return in the base method ends
  // only that method.
  TextTrack* track = element_->EnsureTrack();
  if (track == nullptr) track = this;
  if (track->readiness() == kTrackNotLoaded) element_->ScheduleLoad();
}

int32_t TrackElementTextTrack::ElementIndex() const {
  if (element_ == nullptr) return 0;
  const Node* node = element_->ElementNode();
  // Without a node to walk from, the element gives its own answer.
  if (node == nullptr) return element_->ElementIndex();
  // The preceding siblings that are HTML track elements, nearest first.
  static const InternedString& track_name = HtmlTagName("track")->local_name();
  int32_t count = 0;
  for (const Node* sibling = node->previousSibling(); sibling != nullptr;
       sibling = sibling->previousSibling()) {
    // Both tests are needed: an element of another namespace can have the same local name, and
    // text or other elements between the tracks must not be counted. With two track elements
    // before this one the result is 2.
    if (sibling->IsHtmlElement() &&
        static_cast<const Element*>(sibling)->localName() == track_name) {
      ++count;
    }
  }
  return count;
}

// TextTrackList.

TextTrackList* TextTrackList::Create(MediaElementForTracks* owner) {
  return MakeGarbageCollected<TextTrackList>(owner);
}

TextTrackList::TextTrackList(MediaElementForTracks* owner) : owner_(owner) {}

ExecutionContext* TextTrackList::GetExecutionContext() const {
  return owner_ == nullptr ? nullptr : owner_->DocumentOfElement();
}

void TextTrackList::Trace(GcTracer* tracer) const {
  if (owner_ != nullptr) owner_->TraceElement(tracer);
  TraceVectorMember(element_tracks_, tracer);
  TraceVectorMember(script_tracks_, tracer);
  TraceVectorMember(resource_tracks_, tracer);
  EventTargetWithStore::Trace(tracer);
}

// Any source that is neither a track element nor script falls to the media resource's vector.
GcHeapVector<TextTrack*>& TextTrackList::VectorOf(int32_t source_type) {
  if (source_type == kTrackElementSource) return element_tracks_;
  if (source_type == kScriptAddedSource) return script_tracks_;
  return resource_tracks_;
}

const GcHeapVector<TextTrack*>& TextTrackList::VectorOf(int32_t source_type) const {
  return const_cast<TextTrackList*>(this)->VectorOf(source_type);
}

uint32_t TextTrackList::Length() const {
  return element_tracks_.size() + script_tracks_.size() + resource_tracks_.size();
}

// Walks the three vectors as one sequence by subtracting the size of each one passed. With 2
// element tracks and 3 script tracks, index 5 becomes 3, then 0, and gives the first resource
// track. Past the end it gives null.
TextTrack* TextTrackList::Item(uint32_t index) const {
  if (index < element_tracks_.size()) return element_tracks_.data()[index];
  index -= element_tracks_.size();
  if (index < script_tracks_.size()) return script_tracks_.data()[index];
  index -= script_tracks_.size();
  if (index < resource_tracks_.size()) return resource_tracks_.data()[index];
  return nullptr;
}

TextTrack* TextTrackList::GetTrackById(const RefString& id) const {
  for (uint32_t i = 0; i < Length(); ++i) {
    TextTrack* track = Item(i);
    if (track->core().id == id) return track;
  }
  return nullptr;
}

int64_t TextTrackList::IndexOf(const TextTrack* track) const {
  const GcHeapVector<TextTrack*>& tracks = VectorOf(track->source_type());
  int64_t before = 0;
  // The comparisons rely on the source constants rising in list order: element, script, resource.
  // With 2 element tracks, the second script track is at 2 + 1 = 3.
  if (track->source_type() >= kScriptAddedSource) before += element_tracks_.size();
  if (track->source_type() >= kMediaResourceSource) before += script_tracks_.size();
  for (uint32_t i = 0; i < tracks.size(); ++i) {
    if (tracks.data()[i] == track) return before + i;
  }
  return -1;
}

// Counts only showing subtitles and captions ahead of the track. In a list of showing subtitles,
// hidden captions, showing metadata and showing captions, the last gets 1. A track that is not
// among those counted gets -1.
int32_t TextTrackList::RenderedIndexOf(const TextTrack* track) const {
  int32_t count = 0;
  for (uint32_t i = 0; i < Length(); ++i) {
    const TextTrack* candidate = Item(i);
    if (candidate->mode() != TextTrackKeyword::Showing()) continue;
    if (candidate->kind() != TextTrackKeyword::Subtitles() &&
        candidate->kind() != TextTrackKeyword::Captions()) {
      continue;
    }
    if (candidate == track) return count;
    ++count;
  }
  return -1;
}

bool TextTrackList::HasShowingTracks() const {
  for (uint32_t i = 0; i < Length(); ++i) {
    if (Item(i)->mode() == TextTrackKeyword::Showing()) return true;
  }
  return false;
}

void TextTrackList::QueueEvent(Event* event) {
  if (owner_ == nullptr) return;
  event->SetTarget(this);
  owner_->EnqueueEvent(event);
}

void TextTrackList::Append(TextTrack* track) {
  int32_t source = track->source_type();
  if (source == kTrackElementSource) {
    uint32_t count = element_tracks_.size();
    // A track of source 0 without an element (none is made so) goes to the end.
    TrackElementForTracks* element = track->TrackElement();
    // The downcast rests on TrackElement being non-null only for a TrackElementTextTrack. The
    // index is the number of track elements before this one in the document, so the list follows
    // document order and not the order of insertion.
    int32_t index = element != nullptr ? static_cast<TrackElementTextTrack*>(track)->ElementIndex()
                                       : static_cast<int32_t>(count);
    if (index < 0 || static_cast<uint32_t>(index) > count) {
      // Odd insertion orders (fragments, mutation events) can get ahead of the list: the track
      // goes to the nearest place the list has.
      if (ExecutionContext* context = GetExecutionContext(); context && context->IsDocument()) {
        static_cast<Document*>(context)->AddConsoleMessage(
            {.source = kConsoleSourceOther,
             .level = kConsoleLevelWarning,
             .text = "A track element's place is beyond the tracks listed so far; its track "
                     "was put at the end of the track elements' tracks."});
      }
      // With one track listed and three track elements ahead of the new one, index 3 is cut to 1,
      // the end of the vector, as Insert must not go past it.
      index = index < 0 ? 0 : static_cast<int32_t>(count);
    }
    element_tracks_.Insert(static_cast<uint32_t>(index), track);
  } else {
    VectorOf(source).Append(track);
  }
  // Done after the insertion, since the search starts from the track's new place and the tracks it
  // pushed back now have outdated positions.
  InvalidateIndexesFrom(track);
  // The track joins the list before addtrack is queued, so a handler finds it attached to its
  // element.
  track->SetTrackList(this);
  QueueEvent(CreateTrackEvent(TypeName("addtrack"), track));
}

void TextTrackList::Remove(TextTrack* track) {
  GcHeapVector<TextTrack*>& tracks = VectorOf(track->source_type());
  for (uint32_t i = 0; i < tracks.size(); ++i) {
    if (tracks.data()[i] != track) continue;
    // Has to run while the track is still in its vector: the search for it would otherwise reach
    // the end and leave the later tracks of the same source with stale positions.
    InvalidateIndexesFrom(track);
    track->SetTrackList(nullptr);
    tracks.RemoveAt(i);
    // Queued through the list's owner, so it is delivered although the track itself no longer has
    // a list.
    QueueEvent(CreateTrackEvent(TypeName("removetrack"), track));
    return;
  }
}

void TextTrackList::RemoveAllMediaResourceTracks() {
  // Each track is detached first, which also takes its cues out of the schedule. No other track's
  // position changes, as resource tracks come last, and no removetrack is queued.
  for (TextTrack* track : resource_tracks_) track->SetTrackList(nullptr);
  resource_tracks_.Clear();
}

// Clears the caches of the track and all that follow it in the joined sequence. For a script track
// that means the later script tracks and every resource track; element tracks come earlier and
// keep theirs.
void TextTrackList::InvalidateIndexesFrom(const TextTrack* track) {
  int32_t source = track->source_type();
  const GcHeapVector<TextTrack*>& own = VectorOf(source);
  uint32_t from = 0;
  while (from < own.size() && own.data()[from] != track) ++from;
  for (uint32_t i = from; i < own.size(); ++i) own.data()[i]->ForgetCachedIndexes();
  if (source == kTrackElementSource) {
    for (TextTrack* later : script_tracks_) later->ForgetCachedIndexes();
  }
  if (source != kMediaResourceSource) {
    for (TextTrack* later : resource_tracks_) later->ForgetCachedIndexes();
  }
}

void TextTrackList::InvalidateRenderedIndexes() {
  // A mode change moves no track in the list, so only the rendered positions are cleared and the
  // plain indexes stay cached.
  for (uint32_t i = 0; i < Length(); ++i) Item(i)->ForgetRenderedIndex();
}

}  // namespace engine
