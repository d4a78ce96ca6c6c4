#include "app/api/printing/output_targets.h"

#include "base/text/utf_conversion.h"
#include "win/services/printers.h"

namespace app {

std::vector<OutputTarget> ListOutputTargets() {
  std::vector<OutputTarget> targets;
  for (const win::PrinterDescription& printer : win::GetPrinters()) {
    OutputTarget target;
    target.name = base::ConvertWideToUtf8(printer.name);
    target.display_text = target.name;
    target.is_primary = printer.is_default;
    target.details[kOutputDpiDetail] = std::to_string(printer.dpi);
    target.details[kOutputPaperDetail] =
        std::to_string(printer.paper_width) + "x" + std::to_string(printer.paper_height);
    target.details[kOutputColorDetail] = printer.color ? "true" : "false";
    targets.push_back(std::move(target));
  }
  return targets;
}

bool ResolveOutputTarget(const std::u16string& target, std::u16string* printer) {
  win::PrinterDescription found;
  if (target.empty() ? !win::GetDefaultPrinter(&found) : !win::FindPrinter(target, &found)) {
    return false;
  }
  *printer = found.name;
  return true;
}

}  // namespace app
