#include "win/com/com.h"

namespace win {
namespace {
thread_local int g_init_count = 0;
thread_local unsigned g_apartment = 0;
}  // namespace

HRESULT CoInitializeEx(void* reserved, unsigned flags) {
  if (reserved != nullptr) return kEInvalidArg;
  // The other flag bits are hints (speed over memory, no dynamic data exchange).
  const unsigned kind = flags & kCoinitApartmentThreaded;
  if (g_init_count > 0 && g_apartment != kind) return kRpcEChangedMode;
  g_apartment = kind;
  return g_init_count++ == 0 ? kSOk : kSFalse;
}

void CoUninitialize() {
  if (g_init_count > 0) --g_init_count;
}

int CurrentApartmentKind() { return g_init_count > 0 ? static_cast<int>(g_apartment) : -1; }

}  // namespace win
