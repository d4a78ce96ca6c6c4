#include "engine/dom/events/progress_event.h"

#include <utility>

namespace engine {

ProgressEvent::ProgressEvent(const RefString& type, bool length_computable, uint64_t loaded,
                             uint64_t total)
    : Event(type, false, false, false, EventTimeNow()),
      length_computable_(length_computable),
      loaded_(loaded),
      total_(total) {}

ResourceProgressEvent::ResourceProgressEvent(const RefString& type, bool length_computable,
                                             uint64_t loaded, uint64_t total, std::string url)
    : ProgressEvent(type, length_computable, loaded, total), url_(std::move(url)) {}

}  // namespace engine
