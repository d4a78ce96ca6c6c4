#include "engine/media/tracks/text_track_selection.h"

#include <vector>

#include "engine/media/tracks/text_track.h"

namespace engine {
namespace {

enum class Group { kSubtitlesOrCaptions, kDescriptions, kChapters };

bool InGroup(const TextTrack& track, Group group) {
  switch (group) {
    case Group::kSubtitlesOrCaptions:
      return track.kind() == TextTrackKeyword::Subtitles() ||
             track.kind() == TextTrackKeyword::Captions();
    case Group::kDescriptions:
      return track.kind() == TextTrackKeyword::Descriptions();
    case Group::kChapters:
      return track.kind() == TextTrackKeyword::Chapters();
  }
  return false;
}

void SetConfiguredMode(TextTrack* track, const InternedString& mode) {
  track->SetMode(mode);
  track->mark_mode_was_set();
}

void SelectInGroup(const TextTrackSelectionRecord& record, TextTrackList* list, Group group) {
  std::vector<TextTrack*> candidates;
  for (uint32_t i = 0; i < list->Length(); ++i) {
    TextTrack* track = list->Item(i);
    if (InGroup(*track, group)) candidates.push_back(track);
  }
  if (candidates.empty()) return;
  const bool captions = group == Group::kSubtitlesOrCaptions;
  if (captions && record.caption_change_in_progress != 0) {
    // The preferences changed: what showed without a choice of the user is chosen again.
    for (TextTrack* track : candidates) {
      if (!track->mode_was_set() && track->mode() == TextTrackKeyword::Showing()) {
        track->SetMode(TextTrackKeyword::Disabled());
      }
    }
  }
  for (TextTrack* track : candidates) {
    if (track->mode() == TextTrackKeyword::Showing()) return;
  }
  const InternedString& chosen_mode =
      group == Group::kChapters ? TextTrackKeyword::Hidden() : TextTrackKeyword::Showing();
  if (captions && record.kind_preference != 0) {
    const InternedString& wanted = record.kind_preference == 1 ? TextTrackKeyword::Captions()
                                                               : TextTrackKeyword::Subtitles();
    for (TextTrack* track : candidates) {
      if (!track->mode_was_set() && track->kind() == wanted &&
          track->mode() == TextTrackKeyword::Disabled()) {
        SetConfiguredMode(track, chosen_mode);
        return;
      }
    }
  }
  for (TextTrack* track : candidates) {
    if (!track->mode_was_set() && track->IsDefaultTrack() &&
        track->mode() == TextTrackKeyword::Disabled()) {
      SetConfiguredMode(track, chosen_mode);
      return;
    }
  }
}

}  // namespace

void PerformAutomaticTextTrackSelection(const TextTrackSelectionRecord& record,
                                        TextTrackList* list) {
  if (list == nullptr) return;
  SelectInGroup(record, list, Group::kSubtitlesOrCaptions);
  SelectInGroup(record, list, Group::kDescriptions);
  SelectInGroup(record, list, Group::kChapters);
  for (uint32_t i = 0; i < list->Length(); ++i) {
    TextTrack* track = list->Item(i);
    if (track->kind() == TextTrackKeyword::Metadata() && !track->mode_was_set() &&
        track->IsDefaultTrack() && track->mode() == TextTrackKeyword::Disabled()) {
      SetConfiguredMode(track, TextTrackKeyword::Hidden());
    }
  }
}

}  // namespace engine
