#include "app/api/printing/print_run.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

namespace {

#define KILN_RUN_SITE(line) \
  ::base::CodeLocation(__func__, __FILE__, line, ::base::GetCallerAddress())

}  // namespace

PrintRun::~PrintRun() {
  quit_on_stop_ = nullptr;
  conversion_.reset();
  document_ = nullptr;
  worker_.reset();
}

void PrintRun::Initialize(PrintRequest* query, PrintPageSource* source, int32_t page_count) {
  page_source_ = source;
  worker_ = query->DetachWorker();
  if (worker_ != nullptr) worker_->SetOwner(this);
  settings_ = query->settings();
  cookie_ = query->document_cookie();
  runtime_base::PrintSettingsRecord record;
  if (worker_ != nullptr) record = worker_->context_settings();
  const std::u16string title =
      page_source_ != nullptr ? page_source_->RenderedDocumentTitle() : std::u16string();
  auto document = base::MakeRefCounted<runtime_base::PrintedDocument>(title, record);
  document->SetPageCount(page_count);
  SetDocument(std::move(document));
  registrar_.Add(this, runtime_base::kNotificationPrintJobEvent, this);
}

void PrintRun::SendJobEvent(int32_t kind) {
  runtime_base::HostEventDetails details{kind};
  details.record = base::MakeRefCounted<PrintJobEvent>(
      kind == runtime_base::kPrintJobFailed ? nullptr : document_, nullptr, kind);
  base::RefPtr<PrintRun> hold(this);
  runtime_base::HostEventBus::Get()->Notify(runtime_base::kNotificationPrintJobEvent, this,
                                            details);
}

void PrintRun::StartPrinting() {
  if (worker_ == nullptr || !worker_->started() || job_pending_) return;
  if (worker_->runner() != nullptr) {
    worker_->runner()->PostTask(
        KILN_RUN_SITE(132),
        base::BindOnce(
            [](base::RefPtr<PrintRun> run, base::RefPtr<runtime_base::PrintedDocument> document) {
              if (run->worker_ != nullptr) run->worker_->BeginDocument(std::move(document));
            },
            base::RefPtr<PrintRun>(this), document_));
  }
  job_pending_ = true;
  SendJobEvent(runtime_base::kPrintJobNewDocument);
}

void PrintRun::Cancel() {
  if (canceling_) return;
  canceling_ = true;
  base::RefPtr<PrintRun> hold(this);
  if (worker_ != nullptr && worker_->runner() != nullptr) worker_->CancelContext();
  SendJobEvent(runtime_base::kPrintJobFailed);
  Stop();
  canceling_ = false;
}

void PrintRun::Stop() {
  if (quit_on_stop_) {
    base::Callback<void()> quit = std::move(quit_on_stop_);
    quit_on_stop_ = nullptr;
    quit.RunOnce();
  }
  base::RefPtr<PrintRun> hold(this);
  if (worker_ != nullptr && worker_->IsThreadRunning()) return ShutDownWorker();
  job_pending_ = false;
  SetDocument(nullptr);
}

void PrintRun::ShutDownWorker() {
  if (worker_ == nullptr) return;
  worker_->RequestThreadStop();
  if (worker_->IsThreadRunning()) {
    base::GetCurrentTaskRunner()->PostTaskAfter(
        KILN_RUN_SITE(442),
        base::BindOnce([](base::RefPtr<PrintRun> run) { run->ShutDownWorker(); },
                       base::RefPtr<PrintRun>(this)),
        kWorkerStopPollInterval);
    return;
  }
  // The thread has left its loop: joining it does not wait.
  worker_->StopThread();
  job_pending_ = false;
  registrar_.RemoveAll();
  SetDocument(nullptr);
}

void PrintRun::SetDocument(base::RefPtr<runtime_base::PrintedDocument> document) {
  if (document.get() == document_.get()) return;
  document_ = std::move(document);
  if (worker_ != nullptr && worker_->runner() != nullptr) {
    worker_->runner()->PostTask(
        KILN_RUN_SITE(355),
        base::BindOnce(
            [](base::RefPtr<PrintRun> run, base::RefPtr<runtime_base::PrintedDocument> document) {
              if (run->worker_ != nullptr) run->worker_->SetDocument(std::move(document));
            },
            base::RefPtr<PrintRun>(this), document_));
  }
}

void PrintRun::Observe(int32_t kind, base::RefCountedObject* source,
                       const runtime_base::HostEventDetails& details) {
  switch (details.code) {
    case runtime_base::kPrintJobPageDone:
      if (conversion_ == nullptr) return;
      conversion_->pages_in_progress -= 1;
      conversion_->RequestMorePages(weak_links_.GetWeakLink());
      if (conversion_->pages_in_progress == 0 &&
          conversion_->next_page >= conversion_->page_count) {
        conversion_->converter.reset();
      }
      return;
    case runtime_base::kPrintJobDocumentDone:
      base::GetCurrentTaskRunner()->PostTask(
          KILN_RUN_SITE(387),
          base::BindOnce([](base::RefPtr<PrintRun> run) { run->OnDocumentDone(); },
                         base::RefPtr<PrintRun>(this)));
      return;
    case runtime_base::kPrintJobFailed:
      if (source != this || details.record == nullptr) return;
      settings_ = PrintWorkerSettings();
      Stop();
      return;
  }
}

void PrintRun::OnDocumentDone() {
  base::RefPtr<PrintRun> hold(this);
  base::RefPtr<runtime_base::PrintedDocument> document = document_;
  Stop();
  runtime_base::HostEventDetails details{runtime_base::kPrintJobDone};
  details.record =
      base::MakeRefCounted<PrintJobEvent>(document, nullptr, runtime_base::kPrintJobDone);
  runtime_base::HostEventBus::Get()->Notify(runtime_base::kNotificationPrintJobEvent, this,
                                            details);
}

void PrintRun::StartPageConversion(std::string data, HostSize page_size, HostRect content_area,
                                   bool text_through_gdi, ConverterLauncher launch) {
  conversion_ = std::make_unique<PageConversionState>();
  conversion_->page_size = page_size;
  conversion_->content_area = content_area;
  PageRenderSettings settings;
  settings.area = content_area;
  settings.resolution = static_cast<int32_t>(settings_.parameters.resolution);
  if (worker_ != nullptr) {
    settings.resolution = std::min(worker_->context_settings().dpi_horizontal,
                                   worker_->context_settings().dpi_vertical);
  }
  settings.rendering_flag = true;
  settings.mode = text_through_gdi ? 1 : 0;
  base::WeakLink<PrintRun> weak = weak_links_.GetWeakLink();
  conversion_->converter =
      StartPageConverter(std::move(data), settings, launch != nullptr ? launch() : nullptr,
                         base::BindOnce(&PrintRun::OnConversionStarted, weak));
}

void PrintRun::OnConversionStarted(int32_t page_count) {
  if (page_count <= 0) {
    conversion_.reset();
    return Cancel();
  }
  conversion_->page_count = page_count;
  conversion_->RequestMorePages(weak_links_.GetWeakLink());
}

void PrintRun::PageConversionState::RequestMorePages(const base::WeakLink<PrintRun>& run) {
  while (converter != nullptr && pages_in_progress < kPagesInConversion && next_page < page_count) {
    pages_in_progress += 1;
    converter->GetPage(next_page++, base::BindOnce(&PrintRun::OnPageConverted, run));
  }
}

void PrintRun::OnPageConverted(int32_t number, float scale, std::unique_ptr<ConvertedPage> page) {
  win::EnhancedMetafile metafile;
  std::string error;
  const bool fits = document_ != nullptr && page != nullptr && number >= 0 &&
                    static_cast<size_t>(number) < page_mapping_.size() &&
                    page->Load(&metafile, &error);
  if (!fits ||
      !document_->SetPage(page_mapping_[static_cast<size_t>(number)], std::move(metafile))) {
    conversion_.reset();
    return Cancel();
  }
  if (conversion_ != nullptr) conversion_->RequestMorePages(weak_links_.GetWeakLink());
}

}  // namespace app
