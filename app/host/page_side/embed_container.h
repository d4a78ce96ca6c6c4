// EmbedContainer: what stands behind one embedded element of the application's embedded-page
// content type: it learns the element's id, is found by it in EmbedContainerRegistry, and passes
// the element's size changes to the callback that script code registered for the id
// (SetEmbedResizeCallback). MakeEmbedContainer: the page client's factory for a content type.
//
//   std::unique_ptr<app::EmbedContainer> container = app::MakeEmbedContainer(type);  // or null
//   container->SetElementId(7);
//   app::SetEmbedResizeCallback(7, base::BindRepeating(&OnResize, state));
//   container->OnElementResized(640, 480);        // OnResize(640, 480) runs from a posted task
//
// The registry is process-wide, made on first use and freed at exit; it does not own the
// containers. The first container to claim an id keeps it; a container erases its id when it
// goes. Page side's main thread.

#ifndef APP_HOST_PAGE_SIDE_EMBED_CONTAINER_H_
#define APP_HOST_PAGE_SIDE_EMBED_CONTAINER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string_view>

#include "base/callback/callback.h"
#include "base/memory/weak_link.h"

namespace app {

// The one content type the page client makes containers for.
inline constexpr char kEmbeddedPageContentType[] = "application/x-kiln-embedded-page";

using EmbedResizeCallback = base::Callback<void(int32_t, int32_t)>;

class EmbedContainer {
 public:
  EmbedContainer() = default;
  EmbedContainer(const EmbedContainer&) = delete;
  EmbedContainer& operator=(const EmbedContainer&) = delete;
  ~EmbedContainer();

  // Takes the element's id and registers under it unless the id is registered already; ids of 0
  // and below name no element and are not registered.
  void SetElementId(int32_t id);
  // Posts the resize callback with the size when one is set; nothing otherwise.
  void OnElementResized(int32_t width, int32_t height);
  base::WeakLink<EmbedContainer> GetWeakLink() { return weak_links_.GetWeakLink(); }

  int32_t element_id() const { return element_id_; }
  bool has_resize_callback() const { return !resize_callback_.is_empty(); }

 private:
  friend void SetEmbedResizeCallback(int32_t id, EmbedResizeCallback callback);

  int32_t element_id_ = 0;
  EmbedResizeCallback resize_callback_;
  base::WeakLinkIssuerFor<EmbedContainer> weak_links_{this};
};

class EmbedContainerRegistry {
 public:
  // The container registered under `id`, or null.
  static EmbedContainer* Find(int32_t id);
  static std::map<int32_t, EmbedContainer*>* Map();
};

// A container for `content_type` when it is exactly kEmbeddedPageContentType; null otherwise.
std::unique_ptr<EmbedContainer> MakeEmbedContainer(std::string_view content_type);

// Replaces (and releases) the resize callback of the container under `id`; nothing when absent.
void SetEmbedResizeCallback(int32_t id, EmbedResizeCallback callback);

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_EMBED_CONTAINER_H_
