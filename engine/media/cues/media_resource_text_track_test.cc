/*
 * Drives the track from the player's side: each test makes a PlayerTextTrack, creates the track
 * for it and reaches the track through the source's client. The tests check the values copied at
 * creation, the cues handed over, and that the link is cut whichever of the two goes first.
 */
#include "engine/media/cues/media_resource_text_track.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/media/cues/vtt_cue.h"
#include "engine/media/tracks/test/fake_media_element.h"
#include "engine/media/tracks/text_track_cue_list.h"

namespace engine {
namespace {

class MediaResourceTextTrackTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    element_ = std::make_unique<FakeMediaElement>();
    // Gives the fake element the test's document.
    element_->document = document();
  }
  void TearDown() override {
    // The fake element goes before the hooks and the base fixture, in the reverse order of SetUp.
    element_.reset();
    scope_.reset();
    DomTest::TearDown();
  }

  std::unique_ptr<ScopedDomServices> scope_;
  std::unique_ptr<FakeMediaElement> element_;
};

TEST_F(MediaResourceTextTrackTest, KindCodesGiveKindsAndAnyOtherCodeSubtitles) {
  const struct {
    int32_t code;
    const char* kind;
  } kCases[] = {{0, "subtitles"}, {1, "captions"},  {2, "descriptions"}, {3, "chapters"},
                {4, "metadata"},  {7, "subtitles"}, {-1, "subtitles"}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.code);
    PlayerTextTrack source(test.code, Str("L"), Str("de"), Str("9"));
    GcRootHandle<MediaResourceTextTrack> track(MediaResourceTextTrack::Create(source));
    EXPECT_EQ(RefStringToUtf8(track->kind().string()), test.kind);
    EXPECT_EQ(RefStringToUtf8(track->core().label.string()), "L");
    EXPECT_EQ(RefStringToUtf8(track->core().language.string()), "de");
    EXPECT_EQ(RefStringToUtf8(track->core().id), "9");
    EXPECT_EQ(track->source_type(), kMediaResourceSource);
    EXPECT_EQ(track->mode(), TextTrackKeyword::Disabled());
    EXPECT_EQ(track->cached_track_index(), -1);
    EXPECT_EQ(source.client(), track.Get());
    // Detaches the track before `source` goes out of scope at the end of this pass, so a later
    // collection of the track finds no player track to call. It works for a track that was never
    // in a list.
    track->SetTrackList(nullptr);
  }
}

TEST_F(MediaResourceTextTrackTest, ThePlayersCuesJoinTheTrackUntilItLeavesItsList) {
  PlayerTextTrack source(0, Str(""), Str(""), Str("t"));
  MediaResourceTextTrack* track = MediaResourceTextTrack::Create(source);
  track->set_readiness(kTrackLoaded);
  element_->TextTracks()->Append(track);
  // A disabled track exposes no cues under the HTML standard; hidden makes them available without
  // showing them.
  track->SetMode(TextTrackKeyword::Hidden());
  source.client()->AddParsedCue(1, 3, Str("first"), Str("hello"), Str("align:start line:20%"));
  // Added second but starting at 0.5, so it sorts before the cue that starts at 1; that is why
  // "first" is found at index 1.
  source.client()->AddParsedCue(0.5, 2, Str(""), Str("early"), Str(""));
  ASSERT_EQ(track->cues()->length(), 2u);
  auto* cue = static_cast<VttCue*>(track->cues()->Item(1));
  EXPECT_EQ(RefStringToUtf8(cue->id().string()), "first");
  EXPECT_EQ(RefStringToUtf8(cue->text()), "hello");
  EXPECT_EQ(cue->alignment(), VttCue::kAlignStart);
  // A line given as a percentage, here 20%, turns snapping to lines off.
  EXPECT_FALSE(cue->snap_to_lines());
  EXPECT_EQ(cue->track(), track);
  // The cue is in the element's schedule: a refresh inside it makes it active.
  element_->RefreshAt(2.5);
  EXPECT_TRUE(cue->IsActive());
  // Leaving the list detaches the track from the player's.
  element_->TextTracks()->Remove(track);
  EXPECT_EQ(source.client(), nullptr);
  EXPECT_EQ(track->PlayerTrack(), nullptr);
}

TEST_F(MediaResourceTextTrackTest, ACollectedTrackDetachesFromThePlayers) {
  PlayerTextTrack source(1, Str(""), Str(""), Str(""));
  // The result is not kept in a handle, so nothing roots the track and the collection below can
  // take it.
  MediaResourceTextTrack::Create(source);
  EXPECT_NE(source.client(), nullptr);
  CollectGarbageNow();
  EXPECT_EQ(source.client(), nullptr);
}

TEST_F(MediaResourceTextTrackTest, APlayerTrackThatGoesFirstIsForgotten) {
  auto source = std::make_unique<PlayerTextTrack>(0, Str(""), Str(""), Str(""));
  GcRootHandle<MediaResourceTextTrack> track(MediaResourceTextTrack::Create(*source));
  // The handle keeps the track alive while its player track is destroyed, the opposite order to
  // the test before.
  source.reset();
  EXPECT_EQ(track->PlayerTrack(), nullptr);
  // Collecting the track reaches no destroyed player track (the sanitizers watch).
  track = nullptr;
  CollectGarbageNow();
}

}  // namespace
}  // namespace engine
