/*
 * Provides the box laid over a media element in which its cues are shown, and keeps that box's
 * font size in step with the video's size. For a video, Create attaches a resize observer whose
 * delegate passes the observed element's layout box to UpdateTextSize. RefreshCueDisplay works
 * separately from this: it clears the container when needed and has the active cues of showing
 * caption and subtitle tracks place themselves in it.
 */
#include "engine/media/tracks/cue_overlay_container.h"

#include <math.h>

#include <algorithm>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/image_layout_box.h"
#include "engine/media/tracks/cue_schedule.h"
#include "engine/media/tracks/text_track.h"
#include "engine/media/tracks/text_track_cue.h"

namespace engine {
namespace {

QualifiedName* DivisionTag() {
  static QualifiedName* const tag = HtmlTagName("div");
  return tag;
}

bool HasLocalName(const Element& element, const char* name) {
  return element.localName().string().EqualsCString(name);
}

}  // namespace

CueOverlayContainer* CueOverlayContainer::Create(Element& media) {
  Document* document = media.document();
  auto* container = MakeNode<CueOverlayContainer>(document);
  container->SetShadowPartName(InternedString(kPartName).string());
  // Other media elements get a container without an observer, so its font size is not set from
  // here.
  if (HasLocalName(media, "video")) container->ObserveVideoSize(media);
  return container;
}

CueOverlayContainer::CueOverlayContainer(Document* document)
    : HtmlElement(DivisionTag(), document) {}

void CueOverlayContainer::Trace(GcTracer* tracer) const {
  tracer->TraceMember(resize_observer_);
  HtmlElement::Trace(tracer);
}

void CueOverlayContainer::ObserveVideoSize(Element& media) {
  Document* document = this->document();
  if (document == nullptr) return;
  // The delegate points back to this container and the container holds the observer, so both links
  // have to be traced for the collector.
  auto* delegate = MakeGarbageCollected<CueOverlayResizeObserver>(this);
  resize_observer_ = ResizeObserver::Create(delegate, document);
  HeapWriteBarrier(this, resize_observer_);
  resize_observer_->Observe(&media);
}

// Sets the font size from the smaller side of the video's content box, so a 640 by 360 video is
// scaled from 360. A missing box or one of another kind leaves the size as it was.
void CueOverlayContainer::UpdateTextSize(LayoutNode* box) {
  if (box == nullptr || !box->IsOfKind(kLayoutKindVideo)) return;
  runtime_base::SubpixelSize content = static_cast<BoxLayoutNode*>(box)->ContentSize();
  // Rounding to whole pixels first means that a change from 360.2 to 360.4 gives the same size and
  // does not touch the style.
  int32_t smaller = std::min(content.first.Round(), content.second.Round());
  float size = static_cast<float>(smaller) * kTextSizeShare * kTextSizeScale;
  float previous = text_size_;
  text_size_ = size;
  // Note: NaN never equals, so a NaN on either side counts as a change.
  if (size == previous) return;
  auto* style = static_cast<MutablePropertySet*>(EnsureMutableInlineStyle());
  if (style == nullptr) return;
  const NumericStyleValue* value =
      StyleValuePool::Instance().CreateNumeric(static_cast<double>(size), kUnitPixels);
  // Style invalidation runs only when the property set reports success.
  if (style->SetExpandingShorthand(kPropertyFontSize, value, /*important=*/false)) {
    InlineStyleChanged();
  }
}

void CueOverlayResizeObserver::Trace(GcTracer* tracer) const { tracer->TraceMember(container_); }

void CueOverlayResizeObserver::OnResize(const GcHeapVector<ResizeObserverEntry*>& entries) {
  if (entries.size() == 0 || container_ == nullptr) return;
  // One element is observed, so the first entry is enough.
  Element* target = const_cast<GcHeapVector<ResizeObserverEntry*>&>(entries).At(0)->target();
  if (target == nullptr) return;
  container_->UpdateTextSize(target->GetLayoutNode());
}

// Brings the container up to date with the cues active now. The order of the early returns
// matters: having no showing track clears the container even for audio, while audio with a showing
// track leaves it untouched.
void RefreshCueDisplay(Element* container, MediaElementForTracks* element, int32_t reset) {
  if (container == nullptr || element == nullptr) return;
  // Without a showing track nothing is displayed, whatever the element.
  if (!element->HasShowingTextTrack()) {
    container->RemoveChildren();
    return;
  }
  if (element->IsAudioElement()) return;
  CueSchedule* schedule = element->CueScheduleOf();
  // Clearing comes before the schedule check, so a reset empties the container even when there is
  // no schedule.
  if (reset == 1) container->RemoveChildren();
  if (schedule == nullptr) return;
  // Read once, so all cues in this pass are updated for the same moment.
  double time = element->PlaybackPosition();
  // The display operations do not change the active list; a copy keeps the walk safe anyway.
  BufferVector<CueTimeEntry> active;
  for (const CueTimeEntry& entry : schedule->active_list()) active.Append(entry);
  for (const CueTimeEntry& entry : active) {
    TextTrackCue* cue = entry.cue;
    TextTrack* track = cue->track();
    // The earlier check only says that some track is showing; this cue may belong to a different
    // one that is not.
    if (track == nullptr || track->mode() != TextTrackKeyword::Showing()) continue;
    if (track->kind() != TextTrackKeyword::Subtitles() &&
        track->kind() != TextTrackKeyword::Captions()) {
      continue;
    }
    if (!cue->IsActive()) continue;
    // The cue is placed first, then updated for the current time.
    cue->PlaceDisplayInContainer(container);
    cue->UpdateDisplayForTime(time);
  }
}

}  // namespace engine
