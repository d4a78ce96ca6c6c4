#include "engine/editing/edits/create_link_edit.h"

namespace engine {

void CreateLinkEdit::DoApply(EditAbortFlag*) {}

}  // namespace engine
