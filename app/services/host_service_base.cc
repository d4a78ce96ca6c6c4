#include "app/services/host_service_base.h"

#include <utility>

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

}  // namespace app
