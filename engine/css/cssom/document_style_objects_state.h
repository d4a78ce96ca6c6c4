// DocumentStyleObjectsState: what the style object model (sheet lists, sheet objects, media
// query lists, registered properties, font faces and font sets) asks of its document's style
// engine state, which lies above it (StyleEngineState, engine/css/style_engine_state.h,
// implements it). Every state installs the lookup as it is made, so a document that has a state
// finds it here. What the rules and the resolver ask of the state (DocumentRulesState,
// DocumentResolutionState) is asked through their own contracts.
//
//   if (DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(document)) {
//     DocumentFontSelector* selector = state->EnsureFontSelector();
//   }
//
// Main thread.

#ifndef ENGINE_CSS_CSSOM_DOCUMENT_STYLE_OBJECTS_STATE_H_
#define ENGINE_CSS_CSSOM_DOCUMENT_STYLE_OBJECTS_STATE_H_

#include <vector>

namespace engine {

class Document;
class DocumentFontSelector;
class DocumentMediaMatcher;
class FontFaceSet;
class MediaEvaluator;
class Node;
class NodeScope;
class PropertyRegistry;

class DocumentStyleObjectsState {
 public:
  using Lookup = DocumentStyleObjectsState* (*)(const Document& document);

  // The state of `document`; null while it has none.
  static DocumentStyleObjectsState* Of(const Document& document);
  // Called by every state as it is made, always with the same lookup.
  static void InstallLookup(Lookup lookup);

  // The style-sheet owner nodes of `scope` (in tree order once sorted), or null when the scope
  // has no record.
  virtual const std::vector<Node*>* StyleSheetOwnersOf(NodeScope* scope) const = 0;
  // The scope's active sheets must be recomputed.
  virtual void MarkNodeScopeDirty(NodeScope* scope) = 0;
  virtual void UpdateActiveStyleSheets() = 0;
  virtual const MediaEvaluator& EnsureMediaQueryEvaluator() = 0;
  // The document's media query lists and its registered custom properties, made on first use.
  virtual DocumentMediaMatcher* EnsureMediaMatcher() = 0;
  virtual PropertyRegistry* EnsurePropertyRegistry() = 0;
  // A custom property was registered: styles computed before keep its value as unregistered
  // token text, so none of them may be reused for an element.
  virtual void CustomPropertyRegistered() = 0;
  // The document's font selector and font set, made on first use (the plain getters answer null
  // before).
  virtual DocumentFontSelector* EnsureFontSelector() = 0;
  virtual DocumentFontSelector* font_selector() const = 0;
  virtual FontFaceSet* EnsureFontFaceSet() = 0;
  virtual FontFaceSet* font_face_set() const = 0;

 protected:
  ~DocumentStyleObjectsState() = default;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_DOCUMENT_STYLE_OBJECTS_STATE_H_
