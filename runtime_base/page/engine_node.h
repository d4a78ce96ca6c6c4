// EngineNode, EngineElement and EngineInputElement: what page-side controllers use of the
// document engine's nodes: focus, form controls, editability, and an input's value, selection,
// list options, bounds and fill-in value.
//
//   if (runtime_base::EngineElement* element = node->AsElement()) {
//     if (runtime_base::EngineInputElement* input = element->AsInputElement()) {
//       std::u16string value = input->EditingValue();
//     }
//   }
//
// A stand-in for the document engine's node interfaces: the engine's document and form
// elements implement them once they exist, and replace TextInputElement (its simple
// implementation, runtime_base/page/text_page.h). Main thread of the page process; nodes belong
// to their frame's document.

#ifndef RUNTIME_BASE_PAGE_ENGINE_NODE_H_
#define RUNTIME_BASE_PAGE_ENGINE_NODE_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace runtime_base {

class EngineElement;
class EngineInputElement;

// A rectangle in window coordinates (pixels).
struct EngineRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const EngineRect&, const EngineRect&) = default;
};

// One option of an input's suggestion list.
struct EngineListOption {
  std::u16string value;
  std::u16string label;
};

class EngineNode {
 public:
  virtual ~EngineNode() = default;
  virtual bool HasFocus() const = 0;
  // This node as an element; null for other nodes.
  virtual EngineElement* AsElement() { return nullptr; }
};

class EngineElement : public EngineNode {
 public:
  virtual bool IsFormControl() const = 0;
  // Whether the user may edit the element's value.
  virtual bool IsEditable() const = 0;
  // This element as an input element; null for other elements.
  virtual EngineInputElement* AsInputElement() { return nullptr; }
};

class EngineInputElement : public EngineElement {
 public:
  // A single-line text input (not a checkbox, a button and the like).
  virtual bool IsTextField() const = 0;
  virtual std::u16string EditingValue() const = 0;
  // Selection offsets in UTF-16 units into the editing value; equal when it is a caret.
  virtual int32_t SelectionStart() const = 0;
  virtual int32_t SelectionEnd() const = 0;
  // The options of the input's suggestion list, in document order.
  virtual std::vector<EngineListOption> ListOptions() const = 0;
  // Sets the value as an automatic fill-in would (the caret moves to its end).
  virtual void SetFillInValue(const std::u16string& value) = 0;
  virtual EngineRect BoundsInWindow() const = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_ENGINE_NODE_H_
