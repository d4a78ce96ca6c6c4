// Output targets: what a page can be sent to, and the one target of the headless desktop, which
// writes a PDF of blank pages.
//
//   for (const app::OutputTarget& target : app::ListOutputTargets()) ...;   // the one target
//   std::string error;
//   if (!app::WriteBlankPagePdf(path, /*page_count=*/1, &error)) LOG(ERROR) << error;
//
// A stand-in: the real output driver and its targets (the system's printers and their
// rendering of the page) replace it. Until then the only target is the default printer of the
// print stand-in (DefaultPrintSettings, app/api/printing/print_parameters_record.h), and what it
// writes is a small, valid PDF file of blank pages at that printer's page size: nothing of the
// page is drawn. Any thread; no state.

#ifndef APP_API_PRINTING_OUTPUT_TARGETS_H_
#define APP_API_PRINTING_OUTPUT_TARGETS_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "base/path/file_path.h"

namespace app {

struct OutputTarget {
  std::string name;
  std::string display_text;
  // 0: ready.
  uint32_t status = 0;
  bool is_primary = false;
  // Further facts about the target, as texts.
  std::map<std::string, std::string> details;
};

// The keys of an OutputTarget's details that the stand-in fills.
inline constexpr char kOutputFormatDetail[] = "format";
inline constexpr char kOutputPageSizeDetail[] = "pageSize";

// The targets, the primary one first.
std::vector<OutputTarget> ListOutputTargets();

// The most pages one output writes; larger counts are cut to it.
inline constexpr int32_t kMaxBlankPages = 1000;

// A PDF file's bytes: `page_count` blank pages (at least 1, at most kMaxBlankPages) of
// `width` x `height` points, with its cross-reference table and trailer.
std::string MakeBlankPagePdf(int32_t page_count, int32_t width, int32_t height);

// Writes MakeBlankPagePdf at the primary target's page size to `path` (replacing a file there);
// false, with the reason in `error`, when the file cannot be written.
bool WriteBlankPagePdf(const base::FilePath& path, int32_t page_count, std::string* error);

}  // namespace app

#endif  // APP_API_PRINTING_OUTPUT_TARGETS_H_
