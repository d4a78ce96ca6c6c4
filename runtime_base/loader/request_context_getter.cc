#include "runtime_base/loader/request_context_getter.h"

namespace runtime_base {

std::unique_ptr<ContextRunners> MakeContextRunners(base::RefPtr<base::TaskRunner> network_runner,
                                                   base::RefPtr<base::TaskRunner> file_runner) {
  auto runners = std::make_unique<ContextRunners>();
  runners->network_runner = std::move(network_runner);
  runners->file_runner = std::move(file_runner);
  return runners;
}

std::unique_ptr<RequestContext> RequestContextBuilder::Build() {
  auto context = std::make_unique<RequestContext>();
  if (runners_) context->set_file_task_runner(runners_->file_runner);
  return context;
}

}  // namespace runtime_base
