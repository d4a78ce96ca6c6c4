/*
 * A process-wide atomic counter that a scope's constructor raises and its destructor lowers;
 * relaxed ordering is enough because the count publishes no other data.
 */
#include "app/host/modal_dialog_count.h"

#include <atomic>

namespace app {

namespace {
std::atomic<int32_t> g_open_modal_dialogs{0};
}  // namespace

int32_t OpenModalDialogCount() { return g_open_modal_dialogs.load(std::memory_order_relaxed); }

ScopedOpenModalDialog::ScopedOpenModalDialog() {
  g_open_modal_dialogs.fetch_add(1, std::memory_order_relaxed);
}

ScopedOpenModalDialog::~ScopedOpenModalDialog() {
  g_open_modal_dialogs.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace app
