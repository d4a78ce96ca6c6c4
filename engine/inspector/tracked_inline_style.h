// TrackedInlineStyle: an element's style attribute as the style agent reports it: its own id among
// the tracked sheets, the attribute's text as the source text (positions count from the start of
// the attribute's value), and the record of that text that the inline style's protocol record is
// built from.
//
//   TrackedInlineStyle tracked(element);
//   std::unique_ptr<CascadeDeclaration> style = tracked.BuildInlineStyleObject();
//
// Holds the element through a root handle; the agent drops it when it forgets the element. Main
// thread.

#ifndef ENGINE_INSPECTOR_TRACKED_INLINE_STYLE_H_
#define ENGINE_INSPECTOR_TRACKED_INLINE_STYLE_H_

#include <memory>

#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/inspector/tracked_sheet.h"

namespace engine {

class TrackedInlineStyle final : public TrackedSheet {
 public:
  explicit TrackedInlineStyle(Element* element);

  bool IsElementStyle() const override { return true; }
  Element* element() const { return element_.Get(); }

  // The element's inline style with the positions of its declarations in the attribute's text
  // (read again when a script or the parser changed it since).
  std::unique_ptr<CascadeDeclaration> BuildInlineStyleObject();

  // Sets the element's style attribute to `text` (code 10 when it is no declaration list).
  bool SetText(const RefString& text, BindingErrorState* errors) override;
  // The record of the attribute's text, read again first; null without an element.
  const RuleSourceRecord* SourceRecord();

 private:
  void UpdateText();

  GcRootHandle<Element> element_;
  RuleSourceRecordList records_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TRACKED_INLINE_STYLE_H_
