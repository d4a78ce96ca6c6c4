/*
 * Tests the flag queries and deselection of MediaTrackList, and the kinds and change notices of
 * its tracks, against a fake media element. The fixture builds a list without a type and fills it
 * through Append, so no addtrack events mix with those that the tests read back. The fake element
 * only records that a track changed and never deselects others, which lets several video tracks
 * stay selected at once.
 */
#include "engine/media/tracks/media_track_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/media/media_track.h"
#include "engine/html/media/video_track.h"
#include "engine/media/tracks/test/fake_media_element.h"

namespace engine {
namespace {

class MediaTrackListTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    element_ = std::make_unique<FakeMediaElement>();
    list_ = MediaTrackList::Create(element_.get());
  }
  void TearDown() override {
    // The list holds a plain pointer to the element and traces through it, so its root is dropped
    // before the element is destroyed.
    list_ = nullptr;
    element_.reset();
    DomTest::TearDown();
  }
  VideoTrack* AddVideo(const char* id, bool selected) {
    VideoTrack* track =
        VideoTrack::Create(Str(id), InternedString("main"), Str(""), Str(""), selected);
    // Append does not adopt the track, so its element is set here; the element is what records the
    // track's later changes.
    track->set_media_element(element_.get());
    list_->Append(track);
    return track;
  }

  std::unique_ptr<FakeMediaElement> element_;
  GcRootHandle<MediaTrackList> list_;
};

TEST_F(MediaTrackListTest, TheSelectedIndexIsTheFirstSelectedTrack) {
  EXPECT_EQ(list_->SelectedIndex(), -1);
  AddVideo("a", false);
  EXPECT_EQ(list_->SelectedIndex(), -1);
  AddVideo("b", true);
  AddVideo("c", true);
  // Both b at 1 and c at 2 are selected, and the first of them counts.
  EXPECT_EQ(list_->SelectedIndex(), 1);
}

TEST_F(MediaTrackListTest, AListHasAnEnabledTrackWhileAnyTrackIsOn) {
  EXPECT_FALSE(list_->HasEnabledTrack());
  VideoTrack* a = AddVideo("a", false);
  EXPECT_FALSE(list_->HasEnabledTrack());
  VideoTrack* b = AddVideo("b", true);
  EXPECT_TRUE(list_->HasEnabledTrack());
  // The first track is turned on before the second is turned off, so the answer must hold when the
  // only enabled track moves from position 1 to 0.
  a->SetSelected(true);
  b->SetSelected(false);
  EXPECT_TRUE(list_->HasEnabledTrack());
  a->SetSelected(false);
  EXPECT_FALSE(list_->HasEnabledTrack());
}

TEST_F(MediaTrackListTest, DeselectingOthersKeepsTheNamedTrackAsItWas) {
  VideoTrack* a = AddVideo("a", true);
  VideoTrack* b = AddVideo("b", false);
  VideoTrack* c = AddVideo("c", true);
  // The named track is the unselected one: it must not become selected merely because the others
  // are cleared.
  list_->DeselectOthers(Str("b"));
  EXPECT_FALSE(a->selected());
  EXPECT_FALSE(b->selected());
  EXPECT_FALSE(c->selected());
  // Clearing flags tells no one; a script's change does, once.
  EXPECT_TRUE(element_->TakeEvents().empty());
  b->SetSelected(true);
  // The second call changes nothing, so only one event is expected.
  b->SetSelected(true);
  EXPECT_EQ(element_->TakeEvents(), std::vector<std::string>{"video track changed"});
}

TEST_F(MediaTrackListTest, TracksKeepOnlyTheirKinds) {
  // Kinds that audio tracks do not accept are stored as the empty string: "sign" is not an audio
  // kind, and "Main" shows that case matters.
  const struct {
    const char* kind;
    const char* stored;
  } kAudioKinds[] = {{"main-desc", "main-desc"}, {"", ""}, {"sign", ""}, {"Main", ""}};
  for (const auto& test : kAudioKinds) {
    AudioTrack* track =
        AudioTrack::Create(Str("1"), InternedString(test.kind), Str(""), Str(""), true);
    EXPECT_TRUE(track->kind().string().EqualsCString(test.stored)) << test.kind;
    EXPECT_EQ(track->core().type, kAudioTrackType);
  }
  AudioTrack* audio = AudioTrack::Create(Str("1"), InternedString("main"), Str(""), Str(""), true);
  audio->set_media_element(element_.get());
  audio->SetEnabled(false);
  EXPECT_FALSE(audio->enabled());
  EXPECT_EQ(element_->TakeEvents(), std::vector<std::string>{"audio track changed"});
}

}  // namespace
}  // namespace engine
