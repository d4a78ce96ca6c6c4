// PrintParametersRecord: the page-print parameters that print requests answer with, the record
// the print host messages carry (app/messages/host_message_kinds.h, in wire order: sizes, the
// printable area, margins, resolution and scale as doubles, the document cookie, flags, the
// scaling option, title and address); and PrintWorkerSettings, what a print worker reports.
//
//   app::PrintWorkerSettings settings = app::DefaultPrintSettings();
//   app::PrintParametersRecord record = settings.parameters;
//   record.cookie = request->document_cookie();
//
// Plain values; any thread.

#ifndef APP_API_PRINTING_PRINT_PARAMETERS_RECORD_H_
#define APP_API_PRINTING_PRINT_PARAMETERS_RECORD_H_

#include <string>

#include "app/messages/host_message_kinds.h"

namespace app {

using PrintParametersRecord = PrintSettings;

// What a print worker reports for a settings request.
struct PrintWorkerSettings {
  PrintParametersRecord parameters;
  std::u16string printer_name;

  friend bool operator==(const PrintWorkerSettings&, const PrintWorkerSettings&) = default;
};

// The default printer's settings: A4 at 72 dots per inch with half-inch margins.
PrintWorkerSettings DefaultPrintSettings();

}  // namespace app

#endif  // APP_API_PRINTING_PRINT_PARAMETERS_RECORD_H_
