/*
 * Carries out printing as recorded jobs: it gathers settings, paints sheets in memory and hands
 * their pixels to the job. Settings come from the print dialog, the default printer or a
 * dictionary, and must name a printer before a job starts. A job then runs NewDocument, NewPage
 * and PageDone for each sheet, and DocumentDone; Cancel can end it at any point. A non-zero job_
 * marks an open job and a non-null sheet_dc_ an open sheet, and the methods check these to keep
 * the order. PrintedDocument keeps the pages to draw behind a lock, and the desktop dump reports
 * the jobs and their sheets.
 */
#include "runtime_base/ui/printing_context.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "base/text/utf_conversion.h"
#include "base/values/value_list.h"
#include "runtime_base/ui/desktop_dump.h"
#include "win/dialogs/dialog_responder.h"
#include "win/services/printers.h"

namespace runtime_base {

namespace {

// Pages count from 0 in the code and from 1 in the name: job 3, page 0 gives print-3-1.png. The
// record and the pictures both use this, so the names listed always match the files.
std::string PageFileName(int32_t job, size_t page) {
  return "print-" + std::to_string(job) + "-" + std::to_string(page + 1) + ".png";
}

// The return after the switch covers a value outside the enumerators.
const char* JobStateName(win::PrintJobState state) {
  switch (state) {
    case win::PrintJobState::kPrinting:
      return "printing";
    case win::PrintJobState::kFinished:
      return "finished";
    case win::PrintJobState::kAborted:
      return "aborted";
  }
  return "printing";
}

// Lists each page by size and file name only; the pixels travel separately through
// PrintJobPictures.
std::unique_ptr<base::Value> PrintJobsRecord() {
  auto list = std::make_unique<base::ValueList>();
  for (const win::PrintJob& job : win::GetPrintJobs()) {
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreIntegerForKey("id", job.id);
    entry->StoreStringForKey("printer", base::ConvertWideToUtf8(job.printer));
    entry->StoreStringForKey("document", base::ConvertWideToUtf8(job.document_name));
    entry->StoreStringForKey("settings", job.settings);
    entry->StoreStringForKey("state", JobStateName(job.state));
    auto pages = std::make_unique<base::ValueList>();
    for (size_t i = 0; i < job.pages.size(); ++i) {
      auto page = std::make_unique<base::ValueDictionary>();
      auto size = std::make_unique<base::ValueList>();
      size->AddInteger(job.pages[i].width);
      size->AddInteger(job.pages[i].height);
      page->StoreForKey("size", std::move(size));
      page->StoreStringForKey("png", PageFileName(job.id, i));
      pages->AddLast(std::move(page));
    }
    entry->StoreForKey("pages", std::move(pages));
    list->AddLast(std::move(entry));
  }
  return list;
}

// Names each sheet just as PrintJobsRecord does, so both must walk the same jobs and page indexes.
std::vector<DesktopDumpPicture> PrintJobPictures() {
  std::vector<DesktopDumpPicture> pictures;
  for (const win::PrintJob& job : win::GetPrintJobs()) {
    for (size_t i = 0; i < job.pages.size(); ++i) {
      DesktopDumpPicture picture;
      picture.name = PageFileName(job.id, i);
      picture.image.width = job.pages[i].width;
      picture.image.height = job.pages[i].height;
      picture.image.pixels = job.pages[i].pixels;
      pictures.push_back(std::move(picture));
    }
  }
  return pictures;
}

// Rounds up so that a partly covered pixel still belongs to the sheet: 595 points at 300 dpi is
// 2479.17 pixels and gives 2480, while 612 points gives exactly 2550. The product is taken in 64
// bits to avoid overflow.
int32_t SheetPixels(int32_t points, int32_t dpi) {
  return static_cast<int32_t>((static_cast<int64_t>(points) * dpi + 71) / 72);
}

}  // namespace

PrintedDocument::PrintedDocument(std::u16string name, PrintSettingsRecord settings)
    : name_(std::move(name)), settings_(std::move(settings)) {}

int32_t PrintedDocument::page_count() {
  std::lock_guard<std::mutex> hold(lock_);
  return page_count_;
}

// A count of 0 puts no upper limit on SetPage's index, and negative counts become 0. Pages already
// stored are kept even when the new count is lower.
void PrintedDocument::SetPageCount(int32_t count) {
  std::lock_guard<std::mutex> hold(lock_);
  page_count_ = std::max(count, 0);
}

// With a known count of 5, indexes 0 to 4 are taken; with a count of 0, any index from 0 up.
// Setting an index again replaces its page.
bool PrintedDocument::SetPage(int32_t index, win::EnhancedMetafile metafile) {
  std::lock_guard<std::mutex> hold(lock_);
  if (index < 0 || (page_count_ > 0 && index >= page_count_)) return false;
  pages_[index] = base::MakeRefCounted<PrintedPage>(index, std::move(metafile));
  return true;
}

// The caller gets its own reference, so the page stays alive after the lock is released even if
// SetPage replaces it.
base::RefPtr<PrintedPage> PrintedDocument::GetPage(int32_t index) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = pages_.find(index);
  if (found == pages_.end()) return nullptr;
  return found->second;
}

// The page is stretched over the whole bitmap selected into `dc`, so that bitmap alone decides the
// printed size. It works only on its arguments and needs no lock.
bool PrintedDocument::RenderPage(const PrintedPage& page, win::HDC dc) {
  win::BITMAP bitmap = {};
  win::HGDIOBJ selected = win::GetCurrentObject(dc, win::kObjBitmap);
  // GetObjectW returns the number of bytes it filled in, so any other size means there is no
  // usable bitmap.
  if (selected == nullptr || win::GetObjectW(selected, sizeof(bitmap), &bitmap) != sizeof(bitmap)) {
    return false;
  }
  return page.metafile().Play(dc, {0, 0, bitmap.bmWidth, bitmap.bmHeight});
}

// No ranges means every page. Otherwise pages follow the order of the ranges, each page once and
// cut off at `count`: ranges 2-4 and 0-2 with a count of 4 give 2, 3, 0, 1.
PrintPageCursor::PrintPageCursor(const std::vector<PrintPageRange>& ranges, int32_t count) {
  if (ranges.empty()) {
    for (int32_t page = 0; page < count; ++page) pages_.push_back(page);
    return;
  }
  std::set<int32_t> seen;
  for (const PrintPageRange& range : ranges) {
    for (int32_t page = std::max(range.from, 0); page <= range.to && page < count; ++page) {
      if (seen.insert(page).second) pages_.push_back(page);
    }
  }
}

PrintingContext::PrintingContext(Delegate* delegate) : delegate_(delegate) {}

// A job still open is aborted; after DocumentDone there is nothing left to cancel.
PrintingContext::~PrintingContext() { Cancel(); }

// An empty name asks for the default printer. The settings are written only after a printer is
// found, so a failure leaves them as they were.
int32_t PrintingContext::UsePrinter(const std::u16string& name) {
  win::PrinterDescription printer;
  if (name.empty() ? !win::GetDefaultPrinter(&printer) : !win::FindPrinter(name, &printer)) {
    return kPrintingFailed;
  }
  settings_.device_name = printer.name;
  settings_.dpi_horizontal = printer.dpi;
  settings_.dpi_vertical = printer.dpi;
  settings_.paper_width = printer.paper_width;
  settings_.paper_height = printer.paper_height;
  // A printer without colour turns colour off, but one with colour does not turn it on, which
  // leaves an earlier choice standing.
  if (!printer.color) settings_.color = false;
  return kPrintingOk;
}

// `done` runs before this method returns, once on either path, with the result of choosing the
// printer or with a cancellation.
void PrintingContext::AskUserForSettings(int32_t max_pages, bool has_selection, bool is_scripted,
                                         base::Callback<void(int32_t)> done) {
  win::DialogQuestion question{win::DialogKind::kPrint, u"Print", u""};
  question.text = base::WidenAscii(std::to_string(max_pages) + " pages" +
                                   (has_selection ? ", a selection" : "") +
                                   (is_scripted ? ", asked by the page" : ""));
  question.buttons = {u"Print", u"Cancel"};
  std::optional<win::DialogAnswer> answer = win::DialogResponder::Get().Ask(question);
  // Having no answer counts the same as pressing Cancel.
  if (!answer || answer->cancelled) return done.RunOnce(kPrintingCancelled);
  // The chosen printer's name arrives as the answer's first path; without one, UsePrinter falls
  // back to the default printer.
  const std::u16string printer = answer->paths.empty() ? std::u16string() : answer->paths[0];
  done.RunOnce(UsePrinter(printer));
}

int32_t PrintingContext::UseDefaultSettings() { return UsePrinter(std::u16string()); }

// Applies the dictionary over the current settings, all or nothing: each failure puts `before`
// back, so a refused dictionary leaves no partial change.
int32_t PrintingContext::UpdatePrinterSettings(const base::ValueDictionary& dictionary) {
  PrintSettingsRecord before = settings_;
  namespace keys = print_keys;
  std::string text;
  if (dictionary.LookupStringForKey(keys::kDeviceName, &text) &&
      UsePrinter(base::ConvertUtf8ToWide(text)) != kPrintingOk) {
    settings_ = before;
    return kPrintingFailed;
  }
  dictionary.LookupBooleanForKey(keys::kSelectionOnly, &settings_.selection_only);
  if (dictionary.LookupStringForKey(keys::kTitle, &text)) {
    settings_.title = base::ConvertUtf8ToWide(text);
  }
  if (dictionary.LookupStringForKey(keys::kUrl, &text)) {
    settings_.url = base::ConvertUtf8ToWide(text);
  }
  dictionary.LookupBooleanForKey(keys::kCollate, &settings_.collate);
  dictionary.LookupBooleanForKey(keys::kColor, &settings_.color);
  dictionary.LookupIntegerForKey(keys::kMarginType, &settings_.margin_type);
  const base::ValueDictionary* margins;
  // Explicit margins count only with the custom type, which is why the type is read first.
  if (settings_.margin_type == kCustomMarginType &&
      dictionary.LookupDictionaryForKey(keys::kMargins, &margins)) {
    const char* const order[] = {keys::kMarginLeft, keys::kMarginRight, keys::kMarginTop,
                                 keys::kMarginBottom};
    // Left, right, top and bottom go into slots 2 to 5. A value that is missing, not finite,
    // negative or above 1e6 leaves its slot as it was, and the upper limit also keeps the cast
    // within range. Fractions are cut off, so 36.9 becomes 36.
    for (int i = 0; i < 4; ++i) {
      double value = 0;
      if (margins->LookupDoubleForKey(order[i], &value) && std::isfinite(value) && value >= 0 &&
          value <= 1e6) {
        settings_.margins[2 + i] = static_cast<int32_t>(value);
      }
    }
  }
  const base::ValueList* ranges;
  if (dictionary.LookupListForKey(keys::kPageRanges, &ranges)) {
    // A list replaces the earlier ranges rather than adding to them. An empty list therefore
    // leaves none, which PrintPageCursor reads as every page.
    settings_.ranges.clear();
    for (size_t i = 0; i < ranges->size(); ++i) {
      const base::ValueDictionary* range;
      int32_t from = 0, to = 0;
      // Ranges arrive counted from 1 with both ends included and are stored counted from 0: 2 to 4
      // becomes 1 to 3. One bad entry refuses the whole dictionary.
      if (!ranges->LookupDictionaryAt(i, &range) ||
          !range->LookupIntegerForKey(keys::kRangeFrom, &from) ||
          !range->LookupIntegerForKey(keys::kRangeTo, &to) || from < 1 || to < from) {
        settings_ = before;
        return kPrintingFailed;
      }
      settings_.ranges.push_back({from - 1, to - 1});
    }
  }
  dictionary.LookupBooleanForKey(keys::kLandscape, &settings_.landscape);
  // Starts from the current number and is stored only after the check, so settings_.copies never
  // takes a value below 1 from here.
  int32_t copies = settings_.copies;
  if (dictionary.LookupIntegerForKey(keys::kCopies, &copies)) {
    if (copies < 1) {
      settings_ = before;
      return kPrintingFailed;
    }
    settings_.copies = copies;
  }
  dictionary.LookupIntegerForKey(keys::kDuplex, &settings_.duplex);
  dictionary.LookupBooleanForKey(keys::kBackgrounds, &settings_.backgrounds);
  return kPrintingOk;
}

// One context runs one job at a time. If the start fails, job_ stays 0 and the call can be tried
// again.
int32_t PrintingContext::NewDocument(const std::u16string& name) {
  if (job_ != 0) return kPrintingFailed;
  // This text goes with the job as its settings and appears unchanged in the dump.
  const std::string settings = "copies=" + std::to_string(settings_.copies) +
                               " color=" + (settings_.color ? "1" : "0") +
                               " landscape=" + (settings_.landscape ? "1" : "0") +
                               " backgrounds=" + (settings_.backgrounds ? "1" : "0");
  job_ = win::StartPrintJob(settings_.device_name, name, settings);
  return job_ == 0 ? kPrintingFailed : kPrintingOk;
}

int32_t PrintingContext::NewPage() {
  // Needs an open job and no open sheet; a second call before PageDone is refused.
  if (job_ == 0 || sheet_dc_ != nullptr) return kPrintingFailed;
  int32_t width = SheetPixels(settings_.paper_width, settings_.dpi_horizontal);
  int32_t height = SheetPixels(settings_.paper_height, settings_.dpi_vertical);
  // The swap comes after the conversion to pixels, so 2550 by 3300 becomes 3300 by 2550.
  if (settings_.landscape) std::swap(width, height);
  if (width <= 0 || height <= 0 || width > win::kMaxMetafileSide ||
      height > win::kMaxMetafileSide) {
    return kPrintingFailed;
  }
  win::BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so the first row in memory is the top of the page
  // and PageDone can copy the rows as they lie.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  sheet_ =
      win::CreateDIBSection(nullptr, &info, win::kDibRgbColors, &sheet_bits_, win::kNullHandle, 0);
  // Nothing else has been created yet and sheet_dc_ is still null, so no cleanup is needed.
  if (sheet_ == nullptr) return kPrintingFailed;
  sheet_dc_ = win::CreateCompatibleDC(nullptr);
  // The bitmap that was selected before is kept because ReleaseSheet has to put it back.
  previous_bitmap_ = win::SelectObject(sheet_dc_, sheet_);
  sheet_width_ = width;
  sheet_height_ = height;
  // The sheet starts as opaque white paper. Rows of 32-bit pixels have no padding, so width times
  // height covers the whole bitmap.
  std::fill_n(static_cast<uint32_t*>(sheet_bits_), static_cast<size_t>(width) * height,
              0xFFFFFFFFu);
  return kPrintingOk;
}

int32_t PrintingContext::PageDone() {
  if (sheet_dc_ == nullptr) return kPrintingFailed;
  win::PrintedSheet sheet;
  sheet.width = sheet_width_;
  sheet.height = sheet_height_;
  const auto* bits = static_cast<const uint32_t*>(sheet_bits_);
  // The pixels must be copied before ReleaseSheet, which frees the bitmap that `bits` points into.
  sheet.pixels.assign(bits, bits + static_cast<size_t>(sheet_width_) * sheet_height_);
  ReleaseSheet();
  // The sheet is already released here, so even if the job refuses the page, NewPage can be called
  // again.
  return win::AddPrintJobPage(job_, std::move(sheet)) ? kPrintingOk : kPrintingFailed;
}

// An open sheet has to be finished with PageDone first. job_ is cleared even when ending the job
// fails, so a new document can start either way.
int32_t PrintingContext::DocumentDone() {
  if (job_ == 0 || sheet_dc_ != nullptr) return kPrintingFailed;
  const bool ended = win::EndPrintJob(job_);
  job_ = 0;
  return ended ? kPrintingOk : kPrintingFailed;
}

// May be called in any state: without a sheet or a job, the matching step does nothing.
void PrintingContext::Cancel() {
  ReleaseSheet();
  if (job_ != 0) win::AbortPrintJob(job_);
  job_ = 0;
}

// The order matters: a bitmap cannot be deleted while it is selected into a device context, so the
// earlier one is selected back first. Clearing sheet_dc_ marks the sheet as closed for the checks
// in NewPage, PageDone and DocumentDone.
void PrintingContext::ReleaseSheet() {
  if (sheet_dc_ == nullptr) return;
  win::SelectObject(sheet_dc_, previous_bitmap_);
  win::DeleteDC(sheet_dc_);
  win::DeleteObject(sheet_);
  sheet_dc_ = nullptr;
  sheet_ = nullptr;
  sheet_bits_ = nullptr;
}

// Both parts are registered under the same name: the section lists the file names and the pictures
// supply their contents. A dump written before this call has neither.
void InstallPrintJobRecords() {
  RegisterDesktopDumpSection("printJobs", &PrintJobsRecord);
  RegisterDesktopDumpPictures("printJobs", &PrintJobPictures);
}

}  // namespace runtime_base
