#include "app/api/network/request_context_owner.h"

namespace app {

const ScriptClassTag RequestContextOwner::kScriptClass = {"RequestContextOwner", nullptr};

}  // namespace app
