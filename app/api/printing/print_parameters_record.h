// PrintParametersRecord: the page-print parameters that print requests answer with, in the
// order the print host messages carry them; and PrintSettings, what a print worker reports.
//
//   app::PrintSettings settings = app::DefaultPrintSettings();
//   app::PrintParametersRecord record = settings.parameters;
//   record.document_cookie = request->document_cookie();
//
// Plain values; any thread.

#ifndef APP_API_PRINTING_PRINT_PARAMETERS_RECORD_H_
#define APP_API_PRINTING_PRINT_PARAMETERS_RECORD_H_

#include <stdint.h>

#include <string>

namespace app {

struct PrintSize {
  int32_t width = 0;
  int32_t height = 0;

  friend bool operator==(const PrintSize&, const PrintSize&) = default;
};

struct PrintRectangle {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  friend bool operator==(const PrintRectangle&, const PrintRectangle&) = default;
};

// The factor a record has before settings fill it.
inline constexpr double kDefaultPrintScaleFactor = 1.0;

struct PrintParametersRecord {
  PrintSize page_size;
  PrintSize content_size;
  PrintRectangle printable_area;
  int32_t margin_top = 0;
  int32_t margin_left = 0;
  double resolution = 0;
  double scale_factor = kDefaultPrintScaleFactor;
  int32_t document_cookie = 0;
  bool selection_only = false;
  bool supports_alpha_blend = false;
  int32_t preview_id = -1;
  int32_t preview_request_id = 0;
  bool is_first_request = false;
  int32_t print_scaling_option = 2;
  bool print_to_pdf = false;
  bool display_header_footer = false;
  std::u16string title;
  std::u16string url;
  bool should_print_backgrounds = false;

  friend bool operator==(const PrintParametersRecord&, const PrintParametersRecord&) = default;
};

// What a print worker reports for a settings request.
struct PrintSettings {
  PrintParametersRecord parameters;
  std::u16string printer_name;

  friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

// The default printer's settings: A4 at 72 dots per inch with half-inch margins.
PrintSettings DefaultPrintSettings();

}  // namespace app

#endif  // APP_API_PRINTING_PRINT_PARAMETERS_RECORD_H_
