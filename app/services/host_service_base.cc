#include "app/services/host_service_base.h"

#include <utility>

#include "app/services/base_layer_delegates.h"
#include "app/services/inspection/front_end_request_handler.h"
#include "app/services/inspection/inspection_front_end_settings.h"
#include "app/services/inspection/page_inspection_relay.h"
#include "app/services/partitions/preference_registry.h"
#include "base/tasks/task_worker_state.h"
#include "runtime_base/loader/request_handler.h"
#include "runtime_base/page/inspection_target_host.h"
#include "runtime_base/process/host_delegates.h"
#include "runtime_base/threads/worker_post_forwarding.h"
#include "win/desktop/modules.h"

namespace app {

HostServiceBase::~HostServiceBase() {
  third_.reset();
  first_.reset();
  second_.reset();
}

void HostServiceBase::SetPreStartupObjects(std::unique_ptr<HostService> first,
                                           std::unique_ptr<HostService> second) {
  first_ = std::move(first);
  second_ = std::move(second);
}

void HostServiceBase::SetLastStartupObject(std::unique_ptr<HostService> third) {
  third_ = std::move(third);
}

bool HostServiceBase::RunPreStartupStep() {
  // Worker-pool posts made while the pools are not enabled go to the base layer's scheduler.
  base::InstallPostHook(&runtime_base::ForwardWorkerPost);
  char16_t path[260];
  const win::DWORD length = win::GetModuleFileNameW(nullptr, path, 260);
  // A path that does not fit is cut short: it is not kept either.
  if (length == 0 || length >= 260) return false;
  executable_path_.assign(path, length);
  return true;
}

void HostServiceBase::RegisterProcessServices(const base::CommandLine& line) {
  runtime_base::RegisterHostDelegate(BaseLayerDelegate::Get());
  runtime_base::RegisterHostDelegate(GetFrontEndPagesFactory());
  // The inspection front end's own pages are served in the process.
  runtime_base::RegisterRequestHandler(FrontEndRequestHandler::Instance());
  // The inspection tools keep their bounds, zoom and settings in every partition.
  AddPreferenceRegistrationFunction(&RegisterInspectionFrontEndPreferences);
  // In-process inspection clients of a page reach its inspection connection as the server's do.
  runtime_base::SetInspectionTargetRelay(PageInspectionRelay::Get());
  if (line.HasNamedSwitch(kInspectionPortSwitch)) RunSwitchRoutine(line);
}

}  // namespace app
