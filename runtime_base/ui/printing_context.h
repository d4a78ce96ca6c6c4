// The printing library: the settings a printer prints with (PrintSettingsRecord and its settings
// dictionary keys), a printing context that obtains settings and prints pages on one printer of
// the desktop (PrintingContext), a document being printed with its pages (PrintedDocument,
// PrintedPage), and the cursor over the pages a run prints (PrintPageCursor).
//
//   runtime_base::PrintingContext context(&delegate);
//   if (context.UseDefaultSettings() != runtime_base::kPrintingOk) return;
//   auto document = base::MakeRefCounted<runtime_base::PrintedDocument>(u"Report",
//                                                                      context.settings());
//   document->SetPageCount(2);
//   document->SetPage(0, std::move(metafile));           // a win::EnhancedMetafile per page
//   context.NewDocument(u"Report");
//   context.NewPage();
//   document->RenderPage(*document->GetPage(0), context.drawing_context());
//   context.PageDone();
//   context.DocumentDone();                               // the job is on the printer
//
// Printers are the headless desktop's (win/services/printers.h). Asking the user goes to the desktop's
// dialog responder as a print dialog (win/dialogs/dialog_responder.h): an answer's first path names the
// printer chosen (none: the default), and a cancel or no answer is the user's cancel. Results are
// kPrintingOk, kPrintingCancelled or kPrintingFailed. A sheet is the paper at the printer's dots
// per inch; its pixels go to the printer at PageDone.
//
// Threads: a context is used by one thread at a time (the print worker's and, for settings, the
// UI thread, never at once); a document may be shared across threads, one lock guarding it.

#ifndef RUNTIME_BASE_UI_PRINTING_CONTEXT_H_
#define RUNTIME_BASE_UI_PRINTING_CONTEXT_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/values/value_dictionary.h"
#include "win/services/enhanced_metafile.h"
#include "win/desktop/gdi.h"
#include "win/desktop/window.h"

namespace runtime_base {

inline constexpr int32_t kPrintingOk = 0;
inline constexpr int32_t kPrintingCancelled = 1;
inline constexpr int32_t kPrintingFailed = 2;

// The margin type whose margins the settings give themselves.
inline constexpr int32_t kCustomMarginType = 3;

// The keys of the settings dictionary (the print worker writes it, UpdatePrinterSettings reads
// it).
namespace print_keys {
inline constexpr char kSelectionOnly[] = "selectionOnly";
inline constexpr char kTitle[] = "title";
inline constexpr char kUrl[] = "url";
inline constexpr char kCollate[] = "collate";
inline constexpr char kColor[] = "color";
inline constexpr char kMarginType[] = "marginType";
inline constexpr char kMargins[] = "marginsCustom";
inline constexpr char kMarginTop[] = "marginTop";
inline constexpr char kMarginBottom[] = "marginBottom";
inline constexpr char kMarginLeft[] = "marginLeft";
inline constexpr char kMarginRight[] = "marginRight";
inline constexpr char kPreviewModifiable[] = "previewModifiable";
inline constexpr char kPageRanges[] = "pageRange";
inline constexpr char kRangeFrom[] = "from";
inline constexpr char kRangeTo[] = "to";
inline constexpr char kLandscape[] = "landscape";
inline constexpr char kPagesPerSheet[] = "pagesPerSheet";
inline constexpr char kCopies[] = "copies";
inline constexpr char kDuplex[] = "duplexMode";
inline constexpr char kBackgrounds[] = "shouldPrintBackgrounds";
inline constexpr char kDeviceName[] = "deviceName";
inline constexpr char kScaleFactor[] = "scaleFactor";
inline constexpr char kRasterizePdf[] = "rasterizePdf";    // 12 characters
inline constexpr char kDpi[] = "dpi";                      // 3 characters
inline constexpr char kDpiHorizontal[] = "dpiHorizontal";  // 13 characters
inline constexpr char kDpiVertical[] = "dpiVertical";      // 11 characters
inline constexpr char kHeaderFooter[] = "headerFooterEnabled";
inline constexpr char kPrintToPdf[] = "printToPDF";
inline constexpr char kWithCloud[] = "printWithCloudPrint";
inline constexpr char kWithPrivet[] = "printWithPrivet";
inline constexpr char kWithExtension[] = "printWithExtension";
}  // namespace print_keys

// Zero-based, both ends included.
struct PrintPageRange {
  int32_t from = 0;
  int32_t to = 0;
  friend bool operator==(const PrintPageRange&, const PrintPageRange&) = default;
};

// Sizes in points (1/72 inch).
struct PrintSettingsRecord {
  bool selection_only = false;
  std::u16string title;
  std::u16string url;
  bool collate = true;
  bool color = true;
  int32_t margin_type = 0;
  // header, footer, left, right, top, bottom
  int32_t margins[6] = {0, 0, 36, 36, 36, 36};
  std::vector<PrintPageRange> ranges;
  bool landscape = false;
  int32_t copies = 1;
  int32_t duplex = 0;
  bool backgrounds = false;
  std::u16string device_name;
  int32_t dpi_horizontal = 72;
  int32_t dpi_vertical = 72;
  int32_t paper_width = 595;
  int32_t paper_height = 842;
  bool modifiable = false;
  friend bool operator==(const PrintSettingsRecord&, const PrintSettingsRecord&) = default;
};

class PrintedPage final : public base::RefCountedObject {
 public:
  PrintedPage(int32_t page_number, win::EnhancedMetafile metafile)
      : page_number_(page_number), metafile_(std::move(metafile)) {}

  int32_t page_number() const { return page_number_; }
  const win::EnhancedMetafile& metafile() const { return metafile_; }

 private:
  ~PrintedPage() override = default;

  const int32_t page_number_;
  const win::EnhancedMetafile metafile_;
};

class PrintedDocument final : public base::RefCountedObject {
 public:
  PrintedDocument(std::u16string name, PrintSettingsRecord settings);

  const std::u16string& name() const { return name_; }
  const PrintSettingsRecord& settings() const { return settings_; }
  // 0 while the count is not known yet.
  int32_t page_count();
  void SetPageCount(int32_t count);
  // Keeps page `index` (zero-based); false for an index outside a known count.
  bool SetPage(int32_t index, win::EnhancedMetafile metafile);
  // The page, or null while it has not arrived.
  base::RefPtr<PrintedPage> GetPage(int32_t index);
  // Plays the page onto the whole sheet of `dc`; false when it could not.
  bool RenderPage(const PrintedPage& page, win::HDC dc);

 private:
  ~PrintedDocument() override = default;

  const std::u16string name_;
  const PrintSettingsRecord settings_;
  std::mutex lock_;
  int32_t page_count_ = 0;
  std::map<int32_t, base::RefPtr<PrintedPage>> pages_;
};

// The pages a run prints, in order: the ranges' pages below the count, each once, or every page
// when there are no ranges.
class PrintPageCursor {
 public:
  PrintPageCursor(const std::vector<PrintPageRange>& ranges, int32_t count);
  // The current page, or -1 past the last.
  int32_t current() const { return index_ < pages_.size() ? pages_[index_] : -1; }
  void Advance() { ++index_; }
  bool done() const { return index_ >= pages_.size(); }
  size_t total() const { return pages_.size(); }

 private:
  std::vector<int32_t> pages_;
  size_t index_ = 0;
};

class PrintingContext {
 public:
  // What the context asks about the page it prints for.
  class Delegate {
   public:
    // The window a print dialog would belong to; null when the page is gone.
    virtual win::HWND GetParentWindow() = 0;
    virtual std::string GetApplicationLocale() = 0;

   protected:
    virtual ~Delegate() = default;
  };

  // `delegate` must outlive the context.
  explicit PrintingContext(Delegate* delegate);
  PrintingContext(const PrintingContext&) = delete;
  PrintingContext& operator=(const PrintingContext&) = delete;
  ~PrintingContext();

  // Asks the desktop's print dialog; `done` runs with the result before this returns.
  void AskUserForSettings(int32_t max_pages, bool has_selection, bool is_scripted,
                          base::Callback<void(int32_t)> done);
  // The default printer's settings.
  int32_t UseDefaultSettings();
  // Applies a settings dictionary (print_keys); a device name no printer has fails, leaving the
  // settings as they were.
  int32_t UpdatePrinterSettings(const base::ValueDictionary& settings);
  void SetMarginType(int32_t type) { settings_.margin_type = type; }
  void SetIsModifiable(bool modifiable) { settings_.modifiable = modifiable; }
  // Whether the pages print with their backgrounds, as the page was asked to draw them.
  void SetPrintBackgrounds(bool backgrounds) { settings_.backgrounds = backgrounds; }
  const PrintSettingsRecord& settings() const { return settings_; }

  // A job on the settings' printer; fails when there is none or a job is open.
  int32_t NewDocument(const std::u16string& name);
  // A fresh white sheet as the drawing context; fails outside a document or within a page.
  int32_t NewPage();
  // The sheet goes to the printer.
  int32_t PageDone();
  int32_t DocumentDone();
  // Aborts the open job, if any; the sheet is dropped.
  void Cancel();
  // The sheet's context, null outside a page.
  win::HDC drawing_context() const { return sheet_dc_; }

 private:
  int32_t UsePrinter(const std::u16string& name);
  void ReleaseSheet();

  Delegate* const delegate_;
  PrintSettingsRecord settings_;
  int32_t job_ = 0;
  win::HDC sheet_dc_ = nullptr;
  win::HBITMAP sheet_ = nullptr;
  win::HGDIOBJ previous_bitmap_ = nullptr;
  void* sheet_bits_ = nullptr;
  int sheet_width_ = 0;
  int sheet_height_ = 0;
};

// Adds the desktop's print jobs to its dump: the section "printJobs", one entry per job in the
// order they started ({"id", "printer", "document", "settings", "state": "printing" | "finished"
// | "aborted", "pages": [{"size": [w, h], "png": "print-J-P.png"}]}), and a picture per printed
// page, J the job's id and P the page's place from 1. At start-up.
void InstallPrintJobRecords();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_PRINTING_CONTEXT_H_
