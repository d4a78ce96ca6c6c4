// Deferred declarations: a sheet parsed with deferral keeps most style rules' declaration blocks
// as copies of their tokens and parses a block only when its rule's properties are first asked
// for. Selectors are parsed at once, so matching works on rules whose blocks wait.
//
//   DeferredDeclarationState* state = DeferredDeclarationState::Create();
//   state->Init(context, &tokenizer.kept_strings(), text, sheet);   // before the rule list
//   if (state->ShouldDefer(selectors, block))
//     rule = CreateStyleRuleWithDeferredProperties(
//         std::move(selectors), DeferredPropertySet::Create(state, block));
//   state->FinishInitialParse();                                      // after the rule list
//   const PropertySet* set = rule->properties();                      // parses the copy once
//
// DeferredDeclarationState: one per sheet text parsed with deferral. It owns what the stored
// tokens point into (the sheet text and the tokenizer's unescaped strings, moved out of the
// tokenizer), the parser context the later parses use, and the counts behind three histograms:
// deferred blocks at the end of the first parse, deferred blocks once all were parsed, and the
// phase a sheet reached (0 at the end of the first parse, 6 once its last block was parsed).
// It watches its sheet and the sheet's owner document weakly: a rule held by a script may be
// parsed after its sheet died, and then parses with the context it has.
//
// DeferredPropertySet: the token copy of one block and the state it belongs to; parsed once by
// its style rule, which then drops it. All collected; main thread only, like the parser.

#ifndef ENGINE_CSS_RULES_DEFERRED_PROPERTY_SET_H_
#define ENGINE_CSS_RULES_DEFERRED_PROPERTY_SET_H_

#include <stdint.h>

#include "engine/css/properties/style_token.h"
#include "engine/css/properties/style_token_range.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Document;
class ImmutablePropertySet;
class ParsedStyleSheet;
class SelectorList;
class StyleParserContext;

class DeferredDeclarationState {
 public:
  // Histogram names (the phase histogram has 7 buckets, the two counts 0..100000 in 50).
  static constexpr const char* kPhaseHistogram = "Kiln.Style.DeferredDeclarations.Phase";
  static constexpr const char* kInitialCountHistogram =
      "Kiln.Style.DeferredDeclarations.CountAfterSheetParse";
  static constexpr const char* kFinalCountHistogram =
      "Kiln.Style.DeferredDeclarations.CountAllParsed";
  // The last phase: every deferred block of the sheet was parsed.
  static constexpr uint32_t kLastPhase = 6;

  static DeferredDeclarationState* Create();

  // Stores the context and the sheet, takes a reference to the text and moves the tokenizer's
  // unescaped strings in (`escaped_strings` is left empty). Called once, before any rule.
  void Init(const StyleParserContext* context, BufferVector<RefString>* escaped_strings,
            const RefString& text, ParsedStyleSheet* sheet);
  // Whether the block of a style rule with these selectors may wait: not for blocks of two
  // tokens or fewer, nor when a selector's subject compound has a ::before or ::after.
  bool ShouldDefer(const SelectorList& selectors, StyleTokenRange block) const;
  // Records the end of the sheet's first parse (histograms, the first phase threshold).
  void FinishInitialParse();
  // Counts one parsed block, moving through the phases it passes.
  void CountParse();
  // The context for a parse now: rebound to the sheet's single owner document when the
  // original context counts feature uses for another one.
  const StyleParserContext* ContextForParse();

  const StyleParserContext* context() const { return context_; }
  ParsedStyleSheet* sheet() const { return sheet_; }
  int32_t parsed_count() const { return parsed_count_; }
  int32_t deferred_count() const { return deferred_count_; }
  uint32_t phase() const { return phase_; }
  void NoteDeferredSet() { ++deferred_count_; }

  void Trace(GcTracer* tracer) const;

 private:
  void EnterPhase();

  const StyleParserContext* context_ = nullptr;
  BufferVector<RefString> escaped_strings_;
  RefString text_;
  ParsedStyleSheet* sheet_ = nullptr;   // weak
  Document* owner_document_ = nullptr;  // weak, found on the first parse that needs it
  int32_t parsed_count_ = 0;
  int32_t deferred_count_ = 0;
  int32_t next_threshold_ = 0;
  uint32_t phase_ = 0;
  bool counts_uses_ = false;
};

class DeferredPropertySet {
 public:
  // Copies the block's tokens (they keep pointing into the state's text and strings).
  static DeferredPropertySet* Create(DeferredDeclarationState* state, StyleTokenRange block);

  // The immutable property set of the stored block, in the state's context. Called once per set
  // (the rule keeps the result).
  ImmutablePropertySet* Parse();

  StyleTokenRange tokens() const {
    return StyleTokenRange(tokens_.data(), tokens_.data() + tokens_.size());
  }
  DeferredDeclarationState* state() const { return state_; }
  void Trace(GcTracer* tracer) const { tracer->TraceMember(state_); }

 private:
  BufferVector<StyleToken> tokens_;
  DeferredDeclarationState* state_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_CSS_RULES_DEFERRED_PROPERTY_SET_H_
