// StyleSheetCandidate: one style-sheet owner node of a tree scope (a style element, say), seen
// as the style engine sees it: the sheet object scripts read through the owner, and whether
// that sheet takes part in style.
//
//   StyleSheetCandidate candidate(node);
//   if (StyleSheet* sheet = candidate.Sheet()) list.push_back(sheet);
//   if (candidate.CanBeActivated(&contents, &media)) ...
//
// Which node classes own sheets is the business of the layer of those classes, which installs
// the queries (SetStyleSheetObjectQuery, SetSheetOwnerQuery). A value for one call; main thread.
// The style engine state finds each scope's active sheets through the owner query.

#ifndef ENGINE_CSS_CSSOM_STYLE_SHEET_CANDIDATE_H_
#define ENGINE_CSS_CSSOM_STYLE_SHEET_CANDIDATE_H_

namespace engine {

class Node;
class ParsedMediaQueryList;
class ParsedStyleSheet;
class StyleSheet;

// The sheet a candidate node owns, or null; `media` receives its media list (null: every medium).
using SheetOwnerQuery = ParsedStyleSheet* (*)(Node* node, const ParsedMediaQueryList** media);
// Installed once at start-up by the layer of the sheet-owning elements.
void SetSheetOwnerQuery(SheetOwnerQuery query);
// Whether a query is installed.
bool HasSheetOwnerQuery();
// The installed query's answer for `node` (`*media` is set to null first); null without a query.
ParsedStyleSheet* QuerySheetOwner(Node* node, const ParsedMediaQueryList** media);

class StyleSheetCandidate {
 public:
  explicit StyleSheetCandidate(Node* node) : node_(node) {}

  Node* node() const { return node_; }
  // The owner's sheet object, or null (no queries installed, not an owner, or its sheet is not
  // there yet: a style element without text, a link still loading or of another kind).
  StyleSheet* Sheet() const;
  // Whether the owner's sheet takes part in style (it has one and script has not disabled it);
  // then `*contents` receives the rules and `*media` the owner's media list (null: every medium).
  [[nodiscard]] bool CanBeActivated(ParsedStyleSheet** contents,
                                    const ParsedMediaQueryList** media) const;

 private:
  Node* node_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_STYLE_SHEET_CANDIDATE_H_
