// SheetSourceCandidate: a node that may own a style sheet, as the collection of a scope's active
// sheets and the inspection agents look at it: which kind of owner it is (a link, a style
// element of either element kind, a style-sheet processing instruction), whether it is an
// import link or an alternate sheet, whether its sheet is still loading, and whether its sheet
// takes part in styling under a preferred sheet-set name.
//
//   SheetSourceCandidate candidate(node);
//   if (candidate.MayActivate(preferred_name)) sheets.push_back(...);
//
// A plain value over a node it does not own. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_SHEET_SOURCE_CANDIDATE_H_
#define ENGINE_HTML_ELEMENTS_SHEET_SOURCE_CANDIDATE_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class Node;
class StyleSheet;

class SheetSourceCandidate {
 public:
  // The owner kinds, each keeping its sheet in its own place.
  static constexpr int32_t kLink = 0;
  static constexpr int32_t kHtmlStyle = 1;
  static constexpr int32_t kSecondKindStyle = 2;
  static constexpr int32_t kProcessingInstruction = 3;
  static constexpr int32_t kOther = 4;

  explicit SheetSourceCandidate(Node* node) : node_(node), kind_(Kind(node)) {}

  static int32_t Kind(const Node* node);

  // A link whose resource is an imported document.
  bool IsImportCandidate() const;
  // Whether the rel attribute holds "alternate" anywhere in its text (not only as a token);
  // never for an instruction.
  bool IsAlternateSheet() const;
  // A link whose style-sheet resource is not disabled and is loading, or whose sheet is still
  // loading its imports.
  bool IsEnabledButLoading() const;
  // Whether the candidate's sheet styles the document when `preferred_name` is the preferred
  // sheet set: an enabled style sheet, titled with that name or untitled and not alternate (a
  // sheet script enabled, and one in a shadow tree, under their own rules).
  bool MayActivate(const RefString& preferred_name) const;

  // The sheet the candidate owns, or null.
  StyleSheet* Sheet() const;
  Node* node() const { return node_; }
  int32_t kind() const { return kind_; }

 private:
  Node* node_;
  int32_t kind_;
};

// A link element whose resource exists and is of the import kind.
bool IsImportLink(const Element* element);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_SHEET_SOURCE_CANDIDATE_H_
