#include "app/api/printing/print_worker.h"

#include <utility>

namespace app {

PrintWorkerSettings DefaultPrintSettings() {
  PrintWorkerSettings settings;
  PrintParametersRecord& record = settings.parameters;
  record.page_size = {595, 842};
  record.printable_area = {36, 36, 523, 770};
  record.content_size = {523, 770};
  record.top_margin = 36;
  record.left_margin = 36;
  record.resolution = 72.0;
  settings.printer_name = u"Headless Printer";
  return settings;
}

PrintWorker::PrintWorker(int32_t process_id, int32_t routing_id)
    : process_id_(process_id), routing_id_(routing_id) {}

PrintWorker::~PrintWorker() { Stop(); }

bool PrintWorker::Start() {
  if (!started_) started_ = thread_.Launch();
  return started_;
}

void PrintWorker::Stop() {
  if (!started_) return;
  thread_.Shutdown();
  started_ = false;
}

void PrintWorker::RequestSettings(bool ask_user, int32_t, bool, int32_t, bool, bool,
                                  std::u16string printer_name, Reply reply) {
  PrintWorkerSettings settings = DefaultPrintSettings();
  if (!printer_name.empty()) settings.printer_name = std::move(printer_name);
  reply.RunOnce(std::move(settings), ask_user ? kPrintResultCancelled : kPrintResultSuccess);
}

void PrintWorker::ApplySettings(std::unique_ptr<base::ValueDictionary>, Reply reply) {
  reply.RunOnce(DefaultPrintSettings(), kPrintResultSuccess);
}

}  // namespace app
