// Automatic text-track selection: which of a media element's text tracks start out showing or
// hidden. It runs over the tracks no script and no earlier selection has configured, by groups:
// the subtitles and captions tracks, the descriptions tracks, the chapters tracks, and then the
// metadata tracks.
//
//   engine::TextTrackSelectionRecord record;          // from the element's flags and settings
//   engine::PerformAutomaticTextTrackSelection(record, list);
//
// In a group where some track already shows, nothing changes (unless the user's caption
// preferences are being applied: then a subtitles or captions track the user did not choose stops
// showing first). Otherwise the track the user's kind preference asks for shows, else the first
// track marked default; for chapters the default track is hidden, and every default metadata
// track is hidden. Each track the selection sets is marked configured. Main thread only.

#ifndef ENGINE_MEDIA_TRACKS_TEXT_TRACK_SELECTION_H_
#define ENGINE_MEDIA_TRACKS_TEXT_TRACK_SELECTION_H_

#include "engine/html/media/text_track_list_hooks.h"

namespace engine {

class TextTrackList;

void PerformAutomaticTextTrackSelection(const TextTrackSelectionRecord& record,
                                        TextTrackList* list);

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_TEXT_TRACK_SELECTION_H_
