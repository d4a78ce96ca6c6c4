/*
 * Checks a cue by itself, through its settings text, and on the tracks of a fake media element.
 * The fixture supplies the services, the element and the cue; the tests then call setters or the
 * settings parser and read back stored or computed values. A NaN line or text position stands for
 * automatic, and the Computed functions resolve it from the alignment and the showing tracks. The
 * change test also watches the element's overlay count and events.
 */
#include "engine/media/cues/vtt_cue.h"

#include <float.h>
#include <math.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/media/cues/cue_display_box_element.h"
#include "engine/media/cues/vtt_region.h"
#include "engine/media/tracks/cue_schedule.h"
#include "engine/media/tracks/test/fake_media_element.h"
#include "engine/media/tracks/text_track.h"
#include "engine/media/tracks/text_track_cue_list.h"

namespace engine {
namespace {

// The members are built on the base fixture's document, so they are set up after DomTest and torn
// down before it.
class VttCueTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    element_ = std::make_unique<FakeMediaElement>();
    element_->document = document();
  }
  void TearDown() override {
    // The element and the cue's root go first, while the DOM service hooks are still installed.
    element_.reset();
    cue_ = nullptr;
    scope_.reset();
    DomTest::TearDown();
  }
  VttCue* NewCue(double start = 1, double end = 2) {
    // The handle roots only the latest cue, so a raw pointer from an earlier call loses this root.
    cue_ = VttCue::Create(document(), start, end, Str("hello"));
    return cue_.Get();
  }
  TextTrack* ShowingTrack(const InternedString& kind = TextTrackKeyword::Subtitles()) {
    // Call order matters to the line tests: the track made first comes before the later ones in
    // the element's list.
    TextTrack* track = TextTrack::Create(kind, InternedString(""), InternedString(""),
                                         RefString(), kScriptAddedSource);
    track->set_readiness(kTrackLoaded);
    element_->TextTracks()->Append(track);
    track->SetMode(TextTrackKeyword::Showing());
    return track;
  }

  std::unique_ptr<ScopedDomServices> scope_;
  std::unique_ptr<FakeMediaElement> element_;
  GcRootHandle<VttCue> cue_;
};

TEST_F(VttCueTest, ANewCueHasTheDefaults) {
  VttCue* cue = NewCue();
  EXPECT_TRUE(isnan(cue->line_position()));
  EXPECT_TRUE(isnan(cue->text_position()));
  EXPECT_EQ(cue->size(), 100);
  EXPECT_EQ(cue->AlignKeyword(), VttCueKeyword::Center());
  EXPECT_TRUE(cue->VerticalKeyword().string().IsEmpty());
  EXPECT_TRUE(cue->snap_to_lines());
  EXPECT_TRUE(cue->display_needs_rebuild());
  EXPECT_EQ(cue->track(), nullptr);
  EXPECT_FALSE(cue->IsActive());
  ASSERT_NE(cue->background_box(), nullptr);
}

TEST_F(VttCueTest, SettersCheckTheirRanges) {
  VttCue* cue = NewCue();
  const struct {
    double value;
    int32_t code;
  } kPositions[] = {{100, 0}, {100.5, kIndexSizeErrorCode}, {-0.1, kIndexSizeErrorCode}, {0, 0}};
  // The rows share one cue, so a refused value must leave what the row before stored: 100 is
  // taken, 100.5 and -0.1 report an error and keep 100, then 0 is taken. Both ends of the range
  // are valid.
  for (const auto& test : kPositions) {
    BindingErrorState errors;
    float before = cue->text_position();
    cue->SetPosition(test.value, false, &errors);
    EXPECT_EQ(errors.code(), test.code) << test.value;
    EXPECT_EQ(cue->text_position(), test.code == 0 ? static_cast<float>(test.value) : before);
  }
  BindingErrorState errors;
  cue->SetSize(150, &errors);
  EXPECT_EQ(errors.code(), kIndexSizeErrorCode);
  EXPECT_EQ(cue->size(), 100);
  // 1e300 does not fit in a float, so the setter is expected to clamp it to the largest finite
  // float.
  cue->SetLine(1e300, false);
  EXPECT_EQ(cue->line_position(), FLT_MAX);
  cue->SetLine(-1e300, false);
  EXPECT_EQ(cue->line_position(), -FLT_MAX);
  // The second argument asks for the automatic line; the 0 beside it is ignored.
  cue->SetLine(0, true);
  EXPECT_TRUE(isnan(cue->line_position()));
  cue->SetStartTime(-1);
  EXPECT_EQ(cue->start_time(), 1);
}

TEST_F(VttCueTest, TheSettingsTextSetsOnlyWellFormedSettings) {
  VttRegion* fred = VttRegion::Create();
  fred->SetId(Str("fred"));
  // Roots the region for the whole test, since the loop allocates a new cue for each row and
  // compares against the raw pointer.
  GcRootHandle<VttRegion> keep(fred);
  VttRegionMap regions;
  regions.Append(fred);
  // Each row lists the full expected state, so a refused setting shows up as its default. For
  // example, line:120% leaves the line automatic with snapping on, while line:20% stores 20 and
  // turns snapping off. Values are case sensitive, so vertical:RL is ignored, and the unknown
  // region barney clears the fred set before it.
  const struct {
    const char* text;
    float line;  // NaN: auto
    bool snap;
    float position;
    float size;
    int32_t align;
    int32_t vertical;
    bool region;
  } kCases[] = {
      {"line:-0", 0, true, NAN, 100, VttCue::kAlignCenter, 0, false},
      {"line:-3 position:30% size:40% align:end vertical:rl", -3, true, 30, 40,
       VttCue::kAlignEnd, 1, false},
      {"line:20%", 20, false, NAN, 100, VttCue::kAlignCenter, 0, false},
      {"line:20%x", NAN, true, NAN, 100, VttCue::kAlignCenter, 0, false},
      {"line:120%", NAN, true, NAN, 100, VttCue::kAlignCenter, 0, false},
      {"line 5 size:150% align:middle vertical:RL", NAN, true, NAN, 100, VttCue::kAlignCenter, 0,
       false},
      {"position:30%\tsize:20%  align:left", NAN, true, 30, 20, VttCue::kAlignLeft, 0, false},
      {"region:fred", NAN, true, NAN, 100, VttCue::kAlignCenter, 0, true},
      {"region:fred region:barney", NAN, true, NAN, 100, VttCue::kAlignCenter, 0, false},
  };
  for (const auto& test : kCases) {
    VttCue* cue = NewCue();
    VttCue::ParseSettings(cue, &regions, Str(test.text));
    if (isnan(test.line)) {
      EXPECT_TRUE(isnan(cue->line_position())) << test.text;
    } else {
      EXPECT_EQ(cue->line_position(), test.line) << test.text;
      // Minus zero reads as zero.
      if (test.line == 0) {
        EXPECT_FALSE(signbit(cue->line_position())) << test.text;
      }
    }
    EXPECT_EQ(cue->snap_to_lines(), test.snap) << test.text;
    if (isnan(test.position)) {
      EXPECT_TRUE(isnan(cue->text_position())) << test.text;
    } else {
      EXPECT_EQ(cue->text_position(), test.position) << test.text;
    }
    EXPECT_EQ(cue->size(), test.size) << test.text;
    EXPECT_EQ(cue->alignment(), test.align) << test.text;
    EXPECT_EQ(cue->writing_direction(), test.vertical) << test.text;
    EXPECT_EQ(cue->region() == fred, test.region) << test.text;
    // The parser reports nothing: the display flag is as the constructor left it.
    EXPECT_TRUE(cue->display_needs_rebuild());
  }
  // Without a region map the setting is ignored.
  VttCue* cue = NewCue();
  VttCue::ParseSettings(cue, nullptr, Str("region:fred"));
  EXPECT_EQ(cue->region(), nullptr);
}

TEST_F(VttCueTest, TheComputedLineCountsTheShowingTracksBefore) {
  VttCue* cue = NewCue();
  EXPECT_EQ(VttCue::ComputedLinePosition(cue), -1);
  ShowingTrack();
  TextTrack* second = ShowingTrack(TextTrackKeyword::Captions());
  // One showing track comes before the cue's own, so the automatic line goes from -1 to -2. The
  // two tracks differ in kind, which makes no difference to the count.
  second->AddCue(cue);
  EXPECT_EQ(VttCue::ComputedLinePosition(cue), -2);
  cue->SetLine(150, false);
  EXPECT_EQ(VttCue::ComputedLinePosition(cue), 150);
  // Without snapping the line is a percentage, so the same stored 150 is out of range and computes
  // to 100.
  cue->SetSnapToLines(false);
  EXPECT_EQ(VttCue::ComputedLinePosition(cue), 100);
  // The text position is still automatic, so the alignment decides it: center gives 50, right 100
  // and start 0.
  EXPECT_EQ(VttCue::ComputedTextPosition(cue), 50);
  cue->SetAlign(VttCue::kAlignRight);
  EXPECT_EQ(VttCue::ComputedTextPosition(cue), 100);
  cue->SetAlign(VttCue::kAlignStart);
  EXPECT_EQ(VttCue::ComputedTextPosition(cue), 0);
}

TEST_F(VttCueTest, HidingAnEarlierTrackMovesTheComputedLine) {
  TextTrack* first = ShowingTrack();
  TextTrack* second = ShowingTrack();
  VttCue* cue = NewCue();
  second->AddCue(cue);
  EXPECT_EQ(VttCue::ComputedLinePosition(cue), -2);
  // The cue itself is not touched: the showing tracks before it drop from one to none, and the
  // computed line must follow.
  first->SetMode(TextTrackKeyword::Hidden());
  EXPECT_EQ(VttCue::ComputedLinePosition(cue), -1);
}

TEST_F(VttCueTest, OnlyRealChangesReachTheTrack) {
  TextTrack* track = ShowingTrack();
  VttCue* cue = NewCue(1, 5);
  track->AddCue(cue);
  element_->Name(cue, "a");
  element_->Name(track, "t");
  // At time 2 the cue from 1 to 5 becomes active. The events so far are drained and the rebuild
  // flag cleared, so what is seen below comes from the setters.
  element_->RefreshAt(2);
  element_->TakeEvents();
  cue->clear_display_rebuild();
  int overlay_updates = element_->overlay_updates;
  BindingErrorState errors;
  // These three calls repeat the current values, so neither the overlay count nor the rebuild flag
  // may move.
  cue->SetSize(100, &errors);
  cue->SetAlign(VttCue::kAlignCenter);
  cue->SetText(Str("hello"));
  EXPECT_EQ(element_->overlay_updates, overlay_updates);
  EXPECT_FALSE(cue->display_needs_rebuild());
  cue->SetText(Str("changed"));
  EXPECT_TRUE(cue->display_needs_rebuild());
  EXPECT_EQ(element_->TakeEvents(), std::vector<std::string>{});
  EXPECT_TRUE(cue->IsActive());
  EXPECT_EQ(RefStringToUtf8(cue->GetCueAsHtml()->TextContent()), "changed");
}

TEST_F(VttCueTest, ACueDisplayBoxIsADivisionStyledAsTheCueDisplay) {
  CueDisplayBoxElement* box = CueDisplayBoxElement::Create(*document());
  EXPECT_TRUE(box->IsHtmlElement());
  EXPECT_EQ(RefStringToUtf8(box->localName().string()), "div");
  EXPECT_TRUE(isnan(box->snap_to_lines_position()));
}

}  // namespace
}  // namespace engine
