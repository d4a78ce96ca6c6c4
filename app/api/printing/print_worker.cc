#include "app/api/printing/print_worker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_list.h"
#include "runtime_base/notifications/host_event_bus.h"
#include "runtime_base/resources/application_locale.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

namespace {

// The worker's posting sites keep fixed line numbers, so traces name each one the same way in
// every build.
#define KILN_PRINT_SITE(line) \
  ::base::CodeLocation(__func__, __FILE__, line, ::base::GetCallerAddress())

std::atomic<PrintWindowLocator::WindowFinder> g_window_finder{nullptr};

namespace keys = runtime_base::print_keys;

int32_t ToWorkerResult(int32_t result) {
  return result == runtime_base::kPrintingOk ? kPrintResultSuccess : kPrintResultCancelled;
}

double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// Runs on the owner's thread: the job event as a notification of the owner.
void NotifyPrintJobEvent(base::RefPtr<PrintWorkerOwner> owner, int32_t kind,
                         base::RefPtr<runtime_base::PrintedDocument> document,
                         base::RefPtr<runtime_base::PrintedPage> page) {
  runtime_base::HostEventDetails details{kind};
  details.record = base::MakeRefCounted<PrintJobEvent>(std::move(document), std::move(page), kind);
  runtime_base::HostEventBus::Get()->Notify(runtime_base::kNotificationPrintJobEvent, owner.get(),
                                            details);
}

}  // namespace

PrintWorkerSettings DefaultPrintSettings() {
  runtime_base::PrintSettingsRecord settings;
  settings.device_name = u"Headless Printer";
  return WorkerSettingsFromRecord(settings);
}

PrintWorkerSettings WorkerSettingsFromRecord(const runtime_base::PrintSettingsRecord& settings) {
  PrintWorkerSettings out;
  PrintParametersRecord& record = out.parameters;
  const int32_t dpi = std::max(settings.dpi_horizontal, 1);
  auto device = [dpi](int64_t points) {
    return static_cast<int32_t>(std::clamp<int64_t>(points * dpi / 72, 0, 1 << 24));
  };
  int32_t width = settings.paper_width, height = settings.paper_height;
  if (settings.landscape) std::swap(width, height);
  // Margins larger than the paper leave an empty content area, never a negative one.
  const int32_t left = std::clamp(settings.margins[2], 0, width);
  const int32_t right = std::clamp(settings.margins[3], 0, width - left);
  const int32_t top = std::clamp(settings.margins[4], 0, height);
  const int32_t bottom = std::clamp(settings.margins[5], 0, height - top);
  record.page_size = {device(width), device(height)};
  record.content_size = {device(width - left - right), device(height - top - bottom)};
  record.printable_area = {device(left), device(top), device(width - left - right),
                           device(height - top - bottom)};
  record.top_margin = device(top);
  record.left_margin = device(left);
  record.resolution = dpi;
  record.selection_only = settings.selection_only;
  record.document_flag = settings.backgrounds;
  out.printer_name = settings.device_name;
  return out;
}

std::unique_ptr<base::ValueDictionary> PrintSettingsToDictionary(
    const runtime_base::PrintSettingsRecord& settings) {
  auto out = std::make_unique<base::ValueDictionary>();
  out->StoreBooleanForKey(keys::kSelectionOnly, settings.selection_only);
  out->StoreStringForKey(keys::kTitle, base::ConvertWideToUtf8(settings.title));
  out->StoreStringForKey(keys::kUrl, base::ConvertWideToUtf8(settings.url));
  out->StoreBooleanForKey(keys::kCollate, settings.collate);
  out->StoreBooleanForKey(keys::kColor, settings.color);
  out->StoreIntegerForKey(keys::kMarginType, settings.margin_type);
  if (settings.margin_type == runtime_base::kCustomMarginType) {
    auto margins = std::make_unique<base::ValueDictionary>();
    // header, footer, left, right, top, bottom: the fifth, sixth, third and fourth.
    margins->StoreDoubleForKey(keys::kMarginTop, FiniteOrZero(settings.margins[4]));
    margins->StoreDoubleForKey(keys::kMarginBottom, FiniteOrZero(settings.margins[5]));
    margins->StoreDoubleForKey(keys::kMarginLeft, FiniteOrZero(settings.margins[2]));
    margins->StoreDoubleForKey(keys::kMarginRight, FiniteOrZero(settings.margins[3]));
    out->StoreForKey(keys::kMargins, std::move(margins));
  }
  out->StoreIntegerForKey(keys::kPreviewModifiable, 1);
  if (!settings.ranges.empty()) {
    auto ranges = std::make_unique<base::ValueList>();
    for (const runtime_base::PrintPageRange& range : settings.ranges) {
      auto entry = std::make_unique<base::ValueDictionary>();
      // Held zero-based, written one-based.
      entry->StoreIntegerForKey(keys::kRangeFrom, range.from + 1);
      entry->StoreIntegerForKey(keys::kRangeTo, range.to + 1);
      ranges->AddLast(std::move(entry));
    }
    out->StoreForKey(keys::kPageRanges, std::move(ranges));
  }
  out->StoreBooleanForKey(keys::kLandscape, settings.landscape);
  out->StoreIntegerForKey(keys::kPagesPerSheet, 1);
  out->StoreIntegerForKey(keys::kCopies, settings.copies);
  out->StoreIntegerForKey(keys::kDuplex, settings.duplex);
  out->StoreBooleanForKey(keys::kBackgrounds, settings.backgrounds);
  out->StoreStringForKey(keys::kDeviceName, base::ConvertWideToUtf8(settings.device_name));
  out->StoreIntegerForKey(keys::kScaleFactor, 100);
  out->StoreBooleanForKey(keys::kRasterizePdf, false);
  out->StoreIntegerForKey(keys::kDpi, std::min(settings.dpi_horizontal, settings.dpi_vertical));
  out->StoreIntegerForKey(keys::kDpiHorizontal, 72);
  out->StoreIntegerForKey(keys::kDpiVertical, 72);
  out->StoreBooleanForKey(keys::kHeaderFooter, false);
  out->StoreBooleanForKey(keys::kPrintToPdf, false);
  out->StoreBooleanForKey(keys::kWithCloud, false);
  out->StoreBooleanForKey(keys::kWithPrivet, false);
  out->StoreBooleanForKey(keys::kWithExtension, false);
  out->StoreIntegerForKey(keys::kPreviewModifiable, 1);
  return out;
}

PrintWorkerOwner::PrintWorkerOwner() : owner_runner_(base::GetCurrentTaskRunner()) {}

PrintWorkerOwner::~PrintWorkerOwner() = default;

bool PrintWorkerOwner::PostToOwner(const base::CodeLocation& location,
                                   base::Callback<void()> task) {
  return owner_runner_ != nullptr && owner_runner_->PostTask(location, std::move(task));
}

void PrintWindowLocator::SetWindowFinder(WindowFinder finder) { g_window_finder.store(finder); }

win::HWND PrintWindowLocator::GetParentWindow() {
  WindowFinder finder = g_window_finder.load();
  return finder == nullptr ? nullptr : finder(process_id_, frame_id_);
}

std::string PrintWindowLocator::GetApplicationLocale() {
  return runtime_base::GetApplicationLocale("");
}

PrintWorker::PrintWorker(int32_t process_id, int32_t routing_id, PrintWorkerOwner* owner)
    : process_id_(process_id),
      routing_id_(routing_id),
      delegate_(process_id, routing_id),
      context_(&delegate_),
      owner_(owner) {}

PrintWorker::~PrintWorker() {
  StopThread();
  weak_links_.Invalidate();
  runner_ = nullptr;
  document_ = nullptr;
}

bool PrintWorker::StartThread() {
  if (runner_ != nullptr) return true;
  if (!thread_.Launch()) return false;
  own_thread_ = true;
  runner_ = thread_.Runner();
  return true;
}

void PrintWorker::StopThread() {
  if (!own_thread_) return;
  thread_.Shutdown();
  own_thread_ = false;
  runner_ = nullptr;
}

void PrintWorker::PostToUi(const base::CodeLocation& location, base::Callback<void()> task) {
  // The task holds the owner, which owns this worker, until it has run.
  base::Callback<void()> held = base::BindOnce(
      [](base::RefPtr<PrintWorkerOwner>, base::Callback<void()> task) { task.RunOnce(); },
      base::RefPtr<PrintWorkerOwner>(owner_), std::move(task));
  if (runtime_base::GetHostThreadRunner(runtime_base::kHostThreadMain) != nullptr) {
    runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, location, std::move(held));
    return;
  }
  // A process (or test) without host threads runs the UI work on the owner's thread.
  owner_->PostToOwner(location, std::move(held));
}

void PrintWorker::RequestSettings(bool ask_user, int32_t expected_pages, bool has_selection,
                                  int32_t margin_type, bool is_scripted, bool is_modifiable,
                                  std::u16string device_name) {
  context_.SetMarginType(margin_type);
  context_.SetIsModifiable(is_modifiable);
  if (ask_user) {
    PostToUi(KILN_PRINT_SITE(244), base::BindOnce(&PrintWorker::SettingsFromDialog, this,
                                                  expected_pages, has_selection, is_scripted));
  } else if (!device_name.empty()) {
    PostToUi(KILN_PRINT_SITE(253),
             base::BindOnce(&PrintWorker::SettingsFromDeviceName, this, std::move(device_name)));
  } else {
    PostToUi(KILN_PRINT_SITE(260), base::BindOnce(&PrintWorker::SettingsFromDefaults, this));
  }
}

void PrintWorker::SettingsFromDialog(int32_t page_count, bool has_selection, bool is_scripted) {
  base::WeakLink<PrintWorker> weak = weak_links_.GetWeakLink();
  base::RefPtr<PrintWorkerOwner> owner(owner_);
  context_.AskUserForSettings(
      page_count, has_selection, is_scripted,
      base::BindOnce(
          [](base::WeakLink<PrintWorker> weak, base::RefPtr<PrintWorkerOwner> owner,
             int32_t result) {
            owner->PostToOwner(KILN_PRINT_SITE(190),
                               base::BindOnce(&PrintWorker::DeliverSettings, weak, result));
          },
          weak, owner));
}

void PrintWorker::SettingsFromDefaults() { DeliverSettings(context_.UseDefaultSettings()); }

void PrintWorker::SettingsFromDeviceName(std::u16string device_name) {
  std::unique_ptr<base::ValueDictionary> settings = PrintSettingsToDictionary(context_.settings());
  settings->StoreStringForKey(keys::kDeviceName, base::ConvertWideToUtf8(device_name));
  ApplySettingsOnUi(std::move(settings));
}

void PrintWorker::ApplySettingsDictionary(std::unique_ptr<base::ValueDictionary> settings) {
  PostToUi(KILN_PRINT_SITE(273),
           base::BindOnce(&PrintWorker::ApplySettingsOnUi, this, std::move(settings)));
}

void PrintWorker::ApplySettingsOnUi(std::unique_ptr<base::ValueDictionary> settings) {
  DeliverSettings(context_.UpdatePrinterSettings(*settings));
}

void PrintWorker::DeliverSettings(int32_t result) {
  owner_->PostToOwner(
      KILN_PRINT_SITE(300),
      base::BindOnce([](base::RefPtr<PrintWorkerOwner> owner, PrintWorkerSettings settings,
                        int32_t result) { owner->OnSettingsDone(std::move(settings), result); },
                     base::RefPtr<PrintWorkerOwner>(owner_),
                     WorkerSettingsFromRecord(context_.settings()), ToWorkerResult(result)));
}

void PrintWorker::SetDocument(base::RefPtr<runtime_base::PrintedDocument> document) {
  if (cursor_.has_value()) return;  // printing: the document stays
  document_ = std::move(document);
}

void PrintWorker::BeginDocument(base::RefPtr<runtime_base::PrintedDocument> document) {
  if (document_ == nullptr || cursor_.has_value() || document.get() != document_.get()) return;
  if (context_.NewDocument(document_->name()) != runtime_base::kPrintingOk) return FailRun();
  PrintAvailablePages();
}

void PrintWorker::PrintAvailablePages() {
  if (document_ == nullptr) return;
  if (!cursor_.has_value()) {
    const int32_t count = document_->page_count();
    if (count == 0) return;  // the count is not known yet: the next call starts
    cursor_.emplace(document_->settings().ranges, count);
    if (cursor_->done()) return FinishDocument();
  }
  while (true) {
    base::RefPtr<runtime_base::PrintedPage> page = document_->GetPage(cursor_->current());
    if (page == nullptr) {
      runner_->PostTaskAfter(
          KILN_PRINT_SITE(400),
          base::BindOnce(&PrintWorker::PrintAvailablePages, weak_links_.GetWeakLink()),
          kPagePollInterval);
      return;
    }
    PrintOnePage(page);
    if (document_ == nullptr) return;  // the page failed the run
    cursor_->Advance();
    if (cursor_->done()) return FinishDocument();
  }
}

void PrintWorker::PrintOnePage(const base::RefPtr<runtime_base::PrintedPage>& page) {
  PostJobEvent(KILN_PRINT_SITE(473), runtime_base::kPrintJobNewPage, page);
  if (context_.NewPage() != runtime_base::kPrintingOk) return FailRun();
  document_->RenderPage(*page, context_.drawing_context());
  if (context_.PageDone() != runtime_base::kPrintingOk) return FailRun();
  PostJobEvent(KILN_PRINT_SITE(499), runtime_base::kPrintJobPageDone, page);
}

void PrintWorker::FinishDocument() {
  if (context_.DocumentDone() != runtime_base::kPrintingOk) return FailRun();
  PostJobEvent(KILN_PRINT_SITE(458), runtime_base::kPrintJobDocumentDone, nullptr);
  document_ = nullptr;
  cursor_.reset();
}

void PrintWorker::FailRun() {
  base::RefPtr<PrintWorkerOwner> hold(owner_);
  PostJobEvent(KILN_PRINT_SITE(511), runtime_base::kPrintJobFailed, nullptr);
  context_.Cancel();
  document_ = nullptr;
  cursor_.reset();
}

void PrintWorker::CancelContext() { context_.Cancel(); }

void PrintWorker::PostJobEvent(const base::CodeLocation& location, int32_t kind,
                               base::RefPtr<runtime_base::PrintedPage> page) {
  owner_->PostToOwner(
      location, base::BindOnce(&NotifyPrintJobEvent, base::RefPtr<PrintWorkerOwner>(owner_), kind,
                               document_, std::move(page)));
}

}  // namespace app
