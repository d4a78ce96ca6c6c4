#include "app/host/printing/print_page_layout.h"

#include <gtest/gtest.h>

#include "runtime_base/page/text_page.h"
#include "runtime_base/ui/recorded_document.h"
#include "runtime_base/ui/unit_conversion.h"

namespace app {
namespace {

// 96 device units per inch: device units and CSS pixels coincide. A portrait page of 800 x 1000
// with 50-unit margins all round.
PrintSettings CssUnitSettings() {
  PrintSettings s;
  s.page_size = {800, 1000};
  s.content_size = {700, 900};
  s.printable_area = {0, 0, 800, 1000};
  s.top_margin = 50;
  s.left_margin = 50;
  s.resolution = 96;
  s.cookie = 3;
  return s;
}

TEST(PrintPageLayoutTest, ValidityOfSettings) {
  struct Case {
    const char* name;
    void (*change)(PrintSettings*);
    bool valid;
  };
  const Case cases[] = {
      {"as made", [](PrintSettings*) {}, true},
      {"resolution 1.0", [](PrintSettings* s) { s->resolution = 1.0; }, false},
      {"resolution 1.5", [](PrintSettings* s) { s->resolution = 1.5; }, true},
      {"resolution 0", [](PrintSettings* s) { s->resolution = 0; }, false},
      {"top margin -1", [](PrintSettings* s) { s->top_margin = -1; }, false},
      {"left margin -1", [](PrintSettings* s) { s->left_margin = -1; }, false},
      {"no cookie", [](PrintSettings* s) { s->cookie = 0; }, false},
      {"no content width", [](PrintSettings* s) { s->content_size.width = 0; }, false},
      {"no page height", [](PrintSettings* s) { s->page_size.height = 0; }, false},
      {"no printable width", [](PrintSettings* s) { s->printable_area.width = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintSettings s = CssUnitSettings();
    c.change(&s);
    EXPECT_EQ(IsValidPrintSettings(s), c.valid);
  }
}

TEST(PrintPageLayoutTest, ConvertUnitRoundsToTheNearestUnit) {
  EXPECT_EQ(runtime_base::ConvertUnit(600, 300, 72), 144);
  EXPECT_EQ(runtime_base::ConvertUnit(1, 96, 72), 1);    // 0.75
  EXPECT_EQ(runtime_base::ConvertUnit(-1, 96, 72), -1);  // -0.75
  EXPECT_EQ(runtime_base::ConvertUnit(5, 0, 72), 0);
  EXPECT_DOUBLE_EQ(runtime_base::ConvertUnit(600.0, 300, 96), 192.0);
}

TEST(PrintPageLayoutTest, FittingKeepsEqualPagesAndCentresLargerOnes) {
  // Equal page sizes: scale 1, nothing changes even though the content sizes differ.
  PrintSettings device = CssUnitSettings();
  PrintSettings same = device;
  same.content_size = {10, 20};
  same.top_margin = 3;
  PrintSettings before = same;
  EXPECT_EQ(FitSettingsToPage(device, &same), 1.0);
  EXPECT_EQ(same, before);

  // 1000 x 2000 onto 500 x 500: s = min(0.5, 0.25).
  device.page_size = {500, 500};
  PrintSettings large = device;
  large.page_size = {1000, 2000};
  large.content_size = {900, 1900};
  large.top_margin = 40;
  large.left_margin = 60;
  EXPECT_DOUBLE_EQ(FitSettingsToPage(device, &large), 0.25);
  EXPECT_EQ(large.left_margin, static_cast<int32_t>((500 - 250) * 0.5 + 60 * 0.25));  // 140
  EXPECT_EQ(large.top_margin, static_cast<int32_t>((500 - 500) * 0.5 + 40 * 0.25));   // 10
  EXPECT_EQ(large.content_size, (HostSize{225, 475}));
  EXPECT_EQ(large.page_size, (HostSize{500, 500}));
}

TEST(PrintPageLayoutTest, TheDocumentsPageDecidesOrientationAndFallsBackWhenEmpty) {
  runtime_base::TextView* view = runtime_base::TextView::CreateText(nullptr);
  runtime_base::TextFrame* frame = view->CreateTextMainFrame(nullptr);
  PrintSettings device = CssUnitSettings();
  device.printable_area = {5, 6, 790, 990};

  // A landscape page of the document against portrait device settings: the device page and
  // content are turned before anything else (returned as such with both flags on).
  frame->SetPageSizeAndMargins({1100, 850, 20, 20, 20, 20});
  PrintSettings turned = ComputeSettingsForCss(frame, 0, device, true, true, nullptr);
  EXPECT_EQ(turned.page_size, (HostSize{1000, 800}));
  EXPECT_EQ(turned.content_size, (HostSize{900, 700}));
  EXPECT_EQ(turned.printable_area, (HostRect{5, 6, 990, 790}));

  // Without fitting: the document's own page in device units.
  PrintSettings own = ComputeSettingsForCss(frame, 0, device, false, false, nullptr);
  EXPECT_EQ(own.page_size, (HostSize{1100, 850}));
  EXPECT_EQ(own.content_size, (HostSize{1060, 810}));
  EXPECT_EQ(own.top_margin, 20);

  // Fitted: the document page shrinks onto the turned device page.
  double scale = 0;
  PrintSettings fitted = ComputeSettingsForCss(frame, 0, device, false, true, &scale);
  EXPECT_DOUBLE_EQ(scale, 1000.0 / 1100.0);
  EXPECT_EQ(fitted.page_size, (HostSize{1000, 800}));

  // Margins that leave under one CSS pixel of content: the device settings alone decide.
  frame->SetPageSizeAndMargins({800, 1000, 500, 0, 500, 0});
  PrintSettings fallback = ComputeCssPageSettings(frame, 0, device);
  EXPECT_EQ(fallback, ComputeCssPageSettings(nullptr, 0, device));
  EXPECT_EQ(fallback.content_size, (HostSize{700, 900}));
  view->Close();
}

TEST(PrintPageLayoutTest, LayoutInPointsAndEngineParameters) {
  PrintSettings s;
  s.page_size = {1224, 1584};  // 144 units per inch: 8.5 x 11 inches
  s.content_size = {1080, 1440};
  s.printable_area = {12, 24, 1200, 1560};
  s.top_margin = 72;
  s.left_margin = 72;
  s.resolution = 144.9;  // truncated to 144
  s.scaling_option = 1;
  EXPECT_EQ(ComputePageLayoutInPoints(s), (PageLayoutInPoints{540, 720, 36, 36, 36, 36}));

  runtime_base::EnginePrintParameters parameters;
  parameters.content_area.x = 9;
  ComputeEnginePrintParameters(s, &parameters);
  EXPECT_EQ(parameters.printer_resolution, 144);
  EXPECT_EQ(parameters.scaling_option, 1);
  EXPECT_EQ(parameters.content_area, (runtime_base::EngineRect{9, 0, 540, 720}));
  EXPECT_EQ(parameters.printable_area, (runtime_base::EngineRect{6, 12, 600, 780}));
  EXPECT_EQ(parameters.paper_width, 612);
  EXPECT_EQ(parameters.paper_height, 792);
  EXPECT_EQ(parameters.trailing_flag, 1);
}

TEST(PrintPageLayoutTest, RenderingAPageRestoresTheCanvas) {
  runtime_base::TextView* view = runtime_base::TextView::CreateText(nullptr);
  runtime_base::TextFrame* frame = view->CreateTextMainFrame(nullptr);
  frame->SetText("first line\nsecond line");
  int printed = -1;
  frame->SetPrintPageHook([&](int32_t page) { printed = page; });

  runtime_base::RecordedDocument document;
  ASSERT_TRUE(document.Initialize());
  runtime_base::DocumentCanvas* canvas = document.StartPage(612, 792);
  ASSERT_NE(canvas, nullptr);
  canvas->Save();
  int before = canvas->GetSaveCount();
  RenderPageContent(frame, 0, PrintPoint{10, 10}, PrintPoint{46, 46}, 0.5, canvas);
  EXPECT_EQ(canvas->GetSaveCount(), before);
  EXPECT_EQ(printed, 0);
  document.Finish();
  EXPECT_EQ(document.page_count(), 1);
  EXPECT_TRUE(document.data().starts_with("%PDF"));
  EXPECT_NE(document.data().find("/FontFile"), std::string::npos);  // the lines were drawn
  view->Close();
}

}  // namespace
}  // namespace app
