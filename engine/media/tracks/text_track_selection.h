// Automatic text-track selection: which of a media element's text tracks start out showing or
// hidden. AutoSelectTracks sorts the tracks no script configured into four groups (subtitles and
// captions, descriptions, chapters, metadata) and per group turns one track on, by the user's
// languages, the user's preferred kind and the tracks marked default; the default metadata
// tracks become hidden.
//
//   engine::TrackSelectionPreferences preferences;   // from the element's flags and settings
//   engine::AutoSelectTracks(preferences, list);
//
// A track whose mode was set explicitly (its mode-was-set flag) takes no part. Scores: a
// subtitles or captions track scores by the place of its language in the user's list (earlier
// is higher), plus 1 when it is of the preferred kind. Main thread only.

#ifndef ENGINE_MEDIA_TRACKS_TEXT_TRACK_SELECTION_H_
#define ENGINE_MEDIA_TRACKS_TEXT_TRACK_SELECTION_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/heap/buffer_vector.h"
#include "engine/html/media/text_track_list_hooks.h"

namespace engine {

class Document;
class TextTrack;
class TextTrackList;

// The tracks of one group of a selection run, in list order, with the group's first showing
// track and its code (0 subtitles and captions, 1 descriptions, 2 chapters, 3 metadata).
struct TextTrackGroup {
  BufferVector<TextTrack*> tracks;
  TextTrack* showing = nullptr;
  int32_t code = 0;
};

void AutoSelectTracks(const TrackSelectionPreferences& preferences, TextTrackList* list);
void SelectTrackInGroup(const TrackSelectionPreferences& preferences, TextTrackGroup& group);
// n - i for the user's n preferred languages when entry i best matches the track's language;
// 0 for an empty language or no match.
uint32_t TrackLanguageScore(TextTrack* track);

// The user's preferred languages for `document` (its page's accept-languages; the default
// language without one), and the index of the entry that best matches `language` (an equal tag,
// else the first entry of the same primary language; the list's size when none does).
std::vector<std::string> PreferredLanguagesOf(Document* document);
size_t BestMatchingLanguageIndex(const std::vector<std::string>& languages,
                                 const std::string& language);
// Replaces the user's languages in tests (an empty list restores them).
void SetPreferredLanguagesForTesting(std::vector<std::string> languages);

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_TEXT_TRACK_SELECTION_H_
