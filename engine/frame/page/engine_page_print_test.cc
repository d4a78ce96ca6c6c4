// Engine frames print their documents: the document is laid out in pages of the print's content
// area, each page draws its own part of the document's paint, the document's page style gives
// page sizes and margins, and ending the print brings the screen layout back.

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/ui/recorded_document.h"

namespace engine {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF008000u;

// Two blocks of 100 pixels, the second starting a page of its own.
constexpr char kTwoPages[] =
    "<!doctype html><style>html, body, div { display: block; margin: 0 } div { height: 100px }"
    " #a { background: #ff0000 } #b { background: #0000ff; break-before: page }</style>"
    "<div id=a></div><div id=b></div>";

runtime_base::EnginePrintParameters PrintArea(int32_t width, int32_t height) {
  runtime_base::EnginePrintParameters parameters;
  parameters.content_area = {0, 0, width, height};
  parameters.printable_area = {0, 0, width, height};
  parameters.paper_width = width;
  parameters.paper_height = height;
  return parameters;
}

class EnginePagePrintTest : public EnginePageTest {
 protected:
  // The pages print with their backgrounds unless a test says otherwise.
  void SetUp() override {
    EnginePageTest::SetUp();
    main_.frame->view()->SetPrintingViewFlag(true);
  }
  EnginePageFrame* Frame() { return static_cast<EnginePageFrame*>(main_.frame); }
  // The colour of the printed page's pixel at (x, y), rendered one device pixel a CSS pixel.
  uint32_t PagePixel(int32_t page, int32_t x, int32_t y) {
    gfx2d::Bitmap bitmap;
    if (!Frame()->RenderPrintedPage(page, 1, &bitmap)) return 0;
    if (x >= bitmap.width() || y >= bitmap.height()) return 0;
    return bitmap.GetRow32(y)[x];
  }
  // The colour the screen shows at (x, y).
  uint32_t ScreenPixel(int32_t x, int32_t y) {
    gfx2d::Bitmap bitmap;
    if (!PaintIntoBitmap(&bitmap)) return 0;
    return bitmap.GetRow32(y)[x];
  }
};

// A forced break starts the second block on a second page: each page holds its own block and
// the rest of the first page stays blank; past the last page there is nothing to render.
TEST_F(EnginePagePrintTest, AForcedBreakPutsEachBlockOnItsOwnPage) {
  Commit(kTwoPages);
  ASSERT_EQ(Frame()->BeginPrinting(PrintArea(300, 200), nullptr), 2);
  EXPECT_EQ(Frame()->printed_page_count(), 2);
  EXPECT_EQ(PagePixel(0, 10, 50), kRed);
  EXPECT_EQ(PagePixel(0, 10, 150), kWhite);
  EXPECT_EQ(PagePixel(1, 10, 50), kBlue);
  EXPECT_EQ(PagePixel(1, 10, 150), kWhite);
  gfx2d::Bitmap bitmap;
  EXPECT_FALSE(Frame()->RenderPrintedPage(2, 1, &bitmap));
  EXPECT_FALSE(Frame()->RenderPrintedPage(-1, 1, &bitmap));
  // Rendered at twice the resolution, the page is twice as large and holds the same content.
  ASSERT_TRUE(Frame()->RenderPrintedPage(1, 2, &bitmap));
  EXPECT_EQ(bitmap.width(), 600);
  EXPECT_EQ(bitmap.height(), 400);
  EXPECT_EQ(bitmap.GetRow32(100)[20], kBlue);
  EXPECT_EQ(bitmap.GetRow32(300)[20], kWhite);

  // Ending the print lays the document out for the screen again: no page break there.
  Frame()->EndPrinting();
  EXPECT_EQ(Frame()->printed_page_count(), 0);
  EXPECT_FALSE(Frame()->RenderPrintedPage(0, 1, &bitmap));
  EXPECT_EQ(ScreenPixel(10, 50), kRed);
  EXPECT_EQ(ScreenPixel(10, 150), kBlue);
}

// Each printed page becomes a page of the recorded document, drawn as an image of its content.
TEST_F(EnginePagePrintTest, PrintedPagesReachTheRecordedDocument) {
  Commit(kTwoPages);
  runtime_base::EnginePrintParameters parameters = PrintArea(300, 200);
  parameters.printer_resolution = 144;
  const int32_t pages = Frame()->BeginPrinting(parameters, nullptr);
  ASSERT_EQ(pages, 2);
  runtime_base::RecordedDocument document;
  ASSERT_TRUE(document.Initialize());
  for (int32_t page = 0; page < pages; ++page) {
    runtime_base::DocumentCanvas* canvas = document.StartPage(300, 200);
    ASSERT_NE(canvas, nullptr);
    Frame()->PrintPage(page, canvas);
    document.FinishPage();
  }
  // A page the document does not have draws nothing (and does not fail).
  runtime_base::DocumentCanvas* extra = document.StartPage(300, 200);
  ASSERT_NE(extra, nullptr);
  Frame()->PrintPage(5, extra);
  document.FinishPage();
  document.Finish();
  Frame()->EndPrinting();
  EXPECT_EQ(document.page_count(), 3);
  const std::string& pdf = document.data();
  // One image for each printed page, at the printer's resolution: twice the page's pixels.
  size_t images = 0;
  for (size_t at = pdf.find("/Subtype /Image"); at != std::string::npos;
       at = pdf.find("/Subtype /Image", at + 1)) {
    ++images;
  }
  EXPECT_EQ(images, 2u) << pdf.substr(0, 2000);
  EXPECT_NE(pdf.find("/Width 600"), std::string::npos);
  EXPECT_NE(pdf.find("/Height 400"), std::string::npos);
}

// How many pages a document takes, by its content and the page's height.
TEST_F(EnginePagePrintTest, PageCountFollowsTheDocumentsLength) {
  struct Case {
    const char* name;
    const char* markup;
    int32_t width;
    int32_t height;
    int32_t pages;
  };
  const Case cases[] = {
      {"short", "<div style='height: 20px'></div>", 300, 200, 1},
      {"empty body: nothing to print", "", 300, 200, 0},
      {"only a title", "<title>t</title>", 300, 200, 0},
      {"an empty block with a height", "<div style='height: 1px'></div>", 300, 200, 1},
      {"tall block", "<div style='height: 450px'></div>", 300, 200, 3},
      {"exactly two pages", "<div style='height: 400px'></div>", 300, 200, 2},
      {"three breaks",
       "<p>one<p style='break-before: page'>two<p style='break-before: page'>three"
       "<p style='break-before: page'>four",
       300, 200, 4},
      {"no content area", "<p>text", 0, 200, 0},
      {"negative height", "<p>text", 300, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Commit(std::string("<style>html, body { margin: 0 } p { margin: 0 }</style>") + c.markup);
    EXPECT_EQ(Frame()->BeginPrinting(PrintArea(c.width, c.height), nullptr), c.pages);
    EXPECT_EQ(Frame()->printed_page_count(), c.pages);
    Frame()->EndPrinting();
  }
}

// Print style rules hold while printing and screen ones after; beginning again while printing
// ends the print of before first.
TEST_F(EnginePagePrintTest, PrintStyleRulesHoldOnlyWhilePrinting) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 100px; background: "
      "#ff0000 } @media print { div { background: #008000 } }</style><div></div>");
  ASSERT_EQ(Frame()->BeginPrinting(PrintArea(300, 200), nullptr), 1);
  EXPECT_EQ(PagePixel(0, 10, 50), kGreen);
  ASSERT_EQ(Frame()->BeginPrinting(PrintArea(300, 50), nullptr), 2);
  EXPECT_EQ(PagePixel(1, 10, 10), kGreen);
  Frame()->EndPrinting();
  // Ending twice is harmless.
  Frame()->EndPrinting();
  EXPECT_EQ(ScreenPixel(10, 50), kRed);
}

// A document wider than the page is laid out on a widened page (of the page's shape, at most the
// largest shrink wide) and each page is shrunk to fit; one that fits is not shrunk.
TEST_F(EnginePagePrintTest, AWideDocumentIsShrunkToThePage) {
  struct Case {
    const char* name;
    int32_t content_width;
    float shrink;
    int32_t pages;
  };
  const Case cases[] = {
      {"fits", 200, 1.0f, 2},
      {"half again as wide", 450, 300.0f / 450.0f, 1},
      {"past the largest shrink", 1200, 1.0f / EnginePageFrame::kMaximumPrintShrink, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Commit("<style>html, body { margin: 0 } div { height: 300px; width: " +
           std::to_string(c.content_width) + "px; background: #0000ff }</style><div></div>");
    ASSERT_EQ(Frame()->BeginPrinting(PrintArea(300, 200), nullptr), c.pages);
    EXPECT_FLOAT_EQ(Frame()->GetPrintPageShrink(0), c.shrink);
    // The widened page renders at its own size, the document's left edge on it.
    gfx2d::Bitmap bitmap;
    ASSERT_TRUE(Frame()->RenderPrintedPage(0, 1, &bitmap));
    EXPECT_EQ(bitmap.width(), static_cast<int32_t>(300 / c.shrink + 0.5f));
    EXPECT_EQ(bitmap.GetRow32(10)[5], kBlue);
    Frame()->EndPrinting();
    EXPECT_FLOAT_EQ(Frame()->GetPrintPageShrink(0), 1.0f);
  }
}

// Backgrounds print only when the view's printing flag asks for them: then the boxes' colours
// show, and the view's own colour lies where the document gives none; without them the page is
// white paper with the text alone, save for boxes whose style asks for exact colours.
TEST_F(EnginePagePrintTest, BackgroundsPrintOnlyWhenTheViewAsksForThem) {
  constexpr uint32_t kBase = 0xFF00FF00u;
  struct Case {
    const char* name;
    const char* markup;
    bool backgrounds;
    uint32_t block;  // inside the 100-pixel block
    uint32_t below;  // below it, where only the canvas shows
  };
  const Case cases[] = {
      {"block with backgrounds", "<div style='background: #ff0000'></div>", true, kRed, kBase},
      {"block without", "<div style='background: #ff0000'></div>", false, kWhite, kWhite},
      {"root colour with backgrounds", "<style>html { background: #0000ff }</style><div></div>",
       true, kBlue, kBlue},
      {"root colour without", "<style>html { background: #0000ff }</style><div></div>", false,
       kWhite, kWhite},
      {"exact colours without",
       "<div style='background: #ff0000; -webkit-print-color-adjust: exact'></div>", false, kRed,
       kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main_.frame->view()->SetBaseBackgroundColor(kBase);
    Commit(std::string("<style>html, body { margin: 0 } div { height: 100px }</style>") + c.markup);
    main_.frame->view()->SetPrintingViewFlag(c.backgrounds);
    ASSERT_EQ(Frame()->BeginPrinting(PrintArea(300, 200), nullptr), 1);
    EXPECT_EQ(PagePixel(0, 10, 50), c.block);
    EXPECT_EQ(PagePixel(0, 10, 150), c.below);
    Frame()->EndPrinting();
  }
  // The screen keeps every background whatever the print asked.
  EXPECT_EQ(ScreenPixel(10, 50), kRed);
}

// The document's page style gives the page's size and margins; what it leaves alone stays.
TEST_F(EnginePagePrintTest, PageStyleGivesSizeAndMargins) {
  struct Case {
    const char* name;
    const char* rule;
    runtime_base::PageSizeAndMargins expected;
  };
  const Case cases[] = {
      {"no page rule", "", {800, 1000, 10, 20, 30, 40}},
      {"explicit size and margin",
       "@page { size: 400px 500px; margin: 12px }",
       {400, 500, 12, 12, 12, 12}},
      {"landscape", "@page { size: landscape }", {1000, 800, 10, 20, 30, 40}},
      {"one margin", "@page { margin-top: 5px }", {800, 1000, 5, 20, 30, 40}},
      {"percentage margin of the width", "@page { margin-left: 10% }", {800, 1000, 10, 20, 30, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Commit(std::string("<style>") + c.rule + "</style><p>text");
    runtime_base::PageSizeAndMargins page{800, 1000, 10, 20, 30, 40};
    Frame()->GetPageSizeAndMargins(0, &page);
    EXPECT_EQ(page.width, c.expected.width);
    EXPECT_EQ(page.height, c.expected.height);
    EXPECT_EQ(page.top, c.expected.top);
    EXPECT_EQ(page.right, c.expected.right);
    EXPECT_EQ(page.bottom, c.expected.bottom);
    EXPECT_EQ(page.left, c.expected.left);
  }
}

}  // namespace
}  // namespace engine
