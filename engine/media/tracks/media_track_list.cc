/*
 * Holds the ordered audio or video tracks of one media element and reports changes to them as
 * events. Media elements reach it through a table of function pointers that InstallMediaTrackLists
 * registers; its entries cast the opaque list object back and call the methods. Add adopts a track
 * by giving it the list's element, and removal sets that element back to null. Events go through
 * QueueEvent, which targets the list and passes them to the element's queue, so a list without an
 * owner queues none.
 */
#include "engine/media/tracks/media_track_list.h"

#include "engine/dom/events/event.h"
#include "engine/dom/events/track_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/html/media/media_track.h"
#include "engine/html/media/media_track_list_hooks.h"

namespace engine {
namespace {

RefString TypeName(const char* text) { return InternedString(text).string(); }

// The cast is unchecked: the hooks must be given only objects that the create entry of the same
// table returned.
MediaTrackList* AsList(WrappableObject* list) { return static_cast<MediaTrackList*>(list); }
const MediaTrackList* AsList(const WrappableObject* list) {
  return static_cast<const MediaTrackList*>(list);
}

// The entries are positional, so their order has to match the fields of MediaTrackListHooks.
constexpr MediaTrackListHooks kTrackListHooks = {
    [](MediaElementForTracks* owner, int32_t type) -> WrappableObject* {
      return MediaTrackList::Create(owner, type);
    },
    [](WrappableObject* list, MediaTrack* track) { AsList(list)->Add(track); },
    [](WrappableObject* list, const RefString& id) { AsList(list)->RemoveById(id); },
    [](WrappableObject* list) { AsList(list)->RemoveAll(); },
    [](WrappableObject* list) { AsList(list)->QueueChangeEvent(); },
    [](const WrappableObject* list) { return AsList(list)->length(); },
    [](const WrappableObject* list, uint32_t index) { return AsList(list)->Item(index); },
};

}  // namespace

// A list of no type has no script interface.
const WrapperTypeRecord MediaTrackList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "MediaTrackList",
    (kWrapperClassIdOther << 1) | kWrapperNotExposedOnWindow};

MediaTrackList* MediaTrackList::Create(MediaElementForTracks* element, int32_t type) {
  return MakeGarbageCollected<MediaTrackList>(element, type);
}

MediaTrackList::MediaTrackList(MediaElementForTracks* element, int32_t type)
    : owner_(element), type_(type) {}

// The record follows the type chosen at creation, and the script bindings compare its address to
// recognise a list.
const WrapperTypeRecord* MediaTrackList::GetWrapperTypeRecord() const {
  if (type_ == kAudioTrackType) return &kAudioListRecord;
  if (type_ == kVideoTrackType) return &kVideoListRecord;
  return &kWrapperTypeRecord;
}

void MediaTrackList::Trace(GcTracer* tracer) const {
  TraceVectorMember(tracks_, tracer);
  // The owner is traced too, so a reachable list keeps its element reachable.
  if (owner_ != nullptr) owner_->TraceElement(tracer);
  EventTargetWithStore::Trace(tracer);
}

MediaTrack* MediaTrackList::Item(uint32_t index) const {
  return index < tracks_.size() ? tracks_.data()[index] : nullptr;
}

// Unlike Add, this neither sets the track's media element nor queues an event; the caller does the
// adopting.
void MediaTrackList::Append(MediaTrack* track) { tracks_.Append(track); }

bool MediaTrackList::HasEnabledTrack() const {
  for (uint32_t i = 0; i < tracks_.size(); ++i) {
    if (tracks_.data()[i]->flag()) return true;
  }
  return false;
}

// Several tracks may be flagged at once; the earliest wins. Flags off, on, on give 1.
int32_t MediaTrackList::SelectedIndex() const {
  for (uint32_t i = 0; i < tracks_.size(); ++i) {
    if (tracks_.data()[i]->flag()) return static_cast<int32_t>(i);
  }
  return -1;
}

const char* MediaTrackList::InterfaceName() const {
  if (type_ == kAudioTrackType) return "AudioTrackList";
  if (type_ == kVideoTrackType) return "VideoTrackList";
  return "MediaTrackList";
}

ExecutionContext* MediaTrackList::GetExecutionContext() const {
  return owner_ == nullptr ? nullptr : owner_->DocumentOfElement();
}

MediaTrack* MediaTrackList::GetTrackById(const RefString& id) const {
  for (MediaTrack* track : tracks_) {
    if (track->id() == id) return track;
  }
  return nullptr;
}

void MediaTrackList::Add(MediaTrack* track) {
  track->set_media_element(owner_);
  tracks_.Append(track);
  QueueEvent(TrackEvent::Create(TypeName("addtrack"), track));
}

void MediaTrackList::RemoveById(const RefString& id) {
  for (uint32_t i = 0; i < tracks_.size(); ++i) {
    MediaTrack* track = tracks_.data()[i];
    if (!(track->id() == id)) continue;
    // The local pointer is used for the release and the event before RemoveAt shifts the later
    // tracks down. Returning right after the removal also keeps the loop from running on over
    // changed positions.
    track->set_media_element(nullptr);
    QueueEvent(TrackEvent::Create(TypeName("removetrack"), track));
    tracks_.RemoveAt(i);
    return;
  }
}

void MediaTrackList::RemoveAll() {
  // The tracks are released before the vector is cleared, as afterwards they could no longer be
  // reached from here.
  for (MediaTrack* track : tracks_) track->set_media_element(nullptr);
  tracks_.Clear();
}

void MediaTrackList::QueueChangeEvent() {
  QueueEvent(Event::CreateWithCurrentTime(TypeName("change"), false, false));
}

void MediaTrackList::QueueEvent(Event* event) {
  if (owner_ == nullptr) return;
  // The target is set before the event is handed over, so the element's queue receives it already
  // aimed at the list.
  event->SetTarget(this);
  owner_->EnqueueEvent(event);
}

void InstallMediaTrackLists() {
  SetMediaTrackListHooks(&kTrackListHooks);
  InstallMediaTextTracks();
}

// It writes the flags with StoreFlag and queues nothing. If no track has the id, every flag ends
// up cleared.
void MediaTrackList::DeselectOthers(RefString id) {
  for (MediaTrack* track : tracks_) {
    if (!(track->id() == id)) track->StoreFlag(false);
  }
}

}  // namespace engine
