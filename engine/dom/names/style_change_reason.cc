/*
 * Builds the pseudo-class labels once for the process and hands out references to them. Every
 * accessor goes through one function-local static, so whichever call comes first makes all the
 * labels together.
 */
#include "engine/dom/names/style_change_reason.h"

namespace engine {
namespace {

struct Labels {
  InternedString active{":active"};
  InternedString disabled{":disabled"};
  InternedString drag{":-webkit-drag"};
  InternedString focus{":focus"};
  InternedString focus_within{":focus-within"};
  InternedString hover{":hover"};
  InternedString past{":past"};
  InternedString unresolved{":unresolved"};
};

// Never destroyed: the records outlive every node that names them.
const Labels& GetLabels() {
  // Only the pointer is static, so no destructor runs at exit. StyleChangeReason stores a label's
  // address, which therefore stays valid.
  static const Labels* labels = new Labels();
  return *labels;
}

}  // namespace

// The returned reference is dropped, since the call alone makes the labels.
void StyleChangeLabels::Init() { GetLabels(); }
const InternedString& StyleChangeLabels::Active() { return GetLabels().active; }
const InternedString& StyleChangeLabels::Disabled() { return GetLabels().disabled; }
const InternedString& StyleChangeLabels::Drag() { return GetLabels().drag; }
const InternedString& StyleChangeLabels::Focus() { return GetLabels().focus; }
const InternedString& StyleChangeLabels::FocusWithin() { return GetLabels().focus_within; }
const InternedString& StyleChangeLabels::Hover() { return GetLabels().hover; }
const InternedString& StyleChangeLabels::Past() { return GetLabels().past; }
const InternedString& StyleChangeLabels::Unresolved() { return GetLabels().unresolved; }

}  // namespace engine
