// Style images in a frame, fetched through the frame's own resource fetcher: the page's
// background image draws once its bytes arrive, and fetches that fail or give no image leave the
// background colour.

#include "engine/frame/page/frame_style_images.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/loader/cross_origin_fetch.h"

namespace engine {
namespace {

// A PNG of `width` x `height` pixels of one colour (0xAARRGGBB).
std::string SolidPng(int32_t width, int32_t height, uint32_t color) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) bitmap.GetRow32(y)[x] = color;
  }
  std::vector<uint8_t> png;
  EXPECT_TRUE(gfx2d::EncodePng(bitmap, &png));
  return std::string(png.begin(), png.end());
}

class FrameStyleImagesTest : public RenderedFrameTest {
 protected:
  // A frame whose fetches answer from `files_` (a missing URL fails), each on a task of its own,
  // showing `html` in a view of 20 x 10.
  void Show(const std::string& html) {
    frame_ = NewFrame("https", "a.example");
    frame_->set_script_response_fetcher([this](const std::string& url,
                                               runtime_base::FetchCorsMode mode,
                                               ScriptResponseCallback done) {
      requests_.push_back(url + " mode " + std::to_string(static_cast<int32_t>(mode)));
      auto found = files_.find(url);
      const bool ok = found != files_.end();
      (void)runner_->PostTask(KILN_FROM_HERE,
                              base::BindOnce(
                                  [](ScriptResponseCallback done, bool ok, std::string bytes) {
                                    done(ok, bytes, runtime_base::FetchResponseType::kBasic);
                                  },
                                  std::move(done), ok, ok ? found->second : std::string()));
    });
    ShowPage(html);
    view_->Resize({20, 10});
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }

  // The colour of (x, y) in the view's painted picture (0xAARRGGBB).
  uint32_t PaintedColorAt(int32_t x, int32_t y) {
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    EXPECT_NE(list, nullptr);
    if (list == nullptr) return 0;
    gfx2d::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(20, 10)));
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(0xFF00FF00);
    list->Play(&canvas, nullptr);
    return bitmap.GetColor(x, y);
  }

  std::map<std::string, std::string> files_;
  std::vector<std::string> requests_;
};

TEST_F(FrameStyleImagesTest, ABackgroundImageDrawsWhenItsBytesArrive) {
  files_["https://a.example/tile.png"] = SolidPng(2, 2, 0xFF20A040);
  Show(
      "<!doctype html><style>body{margin:0} div{width:8px;height:4px;"
      "background:url(tile.png) rgb(0,0,255)}</style><div></div>");
  // One request, through the frame's fetcher, while the page was styled.
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/tile.png mode 0"});
  EXPECT_EQ(PaintedColorAt(1, 1), 0xFF0000FFu);
  // The answer asks the document for a new frame, which draws the image.
  frame_->document()->SetLifecycleState(kLifecyclePaintClean);
  runner_->RunUntilIdle();
  EXPECT_EQ(frame_->document()->lifecycle_state(), kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(PaintedColorAt(1, 1), 0xFF20A040u);
  EXPECT_EQ(PaintedColorAt(7, 3), 0xFF20A040u);
  // Outside the box the page's own background shows.
  EXPECT_EQ(PaintedColorAt(15, 8), 0xFFFFFFFFu);
  EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(FrameStyleImagesTest, RulesNamingOneUrlShareItsFetch) {
  files_["https://a.example/tile.png"] = SolidPng(1, 1, 0xFF20A040);
  Show(
      "<!doctype html><style>body{margin:0} div{width:20px;height:2px}"
      "#a{background-image:url(tile.png)} #b{background-image:url(/tile.png)}"
      "#c{background:url(https://a.example/tile.png) red}</style>"
      "<div id=a></div><div id=b></div><div id=c></div>");
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/tile.png mode 0"});
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  for (int32_t y : {1, 3, 5}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(PaintedColorAt(4, y), 0xFF20A040u);
  }
}

TEST_F(FrameStyleImagesTest, CursorImagesAreFetchedOnceAndInheritedWithTheirHotSpots) {
  files_["https://a.example/hand.png"] = SolidPng(4, 4, 0xFF20A040);
  Show(
      "<!doctype html><style>div{cursor:url(hand.png) 1 2, url(missing.png), pointer}"
      " #p{cursor:text}</style><div id=d><span id=s>x</span></div><p id=p>y</p>");
  // The images the cascade kept are fetched in order; the child that inherits them fetches
  // nothing more.
  EXPECT_EQ(requests_, (std::vector<std::string>{"https://a.example/hand.png mode 0",
                                                 "https://a.example/missing.png mode 0"}));
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[d, s, p].map(e => getComputedStyle(e).cursor).join(' | ')"),
            "url(\"https://a.example/hand.png\") 1 2, url(\"https://a.example/missing.png\"), "
            "pointer | url(\"https://a.example/hand.png\") 1 2, "
            "url(\"https://a.example/missing.png\"), pointer | text");
  EXPECT_EQ(requests_.size(), 2u);
}

TEST_F(FrameStyleImagesTest, AGeneratedContentImageTakesItsSizeWhenItArrives) {
  files_["https://a.example/dot.png"] = SolidPng(4, 3, 0xFFC08020);
  Show(
      "<!doctype html><style>body{margin:0} p{margin:0;font-size:2px}"
      "p::before{content:url(dot.png)} p.text::before{content:'';}</style><p id=p></p>");
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/dot.png mode 0"});
  // Until the image is there the box takes no room and nothing shows.
  EXPECT_EQ(PaintedColorAt(1, 1), 0xFFFFFFFFu);
  frame_->document()->SetLifecycleState(kLifecyclePaintClean);
  runner_->RunUntilIdle();
  EXPECT_EQ(frame_->document()->lifecycle_state(), kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(PaintedColorAt(0, 0), 0xFFC08020u);
  EXPECT_EQ(PaintedColorAt(3, 2), 0xFFC08020u);
  EXPECT_EQ(PaintedColorAt(4, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Run("getComputedStyle(p, '::before').content"), "url(\"https://a.example/dot.png\")");
  // Content without the image drops its box.
  Run("p.className = 'text'");
  view_->RunFullLifecycle();
  EXPECT_EQ(PaintedColorAt(1, 1), 0xFFFFFFFFu);
  Run("p.className = ''");
  view_->RunFullLifecycle();
  EXPECT_EQ(PaintedColorAt(1, 1), 0xFFC08020u);
  EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(FrameStyleImagesTest, AnImageInAnElementsContentReplacesItsChildren) {
  files_["https://a.example/dot.png"] = SolidPng(4, 3, 0xFFC08020);
  files_["https://a.example/bar.png"] = SolidPng(6, 1, 0xFF2040C0);
  Show(
      "<!doctype html><style>body{margin:0;font-size:2px;line-height:0}"
      "#e{content:url(dot.png)} #e.bar{content:url(bar.png)} #e.text{content:'x'}"
      "#e.wide{width:8px}</style><span id=e><b id=child>hidden</b></span>");
  EXPECT_EQ(Run("getComputedStyle(e).content"), "url(\"https://a.example/dot.png\")");
  frame_->document()->SetLifecycleState(kLifecyclePaintClean);
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  // The span is a replaced box of the image's size; its child has no box at all.
  EXPECT_EQ(Run("[e.offsetWidth, e.offsetHeight, child.offsetWidth].join()"), "4,3,0");
  EXPECT_EQ(PaintedColorAt(0, 0), 0xFFC08020u);
  EXPECT_EQ(PaintedColorAt(3, 2), 0xFFC08020u);
  EXPECT_EQ(PaintedColorAt(5, 1), 0xFFFFFFFFu);
  // A width scales the height by the image's ratio.
  Run("e.className = 'wide'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[e.offsetWidth, e.offsetHeight].join()"), "8,6");
  // Another image takes its place once it arrives.
  Run("e.className = 'bar'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[e.offsetWidth, e.offsetHeight].join()"), "0,0");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[e.offsetWidth, e.offsetHeight].join()"), "6,1");
  EXPECT_EQ(PaintedColorAt(5, 0), 0xFF2040C0u);
  // Content that is not a lone image leaves the children showing.
  Run("e.className = 'text'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("child.offsetWidth"), "12");
}

TEST_F(FrameStyleImagesTest, FetchesThatGiveNoImageLeaveTheColour) {
  // A missing file, bytes that are no image, and a truncated PNG.
  files_["https://a.example/text.png"] = "not an image";
  files_["https://a.example/cut.png"] = SolidPng(2, 2, 0xFFFF0000).substr(0, 30);
  Show(
      "<!doctype html><style>body{margin:0} div{width:20px;height:2px;"
      "background-color:rgb(0,0,255)} #a{background-image:url(missing.png)}"
      "#b{background-image:url(text.png)} #c{background-image:url(cut.png)}</style>"
      "<div id=a></div><div id=b></div><div id=c></div>");
  EXPECT_EQ(requests_.size(), 3u);
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  for (int32_t y : {1, 3, 5}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(PaintedColorAt(4, y), 0xFF0000FFu);
  }
}

TEST_F(FrameStyleImagesTest, AnAnswerAfterTheFrameMovedOnChangesNothing) {
  files_["https://a.example/tile.png"] = SolidPng(1, 1, 0xFF20A040);
  Show("<!doctype html><div style='width:8px;height:4px;background:url(tile.png)'></div>");
  ASSERT_EQ(requests_.size(), 1u);
  // The document goes before its image arrives; the answer finds no one to draw for.
  frame_->document()->TearDown();
  runner_->RunUntilIdle();
}

}  // namespace
}  // namespace engine
