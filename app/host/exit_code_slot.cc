#include "app/host/exit_code_slot.h"

namespace app {
namespace {

int32_t* g_exit_code_slot = nullptr;

}  // namespace

void SetExitCodeSlot(int32_t* slot) { g_exit_code_slot = slot; }

int32_t* GetExitCodeSlot() { return g_exit_code_slot; }

}  // namespace app
