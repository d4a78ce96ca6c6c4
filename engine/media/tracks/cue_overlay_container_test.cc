// The cue overlay: which active cues RefreshCueDisplay puts into the container, and automatic
// text-track selection over a media element's track list.

#include "engine/media/tracks/cue_overlay_container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/media/tracks/cue_schedule.h"
#include "engine/media/tracks/test/fake_media_element.h"
#include "engine/media/tracks/text_track_cue.h"
#include "engine/media/tracks/text_track_selection.h"

namespace engine {
namespace {

// A cue whose display is one division named after it; it records the times it is brought to.
class RecordingCue final : public TextTrackCue {
 public:
  // The cue keeps a plain pointer to the fixture's log, so the vector has to outlive the calls
  // made on the cue.
  RecordingCue(double start, double end, Document* document, std::vector<std::string>* log,
               std::string name)
      : TextTrackCue(start, end), document_(document), log_(log), name_(std::move(name)) {}
  void Trace(GcTracer* tracer) const override {
    // The box is made lazily and may sit outside a container, for example after a reset emptied
    // it, so the cue reports its own reference to the collector.
    tracer->TraceMember(box_);
    TextTrackCue::Trace(tracer);
  }
  void PlaceDisplayInContainer(Element* container) override {
    // The box is made once and reused, so a later placement puts the same element back instead of
    // growing a second one.
    if (box_ == nullptr) box_ = document_->CreateElement(InternedString("div").string(), nullptr);
    NonThrowingErrorState errors;
    // An append happens just when the box is not already a child of this container. Repeated
    // refreshes therefore leave the child count at one per cue, while a box detached by a reset
    // goes back in.
    if (box_->parentNode() != container) container->AppendChild(box_, &errors);
  }
  void UpdateDisplayForTime(double time) override {
    // The time is cut to a whole number, so cue "a" brought to 2.0 logs "a@2" and the expected
    // strings need no decimals.
    log_->push_back(name_ + "@" + std::to_string(static_cast<int>(time)));
  }

 private:
  Document* document_;
  std::vector<std::string>* log_;
  std::string name_;
  Element* box_ = nullptr;
};

// A track element with a default attribute or without.
class DefaultTrackElement final : public TrackElementForTracks {
 public:
  DefaultTrackElement(int32_t index, bool is_default) : index_(index), default_(is_default) {}
  int32_t ElementIndex() const override { return index_; }
  EventTarget* AsEventTarget() override { return nullptr; }
  bool IsDefault() const override { return default_; }

 private:
  int32_t index_;
  bool default_;
};

// Runs the overlay and selection functions against a fake media element that owns the track list.
// The container is a plain div, which is enough because RefreshCueDisplay takes an Element. Cues
// made through the fixture write to one shared log.
class CueOverlayTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    element_ = std::make_unique<FakeMediaElement>();
    element_->document = document();
    container_ = document()->CreateElement(Str("div"), nullptr);
  }
  void TearDown() override {
    // Clears the language list that a test may have set, so that the next one does not start with
    // it.
    SetPreferredLanguagesForTesting({});
    // The element goes before the track elements, because its default tracks were created with
    // plain pointers to them. The container's root is dropped before the base class tears the
    // document down.
    element_.reset();
    container_ = nullptr;
    track_elements_.clear();
    DomTest::TearDown();
  }
  // A default track is built on a track element, while the others are script-added and have none.
  // That difference shows in the list order: the selection test expects a default track ahead of a
  // script-added one that was appended earlier.
  TextTrack* Track(const InternedString& kind, const char* language = "", bool is_default = false) {
    TextTrack* track = nullptr;
    if (is_default) {
      // The index is the number of track elements made before this one, so the first default track
      // gets 0 and the second 1.
      track_elements_.push_back(std::make_unique<DefaultTrackElement>(
          static_cast<int32_t>(track_elements_.size()), true));
      track = TrackElementTextTrack::Create(track_elements_.back().get());
      track->set_kind(kind);
    } else {
      track = TextTrack::Create(kind, InternedString(""), InternedString(""), RefString(),
                                kScriptAddedSource);
    }
    track->set_language(InternedString(Str(language)));
    // Nothing is loaded in these tests, so the loaded state is set by hand.
    track->set_readiness(kTrackLoaded);
    element_->TextTracks()->Append(track);
    return track;
  }
  void AddCue(TextTrack* track, const char* name, double start, double end) {
    track->AddCue(MakeGarbageCollected<RecordingCue>(start, end, document(), &log_, name));
  }
  // The modes of the element's tracks in list order.
  std::string Modes() {
    // Joins the modes with commas and no spaces, for example "disabled,showing"; an empty list
    // gives an empty string.
    std::string modes;
    TextTrackList* list = element_->TextTracks();
    for (uint32_t i = 0; i < list->Length(); ++i) {
      if (!modes.empty()) modes += ",";
      modes += RefStringToUtf8(list->Item(i)->mode().string());
    }
    return modes;
  }

  std::unique_ptr<FakeMediaElement> element_;
  // The div is never inserted into the document, so this root handle is what the fixture keeps it
  // alive with.
  GcRootHandle<Element> container_;
  std::vector<std::unique_ptr<DefaultTrackElement>> track_elements_;
  std::vector<std::string> log_;
};

TEST_F(CueOverlayTest, OnlyShowingSubtitlesAndCaptionsPutTheirActiveCuesIn) {
  const struct {
    const InternedString& kind;
    const InternedString& mode;
    bool shown;
  } kCases[] = {
      {TextTrackKeyword::Subtitles(), TextTrackKeyword::Showing(), true},
      {TextTrackKeyword::Captions(), TextTrackKeyword::Showing(), true},
      {TextTrackKeyword::Descriptions(), TextTrackKeyword::Showing(), false},
      {TextTrackKeyword::Chapters(), TextTrackKeyword::Showing(), false},
      {TextTrackKeyword::Metadata(), TextTrackKeyword::Showing(), false},
      {TextTrackKeyword::Subtitles(), TextTrackKeyword::Hidden(), false},
  };
  // This flag of the fake is separate from the modes of the tracks. With it on, the hidden and the
  // non-subtitle cases get past the emptying of the container and test the choice of cues itself.
  element_->track_showing = true;
  for (const auto& test : kCases) {
    SCOPED_TRACE(RefStringToUtf8(test.kind.string()) + " " + RefStringToUtf8(test.mode.string()));
    TextTrack* track = Track(test.kind);
    track->SetMode(test.mode);
    AddCue(track, "a", 1, 5);
    // Position 2 lies inside the cue's 1 to 5 span, so the cue becomes active whatever the case
    // expects of its display.
    element_->RefreshAt(2);
    // A schedule refresh can bring cues up to date too, so the log is cleared to leave just the
    // calls made by RefreshCueDisplay.
    log_.clear();
    RefreshCueDisplay(container_.Get(), element_.get(), /*reset=*/1);
    EXPECT_EQ(container_->CountChildren(), test.shown ? 1u : 0u);
    EXPECT_EQ(log_, test.shown ? std::vector<std::string>{"a@2"} : std::vector<std::string>{});
    // The cases share one element and their tracks pile up in its list. Disabling the track keeps
    // its cue from being counted in the next case, where captions would otherwise show two
    // children instead of one.
    track->SetMode(TextTrackKeyword::Disabled());
  }
}

TEST_F(CueOverlayTest, WithoutAShowingTrackTheContainerEmptiesEvenForAudio) {
  TextTrack* track = Track(TextTrackKeyword::Subtitles());
  track->SetMode(TextTrackKeyword::Showing());
  AddCue(track, "a", 1, 5);
  AddCue(track, "b", 3, 6);
  // Both cues are active at 4, so a filled video container gains two children: three with the
  // stale one, or two after a reset.
  element_->RefreshAt(4);
  const struct {
    bool showing;
    bool audio;
    int32_t reset;
    uint32_t children;  // starting from one stale child
  } kCases[] = {
      {false, false, 0, 0}, {false, true, 0, 0},  // emptied, audio or not
      {true, true, 0, 1},   {true, true, 1, 1},   // an audio element's is left alone
      {true, false, 0, 3},  {true, false, 1, 2},  // a reset drops the stale child first
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::Message() << test.showing << test.audio << test.reset);
    // Also detaches the cue boxes that the previous case put in, so each case starts from the one
    // stale paragraph.
    container_->RemoveChildren();
    NonThrowingErrorState errors;
    container_->AppendChild(document()->CreateElement(Str("p"), nullptr), &errors);
    element_->track_showing = test.showing;
    element_->audio = test.audio;
    // For an audio element with a showing track the stale child has to survive even with reset 1,
    // which pins down that the audio check comes before the reset.
    RefreshCueDisplay(container_.Get(), element_.get(), test.reset);
    EXPECT_EQ(container_->CountChildren(), test.children);
  }
  // A null container is left alone.
  RefreshCueDisplay(nullptr, element_.get(), 1);
}

TEST_F(CueOverlayTest, ACueThatLeftIsNotPutBack) {
  element_->track_showing = true;
  TextTrack* track = Track(TextTrackKeyword::Captions());
  track->SetMode(TextTrackKeyword::Showing());
  AddCue(track, "a", 1, 2);
  AddCue(track, "b", 1, 9);
  // At 5 the cue "a" (1 to 2) is over and "b" (1 to 9) still runs, so the log may hold nothing but
  // "b@5".
  element_->RefreshAt(5);
  log_.clear();
  RefreshCueDisplay(container_.Get(), element_.get(), 1);
  EXPECT_EQ(log_, std::vector<std::string>{"b@5"});
}

TEST_F(CueOverlayTest, SelectionFollowsLanguagesKindsAndDefaults) {
  // With this list a "de" track ranks above a "fr" one, and "it" matches nothing. The first case
  // therefore shows "de" although it comes second, whereas the fallback case shows "fr" because it
  // is the first match in list order.
  SetPreferredLanguagesForTesting({"de", "fr"});
  const auto& subtitles = TextTrackKeyword::Subtitles();
  const auto& captions = TextTrackKeyword::Captions();
  struct TrackSetup {
    const InternedString* kind;
    const char* language;
    bool is_default;
    bool script_set;  // a script set the mode before (to hidden)
  };
  const struct {
    const char* name;
    std::vector<TrackSetup> tracks;
    TrackSelectionPreferences preferences;
    const char* modes;
  } kCases[] = {
      {"a kind preference shows the best language",
       {{&subtitles, "fr", false, false}, {&subtitles, "de", false, false}},
       {.kind_preference = 2},
       "disabled,showing"},
      {"the fallback takes the first scored in list order",
       {{&subtitles, "it", false, false},
        {&subtitles, "fr", false, false},
        {&subtitles, "de", false, false}},
       {.fallback = 1},
       "disabled,showing,disabled"},
      {"a default captions track wins without a preference",
       {{&subtitles, "de", false, false}, {&captions, "", true, false}},
       {},
       "showing,disabled"},  // the default track's element lists it first
      {"nothing scores: nothing shows",
       {{&subtitles, "it", false, false}, {&captions, "", false, false}},
       {},
       "disabled,disabled"},
      {"nothing scores: the fallback shows the first",
       {{&subtitles, "it", false, false}, {&captions, "", false, false}},
       {.fallback = 1},
       "showing,disabled"},
      {"a script's mode is left alone",
       {{&subtitles, "de", false, true}, {&subtitles, "fr", false, false}},
       {.kind_preference = 2},
       "hidden,showing"},
      {"descriptions get no fallback",
       {{&TextTrackKeyword::Descriptions(), "de", false, false}},
       {.fallback = 1},
       "disabled"},
      {"a default metadata track is hidden, never shown",
       {{&TextTrackKeyword::Metadata(), "de", true, false},
        {&TextTrackKeyword::Metadata(), "de", false, false}},
       {.fallback = 1, .kind_preference = 1},
       "hidden,disabled"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    // Modes and the mark of a script's choice stay on the tracks, so each case needs a new
    // element. The old one is replaced before its track elements are cleared, and clearing them
    // restarts the indexes at 0.
    element_ = std::make_unique<FakeMediaElement>();
    element_->document = document();
    track_elements_.clear();
    for (const TrackSetup& setup : test.tracks) {
      TextTrack* track = Track(*setup.kind, setup.language, setup.is_default);
      if (setup.script_set) {
        track->SetMode(TextTrackKeyword::Hidden());
        // The mark is set separately from the mode; it is what the case about a script's choice
        // relies on to keep "hidden" and pass the choice on to "fr".
        track->mark_mode_was_set();
      }
    }
    AutoSelectTracks(test.preferences, element_->TextTracks());
    // The modes are compared in the order of the track list, which can differ from the order of
    // the setups.
    EXPECT_EQ(Modes(), test.modes);
  }
}

TEST_F(CueOverlayTest, CollectingShowingTracksTurnsOffAllButTheChosen) {
  SetPreferredLanguagesForTesting({"de"});
  TextTrack* first = Track(TextTrackKeyword::Subtitles(), "en");
  TextTrack* second = Track(TextTrackKeyword::Subtitles(), "de");
  first->SetMode(TextTrackKeyword::Showing());
  // Without collecting, a showing track stays beside the chosen one.
  AutoSelectTracks({.kind_preference = 2}, element_->TextTracks());
  // The "en" track matches no preferred language, yet it keeps showing because collect_showing was
  // not set.
  EXPECT_EQ(Modes(), "showing,showing");
  // Puts the chosen track back to disabled, so that the second selection has to turn it on again
  // itself.
  second->SetMode(TextTrackKeyword::Disabled());
  AutoSelectTracks({.collect_showing = 1, .kind_preference = 2}, element_->TextTracks());
  EXPECT_EQ(Modes(), "disabled,showing");
}

TEST_F(CueOverlayTest, LanguagesScoreByTheirPlaceInTheUsersList) {
  const std::vector<std::string> languages = {"en-US", "de", "fr-CA"};
  const struct {
    const char* language;
    // The index of the best match, or the list's length, here 3, when nothing matches. Case is
    // ignored and a shared primary language is enough: "en-GB" matches "en-US" at 0 and "fr"
    // matches "fr-CA" at 2.
    size_t index;
  } kCases[] = {{"en-US", 0}, {"EN-us", 0}, {"en", 0}, {"en-GB", 0}, {"de-AT", 1},
                {"fr-CA", 2}, {"fr", 2},    {"it", 3}, {"", 3}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.language);
    EXPECT_EQ(BestMatchingLanguageIndex(languages, test.language), test.index);
  }
  SetPreferredLanguagesForTesting(languages);
  // A better place gives a higher score: "de" at index 1 of three languages scores 3 - 1 = 2. An
  // unmatched or empty language scores 0, which selection treats as no match.
  EXPECT_EQ(TrackLanguageScore(Track(TextTrackKeyword::Subtitles(), "de")), 2u);
  EXPECT_EQ(TrackLanguageScore(Track(TextTrackKeyword::Subtitles(), "")), 0u);
  EXPECT_EQ(TrackLanguageScore(Track(TextTrackKeyword::Subtitles(), "ja")), 0u);
}

}  // namespace
}  // namespace engine
