// Print settings checks and page-layout computations: whether a settings record from the main
// side is usable, and the values the engine lays pages out with: the document's own page size
// and margins brought into device units, matching orientation, fitting a larger page onto the
// device page, the layout in points, the engine's parameter record, and drawing one page.
//
//   if (!app::IsValidPrintSettings(settings)) return false;
//   double scale = 1.0;
//   app::PrintSettings page = app::ComputeSettingsForCss(frame, 0, settings,
//                                                        /*ignore_page_margins=*/false,
//                                                        /*fit_to_page=*/true, &scale);
//   app::PageLayoutInPoints layout = app::ComputePageLayoutInPoints(page);
//
// Settings sizes, areas and margins are in device units: units per inch equal to the resolution
// truncated to an integer. CSS pixels are 96 per inch, points 72. Pure functions over their
// arguments, except that a given engine frame is asked for its page size and margins and draws
// onto the canvas; page side's main thread whenever a frame is given.

#ifndef APP_HOST_PRINTING_PRINT_PAGE_LAYOUT_H_
#define APP_HOST_PRINTING_PRINT_PAGE_LAYOUT_H_

#include <stdint.h>

#include "app/messages/host_message_kinds.h"
#include "runtime_base/page/engine_view.h"

namespace runtime_base {
class DocumentCanvas;
}  // namespace runtime_base

namespace app {

inline constexpr int32_t kPointsPerInch = 72;
inline constexpr int32_t kCssPixelsPerInch = 96;

// A page's layout in points (whole numbers).
struct PageLayoutInPoints {
  double content_width = 0;
  double content_height = 0;
  double margin_top = 0;
  double margin_right = 0;
  double margin_bottom = 0;
  double margin_left = 0;
  friend bool operator==(const PageLayoutInPoints&, const PageLayoutInPoints&) = default;
};

// A point on the canvas or in the content, in device units.
struct PrintPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// True when the content, page and printable sizes are all non-zero, the cookie is set, both
// margins are not negative and the resolution is above 1.0.
bool IsValidPrintSettings(const PrintSettings& settings);

// The settings for page `page_index` with the document's own page size and margins (asked of
// `frame` when given) converted to device units. When the document leaves less than one CSS
// pixel of content, the device settings alone decide; when even they do, `settings` is returned
// as it is.
PrintSettings ComputeCssPageSettings(runtime_base::EngineFrame* frame, int32_t page_index,
                                     const PrintSettings& settings);

// The settings a page is laid out with: the device page turned to the document page's
// orientation, then (unless both flags are set) the document's page with the device margins
// when `ignore_page_margins`, fitted onto the device page when `fit_to_page` (its scale stored
// in `*scale_factor` when that is not null).
PrintSettings ComputeSettingsForCss(runtime_base::EngineFrame* frame, int32_t page_index,
                                    const PrintSettings& settings, bool ignore_page_margins,
                                    bool fit_to_page, double* scale_factor);

// Scales and centres `to_fit` onto the page of `device`; the scale (1.0 when the pages have the
// same size, in which case `to_fit` is left unchanged).
double FitSettingsToPage(const PrintSettings& device, PrintSettings* to_fit);

PageLayoutInPoints ComputePageLayoutInPoints(const PrintSettings& settings);

// Fills the engine's record from the settings; the content area's origin is left as it is.
void ComputeEnginePrintParameters(const PrintSettings& settings,
                                  runtime_base::EnginePrintParameters* parameters);

// Draws page `page_number` of `frame` onto `canvas`, moved by the content origin's offset from
// the canvas origin divided by `scale_factor`; the canvas's state is restored afterwards.
void RenderPageContent(runtime_base::EngineFrame* frame, int32_t page_number,
                       PrintPoint canvas_origin, PrintPoint content_origin, double scale_factor,
                       runtime_base::DocumentCanvas* canvas);

}  // namespace app

#endif  // APP_HOST_PRINTING_PRINT_PAGE_LAYOUT_H_
