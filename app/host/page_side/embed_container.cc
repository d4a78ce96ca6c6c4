/*
 * Connects embedded elements to the resize callbacks registered for their ids. A process-wide map
 * leads from an id to its container, which SetEmbedResizeCallback looks up to store the callback;
 * a later size change posts that callback as a task. The id must therefore be set before a
 * callback can be registered for it.
 */
#include "app/host/page_side/embed_container.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/memory/lazy_instance.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

namespace {

using ContainerMap = std::map<int32_t, EmbedContainer*>;
constinit base::LazyInstance<ContainerMap, base::LazyExit::kDestroyAtExit> g_containers;

}  // namespace

std::map<int32_t, EmbedContainer*>* EmbedContainerRegistry::Map() { return g_containers.Get(); }

EmbedContainer* EmbedContainerRegistry::Find(int32_t id) {
  ContainerMap* map = Map();
  auto it = map->find(id);
  return it != map->end() ? it->second : nullptr;
}

EmbedContainer::~EmbedContainer() {
  if (element_id_ > 0) EmbedContainerRegistry::Map()->erase(element_id_);
  weak_links_.Invalidate();
  resize_callback_.Reset();
}

void EmbedContainer::SetElementId(int32_t id) {
  element_id_ = id;
  // Note: only ids above 0 are registered, as only those are erased again when the container
  // goes; a registered 0 or negative id would outlive its container.
  if (id > 0) EmbedContainerRegistry::Map()->emplace(id, this);
}

// The task carries its own callback and size, not the container, so it still runs if the container
// goes or gets another callback first. Sizes are not merged: 640x480 then 800x600 posts two calls.
void EmbedContainer::OnElementResized(int32_t width, int32_t height) {
  if (resize_callback_.is_empty()) return;
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](EmbedResizeCallback callback, int32_t w, int32_t h) { callback.Run(w, h); },
                     resize_callback_, width, height));
}

std::unique_ptr<EmbedContainer> MakeEmbedContainer(std::string_view content_type) {
  if (content_type != std::string_view(kEmbeddedPageContentType)) return nullptr;
  return std::make_unique<EmbedContainer>();
}

// When no container has the id, the callback is dropped, not kept for one that registers later. An
// empty callback turns the notices off.
void SetEmbedResizeCallback(int32_t id, EmbedResizeCallback callback) {
  EmbedContainer* container = EmbedContainerRegistry::Find(id);
  if (container == nullptr) return;
  container->resize_callback_ = std::move(callback);
}

}  // namespace app
