// Image elements in a running page: a parsed image fetches its source through the frame's
// fetcher, fires load once the bytes have decoded, reports its natural size and completeness to
// scripts and is drawn into its box; a failed load fires error; the Image constructor makes
// image elements of the window's document.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/image_candidate.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/picture_element.h"
#include "engine/html/elements/source_element.h"
#include "engine/html/html_names.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/text/text_encoding.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

// A PNG of `width` x `height` pixels of one colour (0xAARRGGBB).
std::string SolidPng(int32_t width, int32_t height, uint32_t color) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(color);
  std::vector<uint8_t> png;
  EXPECT_TRUE(gfx2d::EncodePng(bitmap, &png));
  return std::string(png.begin(), png.end());
}

class ImageElementFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ASSERT_TRUE(CollectGarbageNow());
    images_before_ = ImageElement::LiveImageCount();
  }
  // No image of the test outlives its torn-down document, whatever its load was doing.
  void TearDown() override {
    RenderedFrameTest::TearDown();
    held_.clear();
    ASSERT_TRUE(CollectGarbageNow());
    EXPECT_EQ(ImageElement::LiveImageCount(), images_before_);
  }

  // A frame whose fetches answer from `files_` (a missing URL fails), each on a task of its own,
  // showing `html` in a view of 20 x 10.
  void Show(const std::string& html) {
    frame_ = NewFrame("https", "a.example");
    InstallFetcher();
    ShowPage(html);
    view_->Resize({20, 10});
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }

  // Makes the frame's fetches answer from `files_` (a missing URL fails), each on a task of its
  // own.
  void InstallFetcher() {
    frame_->set_script_response_fetcher(
        [this](const std::string& url, runtime_base::FetchCorsMode, ScriptResponseCallback done) {
          requests_.push_back(url);
          if (hold_fetches_) {
            held_.emplace_back(url, std::move(done));
            return;
          }
          auto found = files_.find(url);
          const bool ok = found != files_.end();
          (void)runner_->PostTask(KILN_FROM_HERE,
                                  base::BindOnce(
                                      [](ScriptResponseCallback done, bool ok, std::string bytes) {
                                        done(ok, bytes, runtime_base::FetchResponseType::kBasic);
                                      },
                                      std::move(done), ok, ok ? found->second : std::string()));
        });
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

  // Answers the held fetches from `files_`, in order.
  void ReleaseHeldFetches() {
    std::vector<std::pair<std::string, ScriptResponseCallback>> held = std::move(held_);
    held_.clear();
    for (auto& [url, done] : held) {
      auto found = files_.find(url);
      const bool ok = found != files_.end();
      done(ok, ok ? found->second : std::string(), runtime_base::FetchResponseType::kBasic);
    }
  }

  // Collects both heaps, as a page's full collection does.
  void CollectBothHeaps() {
    isolate()->RequestGarbageCollectionForTesting(
        v8::Isolate::kFullGarbageCollection,
        v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
    ASSERT_TRUE(CollectGarbageNow());
  }

  std::map<std::string, std::string> files_;
  std::vector<std::string> requests_;
  // While set, fetches wait in `held_` until ReleaseHeldFetches.
  bool hold_fetches_ = false;
  std::vector<std::pair<std::string, ScriptResponseCallback>> held_;
  int64_t images_before_ = 0;
};

TEST_F(ImageElementFrameTest, AnImageFiresLoadReportsItsSizeAndIsDrawnAtItsBox) {
  files_["https://a.example/a.png"] = SolidPng(4, 3, 0xFF20A040);
  Show(
      "<!doctype html><style>body{margin:0} img{display:block}</style>"
      "<img id=i src=a.png onload=\"window.seen = [this.naturalWidth, this.naturalHeight, "
      "this.complete, this.currentSrc].join()\">"
      "<script>window.before = [i.complete, i.naturalWidth].join()</script>");
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/a.png"});
  // While the page was parsed the image was still on its way.
  EXPECT_EQ(Run("window.before"), "false,0");
  EXPECT_EQ(Run("i instanceof HTMLImageElement"), "true");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("window.seen"), "4,3,true,https://a.example/a.png");
  EXPECT_EQ(Run("i.width + 'x' + i.height"), "4x3");
  EXPECT_EQ(PaintedColorAt(0, 0), 0xFF20A040u);
  EXPECT_EQ(PaintedColorAt(3, 2), 0xFF20A040u);
  EXPECT_EQ(PaintedColorAt(4, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PaintedColorAt(0, 3), 0xFFFFFFFFu);
}

TEST_F(ImageElementFrameTest, TheWindowsLoadEventWaitsForTheImages) {
  files_["https://a.example/a.png"] = SolidPng(1, 1, 0xFF000000);
  Show(
      "<!doctype html><script>window.order = []; "
      "addEventListener('load', () => order.push('window'))</script>"
      "<img src=a.png onload=\"order.push('a')\"><img src=gone.png "
      "onerror=\"order.push('gone')\">");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("order.join()"), "a,gone,window");
}

// Each outcome event is a task of its own: the promise reactions its handler queued run before
// the next image's event, not whenever some later script happens to run.
TEST_F(ImageElementFrameTest, ReactionsQueuedByALoadHandlerRunBeforeTheNextTask) {
  files_["https://a.example/a.png"] = SolidPng(1, 1, 0xFF000000);
  files_["https://a.example/b.png"] = SolidPng(1, 1, 0xFF000000);
  Show(
      "<!doctype html><script>window.order = []; "
      "window.later = (text) => Promise.resolve().then(() => order.push(text))</script>"
      "<img src=a.png onload=\"order.push('a'); later('a then')\">"
      "<img src=gone.png onerror=\"order.push('gone'); later('gone then')\">"
      "<img src=b.png onload=\"order.push('b')\">");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("order.join()"), "a,a then,gone,gone then,b");
}

// Loading images that script takes out of the tree and forgets: one the parser made and script
// never held is collected mid-load and gives the window's load event back, though its fetch never
// answers; one script held keeps its wrapper while its load lasts, and still fires its event.
TEST_F(ImageElementFrameTest, ImagesRemovedAndDroppedWhileLoadingLetTheWindowsLoadEventFire) {
  hold_fetches_ = true;
  files_["https://a.example/b.png"] = SolidPng(2, 1, 0xFF000000);
  Show(
      "<!doctype html><body><script>window.order = [];"
      "addEventListener('load', () => order.push('window'))</script>"
      "<div id=box><img id=a src=never.png></div>"
      "<img id=b src=b.png onload=\"order.push('b ' + this.naturalWidth)\"></body>");
  ASSERT_EQ(held_.size(), 2u);
  GcWeakRootHandle<Element> a(frame_->document()->GetElementById(InternedString("a")));
  GcWeakRootHandle<Element> b(frame_->document()->GetElementById(InternedString("b")));
  ASSERT_NE(a.Get(), nullptr);
  ASSERT_NE(b.Get(), nullptr);
  EXPECT_EQ(Run("box.textContent = ''; document.images[0].remove(); document.images.length"), "0");
  CollectBothHeaps();
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_NE(b.Get(), nullptr);
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("order.join()"), "");
  ReleaseHeldFetches();
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("order.join()"), "b 2,window");
  // Once its load ended nothing keeps the other image.
  CollectBothHeaps();
  EXPECT_EQ(b.Get(), nullptr);
}

// The same for an image the parser made and script removed through the tree alone, with nothing
// else loading: the collection alone lets the window's load event go.
TEST_F(ImageElementFrameTest, ACollectedLoadingImageIsAllTheWindowsLoadEventWaitedFor) {
  hold_fetches_ = true;
  Show(
      "<!doctype html><body><script>window.order = [];"
      "addEventListener('load', () => order.push('window'))</script>"
      "<p id=box><img src=never.png></p></body>");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("order.join()"), "");
  Run("box.innerHTML = ''");
  CollectBothHeaps();
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("order.join()"), "window");
}

// Removed images whose loads are under way keep their wrappers, and so themselves, only while
// their document lives: once it is torn down, neither the load that never ends nor the outcome
// event still waiting on its task keeps them.
TEST_F(ImageElementFrameTest, LoadingImagesAreLetGoAtTheirDocumentsShutdown) {
  hold_fetches_ = true;
  files_["https://a.example/late.png"] = SolidPng(1, 1, 0xFF000000);
  Show("<!doctype html><body><img id=i src=never.png><img id=j src=late.png></body>");
  GcWeakRootHandle<Element> never(frame_->document()->GetElementById(InternedString("i")));
  GcWeakRootHandle<Element> late(frame_->document()->GetElementById(InternedString("j")));
  EXPECT_EQ(Run("document.images[0].id + document.images[1].id"), "ij");
  Run("document.body.textContent = ''");
  CollectBothHeaps();
  ASSERT_NE(never.Get(), nullptr);
  ASSERT_NE(late.Get(), nullptr);
  // The second image's bytes arrive; its outcome event waits on its task, which is not run.
  ASSERT_EQ(held_.size(), 2u);
  held_[1].second(true, files_["https://a.example/late.png"],
                  runtime_base::FetchResponseType::kBasic);
  view_.reset();
  frame_->document()->TearDown();
  CollectBothHeaps();
  EXPECT_EQ(never.Get(), nullptr);
  EXPECT_EQ(late.Get(), nullptr);
}

TEST_F(ImageElementFrameTest, AnInlineImageIsDrawnInItsLineAtItsOwnSize) {
  files_["https://a.example/a.png"] = SolidPng(3, 2, 0xFF2040C0);
  Show("<!doctype html><style>body{margin:0;font-size:1px}</style><img id=i src=a.png>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("var r = i.getBoundingClientRect(); [r.width, r.height].join()"), "3,2");
  const int32_t left = std::stoi(Run("Math.round(i.getBoundingClientRect().left)"));
  const int32_t top = std::stoi(Run("Math.round(i.getBoundingClientRect().top)"));
  ASSERT_LT(top + 2, 10);
  EXPECT_EQ(PaintedColorAt(left, top), 0xFF2040C0u);
  EXPECT_EQ(PaintedColorAt(left + 2, top + 1), 0xFF2040C0u);
  EXPECT_EQ(PaintedColorAt(left + 3, top), 0xFFFFFFFFu);
}

TEST_F(ImageElementFrameTest, GivenSizesScaleTheImageAndOneSizeKeepsItsRatio) {
  files_["https://a.example/a.png"] = SolidPng(4, 2, 0xFFC08020);
  Show(
      "<!doctype html><style>body{margin:0} img{display:block}</style>"
      "<img id=a src=a.png width=8><img id=b src=a.png width=2 height=1 hspace=3>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("a.width + 'x' + a.height"), "8x4");
  EXPECT_EQ(Run("b.width + 'x' + b.height + ' ' + b.hspace"), "2x1 3");
  EXPECT_EQ(PaintedColorAt(7, 3), 0xFFC08020u);
  EXPECT_EQ(PaintedColorAt(8, 0), 0xFFFFFFFFu);
  // The second image sits below the first, moved right by its horizontal space.
  EXPECT_EQ(PaintedColorAt(2, 4), 0xFFFFFFFFu);
  EXPECT_EQ(PaintedColorAt(3, 4), 0xFFC08020u);
  EXPECT_EQ(PaintedColorAt(5, 4), 0xFFFFFFFFu);
}

// An automatic height follows the used width by the image's aspect ratio, also when the width
// comes from a percentage or is held back by max-width; min-height and max-height still bind.
TEST_F(ImageElementFrameTest, AnAutomaticHeightKeepsTheRatioOfTheUsedWidth) {
  files_["https://a.example/a.png"] = SolidPng(8, 4, 0xFFC08020);
  Show(
      "<!doctype html><style>body{margin:0} img{display:block} div{width:4px}</style>"
      "<div><img id=a src=a.png style='max-width:100%'></div>"
      "<div><img id=b src=a.png style='width:50%'></div>"
      "<img id=c src=a.png style='width:6px;max-height:2px'>"
      "<img id=d src=a.png style='width:2px;min-height:3px'>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("a.width + 'x' + a.height"), "4x2");
  EXPECT_EQ(Run("b.width + 'x' + b.height"), "2x1");
  EXPECT_EQ(Run("c.width + 'x' + c.height"), "6x2");
  EXPECT_EQ(Run("d.width + 'x' + d.height"), "2x3");
  // The first image fills the top two rows of its 4 px wide box; the second, 2 x 1, the row
  // below, and no more.
  EXPECT_EQ(PaintedColorAt(3, 1), 0xFFC08020u);
  EXPECT_EQ(PaintedColorAt(1, 2), 0xFFC08020u);
  EXPECT_EQ(PaintedColorAt(3, 2), 0xFFFFFFFFu);
}

// An image is sized as replaced content: its natural size and the style's sizes are of its
// content box, its limits bind the used size, a definite height gives the width by the ratio,
// and boxes that shrink to fit their content make room for it.
TEST_F(ImageElementFrameTest, AnImageIsSizedAsReplacedContent) {
  files_["https://a.example/a.png"] = SolidPng(8, 4, 0xFFC08020);
  Show(
      "<!doctype html><style>body{margin:0} img{display:block} .h6{height:6px}</style>"
      "<img id=a src=a.png style='box-sizing:border-box;padding:1px'>"
      "<img id=b src=a.png style='box-sizing:border-box;padding:1px;width:8px'>"
      "<img id=c src=a.png style='height:2px'>"
      "<div class=h6><img id=d src=a.png style='height:50%'></div>"
      "<div><img id=e src=a.png style='height:50%'></div>"
      "<img id=f src=a.png style='min-width:10px'>"
      "<div class=h6><img id=g src=a.png style='max-height:50%'></div>"
      "<div><img id=h src=a.png style='max-height:50%'></div>"
      "<div id=float style='float:left'><img id=i src=a.png style='padding:0 1px'></div>"
      "<div id=position style='position:absolute;top:0;left:0'><img id=j src=a.png></div>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  const struct {
    const char* id;
    const char* size;  // the border box, width x height
  } kCases[] = {
      {"a", "10x6"},        // the natural size is the content box's, padding outside it
      {"b", "8x5"},         // a border-box width leaves 6 for the content; the height follows
      {"c", "4x2"},         // a height gives the width by the ratio
      {"d", "6x3"},         // a percentage of a definite height
      {"e", "8x4"},         // a percentage of an automatic height is automatic
      {"f", "10x5"},        // min-width raises the width; the height follows
      {"g", "8x3"},         // max-height of a definite height binds
      {"h", "8x4"},         // a percentage maximum of an automatic height limits nothing
      {"float", "10x4"},    // a float is as wide as the image and its padding
      {"position", "8x4"},  // so is an absolutely positioned box of automatic width
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id);
    const std::string rect =
        std::string("document.getElementById('") + c.id + "').getBoundingClientRect()";
    EXPECT_EQ(Run(rect + ".width + 'x' + " + rect + ".height"), c.size);
  }
}

// An absolutely positioned image with automatic sizes is its natural size wherever its insets
// put it; with both horizontal insets given and an automatic width it still keeps that size.
TEST_F(ImageElementFrameTest, AnAbsolutelyPositionedImageKeepsItsNaturalSize) {
  files_["https://a.example/a.png"] = SolidPng(8, 4, 0xFFC08020);
  Show(
      "<!doctype html><style>body{margin:0} img{position:absolute}</style>"
      "<img id=a src=a.png style='left:2px;top:1px'>"
      "<img id=b src=a.png style='left:0;right:0;top:0;bottom:0'>"
      "<img id=c src=a.png style='left:0;top:0;height:2px'>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  const std::string a = "a.getBoundingClientRect()";
  EXPECT_EQ(Run(a + ".left + ',' + " + a + ".top + ' ' + " + a + ".width + 'x' + " + a + ".height"),
            "2,1 8x4");
  const std::string b = "b.getBoundingClientRect()";
  EXPECT_EQ(Run(b + ".width + 'x' + " + b + ".height"), "8x4");
  const std::string c = "c.getBoundingClientRect()";
  EXPECT_EQ(Run(c + ".width + 'x' + " + c + ".height"), "4x2");
}

TEST_F(ImageElementFrameTest, ADispositionChangeRemakesTheBoxAtOnceOnlyInsideStyleRecalc) {
  files_["https://a.example/a.png"] = SolidPng(2, 2, 0xFF000000);
  Show(
      "<!doctype html><style>body{margin:0} img{display:block}</style>"
      "<div style='height:3px'></div><img id=i src=a.png hspace=4>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  Document* document = frame_->document();
  ImageElement* image = ToImageElement(document->GetElementById(InternedString("i")));
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->GetLayoutNode(), nullptr);
  EXPECT_EQ(Run("i.x + ',' + i.y"), "4,3");
  // Collapsed: the box goes, and the next update makes none.
  image->SetLayoutDisposition(kImageCollapsed);
  view_->RunFullLifecycle();
  EXPECT_EQ(image->GetLayoutNode(), nullptr);
  EXPECT_EQ(Run("i.x + ',' + i.width"), "0,2");
  // Inside style recalculation the box is made again before the call returns.
  const int32_t state = document->lifecycle_state();
  document->SetLifecycleState(kLifecycleStyleRecalcRunning);
  image->SetLayoutDisposition(kImagePrimaryContent);
  EXPECT_NE(image->GetLayoutNode(), nullptr);
  document->SetLifecycleState(state);
}

TEST_F(ImageElementFrameTest, AWidthDescriptorRegistersTheImageForViewportChanges) {
  Show("<!doctype html><body><img id=i><script>window.image = i</script></body>");
  DocumentMediaMatcher* matcher = DocumentMediaMatcher::For(*frame_->document());
  ASSERT_NE(matcher, nullptr);
  const size_t listeners = matcher->viewport_listeners().size();
  struct Step {
    const char* script;
    size_t added;
  } steps[] = {
      {"image.srcset = 'w.png 640w'", 1}, {"image.srcset = 'x.png 1.5x'", 0},
      {"image.srcset = 'w.png 640w'", 1}, {"image.remove()", 0},
      {"document.body.append(image)", 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    Run(step.script);
    EXPECT_EQ(matcher->viewport_listeners().size(), listeners + step.added);
  }
}

TEST_F(ImageElementFrameTest, AFailedLoadFiresErrorAndLeavesNoImage) {
  Show(
      "<!doctype html><img id=i src=missing.png alt=gone "
      "onerror=\"window.failed = this.complete + ' ' + this.currentSrc\">");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("window.failed"), "true missing.png");
  EXPECT_EQ(Run("i.naturalWidth"), "0");
  // The alternative text shows in the image's place (in a bordered block box, below the
  // element's own inline box, so the element's height tells).
  EXPECT_EQ(Run("i.getBoundingClientRect().height > 0"), "true");
}

ImageElement* ImageById(Document* document, const char* id) {
  return ToImageElement(document->GetElementById(InternedString(id)));
}

TEST_F(ImageElementFrameTest, ABrokenImageShowsItsAlternativeTextInAFallbackTree) {
  Show("<!doctype html><img id=i src=missing.png alt=gone>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  ImageElement* image = ImageById(frame_->document(), "i");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->layout_disposition(), kImageFallbackContent);
  // The tree lies in the built-in shadow root: a container holding the picture and the text.
  Element* holder = image->alt_text_holder();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(Utf8Text(holder->TextContent()), "gone");
  ASSERT_NE(holder->GetLayoutBox(), nullptr);
  Element* container = holder->parentElement();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(Utf8Text(container->GetAttributeByQualifiedName(GetDomNames().id_attr)),
            "alttext-container");
  ImageElement* icon = ToImageElement(Document::FirstElementChild(*container));
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(icon->flags() & ImageElement::kFlagBrokenImageIcon, 0u);
  // The element names a source, so the picture shows, at the line's start.
  ASSERT_NE(icon->InlineStyle(), nullptr);
  EXPECT_EQ(Utf8Text(icon->InlineStyle()->GetPropertyText(kPropertyDisplay)), "inline");
  EXPECT_EQ(Utf8Text(icon->InlineStyle()->GetPropertyText(kPropertyFloat)), "left");
  // A new alternative text reaches the tree.
  Run("i.alt = 'lost'");
  EXPECT_EQ(Utf8Text(holder->TextContent()), "lost");
}

TEST_F(ImageElementFrameTest, AnImageWithNothingToShowIsNotDisplayed) {
  Show(
      "<!doctype html><img id=none><img id=empty src=''><img id=alt alt=words>"
      "<img id=sized width=5 height=5><img id=srcset srcset=''>"
      "<div style='display: none; color: rgb(1, 2, 3)'><img id=hidden src='' alt=a></div>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  struct Case {
    const char* id;
    const char* display;
  } cases[] = {// Naming no source is no failure: the element keeps its (empty) image box.
               {"none", "inline"},
               {"srcset", "inline"},
               // A source present but empty fails: with nothing to show, no box at all.
               {"empty", "none"},
               {"alt", "inline"},
               {"sized", "inline"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Run(std::string("getComputedStyle(") + c.id + ").display"), c.display);
  }
  // Without a source the picture is hidden too.
  ImageElement* image = ImageById(frame_->document(), "alt");
  ASSERT_NE(image->alt_text_holder(), nullptr);
  Element* icon = Document::FirstElementChild(*image->alt_text_holder()->parentElement());
  EXPECT_EQ(Utf8Text(icon->InlineStyle()->GetPropertyText(kPropertyDisplay)), "none");
  // An image without a box still inherits from its parent.
  EXPECT_EQ(Run("getComputedStyle(hidden).color"), "rgb(1, 2, 3)");
  // Alternative text given later brings the broken element back.
  EXPECT_EQ(Run("empty.alt = 'x'; getComputedStyle(empty).display"), "inline");
}

// In quirks mode a broken image with one size takes it for both, and with both sizes known the
// container fills the element; in no-quirks mode the other size stays automatic.
TEST_F(ImageElementFrameTest, QuirksModeSizesAFallbackByItsOneDimension) {
  Show("<img id=i width=30 alt=text>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("getComputedStyle(i).height"), "30px");
  Element* container = ImageById(frame_->document(), "i")->alt_text_holder()->parentElement();
  EXPECT_EQ(Utf8Text(container->InlineStyle()->GetPropertyText(kPropertyWidth)), "100%");
}

TEST_F(ImageElementFrameTest, NoQuirksModeLeavesTheOtherSizeOfAFallbackAutomatic) {
  Show("<!doctype html><img id=i width=30 alt=text>");
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("getComputedStyle(i).height"), "auto");
  Element* container = ImageById(frame_->document(), "i")->alt_text_holder()->parentElement();
  EXPECT_EQ(Utf8Text(container->InlineStyle()->GetPropertyText(kPropertyWidth)), "");
}

TEST_F(ImageElementFrameTest, TheImageConstructorMakesImagesOfTheWindowsDocument) {
  files_["https://a.example/b.png"] = SolidPng(5, 6, 0xFF000000);
  Show("<!doctype html><body></body>");
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"new Image(-1).getAttribute('width')", "0"},
      {"new Image(5, 6).height", "6"},
      {"new Image().hasAttribute('width')", "false"},
      {"new Image() instanceof HTMLImageElement", "true"},
      {"Image.prototype === HTMLImageElement.prototype", "true"},
      {"new Image().ownerDocument === document", "true"},
      {"try { Image(); 'no error' } catch (e) { e.name }", "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
  // An image that is not in the document still loads.
  Run("window.image = new Image(); image.addEventListener('load', () => window.done = "
      "image.naturalWidth); "
      "image.src = 'b.png'");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("[image.complete, image.naturalWidth, window.done].join()"), "true,5,5");
}

// Source sets in a running page: the candidate fitting the frame's device scale, or the width
// the sizes attribute gives, is the one fetched and the one currentSrc names.
class ImageSourceSetFrameTest : public ImageElementFrameTest {
 protected:
  // Shows `html` as a page process does: the frame at the device scale, and the document live in
  // a view of 300 x 200 before the parser starts, so its images choose while they are parsed.
  void ShowAtScale(float scale, const std::string& html) {
    frame_ = NewFrame("https", "a.example");
    frame_->set_device_scale_factor(scale);
    InstallFetcher();
    auto decoder = std::make_unique<ByteStreamTextDecoder>(
        "text/html", runtime_base::Utf8Encoding(), kDetectNoContentDetection, "https://a.example/");
    decoder->SetEncoding(runtime_base::Utf8Encoding(), kEncodingFromCaller);
    frame_->LoadHtmlBytes("https://a.example/",
                          runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                          std::move(decoder), html, nullptr, [this](Document* document) {
                            view_ = std::make_unique<FrameView>(frame_, document);
                            view_->Resize({300, 200});
                            document->Initialize();
                          });
    runner_->RunUntilIdle();
    view_->RunFullLifecycle();
  }
};

TEST_F(ImageSourceSetFrameTest, ThePagesImageLoadsTheCandidateOfItsDeviceScale) {
  files_["https://a.example/a.png"] = SolidPng(2, 2, 0xFF0000FF);
  files_["https://a.example/b.png"] = SolidPng(4, 4, 0xFFFF0000);
  ShowAtScale(1.5f,
              "<!doctype html><style>body{margin:0} img{display:block}</style>"
              "<img id=i src=a.png srcset=\"a.png 1x, b.png 2x\">");
  // 1.5 lies above the geometric mean of 1 and 2 (about 1.41): the 2x candidate.
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/b.png"});
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/b.png");
  // Its four pixels make an image of 2 x 2 CSS pixels at density 2, and its box has that size.
  EXPECT_EQ(Run("i.naturalWidth + 'x' + i.naturalHeight"), "2x2");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("i.width + 'x' + i.height"), "2x2");
}

TEST_F(ImageSourceSetFrameTest, WidthDescriptorsPickByTheSizesWidth) {
  files_["https://a.example/small.png"] = SolidPng(10, 1, 0xFF0000FF);
  files_["https://a.example/large.png"] = SolidPng(40, 1, 0xFFFF0000);
  ShowAtScale(1,
              "<!doctype html><img id=narrow sizes=10px srcset=\"small.png 10w, large.png 40w\">"
              "<img id=wide sizes=\"(min-width: 100000px) 10px, 40px\" "
              "srcset=\"small.png 10w, large.png 40w\">"
              "<img id=em sizes=\"2.5em\" srcset=\"small.png 10w, large.png 40w\">");
  runner_->RunUntilIdle();
  // 10 CSS pixels wide: densities 1 and 4, ratio 1 takes the small one.
  EXPECT_EQ(Run("narrow.currentSrc"), "https://a.example/small.png");
  // The first entry does not match: 40 pixels, densities 0.25 and 1.
  EXPECT_EQ(Run("wide.currentSrc"), "https://a.example/large.png");
  // 2.5em of the default 16px font: 40 pixels.
  EXPECT_EQ(Run("em.currentSrc"), "https://a.example/large.png");
  // The chosen width candidate is shown at the sizes width.
  EXPECT_EQ(Run("wide.naturalWidth"), "40");
  // Changing sizes chooses again.
  Run("narrow.sizes = '40px'");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("narrow.currentSrc"), "https://a.example/large.png");
  // Narrower now, but the larger file is in the memory cache already: it stays.
  Run("wide.sizes = '10px'");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("wide.currentSrc"), "https://a.example/large.png");
}

// A sizes entry may be a length calculation, evaluated in the units a plain length takes; one
// that is no length is skipped like any entry that does not parse.
TEST_F(ImageSourceSetFrameTest, SizesCalculationsAreEvaluated) {
  files_["https://a.example/small.png"] = SolidPng(10, 1, 0xFF0000FF);
  files_["https://a.example/large.png"] = SolidPng(40, 1, 0xFFFF0000);
  struct Case {
    const char* sizes;
    const char* chosen;
  };
  const Case cases[] = {
      {"calc(5px * 2)", "small.png"},
      {"calc(10px + 30px)", "large.png"},
      // Half of the 300 pixel view less 140: 10 pixels.
      {"calc(50vw - 140px)", "small.png"},
      // 2.5em of the default 16px font.
      {"calc(1.25em * 2)", "large.png"},
      {"(min-width: 100000px) calc(40px), calc(20px / 2)", "small.png"},
      // A number is no length: the next entry counts.
      {"calc(10), 40px", "large.png"},
      {"calc(10px + 10%), 40px", "large.png"},
      // Unclosed at the end of the text, the calculation still reads.
      {"calc(10px", "small.png"},
      // A negative result counts as 0: every candidate is dense enough, the smallest wins.
      {"calc(10px - 50px)", "small.png"},
  };
  std::string html = "<!doctype html>";
  for (size_t i = 0; i < std::size(cases); ++i) {
    html += "<img id=i" + std::to_string(i) + " sizes=\"" + cases[i].sizes +
            "\" srcset=\"small.png 10w, large.png 40w\">";
  }
  ShowAtScale(1, html);
  runner_->RunUntilIdle();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Run("i" + std::to_string(i) + ".currentSrc"),
              std::string("https://a.example/") + cases[i].chosen)
        << cases[i].sizes;
  }
}

// Width candidates depend on the viewport: after the view grows, the image chooses again at the
// next animation frame (and not before it).
TEST_F(ImageSourceSetFrameTest, AViewportChangeChoosesAgainAtTheNextFrame) {
  files_["https://a.example/small.png"] = SolidPng(10, 1, 0xFF0000FF);
  files_["https://a.example/large.png"] = SolidPng(40, 1, 0xFFFF0000);
  // Half of the 300 pixel view less 140: 10 pixels.
  ShowAtScale(1,
              "<!doctype html><img id=i sizes=\"calc(50vw - 140px)\" "
              "srcset=\"small.png 10w, large.png 40w\">");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/small.png");
  // 360 pixels: 40 pixels wide, the large candidate's density.
  view_->Resize({360, 200});
  view_->RunFullLifecycle();
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/small.png");
  frame_->document()->EnsureAnimationFrameQueue()->ServiceAnimationFrame();
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/large.png");
}

TEST_F(ImageSourceSetFrameTest, RefusedCandidatesAreReportedOnTheConsoleAndSkipped) {
  files_["https://a.example/ok.png"] = SolidPng(1, 1, 0xFF000000);
  ShowAtScale(1, "<!doctype html><img id=i srcset=\"bad.png 1x 2x, ok.png 1x\">");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/ok.png");
  std::vector<std::string> errors;
  for (const ConsoleMessage& message : frame_->window()->console_messages()) {
    if (message.level == kConsoleLevelError && message.source == kConsoleSourceOther) {
      errors.push_back(message.text);
    }
  }
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("multiple 'x' descriptors"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("bad.png"), std::string::npos) << errors[1];
  EXPECT_EQ(frame_->document()->FeatureUseCount(kSrcsetDroppedCandidateFeature), 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(ImageElementFrameTest, APictureChoosesAgainWhenASourceChanges) {
  files_["https://a.example/wide.png"] = SolidPng(4, 2, 0xFF0000FF);
  files_["https://a.example/narrow.png"] = SolidPng(2, 2, 0xFFFF0000);
  Show(
      "<!doctype html><picture id=p><source id=s media='(min-width: 9000px)' srcset=wide.png>"
      "<img id=i src=narrow.png></picture>");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("Object.prototype.toString.call(p) + ' ' + s.media"),
            "[object HTMLPictureElement] (min-width: 9000px)");
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/narrow.png");
  // A condition the view meets: the img takes the source's candidate.
  Run("s.media = '(min-width: 1px)'");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/wide.png");
  // Removing the source leaves the img's own src.
  Run("window.source = s; s.remove()");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/narrow.png");
  // Inserted again, it is chosen again, and its condition is watched again.
  Run("p.insertBefore(source, i)");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/wide.png");
  {
    auto* again = dynamic_cast<SourceElement*>(
        Document::FirstElementChild(*frame_->document()->GetElementById(InternedString("p"))));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->media_query_list(), nullptr);
    EXPECT_EQ(again->media_query_list()->listeners().size(), 1u);
  }
  // The view grows past a condition: the source's media list flips, and at the next animation
  // frame the picture chooses again.
  Run("source.media = '(min-width: 30px)'");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/narrow.png");
  view_->Resize({40, 10});
  view_->RunFullLifecycle();
  frame_->document()->EnsureAnimationFrameQueue()->ServiceAnimationFrame();
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/wide.png");
  // Registering the sources' listeners again keeps each once; dropping them empties the lists.
  auto* picture = ToPictureElement(frame_->document()->GetElementById(InternedString("p")));
  ASSERT_NE(picture, nullptr);
  auto* source = dynamic_cast<SourceElement*>(Document::FirstElementChild(*picture));
  ASSERT_NE(source, nullptr);
  picture->AddListenerToSourceChildren();
  picture->AddListenerToSourceChildren();
  EXPECT_EQ(source->media_query_list()->listeners().size(), 1u);
  picture->RemoveListenerFromSourceChildren();
  EXPECT_EQ(source->media_query_list()->listeners().size(), 0u);
  picture->AddListenerToSourceChildren();
  // A type this system does not decode passes the source over.
  Run("source.type = 'image/unknown'");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("i.currentSrc"), "https://a.example/narrow.png");
  // The picture's last image leaving stops the sources' watching; one coming back restarts it.
  Run("window.image = i; i.remove()");
  EXPECT_EQ(source->media_query_list()->listeners().size(), 0u);
  Run("p.appendChild(image)");
  EXPECT_EQ(source->media_query_list()->listeners().size(), 1u);
  // One of two images leaving leaves the watching for the other.
  Run("window.second = new Image(); p.appendChild(second); second.remove()");
  EXPECT_EQ(source->media_query_list()->listeners().size(), 1u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(ImageElementFrameTest, ASourceFiresOneErrorEventForTwoRequestsInARow) {
  Show("<!doctype html><source id=s onerror='window.errors = (window.errors || 0) + 1'>");
  auto* source =
      dynamic_cast<SourceElement*>(frame_->document()->GetElementById(InternedString("s")));
  ASSERT_NE(source, nullptr);
  source->ScheduleErrorEvent();
  source->ScheduleErrorEvent();
  EXPECT_TRUE(source->error_event_pending());
  // Queued, not fired at once.
  EXPECT_EQ(Run("String(window.errors)"), "undefined");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("window.errors"), "1");
  EXPECT_FALSE(source->error_event_pending());
  // An empty media attribute keeps no media list; a text makes one with the listener in it.
  Run("s.media = ''");
  EXPECT_EQ(source->media_query_list(), nullptr);
  Run("s.media = 'screen'");
  ASSERT_NE(source->media_query_list(), nullptr);
  EXPECT_EQ(source->media_query_list()->listeners().size(), 1u);
}

}  // namespace
}  // namespace engine
