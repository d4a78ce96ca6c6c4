// The video element's box in a rendered frame: its size from the width and height attributes,
// the video's natural size, the poster's or the default object size, and what it paints: the
// poster fetched through the image loader before playback, the current frame after.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/html/media/video_element.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

// Uses EXPECT rather than ASSERT because the function returns a value. The string is built from
// iterators since PNG data contains zero bytes.
std::string SolidPng(int32_t width, int32_t height, uint32_t color) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(color);
  std::vector<uint8_t> png;
  EXPECT_TRUE(gfx2d::EncodePng(bitmap, &png));
  return std::string(png.begin(), png.end());
}

class VideoElementBoxTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    SetMediaPlayerFactory(&players_);
  }
  void TearDown() override {
    RenderedFrameTest::TearDown();
    SetMediaPlayerFactory(nullptr);
  }

  // A frame whose fetches answer from `files_` on tasks of their own, showing `html`.
  void Show(const std::string& html) {
    // Each call makes a new frame, so the fetcher has to be installed before ShowPage() parses
    // markup that asks for a poster.
    frame_ = NewFrame("https", "a.example");
    frame_->set_script_response_fetcher(
        [this](const std::string& url, runtime_base::FetchCorsMode, ScriptResponseCallback done) {
          requests_.push_back(url);
          auto found = files_.find(url);
          const bool ok = found != files_.end();
          (void)runner_->PostTask(KILN_FROM_HERE,
                                  base::BindOnce(
                                      [](ScriptResponseCallback done, bool ok, std::string bytes) {
                                        done(ok, bytes, runtime_base::FetchResponseType::kBasic);
                                      },
                                      std::move(done), ok, ok ? found->second : std::string()));
        });
    // Without a body margin the first video starts at the page's top left corner, so the pixel
    // checks can use box coordinates directly.
    ShowPage("<!doctype html><style>body{margin:0} video{display:block}</style>" + html);
    // The same size as the bitmap in PaintedColorAt().
    view_->Resize({400, 300});
    Settle();
  }
  // Tasks run first because a fetched poster or a player change can alter the box; the lifecycle
  // then brings layout up to date for Size() and PaintedColorAt().
  void Settle() {
    runner_->RunUntilIdle();
    view_->RunFullLifecycle();
  }
  std::string Size(const char* id) {
    return Run(std::string("var r = document.getElementById('") + id +
               "').getBoundingClientRect(); r.width + 'x' + r.height");
  }
  uint32_t PaintedColorAt(int32_t x, int32_t y) {
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    EXPECT_NE(list, nullptr);
    if (list == nullptr) return 0;
    gfx2d::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(400, 300)));
    gfx2d::RasterCanvas canvas(&bitmap);
    // Cleared to opaque white, so reading 0xFFFFFFFF means that nothing else was painted at that
    // point.
    canvas.Clear(0xFFFFFFFF);
    list->Play(&canvas, nullptr);
    return bitmap.GetColor(x, y);
  }

  FakeMediaPlayerFactory players_{/*automatic=*/false};
  std::map<std::string, std::string> files_;
  std::vector<std::string> requests_;
};

// The default size is 300x150, a ratio of 2 to 1. One given dimension sets the other, so width 100
// gives height 50 and height 30 gives width 60; with both given the ratio is ignored.
TEST_F(VideoElementBoxTest, TheBoxTakesTheAttributesElseTheVideosOrTheDefaultSize) {
  struct Case {
    const char* attributes;
    const char* size;
  };
  // Without a video or a poster the default object size holds, with its ratio.
  const Case cases[] = {
      {"", "300x150"},
      {"width=100", "100x50"},
      {"height=30", "60x30"},
      {"width=100 height=30", "100x30"},
      {"style='width:200px'", "200x100"},
  };
  std::string html;
  for (size_t i = 0; i < std::size(cases); ++i) {
    html += "<video id=v" + std::to_string(i) + " " + cases[i].attributes + "></video>";
  }
  Show(html);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].attributes);
    EXPECT_EQ(Size(("v" + std::to_string(i)).c_str()), cases[i].size);
  }
}

TEST_F(VideoElementBoxTest, ThePosterShowsAndSizesTheBoxUntilTheFirstFrame) {
  files_["https://a.example/p.png"] = SolidPng(40, 20, 0xFF20A040);
  Show("<video id=v poster=p.png src=v.webm onload='window.loaded = 1'"
       " onerror='window.failed = 1'></video>");
  // Only the poster goes through the frame's fetcher; v.webm does not appear among the requests.
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/p.png"});
  EXPECT_EQ(Size("v"), "40x20");
  EXPECT_EQ(PaintedColorAt(5, 5), 0xFF20A040u);
  // The poster box is 40 wide, so x = 45 lies outside it and shows the white background.
  EXPECT_EQ(PaintedColorAt(45, 5), 0xFFFFFFFFu);
  // The poster fires no events at the video.
  EXPECT_EQ(Run("String(window.loaded) + String(window.failed)"), "undefinedundefined");

  // Metadata gives the video's size.
  FakeMediaPlayer* player = players_.last();
  ASSERT_NE(player, nullptr);
  // The video's presence and size are set before the ready state is raised to 1, so they are in
  // place when the element hears of the change.
  player->SetHasVideo(true);
  player->SetNaturalSize(80, 60);
  player->SetMetadata(1);
  player->SetReadyState(1);
  Settle();
  EXPECT_EQ(Size("v"), "80x60");
  EXPECT_EQ(PaintedColorAt(5, 5), 0xFF20A040u);
  // A frame is there, but the poster shows until playback begins.
  player->SetReadyState(2);
  Settle();
  EXPECT_EQ(PaintedColorAt(5, 5), 0xFF20A040u);
  // The state is raised one step at a time, and only then does the script start playback, which
  // switches the display mode from poster to video.
  for (int32_t state : {3, 4}) player->SetReadyState(state);
  Run("v.play(); 0");
  Settle();
  EXPECT_EQ(ToVideoElement(frame_->document()->GetElementById(InternedString("v")))
                ->display_mode(),
            kDisplayModeVideo);
  EXPECT_EQ(PaintedColorAt(5, 5), FakeMediaPlayer::kFrameColor);
  // The last pixel inside the 80x60 box, so the frame reaches the far corner; the next check, at x
  // = 85, lies beyond it.
  EXPECT_EQ(PaintedColorAt(79, 59), FakeMediaPlayer::kFrameColor);
  EXPECT_EQ(PaintedColorAt(85, 5), 0xFFFFFFFFu);
}

TEST_F(VideoElementBoxTest, ABlankPosterDropsTheImage) {
  files_["https://a.example/p.png"] = SolidPng(40, 20, 0xFF20A040);
  Show("<video id=v poster=p.png></video>");
  EXPECT_EQ(Size("v"), "40x20");
  // A value of spaces alone counts as no poster. With no video source either, the box returns to
  // the default size.
  Run("v.poster = '  '; 0");
  Settle();
  EXPECT_EQ(Size("v"), "300x150");
  // The point lies inside the box, so white shows that the old poster is no longer painted.
  EXPECT_EQ(PaintedColorAt(5, 5), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace engine
