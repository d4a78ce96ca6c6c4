// DocumentRulesState: what the sheet and rule code asks of its document's style engine state,
// which lies above it (StyleEngineState, engine/css/style_engine_state.h, implements it). Every
// state installs the lookup as it is made, so a document that has a state finds it here.
//
//   if (DocumentRulesState* state = DocumentRulesState::Of(document)) state->MarkAllScopesDirty();

#ifndef ENGINE_CSS_RULES_DOCUMENT_RULES_STATE_H_
#define ENGINE_CSS_RULES_DOCUMENT_RULES_STATE_H_

#include <stdint.h>

namespace engine {

class Document;
class PaintTimingRecord;
class ParsedStyleSheet;
class PropertyRegistry;
class StyleTimingRecord;

class DocumentRulesState {
 public:
  using Lookup = DocumentRulesState* (*)(const Document& document);

  // The state of `document`; null while it has none.
  static DocumentRulesState* Of(const Document& document);
  // Called by every state as it is made, always with the same lookup.
  static void InstallLookup(Lookup lookup);

  // The rules of `sheet` (a root sheet) changed: what was indexed from them is stale.
  virtual void SheetRulesChanged(const ParsedStyleSheet* sheet) = 0;
  // The rules of `sheet` are being edited in place (their declaration sets stay the same
  // objects): what was indexed from them, and the styles built from those sets, are stale.
  virtual void SheetRulesEditedInPlace(const ParsedStyleSheet* sheet) = 0;
  virtual void MarkAllScopesDirty() = 0;
  // The imports the document has requested, and the bits of the import refusals it has reported.
  virtual uint32_t import_requests() const = 0;
  virtual void CountImportRequest() = 0;
  virtual uint8_t reported_import_refusals() const = 0;
  virtual void set_reported_import_refusals(uint8_t bits) = 0;
  // The document's paint timing and style timing records, made on first use.
  virtual PaintTimingRecord* EnsurePaintTiming() = 0;
  virtual StyleTimingRecord* EnsureStyleTiming() = 0;
  // The document's registered custom properties (null until a script registers one);
  // PropertyRegistry::OfDocument answers through it.
  virtual PropertyRegistry* property_registry() const = 0;

 protected:
  ~DocumentRulesState() = default;
};

}  // namespace engine

#endif  // ENGINE_CSS_RULES_DOCUMENT_RULES_STATE_H_
