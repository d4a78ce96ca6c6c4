#include "app/host/printing/print_page_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime_base/ui/recorded_document.h"
#include "runtime_base/ui/unit_conversion.h"

namespace app {

namespace {

using runtime_base::ConvertUnit;

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();

int32_t DeviceUnits(const PrintSettings& settings) {
  double resolution = settings.resolution;
  if (!(resolution > kInt32Min && resolution < kInt32Max)) return 0;
  return static_cast<int32_t>(resolution);
}

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp(value, kInt32Min, kInt32Max));
}

int32_t NotNegative(int64_t value) { return ClampToInt32(std::max<int64_t>(value, 0)); }

// A double in CSS pixels to whole device units.
int32_t CssToDevice(double value, int32_t device_units) {
  double converted = std::round(ConvertUnit(value, kCssPixelsPerInch, device_units));
  if (!(converted == converted)) return 0;
  if (converted >= kInt32Max) return static_cast<int32_t>(kInt32Max);
  if (converted <= kInt32Min) return static_cast<int32_t>(kInt32Min);
  return static_cast<int32_t>(converted);
}

int32_t Truncate(double value) {
  if (!(value == value)) return 0;
  if (value >= kInt32Max) return static_cast<int32_t>(kInt32Max);
  if (value <= kInt32Min) return static_cast<int32_t>(kInt32Min);
  return static_cast<int32_t>(value);
}

PrintSettings CssPageSettings(runtime_base::EngineFrame* frame, int32_t page_index,
                              const PrintSettings& p) {
  const int32_t d = DeviceUnits(p);
  // The device page in CSS pixels.
  runtime_base::PageSizeAndMargins page;
  page.width = ConvertUnit(static_cast<double>(p.page_size.width), d, kCssPixelsPerInch);
  page.height = ConvertUnit(static_cast<double>(p.page_size.height), d, kCssPixelsPerInch);
  page.top = ConvertUnit(p.top_margin, d, kCssPixelsPerInch);
  page.right =
      ConvertUnit(ClampToInt32(int64_t{p.page_size.width} - p.left_margin - p.content_size.width),
                  d, kCssPixelsPerInch);
  page.bottom =
      ConvertUnit(ClampToInt32(int64_t{p.page_size.height} - p.top_margin - p.content_size.height),
                  d, kCssPixelsPerInch);
  page.left = ConvertUnit(p.left_margin, d, kCssPixelsPerInch);

  // The document may state its own page size and margins for this page.
  if (frame != nullptr) frame->GetPageSizeAndMargins(page_index, &page);

  double content_width = page.width - page.left - page.right;
  double content_height = page.height - page.top - page.bottom;
  if (content_width < 1.0 || content_height < 1.0) {
    if (frame != nullptr) return CssPageSettings(nullptr, page_index, p);
    // Note: degenerate device settings; nothing better than the record itself.
    return p;
  }

  PrintSettings result = p;
  result.page_size.width = std::max(CssToDevice(page.width, d), 0);
  result.page_size.height = std::max(CssToDevice(page.height, d), 0);
  result.content_size.width = std::max(CssToDevice(content_width, d), 0);
  result.content_size.height = std::max(CssToDevice(content_height, d), 0);
  result.top_margin = ConvertUnit(page.top, kCssPixelsPerInch, d);
  result.left_margin = ConvertUnit(page.left, kCssPixelsPerInch, d);
  return result;
}

// The length `length` from `origin`, lowered so that their sum stays within int32.
int32_t FitExtent(int32_t origin, int64_t length) {
  int64_t value = std::max<int64_t>(length, 0);
  if (origin > 0) value = std::min<int64_t>(value, kInt32Max - origin);
  return ClampToInt32(value);
}

}  // namespace

bool IsValidPrintSettings(const PrintSettings& s) {
  return s.content_size.width != 0 && s.content_size.height != 0 && s.page_size.width != 0 &&
         s.page_size.height != 0 && s.printable_area.width != 0 && s.printable_area.height != 0 &&
         s.cookie != 0 && s.resolution != 0 && s.top_margin >= 0 && s.left_margin >= 0 &&
         s.resolution > 1.0;
}

PrintSettings ComputeCssPageSettings(runtime_base::EngineFrame* frame, int32_t page_index,
                                     const PrintSettings& settings) {
  return CssPageSettings(frame, page_index, settings);
}

PrintSettings ComputeSettingsForCss(runtime_base::EngineFrame* frame, int32_t page_index,
                                    const PrintSettings& settings, bool ignore_page_margins,
                                    bool fit_to_page, double* scale_factor) {
  PrintSettings css = ComputeCssPageSettings(frame, page_index, settings);
  PrintSettings device = settings;

  // Turn the device page to the document page's orientation.
  bool device_landscape = device.page_size.height < device.page_size.width;
  bool css_landscape = css.page_size.height < css.page_size.width;
  if (device_landscape != css_landscape) {
    std::swap(device.page_size.width, device.page_size.height);
    device.page_size.width = std::max(device.page_size.width, 0);
    device.page_size.height = std::max(device.page_size.height, 0);
    std::swap(device.content_size.width, device.content_size.height);
    device.content_size.width = std::max(device.content_size.width, 0);
    device.content_size.height = std::max(device.content_size.height, 0);
    int32_t old_width = device.printable_area.width;
    int32_t old_height = device.printable_area.height;
    device.printable_area.width = FitExtent(device.printable_area.x, old_height);
    device.printable_area.height = FitExtent(device.printable_area.y, old_width);
  }
  if (ignore_page_margins && fit_to_page) return device;

  PrintSettings result = css;
  if (ignore_page_margins) {
    result.top_margin = device.top_margin;
    result.left_margin = device.left_margin;
    result.content_size.width = NotNegative(int64_t{device.content_size.width} +
                                            result.page_size.width - device.page_size.width);
    result.content_size.height = NotNegative(int64_t{device.content_size.height} +
                                             result.page_size.height - device.page_size.height);
  }
  if (fit_to_page) {
    double scale = FitSettingsToPage(device, &result);
    if (scale_factor != nullptr) *scale_factor = scale;
  }
  return result;
}

double FitSettingsToPage(const PrintSettings& device, PrintSettings* to_fit) {
  double scale = 1.0;
  if (device.page_size == to_fit->page_size) return scale;

  double content_width = to_fit->content_size.width;
  double content_height = to_fit->content_size.height;
  if (device.page_size.width < to_fit->page_size.width ||
      device.page_size.height < to_fit->page_size.height) {
    scale = std::min(static_cast<double>(device.page_size.width) / to_fit->page_size.width,
                     static_cast<double>(device.page_size.height) / to_fit->page_size.height);
    content_width *= scale;
    content_height *= scale;
  }
  to_fit->top_margin = Truncate((device.page_size.height - to_fit->page_size.height * scale) * 0.5 +
                                to_fit->top_margin * scale);
  to_fit->left_margin = Truncate((device.page_size.width - to_fit->page_size.width * scale) * 0.5 +
                                 to_fit->left_margin * scale);
  to_fit->content_size.width = std::max(Truncate(content_width), 0);
  to_fit->content_size.height = std::max(Truncate(content_height), 0);
  to_fit->page_size = device.page_size;
  return scale;
}

PageLayoutInPoints ComputePageLayoutInPoints(const PrintSettings& s) {
  const int32_t d = DeviceUnits(s);
  auto points = [d](int64_t value) { return ConvertUnit(ClampToInt32(value), d, kPointsPerInch); };
  PageLayoutInPoints layout;
  layout.content_width = points(s.content_size.width);
  layout.content_height = points(s.content_size.height);
  layout.margin_top = points(s.top_margin);
  layout.margin_right = points(int64_t{s.page_size.width} - s.left_margin - s.content_size.width);
  layout.margin_bottom = points(int64_t{s.page_size.height} - s.top_margin - s.content_size.height);
  layout.margin_left = points(s.left_margin);
  return layout;
}

void ComputeEnginePrintParameters(const PrintSettings& s,
                                  runtime_base::EnginePrintParameters* parameters) {
  const int32_t d = DeviceUnits(s);
  auto points = [d](int32_t value) { return ConvertUnit(value, d, kPointsPerInch); };
  parameters->printer_resolution = d;
  parameters->scaling_option = s.scaling_option;
  parameters->content_area.width = points(s.content_size.width);
  parameters->content_area.height = points(s.content_size.height);
  parameters->printable_area.x = points(s.printable_area.x);
  parameters->printable_area.y = points(s.printable_area.y);
  parameters->printable_area.width = points(s.printable_area.width);
  parameters->printable_area.height = points(s.printable_area.height);
  parameters->paper_width = points(s.page_size.width);
  parameters->paper_height = points(s.page_size.height);
}

void RenderPageContent(runtime_base::EngineFrame* frame, int32_t page_number,
                       PrintPoint canvas_origin, PrintPoint content_origin, double scale_factor,
                       runtime_base::DocumentCanvas* canvas) {
  int count = canvas->GetSaveCount();
  canvas->Save();
  float dx =
      static_cast<float>((static_cast<double>(content_origin.x) - canvas_origin.x) / scale_factor);
  float dy =
      static_cast<float>((static_cast<double>(content_origin.y) - canvas_origin.y) / scale_factor);
  canvas->Translate(dx, dy);
  frame->PrintPage(page_number, canvas);
  canvas->RestoreToCount(count);
}

}  // namespace app
