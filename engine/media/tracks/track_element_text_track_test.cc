// A track element's text track: its place among its media element's track elements, read from
// the element's siblings, and the load it asks for when the mode of a never-loaded track is set.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/media/tracks/test/fake_media_element.h"
#include "engine/media/tracks/text_track.h"

namespace engine {
namespace {

// A track element as its track sees it: a real node of the test's tree, its track, and a count
// of the loads it was asked to schedule.
class CountingTrackElement final : public TrackElementForTracks {
 public:
  explicit CountingTrackElement(Element* node) : node_(node) {}
  const Node* ElementNode() const override { return node_.Get(); }
  EventTarget* AsEventTarget() override { return node_.Get(); }
  bool IsDefault() const override { return is_default; }
  TextTrack* EnsureTrack() override {
    if (track_.Get() == nullptr)
      track_ = GcRootHandle<TextTrack>(TrackElementTextTrack::Create(this));
    return track_.Get();
  }
  void ScheduleLoad() override { ++loads; }

  bool is_default = false;
  int32_t loads = 0;

 private:
  GcRootHandle<Element> node_;
  GcRootHandle<TextTrack> track_;
};

class TrackElementTextTrackTest : public DomTest {
 protected:
  void TearDown() override {
    elements_.clear();
    DomTest::TearDown();
  }
  // `children` under a new video: "track", "source", "div", "text" (a text node) or "svg track"
  // (an element named track outside the HTML namespace).
  Element* Video(const std::vector<std::string>& children) {
    Element* video = NewElement("video");
    for (const std::string& child : children) {
      Node* node = nullptr;
      if (child == "text") {
        node = NewText("x");
      } else if (child == "svg track") {
        node =
            document()->CreateElementNS(Str("http://www.w3.org/2000/svg"), Str("track"), &errors_);
      } else {
        node = NewElement(child.c_str());
      }
      video->AppendChild(node, &errors_);
    }
    return video;
  }
  CountingTrackElement* Track(Node* node) {
    elements_.push_back(std::make_unique<CountingTrackElement>(static_cast<Element*>(node)));
    return elements_.back().get();
  }

  std::vector<std::unique_ptr<CountingTrackElement>> elements_;
};

TEST_F(TrackElementTextTrackTest, TheElementIndexCountsOnlyPrecedingTrackSiblings) {
  Element* video = Video({"text", "source", "track", "div", "svg track", "track", "text", "track"});
  struct Case {
    uint32_t child;
    int32_t index;
  } cases[] = {{2, 0}, {5, 1}, {7, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    Node* node = video->firstChild();
    for (uint32_t i = 0; i < c.child; ++i) node = node->nextSibling();
    ASSERT_EQ(NodeLabel(node), "track");
    auto* track = static_cast<TrackElementTextTrack*>(Track(node)->EnsureTrack());
    EXPECT_EQ(track->ElementIndex(), c.index);
  }
  // A track without an element, and a lone track element, are first.
  EXPECT_EQ(TrackElementTextTrack::Create(nullptr)->ElementIndex(), 0);
  EXPECT_EQ(static_cast<TrackElementTextTrack*>(Track(NewElement("track"))->EnsureTrack())
                ->ElementIndex(),
            0);
}

TEST_F(TrackElementTextTrackTest, SettingTheModeOfANeverLoadedTrackSchedulesALoad) {
  struct Case {
    const char* name;
    int32_t readiness;
    const InternedString* mode;
    int32_t loads;
  } cases[] = {
      {"not loaded, showing", kTrackNotLoaded, &TextTrackKeyword::Showing(), 1},
      {"not loaded, hidden", kTrackNotLoaded, &TextTrackKeyword::Hidden(), 1},
      // The mode stays disabled (no real change), yet the load is still asked for.
      {"not loaded, disabled", kTrackNotLoaded, &TextTrackKeyword::Disabled(), 1},
      {"loading", kTrackLoading, &TextTrackKeyword::Showing(), 0},
      {"loaded", kTrackLoaded, &TextTrackKeyword::Showing(), 0},
      {"failed", kTrackFailedToLoad, &TextTrackKeyword::Hidden(), 0},
  };
  FakeMediaElement media;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingTrackElement* element = Track(Video({"track"})->firstChild());
    TextTrack* track = element->EnsureTrack();
    track->set_readiness(c.readiness);
    media.TextTracks()->Append(track);
    track->SetMode(*c.mode);
    EXPECT_EQ(track->mode(), *c.mode);
    EXPECT_EQ(element->loads, c.loads);
  }
}

TEST_F(TrackElementTextTrackTest, OnlyTheDefaultAttributeMakesADefaultTrack) {
  CountingTrackElement* element = Track(Video({"track"})->firstChild());
  TextTrack* track = element->EnsureTrack();
  // The only track of its element is not default by that alone.
  EXPECT_FALSE(track->IsDefaultTrack());
  element->is_default = true;
  EXPECT_TRUE(track->IsDefaultTrack());
  EXPECT_EQ(track->source_type(), kTrackElementSource);
  EXPECT_EQ(track->kind(), TextTrackKeyword::Subtitles());
}

}  // namespace
}  // namespace engine
