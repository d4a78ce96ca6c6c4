#include "app/api/printing/output_targets.h"

#include <stdio.h>

#include <algorithm>

#include "app/api/printing/print_parameters_record.h"
#include "base/files/atomic_file_write.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

std::string PageSizeText(int32_t width, int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// One cross-reference entry: exactly 20 bytes.
std::string CrossReferenceEntry(size_t offset) {
  char entry[21];
  snprintf(entry, sizeof(entry), "%010zu 00000 n \n", offset);
  return entry;
}

}  // namespace

std::vector<OutputTarget> ListOutputTargets() {
  const PrintWorkerSettings settings = DefaultPrintSettings();
  OutputTarget target;
  target.name = base::ConvertWideToUtf8(settings.printer_name);
  target.display_text = target.name;
  target.status = 0;
  target.is_primary = true;
  target.details = {
      {kOutputFormatDetail, "pdf"},
      {kOutputPageSizeDetail,
       PageSizeText(settings.parameters.page_size.width, settings.parameters.page_size.height)},
  };
  return {target};
}

std::string MakeBlankPagePdf(int32_t page_count, int32_t width, int32_t height) {
  page_count = std::clamp(page_count, 1, kMaxBlankPages);
  // Objects: 1 the catalog, 2 the page tree, 3 on one per page.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  auto add_object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  add_object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int32_t page = 0; page < page_count; ++page) {
    if (page != 0) kids += ' ';
    kids += std::to_string(3 + page) + " 0 R";
  }
  add_object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count) + " >>");
  const std::string media_box =
      "[0 0 " + std::to_string(width) + " " + std::to_string(height) + "]";
  for (int32_t page = 0; page < page_count; ++page) {
    add_object("<< /Type /Page /Parent 2 0 R /MediaBox " + media_box + " /Resources << >> >>");
  }
  const size_t cross_reference = pdf.size();
  const std::string size = std::to_string(offsets.size() + 1);
  pdf += "xref\n0 " + size + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) pdf += CrossReferenceEntry(offset);
  pdf += "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(cross_reference) + "\n%%EOF\n";
  return pdf;
}

bool WriteBlankPagePdf(const base::FilePath& path, int32_t page_count, std::string* error) {
  const PrintWorkerSettings settings = DefaultPrintSettings();
  const std::string pdf = MakeBlankPagePdf(page_count, settings.parameters.page_size.width,
                                           settings.parameters.page_size.height);
  if (base::WriteFileAtomically(path, pdf)) return true;
  *error = "The output could not be written to " + path.ToUtf8Text() + ".";
  return false;
}

}  // namespace app
