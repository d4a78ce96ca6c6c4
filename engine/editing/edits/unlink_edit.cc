#include "engine/editing/edits/unlink_edit.h"

namespace engine {

void UnlinkEdit::DoApply(EditAbortFlag*) {}

}  // namespace engine
