// The two lists a select element hands scripts: SelectOptionsCollection, its `options` (an
// HTMLOptionsCollection: the option children and the options of option-group children, in tree
// order), and SelectedOptionsCollection, its `selectedOptions` (an HTMLCollection of the options
// whose selectedness is set; the selected attribute only gives the starting selectedness).
//
//   auto* options = select->OptionsCollection();          // the same list each time
//   select->SelectedOptionsCollection()->Length();
//   select->InvalidateSelectedOptions();                  // an option's selectedness changed
//
// Both live in the select's collection cache (kinds 13 and 14, whose creators this header's
// registration installs) and are dropped by its document like any list when the options below
// change. Collected heap; main thread only.

#ifndef ENGINE_HTML_FORMS_SELECT_COLLECTIONS_H_
#define ENGINE_HTML_FORMS_SELECT_COLLECTIONS_H_

#include "engine/dom/collections/element_collection.h"

namespace engine {

class SelectElement;

class SelectOptionsCollection final : public ElementCollection {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  explicit SelectOptionsCollection(ParentNode* select);
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  bool Matches(const Element& element) const override;
  // The select the list belongs to (null when the root is some other element).
  SelectElement* select() const;
};

class SelectedOptionsCollection final : public ElementCollection {
 public:
  explicit SelectedOptionsCollection(ParentNode* select);
  bool Matches(const Element& element) const override;
  // Drops what the list found: a selectedness changed.
  void Invalidate() { InvalidateCache(); }
};

// Whether `element` is an option of the select `root` (a child, or a child of an optgroup
// child).
bool IsOptionOfSelect(const Element& element, const Node* root);

// Installs the creators of kinds 13 and 14 for the calling thread.
void RegisterSelectCollectionCreators();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_SELECT_COLLECTIONS_H_
