// The text-track hooks of media elements (text_track_list_hooks.h): the element's list, cue
// refresher, in-band tracks and automatic selection, made and run by this layer.

#include "engine/dom/nodes/element.h"
#include "engine/html/html_media_support.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/html/media/text_track_list_hooks.h"
#include "engine/media/tracks/cue_overlay_container.h"
#include "engine/media/tracks/cue_schedule.h"
#include "engine/media/tracks/media_track_list.h"
#include "engine/media/tracks/text_track.h"
#include "engine/media/tracks/text_track_selection.h"

namespace engine {
namespace {

// Stays null until SetMediaResourceTrackMaker is called; create_inband reads it at each call, so a
// maker set after the hooks are installed still takes effect.
MediaResourceTrackMaker g_media_resource_track_maker = nullptr;

// Reduces a track to the plain flags that selection works on. A hidden track has both showing and
// disabled false, so the two flags together tell the three modes apart.
TextTrackState StateOf(const TextTrack* track) {
  TextTrackState state;
  state.subtitles_or_captions = track->kind() == TextTrackKeyword::Subtitles() ||
                                track->kind() == TextTrackKeyword::Captions();
  state.readiness = track->readiness();
  state.showing = track->mode() == TextTrackKeyword::Showing();
  state.disabled = track->mode() == TextTrackKeyword::Disabled();
  return state;
}

// The table has static storage because only its address is handed over at installation. The
// lambdas capture nothing, which lets them convert to the plain function pointers stored here.
constexpr TextTrackListHooks kTextTrackHooks = {
    .create_list = [](MediaElementForTracks* owner) { return TextTrackList::Create(owner); },
    .create_refresher = [](MediaElementForTracks* owner) { return CueSchedule::Create(owner); },
    .trace =
        [](runtime_base::GcTracer* tracer, const TextTrackList* list,
           const CueSchedule* refresher) {
          // The element passes in its own two pointers; tracing them here is what lets the
          // collector find the list and the refresher through the element.
          tracer->TraceMember(list);
          tracer->TraceMemberStatic(refresher);
        },
    .length = [](const TextTrackList* list) { return list->Length(); },
    .item = [](const TextTrackList* list, uint32_t index) { return list->Item(index); },
    .append = [](TextTrackList* list, TextTrack* track) { list->Append(track); },
    .remove = [](TextTrackList* list, TextTrack* track) { list->Remove(track); },
    .remove_media_resource_tracks =
        [](TextTrackList* list) { list->RemoveAllMediaResourceTracks(); },
    .create_inband = [](PlayerTextTrack& source) -> TextTrack* {
      // With no maker the result is null, and the caller must take that as no track for this
      // source.
      return g_media_resource_track_maker != nullptr ? g_media_resource_track_maker(source)
                                                     : nullptr;
    },
    .player_track_of = [](const TextTrack* track) -> const PlayerTextTrack* {
      return track->PlayerTrack();
    },
    .state_of = &StateOf,
    .set_readiness = [](TextTrack* track, int32_t readiness) { track->set_readiness(readiness); },
    .clear_configured = [](TextTrack* track) { track->clear_mode_was_set(); },
    .readiness_of = [](TextTrack* track) -> MediaTextTrackReadiness* { return track; },
    .begin_batch = [](CueSchedule* refresher) { refresher->BeginSuspension(); },
    .end_batch = [](CueSchedule* refresher) { refresher->EndSuspension(); },
    .refresh_at = [](CueSchedule* refresher, double time) {
      RefreshCuesAtMediaTime(refresher, time);
    },
    .run_automatic_selection = &AutoSelectTracks,
    .add_text_track = [](MediaElementForTracks* element, const RefString& kind,
                         const RefString& label, const RefString& language,
                         BindingErrorState* errors) -> WrappableObject* {
      return AddTextTrackToElement(element, kind, label, language, errors);
    },
    .list_object = [](TextTrackList* list) -> WrappableObject* { return list; },
    .create_overlay_container = [](Element& media) -> Element* {
      return CueOverlayContainer::Create(media);
    },
    .refresh_display = &RefreshCueDisplay,
};

// The tracks of a media element's list that are not disabled, in list order.
std::vector<MediaTextTrackReadiness*> EnabledTracksOf(Element& media) {
  std::vector<MediaTextTrackReadiness*> tracks;
  // An element that is not a media element gives a null cast and so an empty result, the same as
  // an element without a list.
  auto* element = dynamic_cast<MediaElementForTracks*>(&media);
  TextTrackList* list = element != nullptr ? element->TextTracks() : nullptr;
  if (list == nullptr) return tracks;
  for (uint32_t i = 0; i < list->Length(); ++i) {
    TextTrack* track = list->Item(i);
    // Hidden tracks count as enabled: for the modes showing, disabled, hidden the result holds the
    // first and the third. The vector only borrows the tracks; it does not keep them alive for the
    // collector.
    if (track->mode() != TextTrackKeyword::Disabled()) tracks.push_back(track);
  }
  return tracks;
}

constexpr MediaTextTrackHooks kReadinessHooks = {&EnabledTracksOf};

}  // namespace

// Replaces any earlier maker; passing null turns in-band tracks off again. Tracks already made are
// not touched.
void SetMediaResourceTrackMaker(MediaResourceTrackMaker maker) {
  g_media_resource_track_maker = maker;
}

// Registers two separate tables: one for the list and its cues, one that reports which tracks are
// enabled. Calling it again sets the same two addresses.
void InstallMediaTextTracks() {
  SetTextTrackListHooks(&kTextTrackHooks);
  SetMediaTextTrackHooks(&kReadinessHooks);
}

}  // namespace engine
