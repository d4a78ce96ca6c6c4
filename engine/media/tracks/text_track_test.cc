/*
 * Checks the order, indexes, modes and queued events of a media element's text tracks, and the
 * sorting and numbering of cue lists. The fixture makes tracks as a script or a track element
 * would and appends them to the list of a fake media element, which records queued events as
 * strings. Taking the events empties that record, so a test takes them once to drop what its
 * set-up queued and again to see what its own step queued. The cue list tests build their lists
 * directly, without a track.
 */
#include "engine/media/tracks/text_track.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/media/tracks/test/fake_media_element.h"
#include "engine/media/tracks/text_track_cue.h"
#include "engine/media/tracks/text_track_cue_list.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Reports a fixed index and has no node behind it, so a test can ask for places that no sibling
// order would give, such as -3 or a gap up to 5.
class IndexedTrackElement final : public TrackElementForTracks {
 public:
  explicit IndexedTrackElement(int32_t index) : index_(index) {}
  int32_t ElementIndex() const override { return index_; }
  EventTarget* AsEventTarget() override { return nullptr; }

 private:
  int32_t index_;
};

// Owns what the tests build: track elements through unique pointers, cues through root handles.
// Tracks are held as bare pointers and rely on the element's list to keep them reachable.
class TextTrackTest : public testing::Test {
 protected:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    element_ = std::make_unique<FakeMediaElement>();
  }
  // The order matters. Dropping the element and the cue handles first lets the collection reclaim
  // what they kept alive. The track elements are freed last, because element tracks were created
  // with bare pointers to them and those pointers must stay valid until the tracks are gone.
  void TearDown() override {
    element_.reset();
    cues_.clear();
    CollectGarbageNow();
    track_elements_.clear();
  }
  TextTrackList* list() { return element_->TextTracks(); }
  // The track is marked loaded before it enters the list. Appending can leave events queued, so a
  // test that compares events must take them after calling this.
  TextTrack* ScriptTrack(const char* id = "",
                         const InternedString& kind = TextTrackKeyword::Subtitles()) {
    RefString text;
    MakeRefString(&text, id);
    TextTrack* track = TextTrack::Create(kind, InternedString(""), InternedString(""), text,
                                         kScriptAddedSource);
    track->set_readiness(kTrackLoaded);
    list()->Append(track);
    return track;
  }
  // The vector stores pointers, so an element keeps its address when a later call makes the vector
  // grow.
  TextTrack* ElementTrack(int32_t index) {
    track_elements_.push_back(std::make_unique<IndexedTrackElement>(index));
    TextTrack* track = TrackElementTextTrack::Create(track_elements_.back().get());
    list()->Append(track);
    return track;
  }
  // The root handle keeps the cue alive until TearDown, even when a list refuses it or lets it go.
  TextTrackCue* Cue(double start, double end) {
    auto* cue = MakeGarbageCollected<TextTrackCue>(start, end);
    cues_.push_back(cue);
    return cue;
  }

  std::unique_ptr<FakeMediaElement> element_;
  std::vector<std::unique_ptr<IndexedTrackElement>> track_elements_;
  std::vector<GcRootHandle<TextTrackCue>> cues_;
};

TEST_F(TextTrackTest, AnAddedTrackIsHiddenWithAnEmptyCueListAndOneChangePerRealModeChange) {
  element_->Name(list(), "list");
  BindingErrorState errors;
  // Kinds are matched with their case: "Subtitles" is a type error, gives null and leaves the list
  // empty.
  EXPECT_EQ(AddTextTrackToElement(element_.get(), InternedString("Subtitles").string(),
                                  RefString(), RefString(), &errors),
            nullptr);
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  EXPECT_EQ(list()->Length(), 0u);
  TextTrack* track = AddTextTrackToElement(element_.get(), InternedString("captions").string(),
                                           RefString(), RefString(), nullptr);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->mode(), TextTrackKeyword::Hidden());
  // Adding the track queues addtrack, and its start in hidden mode queues a single change event.
  EXPECT_EQ(element_->TakeEvents(), (std::vector<std::string>{"addtrack list", "change list"}));
  track->SetMode(TextTrackKeyword::Hidden());
  EXPECT_EQ(element_->TakeEvents(), std::vector<std::string>{});
  // A hidden track gives scripts an empty cue list, while a disabled one gives null for both cue
  // lists.
  ASSERT_NE(track->CuesForScript(), nullptr);
  EXPECT_EQ(track->CuesForScript()->length(), 0u);
  track->SetMode(TextTrackKeyword::Disabled());
  EXPECT_EQ(track->CuesForScript(), nullptr);
  EXPECT_EQ(track->ActiveCuesForScript(), nullptr);
}

TEST_F(TextTrackTest, ListOrderPutsElementTracksFirstAndRenderedIndexesFollowModes) {
  TextTrack* first = ScriptTrack("one");
  TextTrack* second = ScriptTrack("two");
  first->SetMode(TextTrackKeyword::Showing());
  second->SetMode(TextTrackKeyword::Showing());
  // Appended before the element track, yet it ends up behind it: the list keeps element tracks
  // first, then script tracks, then the media resource's, whatever the order of arrival.
  TextTrack* resource = TextTrack::Create(TextTrackKeyword::Captions(), InternedString(""),
                                          InternedString(""), RefString(), kMediaResourceSource);
  list()->Append(resource);
  TextTrack* element_track = ElementTrack(0);
  EXPECT_EQ(list()->Item(0), element_track);
  EXPECT_EQ(list()->Item(1), first);
  EXPECT_EQ(list()->Item(2), second);
  EXPECT_EQ(list()->Item(3), resource);
  EXPECT_EQ(list()->Item(4), nullptr);
  EXPECT_EQ(list()->IndexOf(second), 2);
  EXPECT_EQ(resource->TrackIndex(), 3);
  // The media resource's tracks leave together, quietly.
  element_->TakeEvents();
  list()->RemoveAllMediaResourceTracks();
  EXPECT_EQ(list()->Length(), 3u);
  EXPECT_EQ(resource->track_list(), nullptr);
  EXPECT_TRUE(element_->TakeEvents().empty());
  // The two indexes differ: the element track in front counts for the track index (1) but not for
  // the rendered index (0) until it is showing.
  EXPECT_EQ(first->TrackIndex(), 1);
  EXPECT_EQ(list()->RenderedIndexOf(first), 0);
  element_track->SetMode(TextTrackKeyword::Showing());
  EXPECT_EQ(list()->RenderedIndexOf(first), 1);
  // Metadata tracks are never rendered.
  TextTrack* metadata = ScriptTrack("meta", TextTrackKeyword::Metadata());
  metadata->SetMode(TextTrackKeyword::Showing());
  EXPECT_EQ(list()->RenderedIndexOf(metadata), -1);
  EXPECT_FALSE(metadata->IsRendered());
}

TEST_F(TextTrackTest, AModeChangeOfAnyTrackForgetsEveryCachedRenderedIndex) {
  TextTrack* first = ScriptTrack("one");
  TextTrack* second = ScriptTrack("two");
  first->SetMode(TextTrackKeyword::Showing());
  second->SetMode(TextTrackKeyword::Showing());
  // This read is needed to fill the cache. Without it the second read would compute a fresh index
  // and could not reveal a stale one.
  EXPECT_EQ(second->RenderedTrackIndex(), 1);
  first->SetMode(TextTrackKeyword::Hidden());
  EXPECT_EQ(second->RenderedTrackIndex(), 0);
}

TEST_F(TextTrackTest, GetTrackByIdGivesTheFirstInListOrder) {
  TextTrack* script = ScriptTrack("same");
  ScriptTrack("same");
  EXPECT_EQ(list()->GetTrackById(InternedString("same").string()), script);
  EXPECT_EQ(list()->GetTrackById(InternedString("other").string()), nullptr);
}

TEST_F(TextTrackTest, AnElementTrackBeyondTheListGoesToItsEnd) {
  TextTrack* existing = ElementTrack(0);
  // Index 5 with one track in the list is past the end, so the track is put last; the -3 below
  // goes in front of index 0.
  TextTrack* far = ElementTrack(5);
  TextTrack* before = ElementTrack(-3);
  EXPECT_EQ(list()->Length(), 3u);
  EXPECT_EQ(list()->Item(0), before);
  EXPECT_EQ(list()->Item(1), existing);
  EXPECT_EQ(list()->Item(2), far);
}

TEST_F(TextTrackTest, AddCueMovesACueBetweenTracksAndRefusesBadTimes) {
  TextTrack* first = ScriptTrack("one");
  TextTrack* second = ScriptTrack("two");
  TextTrackCue* cue = Cue(1, 2);
  first->AddCue(cue);
  // Adding the cue to the second track takes it out of the first, so a cue is never in two tracks'
  // lists.
  second->AddCue(cue);
  EXPECT_EQ(cue->track(), second);
  EXPECT_EQ(first->cues()->length(), 0u);
  EXPECT_EQ(second->cues()->Item(0), cue);
  // A negative start time is refused silently: the cue gets no track and the list stays as it was.
  TextTrackCue* negative = Cue(-1, 2);
  first->AddCue(negative);
  EXPECT_EQ(negative->track(), nullptr);
  EXPECT_EQ(first->cues()->length(), 0u);
}

TEST_F(TextTrackTest, RemovingFromTheListDetachesAndQueuesRemovetrack) {
  TextTrack* track = ScriptTrack();
  element_->Name(list(), "list");
  element_->TakeEvents();
  list()->Remove(track);
  EXPECT_EQ(track->track_list(), nullptr);
  EXPECT_EQ(list()->Length(), 0u);
  EXPECT_EQ(element_->TakeEvents(), (std::vector<std::string>{"removetrack list"}));
  // Removing a track that is no longer in the list does nothing and queues no second event.
  list()->Remove(track);
  EXPECT_EQ(element_->TakeEvents(), std::vector<std::string>{});
}

// Reuses the fixture for its heap set-up and rooted cues.
class CueListTest : public TextTrackTest {};

TEST_F(CueListTest, CuesAreKeptByStartThenLongerFirstThenInsertionOrder) {
  const struct {
    std::vector<std::pair<double, double>> added;
    // Positions in `added` in the order the list should hold them. In the first case the starts 5,
    // 1, 3 sort to cues 1, 2, 0. In the second both start at 1, so the one ending at 10 precedes
    // the one ending at 4. In the third two equal cues keep their insertion order behind the one
    // starting at 0.
    std::vector<size_t> order;
  } kCases[] = {
      {{{5, 6}, {1, 2}, {3, 4}}, {1, 2, 0}},
      {{{1, 4}, {1, 10}}, {1, 0}},
      {{{1, 4}, {1, 4}, {0, 9}}, {2, 0, 1}},
  };
  for (const auto& test : kCases) {
    TextTrackCueList* list = TextTrackCueList::Create();
    std::vector<TextTrackCue*> made;
    for (const auto& [start, end] : test.added) {
      made.push_back(Cue(start, end));
      EXPECT_TRUE(list->Add(made.back()));
    }
    ASSERT_EQ(list->length(), test.order.size());
    for (size_t i = 0; i < test.order.size(); ++i) {
      EXPECT_EQ(list->Item(static_cast<uint32_t>(i)), made[test.order[i]]) << i;
    }
  }
}

TEST_F(CueListTest, TheSameCueTwiceInARowIsRefused) {
  TextTrackCueList* list = TextTrackCueList::Create();
  TextTrackCue* cue = Cue(1, 2);
  EXPECT_TRUE(list->Add(cue));
  EXPECT_FALSE(list->Add(cue));
  EXPECT_EQ(list->length(), 1u);
}

TEST_F(CueListTest, RemovalClearsTheIndexAndRenumbersTheCuesAfter) {
  TextTrackCueList* list = TextTrackCueList::Create();
  TextTrackCue* a = Cue(1, 2);
  TextTrackCue* b = Cue(2, 3);
  TextTrackCue* c = Cue(3, 4);
  for (TextTrackCue* cue : {a, b, c}) list->Add(cue);
  // After numbering, the first stale index equals the length, 3: no cue has an outdated index.
  EXPECT_EQ(list->UpdateCueIndexes(), 3u);
  EXPECT_EQ(c->cue_index(), 2);
  EXPECT_FALSE(list->Remove(Cue(9, 9)));
  EXPECT_EQ(list->first_stale_index(), 3u);
  EXPECT_TRUE(list->Remove(b));
  EXPECT_EQ(b->cue_index(), -1);
  // Removing the cue at 1 makes indexes stale from there on. The cue before it keeps its 0, and
  // the one after becomes 1 at the next update.
  EXPECT_EQ(list->first_stale_index(), 1u);
  list->UpdateCueIndexes();
  EXPECT_EQ(a->cue_index(), 0);
  EXPECT_EQ(c->cue_index(), 1);
}

TEST_F(CueListTest, AFullListRefusesTheCue) {
  TextTrackCueList* list = TextTrackCueList::Create();
  list->SetSlotLimitForTesting(2);
  EXPECT_TRUE(list->Add(Cue(1, 2)));
  EXPECT_TRUE(list->Add(Cue(2, 3)));
  // This cue would sort to the front, but a full list refuses it wherever it belongs.
  EXPECT_FALSE(list->Add(Cue(0, 1)));
  EXPECT_EQ(list->length(), 2u);
}

TEST_F(CueListTest, ActiveCuesAreCollectedAfresh) {
  TextTrackCueList* cues = TextTrackCueList::Create();
  TextTrackCueList* active = TextTrackCueList::Create();
  TextTrackCue* a = Cue(1, 2);
  TextTrackCue* b = Cue(2, 3);
  cues->Add(a);
  cues->Add(b);
  cues->CollectActiveCues(active);
  EXPECT_EQ(active->length(), 0u);
  b->SetActive(true);
  cues->CollectActiveCues(active);
  ASSERT_EQ(active->length(), 1u);
  EXPECT_EQ(active->Item(0), b);
  b->SetActive(false);
  a->SetActive(true);
  // The target list still holds the cue from the previous collection. A length of 1 shows that
  // collecting replaces its contents instead of adding to them.
  cues->CollectActiveCues(active);
  ASSERT_EQ(active->length(), 1u);
  EXPECT_EQ(active->Item(0), a);
  EXPECT_EQ(cues->GetCueById(RefString()), nullptr);
}

}  // namespace
}  // namespace engine
