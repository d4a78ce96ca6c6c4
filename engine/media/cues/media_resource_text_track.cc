/*
 * Links a text track to one the player found in the media resource, and turns the cues the player
 * parses into VttCues of that track. Each side points to the other, through source_ here and the
 * client on the player's side. Leaving the list or being destroyed clears the player's pointer,
 * and the player's track going first clears source_, so neither is left pointing to a dead object.
 */
#include "engine/media/cues/media_resource_text_track.h"

#include "engine/heap/gc_allocation.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/media/cues/cue_display_box_element.h"
#include "engine/media/cues/track_element.h"
#include "engine/media/cues/vtt_cue.h"
#include "engine/media/tracks/media_track_list.h"

namespace engine {

const InternedString& MediaResourceTextTrack::KindOfCode(int32_t code) {
  switch (code) {
    case 1:
      return TextTrackKeyword::Captions();
    case 2:
      return TextTrackKeyword::Descriptions();
    case 3:
      return TextTrackKeyword::Chapters();
    case 4:
      return TextTrackKeyword::Metadata();
    // Code 0 and any unknown code end up here.
    default:
      return TextTrackKeyword::Subtitles();
  }
}

MediaResourceTextTrack* MediaResourceTextTrack::Create(PlayerTextTrack& source) {
  return MakeGarbageCollected<MediaResourceTextTrack>(source);
}

// KindOfCode is static, so it can be called for the base class's arguments before this object
// exists.
MediaResourceTextTrack::MediaResourceTextTrack(PlayerTextTrack& source)
    : TextTrack(KindOfCode(source.KindCode()), InternedString(source.Label()),
                InternedString(source.Language()), source.Id(), kMediaResourceSource),
      source_(&source) {
  source.SetClient(this);
}

MediaResourceTextTrack::~MediaResourceTextTrack() {
  // source_ is already null when the track left its list or the player's track went first; in the
  // second case there is nothing left to call.
  if (source_ != nullptr) source_->SetClient(nullptr);
}

void MediaResourceTextTrack::AddParsedCue(double start, double end, const RefString& id,
                                          const RefString& content, const RefString& settings) {
  MediaElementForTracks* element = ForwardToMediaElement();
  // Without a media element the cue is created with a null document.
  Document* document = element != nullptr ? element->DocumentOfElement() : nullptr;
  VttCue* cue = VttCue::Create(document, start, end, content);
  // The id is set as the id setter sets it: the owning track (none yet) hears first.
  InternedString interned(id);
  if (!(interned == cue->id())) cue->SetId(interned);
  // The settings are applied before AddCue, so the cue joins the track with its final values.
  VttCue::ParseSettings(cue, /*regions=*/nullptr, settings);
  AddCue(cue);
}

void MediaResourceTextTrack::SetTrackList(TextTrackList* list) {
  TextTrack::SetTrackList(list);
  // Only a null list detaches; joining a list keeps the player's track attached.
  if (list == nullptr && source_ != nullptr) {
    source_->SetClient(nullptr);
    source_ = nullptr;
  }
}

void InstallMediaCueSupport() {
  InstallMediaTrackLists();
  InstallCueDisplayBoxes();
  InstallTrackElement();
  SetMediaResourceTrackMaker(
      [](PlayerTextTrack& source) -> TextTrack* { return MediaResourceTextTrack::Create(source); });
}

}  // namespace engine
