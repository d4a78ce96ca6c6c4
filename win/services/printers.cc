/*
 * Keeps the printers and print jobs in one process-wide state behind a single mutex. A job is
 * added as printing, takes pages while it stays so, and is then marked finished or aborted, after
 * which it accepts no more changes. Queries hand out copies, so callers hold nothing that points
 * into the guarded vectors.
 */
#include "win/services/printers.h"

#include <mutex>
#include <set>
#include <utility>

namespace win {
namespace {

struct PrinterState {
  std::mutex lock;
  std::vector<PrinterDescription> printers = {
      PrinterDescription{kHeadlessPrinterName, true, 72, 595, 842, true}};
  std::vector<PrintJob> jobs;
  std::int32_t last_job = 0;
};

PrinterState& State() {
  // Never deleted, so calls made during static destruction still find a live mutex.
  static PrinterState* const state = new PrinterState;  // lives for the process
  return *state;
}

// Lock held. The pointer leads into the jobs vector, so it is good only until the lock is released
// or a job is added.
PrintJob* FindPrinting(PrinterState& state, std::int32_t id) {
  for (PrintJob& job : state.jobs) {
    if (job.id == id) return job.state == PrintJobState::kPrinting ? &job : nullptr;
  }
  return nullptr;
}

// Only a printing job can end, so a second end or abort returns false and the first outcome
// stands.
bool EndJob(std::int32_t id, PrintJobState end) {
  PrinterState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  PrintJob* job = FindPrinting(state, id);
  if (job == nullptr) return false;
  job->state = end;
  return true;
}

}  // namespace

bool IsValidPrinterSet(const std::vector<PrinterDescription>& printers) {
  std::set<std::u16string> names;
  for (const PrinterDescription& printer : printers) {
    // The insert comes last and fails on a name already seen, which is how duplicates are caught.
    // An empty set passes.
    if (printer.name.empty() || printer.dpi <= 0 || printer.paper_width <= 0 ||
        printer.paper_height <= 0 || !names.insert(printer.name).second) {
      return false;
    }
  }
  return true;
}

bool SetPrinters(std::vector<PrinterDescription> printers) {
  if (!IsValidPrinterSet(printers)) return false;
  size_t chosen = 0;
  for (size_t i = 0; i < printers.size(); ++i) {
    if (printers[i].is_default) {
      chosen = i;
      break;
    }
  }
  // Flags are settled before the swap because `chosen` is an index into the order as given. With
  // A, B, C where B and C are marked, chosen is 1, C loses its mark and the order becomes B, A, C.
  for (size_t i = 0; i < printers.size(); ++i) printers[i].is_default = i == chosen;
  if (chosen != 0) std::swap(printers[0], printers[chosen]);
  PrinterState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.printers = std::move(printers);
  return true;
}

std::vector<PrinterDescription> GetPrinters() {
  PrinterState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.printers;
}

bool FindPrinter(const std::u16string& name, PrinterDescription* out) {
  PrinterState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  for (const PrinterDescription& printer : state.printers) {
    if (printer.name != name) continue;
    *out = printer;
    return true;
  }
  return false;
}

bool GetDefaultPrinter(PrinterDescription* out) {
  PrinterState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // SetPrinters puts the default at the front, so no search is needed.
  if (state.printers.empty()) return false;
  *out = state.printers.front();
  return true;
}

std::int32_t StartPrintJob(const std::u16string& printer, const std::u16string& document_name,
                           const std::string& settings) {
  PrinterDescription found;
  // FindPrinter takes the same non-recursive mutex, so it has to return before this function
  // locks.
  if (!FindPrinter(printer, &found)) return 0;
  PrinterState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  PrintJob job;
  job.id = ++state.last_job;
  job.printer = printer;
  job.document_name = document_name;
  job.settings = settings;
  state.jobs.push_back(std::move(job));
  return state.last_job;
}

bool AddPrintJobPage(std::int32_t id, PrintedSheet sheet) {
  // The signs are checked first, since a negative size would turn huge as size_t; multiplying as
  // size_t avoids int overflow.
  if (sheet.width <= 0 || sheet.height <= 0 ||
      sheet.pixels.size() != static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height)) {
    return false;
  }
  PrinterState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  PrintJob* job = FindPrinting(state, id);
  if (job == nullptr) return false;
  job->pages.push_back(std::move(sheet));
  return true;
}

bool EndPrintJob(std::int32_t id) { return EndJob(id, PrintJobState::kFinished); }
bool AbortPrintJob(std::int32_t id) { return EndJob(id, PrintJobState::kAborted); }

std::vector<PrintJob> GetPrintJobs() {
  PrinterState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.jobs;
}

void ClearPrintJobsForTesting() {
  PrinterState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // last_job is left as it is, so ids go on rising after a clear.
  state.jobs.clear();
}

}  // namespace win
