/*
 * Turns a track element's attributes and its place in the tree into a text track for its media
 * element parent. The registered factory creates the element, insertion under a media element
 * announces it to that parent, and the track itself is made when EnsureTrack is first called. From
 * then on a change of a copied attribute rewrites the track; earlier changes need no work, because
 * the first update reads the stored values.
 */
#include "engine/media/tracks/track_element_stand_in.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/names/dom_names.h"
#include "engine/html/media/media_element.h"
#include "runtime_base/markup/html_element_factory.h"

namespace engine {
namespace {

struct TrackNames {
  QualifiedName* kind = AttributeName("kind");
  QualifiedName* label = AttributeName("label");
  QualifiedName* srclang = AttributeName("srclang");
  QualifiedName* id = AttributeName("id");
  QualifiedName* src = AttributeName("src");
  QualifiedName* default_attribute = AttributeName("default");
};

// Made on first use and never freed, so the names stay valid for the rest of the process.
const TrackNames& Names() {
  static const TrackNames* const names = new TrackNames;
  return *names;
}

void* MakeTrackElement(void*, void* document, int32_t) {
  return TrackElementStandIn::Create(*static_cast<Document*>(document));
}

}  // namespace

TrackElementStandIn* TrackElementStandIn::Create(Document& document) {
  return MakeNode<TrackElementStandIn>(&document);
}

TrackElementStandIn::TrackElementStandIn(Document* document)
    : HtmlElement(HtmlTagName("track"), document) {}

void TrackElementStandIn::Trace(GcTracer* tracer) const {
  tracer->TraceMember(track_);
  tracer->TraceMember(media_parent_);
  HtmlElement::Trace(tracer);
}

// The cast selects the garbage-collected base, through which the element's own Trace is reached.
void TrackElementStandIn::TraceElement(GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const HtmlElement*>(this));
}

// The default attribute is left out because IsDefault reads it from the element when asked.
void TrackElementStandIn::OnAttributeChanged(const AttributeChange& change) {
  HtmlElement::OnAttributeChanged(change);
  const TrackNames& names = Names();
  if (track_ != nullptr &&
      (change.name == names.kind || change.name == names.label || change.name == names.srclang ||
       change.name == names.id || change.name == names.src)) {
    UpdateTrack();
  }
}

TextTrack* TrackElementStandIn::EnsureTrack() {
  if (track_ == nullptr) {
    // The track must be stored before the update, which writes through `track_`.
    track_ = TrackElementTextTrack::Create(this);
    UpdateTrack();
  }
  return track_;
}

// Needs a track. It copies the whole set of attributes whichever one changed, and settles the
// readiness last.
void TrackElementStandIn::UpdateTrack() {
  const TrackNames& names = Names();
  const RefString kind = GetStoredAttribute(names.kind);
  track_->set_kind(kind.IsNull()                   ? TextTrackKeyword::Subtitles()
                   : IsValidTextTrackKind(kind)    ? InternedString(kind)
                                                   : TextTrackKeyword::Metadata());
  track_->set_label(InternedString(GetStoredAttribute(names.label)));
  track_->set_language(InternedString(GetStoredAttribute(names.srclang)));
  track_->set_id(GetStoredAttribute(names.id));
  SettleReadiness();
}

void TrackElementStandIn::SettleReadiness() {
  // Nothing is fetched: a track naming a cue file failed to load, one naming none is complete.
  track_->set_readiness(GetStoredAttribute(Names().src).IsNull() ? kTrackLoaded
                                                                 : kTrackFailedToLoad);
}

// A call before the track exists is just counted; EnsureTrack settles the readiness later.
void TrackElementStandIn::ScheduleLoad() {
  ++scheduled_loads_;
  if (track_ != nullptr) SettleReadiness();
}

bool TrackElementStandIn::IsDefault() const {
  return !GetStoredAttribute(Names().default_attribute).IsNull();
}

int32_t TrackElementStandIn::InsertedInto(ParentNode* insertion_point) {
  const int32_t result = HtmlElement::InsertedInto(insertion_point);
  MediaElement* parent = ToMediaElement(parentNode());
  // Insertion of an ancestor can lead here too. The stored parent keeps the same media element
  // from being told twice.
  if (parent != nullptr && media_parent_ == nullptr) {
    media_parent_ = parent;
    parent->OnTrackElementAdded(this);
  }
  return result;
}

void TrackElementStandIn::RemovedFrom(ParentNode* insertion_point) {
  // Only the track's own removal from its media element takes the track away.
  if (parentNode() == nullptr && media_parent_ != nullptr) {
    MediaElement* parent = media_parent_;
    // Cleared before the parent is told, so the element already counts as unattached during that
    // call and can be announced again on a later insertion.
    media_parent_ = nullptr;
    parent->OnTrackElementRemoved(this);
  }
  HtmlElement::RemovedFrom(insertion_point);
}

void InstallTrackElementStandIn() {
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName("track"),
                                           &MakeTrackElement);
}

}  // namespace engine
