// The printers of our headless desktop and the jobs sent to them.
//
//   std::vector<win::PrinterDescription> printers = win::GetPrinters();   // the default first
//   win::PrinterDescription printer;
//   if (!win::FindPrinter(u"Office", &printer)) ...no such printer
//   int32_t job = win::StartPrintJob(u"Office", u"Report", "{\"copies\":1}");
//   win::AddPrintJobPage(job, page);   // the page's pixels, as the printer printed it
//   win::EndPrintJob(job);
//   for (const win::PrintJob& done : win::GetPrintJobs()) ...
//
// The desktop starts with one printer, kHeadlessPrinterName, the default; SetPrinters replaces
// the set, as a scenario or a test does (exactly one printer of a non-empty set is the default:
// the first one marked so, else the first). Names are unique within a set and compared exactly.
// A job is opened on a printer of the set with a document name and the settings it prints with
// (text, kept as given), gets pages in order and ends finished or aborted; jobs are kept, in the
// order they were started, for the desktop's dump. Job ids start at 1 and are never reused.
//
// Any thread may call; one lock guards the printers and the jobs.

#ifndef WIN_SERVICES_PRINTERS_H_
#define WIN_SERVICES_PRINTERS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace win {

inline constexpr char16_t kHeadlessPrinterName[] = u"Headless Printer";

struct PrinterDescription {
  std::u16string name;
  bool is_default = false;
  // Dots per inch, in both directions.
  int dpi = 72;
  // The paper, in points (1/72 inch).
  int paper_width = 595;
  int paper_height = 842;
  bool color = true;
  friend bool operator==(const PrinterDescription&, const PrinterDescription&) = default;
};

// One printed page: its pixels, rows top down, 0xAARRGGBB.
struct PrintedSheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

enum class PrintJobState { kPrinting, kFinished, kAborted };

struct PrintJob {
  std::int32_t id = 0;
  std::u16string printer;
  std::u16string document_name;
  std::string settings;
  PrintJobState state = PrintJobState::kPrinting;
  std::vector<PrintedSheet> pages;
};

// Replaces the printers (see the header comment); false, changing nothing, for a set with two
// printers of one name, an empty name, or a dpi or paper size that is not positive.
bool SetPrinters(std::vector<PrinterDescription> printers);
// What SetPrinters checks.
bool IsValidPrinterSet(const std::vector<PrinterDescription>& printers);
// The printers, the default first.
std::vector<PrinterDescription> GetPrinters();
// False when the set has no printer of that name.
bool FindPrinter(const std::u16string& name, PrinterDescription* out);
// False when the set is empty.
bool GetDefaultPrinter(PrinterDescription* out);

// A new job on `printer`; 0 when there is no such printer.
std::int32_t StartPrintJob(const std::u16string& printer, const std::u16string& document_name,
                           const std::string& settings);
// False for a job that is not printing, or a sheet whose pixel count is not its width by height.
bool AddPrintJobPage(std::int32_t job, PrintedSheet sheet);
bool EndPrintJob(std::int32_t job);
bool AbortPrintJob(std::int32_t job);
std::vector<PrintJob> GetPrintJobs();
// Forgets every job (tests).
void ClearPrintJobsForTesting();

}  // namespace win

#endif  // WIN_SERVICES_PRINTERS_H_
