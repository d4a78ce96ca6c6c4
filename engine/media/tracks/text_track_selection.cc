/*
 * Chooses which text tracks to turn on from the user's languages, the preferred kind and the
 * default flags. AutoSelectTracks sorts the tracks into four groups by kind, and
 * SelectTrackInGroup then shows at most one candidate in each of the first three. Tracks whose
 * mode was already set are not candidates, but one that is showing still influences its group.
 * Language scores come from the page's Accept-Language header, or from a built-in default.
 */
#include "engine/media/tracks/text_track_selection.h"

#include <ctype.h>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/html/navigator.h"
#include "engine/media/tracks/text_track.h"

namespace engine {
namespace {

// Allocated once and never freed, so no destructor runs at exit.
std::vector<std::string>& LanguagesForTesting() {
  static std::vector<std::string>* languages = new std::vector<std::string>();
  return *languages;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// "pt-br" and "pt_br" both give "pt"; a tag without a separator is returned whole.
std::string PrimarySubtag(const std::string& tag) {
  size_t end = tag.find_first_of("-_");
  return end == std::string::npos ? tag : tag.substr(0, end);
}

// Captions and subtitles share group 0 and so compete for one place. Kinds not named here fall
// into group 3.
int32_t GroupCodeOf(const TextTrack& track) {
  const InternedString& kind = track.kind();
  if (kind == TextTrackKeyword::Subtitles() || kind == TextTrackKeyword::Captions()) return 0;
  if (kind == TextTrackKeyword::Descriptions()) return 1;
  if (kind == TextTrackKeyword::Chapters()) return 2;
  return 3;
}

bool IsShowing(const TextTrack& track) { return track.mode() == TextTrackKeyword::Showing(); }

}  // namespace

void SetPreferredLanguagesForTesting(std::vector<std::string> languages) {
  LanguagesForTesting() = std::move(languages);
}

// A non-empty test list wins, then the header, then the default language. Setting an empty test
// list switches the override off.
std::vector<std::string> PreferredLanguagesOf(Document* document) {
  if (!LanguagesForTesting().empty()) return LanguagesForTesting();
  std::string accepted;
  DomFrameHooks* frames = DomServices::Current().frame;
  std::vector<std::string> languages;
  if (document != nullptr && document->frame() != nullptr && frames != nullptr &&
      frames->HasPage(document->frame()) &&
      frames->LoaderHeaderField(document->frame(), *document, false, "Accept-Language",
                                &accepted) &&
      !accepted.empty()) {
    for (const RefString& piece : SplitAcceptLanguages(accepted)) {
      languages.push_back(RefStringToUtf8(piece));
    }
    return languages;
  }
  languages.push_back(kDefaultNavigatorLanguage);
  return languages;
}

// Exact matches are tried over the whole list before primary subtags. With en-GB, en-US the
// language "en-US" gives 1, although en-GB shares its primary subtag. The list's size means no
// match.
size_t BestMatchingLanguageIndex(const std::vector<std::string>& languages,
                                 const std::string& language) {
  const std::string wanted = Lower(language);
  for (size_t i = 0; i < languages.size(); ++i) {
    if (Lower(languages[i]) == wanted) return i;
  }
  const std::string primary = PrimarySubtag(wanted);
  for (size_t i = 0; i < languages.size(); ++i) {
    if (PrimarySubtag(Lower(languages[i])) == primary) return i;
  }
  return languages.size();
}

uint32_t TrackLanguageScore(TextTrack* track) {
  const InternedString& language = track->core().language;
  if (language.string().IsNull() || language.string().IsEmpty()) return 0;
  MediaElementForTracks* element = track->ForwardToMediaElement();
  std::vector<std::string> languages =
      PreferredLanguagesOf(element != nullptr ? element->DocumentOfElement() : nullptr);
  size_t index = BestMatchingLanguageIndex(languages, RefStringToUtf8(language.string()));
  if (index >= languages.size()) return 0;
  // Earlier languages score higher: of three, the first gives 3 and the last gives 1, which keeps
  // 0 free for no match.
  return static_cast<uint32_t>(languages.size() - index);
}

void SelectTrackInGroup(const TrackSelectionPreferences& preferences, TextTrackGroup& group) {
  TextTrack* best = nullptr;
  uint32_t best_score = 0;
  TextTrack* first_default = nullptr;
  TextTrack* first_scored = nullptr;
  BufferVector<TextTrack*> showing;
  // The kind the user prefers (none for 0: no track has a null kind).
  const InternedString* preferred_kind = nullptr;
  if (preferences.kind_preference == 1) preferred_kind = &TextTrackKeyword::Captions();
  if (preferences.kind_preference == 2) preferred_kind = &TextTrackKeyword::Subtitles();

  for (TextTrack* track : group.tracks) {
    if (preferences.collect_showing != 0 && IsShowing(*track)) showing.Append(track);
    uint32_t score = GroupCodeOf(*track) == 0 ? TrackLanguageScore(track) : 0;
    // The kind adds just one point, as much as one step in the language list. With three
    // languages, captions in the second (2 + 1) tie with subtitles in the first (3), and the track
    // listed earlier wins.
    if (preferred_kind != nullptr && track->kind() == *preferred_kind) score += 1;
    if (score > 0) {
      // The first of equal scores stays best.
      if (score > best_score) {
        best = track;
        best_score = score;
      }
      if (first_default == nullptr && track->IsDefaultTrack()) first_default = track;
      if (first_scored == nullptr) first_scored = track;
    } else if (group.showing == nullptr && first_default == nullptr && track->IsDefaultTrack()) {
      first_default = track;
    }
  }

  TextTrack* chosen = nullptr;
  // The best score decides only when a kind is preferred. Otherwise a default track comes first,
  // and language matters through first_scored in the fallback.
  if (preferences.kind_preference != 0 && best != nullptr) {
    chosen = best;
  } else if (first_default != nullptr) {
    chosen = first_default;
  } else if (preferences.fallback != 0 && group.code == 0) {
    // Indexing the first track needs a non-empty group, which AutoSelectTracks checks before the
    // call.
    chosen = first_scored != nullptr ? first_scored : group.tracks[0];
  }
  for (TextTrack* track : showing) {
    // The chosen track is skipped so that it is not disabled just before being shown. If nothing
    // was chosen, every collected track is disabled.
    if (track != chosen) track->SetMode(TextTrackKeyword::Disabled());
  }
  if (chosen != nullptr) chosen->SetMode(TextTrackKeyword::Showing());
}

void AutoSelectTracks(const TrackSelectionPreferences& preferences, TextTrackList* list) {
  if (list == nullptr) return;
  TextTrackGroup groups[4];
  for (int32_t code = 0; code < 4; ++code) groups[code].code = code;
  // Note: the list is walked by index, and the groups are filled before any mode changes.
  for (uint32_t i = 0; i < list->Length(); ++i) {
    TextTrack* track = list->Item(i);
    TextTrackGroup& group = groups[GroupCodeOf(*track)];
    if (group.showing == nullptr && IsShowing(*track)) group.showing = track;
    // Only tracks with no mode set so far can be changed below, while the line above records a
    // showing track of either sort.
    if (!track->mode_was_set()) group.tracks.Append(track);
  }
  for (int32_t code = 0; code < 3; ++code) {
    if (!groups[code].tracks.empty()) SelectTrackInGroup(preferences, groups[code]);
  }
  // Tracks in the last group do not compete: each default one that is still disabled becomes
  // hidden, not showing.
  for (TextTrack* track : groups[3].tracks) {
    if (track->mode() == TextTrackKeyword::Disabled() && track->IsDefaultTrack()) {
      track->SetMode(TextTrackKeyword::Hidden());
    }
  }
}

}  // namespace engine
