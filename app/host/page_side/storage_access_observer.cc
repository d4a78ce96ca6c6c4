#include "app/host/page_side/storage_access_observer.h"

#include "runtime_base/url/parsed_url.h"

namespace app {

namespace {

bool IsOpaque(const base::RefPtr<runtime_base::SecurityOrigin>& origin) {
  return origin == nullptr || origin->IsUnique();
}

}  // namespace

StorageAccessObserver::StorageAccessObserver(runtime_base::PageFrame* frame)
    : FrameObserver(frame) {
  engine_frame()->SetStorageClient(this);
}

StorageAccessObserver::~StorageAccessObserver() { engine_frame()->SetStorageClient(nullptr); }

bool StorageAccessObserver::AllowStorageAccess() {
  runtime_base::EngineFrame* frame = engine_frame();
  const auto& origin = frame->security_origin();
  if (IsOpaque(origin) || IsOpaque(frame->Top()->security_origin())) return false;
  runtime_base::ParsedUrl url(origin->ToString());
  return url.is_valid() && url.IsSpecial();
}

}  // namespace app
