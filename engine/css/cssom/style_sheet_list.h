// StyleSheetList: the list of the style sheet objects of one tree scope that scripts see
// (document.styleSheets, or shadowRoot.styleSheets for a shadow tree): the sheets of the scope's
// own style-sheet owners in tree order, and a legacy named lookup that takes the name as an
// element id of that scope and answers that element's sheet when it is a style element.
//
//   StyleSheetList* list = StyleSheetList::Create(document);   // or Create(shadow_root)
//   StyleSheet* first = list->Item(0);
//   StyleSheet* named = list->NamedItem(StyleText("theme"));   // <style id="theme">
//
// The owners' sheet objects come through the query the layer of the owning elements installs
// (SetStyleSheetObjectQuery); without it the list is empty. Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_STYLE_SHEET_LIST_H_
#define ENGINE_CSS_CSSOM_STYLE_SHEET_LIST_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Document;
class Node;
class NodeScope;
class ShadowRoot;
class StyleSheet;

// The style sheet object of a style element, or null (for any other node, and while the element
// has no sheet).
using StyleSheetObjectQuery = StyleSheet* (*)(Node* node);
// Installed once at start-up by the layer of the sheet-owning elements.
void SetStyleSheetObjectQuery(StyleSheetObjectQuery query);
// The installed query's answer for `node`; null without a query.
StyleSheet* StyleSheetObjectOf(Node* node);

class StyleSheetList final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static StyleSheetList* Create(Document* document);
  static StyleSheetList* Create(ShadowRoot* root);
  explicit StyleSheetList(Document* document) : document_(document) {}
  StyleSheetList(Document* document, ShadowRoot* root) : document_(document), root_(root) {}

  uint32_t Length() const;
  // Null when `index` is not below the length.
  StyleSheet* Item(uint32_t index) const;
  // The sheet of the style element whose id is `name`; null for the empty name, an id no
  // element has, or an element that is not a style element.
  StyleSheet* NamedItem(const RefString& name) const;

  void Trace(GcTracer* tracer) const override;

 private:
  std::vector<StyleSheet*> Sheets() const;

  // The document whose style state holds the scope's owners (a shadow root's current one: it
  // moves with its host).
  Document* OwnerDocument() const;
  // The scope whose owners the list shows: the shadow root's, or the document's without one.
  NodeScope* Scope() const;

  Document* document_;
  ShadowRoot* root_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_STYLE_SHEET_LIST_H_
