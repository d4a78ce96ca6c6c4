// StyleChangeReason: why a node was marked for style recalculation, carried to the invalidation
// trace. The text says what kind of change it was; the optional label names the pseudo-class
// whose state flipped.
//
//   node->MarkForStyleRecalc(kNodeLocalStyleChange,
//                            StyleChangeReason(kPseudoClassChangedReason,
//                            StyleChangeLabels::Hover()));
//
// While kStyleInvalidationTraceCategory is on, every mark is an instant trace event
// "StyleRecalcInvalidationTracking" with the node's name, the reason and the label.

#ifndef ENGINE_DOM_NAMES_STYLE_CHANGE_REASON_H_
#define ENGINE_DOM_NAMES_STYLE_CHANGE_REASON_H_

#include "engine/heap/ref_string.h"

namespace engine {

inline constexpr char kStyleInvalidationTraceCategory[] = "kiln.invalidation";
inline constexpr char kPseudoClassChangedReason[] = "pseudo-class changed";

// The process-wide labels of pseudo-class state changes, made once on the main thread.
class StyleChangeLabels {
 public:
  // Makes the labels; later calls do nothing. The accessors call it too.
  static void Init();
  static const InternedString& Active();
  static const InternedString& Disabled();
  static const InternedString& Drag();
  static const InternedString& Focus();
  static const InternedString& FocusWithin();
  static const InternedString& Hover();
  static const InternedString& Past();
  static const InternedString& Unresolved();
};

struct StyleChangeReason {
  StyleChangeReason(const char* reason_text)  // NOLINT: a plain text is a reason without a label
      : reason(reason_text) {}
  StyleChangeReason(const char* reason_text, const InternedString& label)
      : reason(reason_text), extra_data(&label) {}

  const char* reason;
  const InternedString* extra_data = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_STYLE_CHANGE_REASON_H_
