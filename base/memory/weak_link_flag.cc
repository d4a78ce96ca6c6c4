// The release of a weak-link flag, shared by the modules that hand weak links to scripts' native
// objects and by the platform library's weak links (base/memory/weak_link.h).

#include "base/memory/weak_link.h"

namespace base {

void WeakLinkFlag::Release(WeakLinkFlag** flag) {
  WeakLinkFlag* block = *flag;
  if (block->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
}

}  // namespace base
