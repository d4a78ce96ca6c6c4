/*
 * Connects the DOM to style resolution: calls on a per-thread StyleDomHooks object go to the
 * document's StyleEngineState and on to the StyleResolutionEngine that state holds. An element's
 * style comes from a sibling where sharing is allowed, else from its kept animation base style,
 * else from collecting and cascading the rules that match it. Two brackets carry state between
 * calls: BeginStyleRecalcWalk with EndStyleRecalcWalk, and EnterStyleFilterScope with
 * LeaveStyleFilterScope, which keep the sibling positions and the ancestor filter in step with the
 * walk. InstallStyleDomHooks has to run before the DOM can reach any of this through DomServices.
 */
#include "engine/css/style_dom_hooks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/check/check.h"
#include "engine/bindings/support/cached_trace_category.h"
#include "engine/css/computed/computed_style_difference.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/cssom/computed_style_map.h"
#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/cssom/font_face_set.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/pending_style_resources.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_sharing_lookup.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/selector_matcher.h"
#include "engine/css/shadow_style_sheet_collection.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

// Allocated with plain new and freed by DropResolutionEngine, so the engine is no collected
// object: the collector learns of what it refers to through TraceResolutionEngine.
StyleResolutionEngine* CreateResolutionEngine(Document& document) {
  return new StyleResolutionEngine(&document);
}

// The state drops its engine right after this (sheets changed, or the document detaches).
void DropResolutionEngine(StyleResolutionEngine* engine) { delete engine; }

void TraceResolutionEngine(const StyleResolutionEngine* engine, GcTracer* tracer) {
  engine->Trace(tracer);
}

void SetEngineMatchedRuleRecorder(StyleResolutionEngine* engine, MatchedRuleRecorder* recorder) {
  engine->set_matched_rule_recorder(recorder);
}

// The slot named clear_matched_style_cache deletes the whole engine, not just a cache, so an
// engine pointer fetched before it runs must not be used afterwards.
const StyleResolutionEngineHooks kResolutionEngineHooks = {
    .create = &CreateResolutionEngine,
    .clear_matched_style_cache = &DropResolutionEngine,
    .trace = &TraceResolutionEngine,
    .set_matched_rule_recorder = &SetEngineMatchedRuleRecorder};

// Looks the engine up without creating it: null when the document has no state or the state holds
// no engine at the moment. Callers that cannot do without one use EnsureStyleResolutionEngine
// instead.
StyleResolutionEngine* ResolutionEngineOf(Document& document) {
  StyleEngineState* state = document.style_engine();
  return state != nullptr ? state->resolution_engine() : nullptr;
}

}  // namespace

void StyleDomHooks::RetainStyle(ComputedStyle* style) {
  if (style != nullptr) style->Retain();
}

void StyleDomHooks::ReleaseStyle(ComputedStyle* style) {
  if (style != nullptr) ComputedStyle::Release(style);
}

// Returns copies as reference-counted strings, in the order the style lists them. The style is
// dereferenced at once and must not be null.
std::vector<RefString> StyleDomHooks::WatchedSelectorsOf(const ComputedStyle* style) {
  std::vector<RefString> texts;
  for (const std::string& text : style->extra().callback_selectors) {
    RefString made;
    MakeRefStringFromUtf8(&made, text.data(), text.size());
    texts.push_back(std::move(made));
  }
  return texts;
}

// Two null styles count as equal and a null differs from any style, so ComputeStyleChange sees
// only real styles here.
bool StyleDomHooks::StylesDiffer(const ComputedStyle* a, const ComputedStyle* b) {
  if (a == nullptr || b == nullptr) return a != b;
  return ComputeStyleChange(a, b) != kStyleChangeNone;
}

ComputedStyle* StyleDomHooks::StyleForDocument(Document& document) {
  StyleEngineState* state = document.style_engine();
  StyleResolutionEngine* engine = state != nullptr ? state->EnsureStyleResolutionEngine() : nullptr;
  return engine != nullptr ? engine->CreateDocumentStyle() : nullptr;
}

// Answers 0 on success, 1 for a token that is neither a percentage nor a pixel length, and 2 for
// more than four values. Lengths read before an error stay in `out`: "10px 5% 3em" appends two and
// returns 1, so a caller must check the code before using them. Blank text succeeds with nothing
// appended.
int32_t StyleDomHooks::ParseRootMarginLengths(const RefString& text,
                                              std::vector<runtime_base::Length>* out) {
  using runtime_base::Length;
  using runtime_base::LengthType;
  StyleTokenizer tokenizer(text);
  StyleTokenRange range = tokenizer.Range();
  // Leading whitespace is skipped like the whitespace after each length.
  while (!range.AtEnd() && range.Peek().type() == kWhitespaceToken) range.Consume();
  uint32_t count = 0;
  while (!range.AtEnd() && range.Peek().type() != kEndOfFileToken) {
    // Tested before the next token is read, so a fifth value yields 2 even when it is malformed
    // itself. Whitespace after the fourth is already consumed and does not count as a value.
    if (count == 4) return 2;
    const StyleToken& token = range.Consume();
    while (!range.AtEnd() && range.Peek().type() == kWhitespaceToken) range.Consume();
    // A percentage may arrive as its own token type or as a dimension with the percentage unit;
    // both forms have to be accepted.
    bool percent = token.type() == kPercentageToken ||
                   (token.type() == kDimensionToken && token.unit() == kUnitPercentage);
    if (percent) {
      out->push_back(Length(static_cast<float>(token.number()), LengthType::kPercent));
    } else if (token.type() == kDimensionToken && token.unit() == kUnitPixels) {
      // The tokenizer clamps numbers far beyond any integer; the floor saturates.
      double floor = std::floor(token.number());
      floor = std::clamp(floor, -2147483648.0, 2147483647.0);
      out->push_back(Length(static_cast<int32_t>(floor), LengthType::kFixed));
    } else {
      return 1;
    }
    ++count;
  }
  return 0;
}

// Gives the sheets' addresses as opaque values, in the record's order. The plain pointers keep
// nothing alive; a scope without a record yields an empty vector.
std::vector<const void*> StyleDomHooks::StyleSheetContentsOfScope(Document& document,
                                                                  NodeScope* scope) {
  StyleEngineState* state = document.style_engine();
  const ScopeStyleRecord* record = state != nullptr ? state->FindScopeStyleRecord(scope) : nullptr;
  if (record == nullptr) return {};
  return std::vector<const void*>(record->sheets().begin(), record->sheets().end());
}

// Any missing link in the chain from root to document, state, record and sheet collection means
// there are no list sheets to report, so nothing is visited.
void StyleDomHooks::TraceScopeSheetWrappers(const Node& root, WrapperEdgeVisitor* visitor) {
  Document* document = root.document();
  StyleEngineState* state = document != nullptr ? document->style_engine() : nullptr;
  const ScopeStyleRecord* record = state != nullptr && root.scope() != nullptr
                                       ? state->FindScopeStyleRecord(root.scope())
                                       : nullptr;
  if (record != nullptr && record->shadow_sheets() != nullptr) {
    record->shadow_sheets()->TraceWrappers(visitor);
  }
}

int32_t StyleDomHooks::DisplayOf(const ComputedStyle* style) {
  return style != nullptr ? static_cast<int32_t>(style->BoxKind()) : 0;
}

// One axis other than visible is enough, and hidden and clip count too: visible in x with clip in
// y answers true.
bool StyleDomHooks::IsPotentiallyScrollable(const ComputedStyle* style) {
  if (style == nullptr) return false;
  for (int32_t property : {kPropertyOverflowX, kPropertyOverflowY}) {
    // The stored field value is translated back to its keyword before the comparison, since the
    // field's own encoding need not equal the keyword's number.
    const KeywordField* field = KeywordFieldFor(property);
    if (field != nullptr && field->KeywordOf(ReadKeywordField(*field, *style)) != kKeywordVisible) {
      return true;
    }
  }
  return false;
}

namespace {

// The overflow keywords in the order of their codes.
constexpr int32_t kOverflowKeywords[] = {kKeywordVisible, kKeywordHidden, kKeywordScroll,
                                         kKeywordAuto, kKeywordClip};

}  // namespace

// The code is the keyword's index in kOverflowKeywords: visible 0, hidden 1, scroll 2, auto 3,
// clip 4. A null style or a keyword outside the table also gives 0, so 0 does not prove that
// visible was set. SetOverflowOf takes the same codes, so the table's order is part of the
// interface.
int32_t StyleDomHooks::OverflowOf(const ComputedStyle* style, bool vertical) {
  const KeywordField* field = KeywordFieldFor(vertical ? kPropertyOverflowY : kPropertyOverflowX);
  if (style == nullptr || field == nullptr) return 0;
  int32_t keyword = field->KeywordOf(ReadKeywordField(*field, *style));
  for (int32_t code = 0; code < static_cast<int32_t>(std::size(kOverflowKeywords)); ++code) {
    if (kOverflowKeywords[code] == keyword) return code;
  }
  return 0;
}

void StyleDomHooks::SetVisualOrdering(ComputedStyle* style, bool visual) {
  if (style != nullptr) SetStyleFlag(style, kVisualOrderFlag, visual);
}

// Writes into the given style object itself, so every holder of that style sees the change. A code
// outside 0 to 4, or a keyword the field cannot store, leaves the style as it was.
void StyleDomHooks::SetOverflowOf(ComputedStyle* style, bool vertical, int32_t overflow) {
  const KeywordField* field = KeywordFieldFor(vertical ? kPropertyOverflowY : kPropertyOverflowX);
  if (style == nullptr || field == nullptr || overflow < 0 ||
      overflow >= static_cast<int32_t>(std::size(kOverflowKeywords))) {
    return;
  }
  uint32_t stored = 0;
  if (field->StoredValueOf(kOverflowKeywords[overflow], &stored)) {
    WriteKeywordField(*field, style, stored);
  }
}

// Tries the cheap answers first: a sibling's style, then the kept animation base style, and only
// then full rule matching. Null means that no state or engine could be had, or that the engine
// itself returned null.
ComputedStyle* StyleDomHooks::ResolveStyleFor(Element& element, ComputedStyle* parent_style) {
  Document* document = element.document();
  StyleEngineState* state = document != nullptr ? document->style_engine() : nullptr;
  if (state == nullptr) return nullptr;
  StyleResolutionEngine* engine = state->EnsureStyleResolutionEngine();
  if (engine == nullptr) return nullptr;
  // Lengths in ex and ch take their metrics from the document's own faces, as its text does.
  runtime_base::ScopedDocumentFontSource fonts(state->EnsureFontSelector());
  // An element is headed for a placeholder only when render-blocking sheets are still pending and
  // it has no layout node yet. With a layout node it gets a real style even while sheets load.
  // Both shortcuts below are closed to the placeholder case.
  StyleResolveOptions options;
  options.ready_to_render = !state->HasRenderBlockingSheets();
  options.has_layout_object = element.GetLayoutNode() != nullptr;
  bool placeholder = !options.ready_to_render && !options.has_layout_object;
  // Sharing only inside a recalculation: its rings hold styles that are current in it. A
  // sibling's style lists the watched selectors the sibling matches, so nothing is shared while
  // selectors are watched.
  if (!placeholder && parent_style != nullptr && state->watched_selector_rules() == nullptr &&
      document->lifecycle_state() == kLifecycleStyleRecalcRunning) {
    // The shared style gets an extra reference for this caller, so it can outlive the element it
    // was taken from. It adds to styles_shared but not to element_style_count, as nothing was
    // resolved.
    if (ComputedStyle* shared = FindSharedStyle(*engine, element)) {
      shared->Retain();
      ++state->styles_shared;
      return shared;
    }
  }
  // The root element gets no root style in its options: what it currently holds is the very style
  // this resolution is about to replace.
  Element* root = document->documentElement();
  if (root != nullptr && root != &element)
    options.root_element_style = root->CurrentComputedStyle();
  // Only the element's animations changed: its resolution starts from the style kept before
  // their values applied, which already carries what the rules gave it.
  if (!placeholder && HasUsableAnimationBaseStyle(element, parent_style)) {
    // Returning here also skips the marking of the style further down. No rules were matched, so
    // the recorded pseudo kinds would be empty and would wipe out the ones the base style carries.
    ++state->element_style_count;
    return engine->ResolveElementStyle(&element, MatchedDeclarationList(), parent_style, options);
  }
  // Has to come before FilterFor: the scopes are only linked on entry, and the filter receives
  // their elements here, at the first resolution that needs them.
  EnsureAncestorFilterPushed();
  MatchedDeclarationList list;
  DeclarationCollector collector(element, FilterFor(element), &list);
  collector.set_records_matched_rules(engine->matched_rule_recorder() != nullptr);
  // Refreshes the engine's flag before it is copied, so the collector works with the current
  // medium and not the one of an earlier resolution.
  engine->UpdatePrintMediaFlag();
  collector.print_media = engine->print_media();
  // The matcher keeps a running count, so comparing it before and after the collection tells
  // whether this element's matching made such a check: 41 before and 43 after means yes. No
  // unrelated matching may be placed between the two readings, or the element would be marked for
  // it.
  uint32_t checks = SelectorMatcher::ContextDependentChecks();
  uint32_t pseudo_rule_kinds = 0;
  {
    // The rules of both link states, each kept to the link state its selector allows.
    ScopedLinkStateMatching link_states;
    ScopedPseudoRuleRecording pseudo_rules;
    CollectAllDeclarations(state, engine->InlineStyleFor(element), &collector);
    // Read inside the block because the recording ends with it. Both scopes are confined to the
    // collection, so they do not affect matching done later during resolution.
    pseudo_rule_kinds = pseudo_rules.kinds();
  }
  bool context_dependent = SelectorMatcher::ContextDependentChecks() != checks;
  state->filter_rejections += collector.rejected_by_filter();
  engine->Count(StyleStatistics::kRulesFastRejected, collector.rejected_by_filter());
  engine->Count(StyleStatistics::kRulesMatched, collector.matched_rules_count());
  // Rejected rules are the matcher runs that ended without a match: 30 runs with 12 matches add
  // 18. The rules turned away by the ancestor filter are counted separately above.
  engine->Count(StyleStatistics::kRulesRejected,
                collector.matcher_runs() - collector.matched_rules_count());
  options.auto_direction = collector.auto_direction;
  // Points into the collector, which therefore has to stay in scope until ResolveElementStyle
  // returns.
  options.matched_rules = &collector.matched_rules();
  options.pseudo_rule_kinds = pseudo_rule_kinds;
  ++state->element_style_count;
  ComputedStyle* style = engine->ResolveElementStyle(&element, list, parent_style, options);
  // A style matched by more than the element's tag, attributes and ancestors is never handed to
  // a sibling (the flag is only ever set, so a style shared through the matched style cache
  // stays correct for every holder).
  if (style == nullptr || StyleResolutionEngine::IsPlaceholderStyle(style)) return style;
  if (context_dependent) SetStyleFlag(style, kContextDependentMatchFlag, true);
  // The style is this resolution's own (a cache hit copies the cached one), so the pseudo
  // kinds of this element's rules replace whatever the copy carried.
  if (style->extra().pseudo_rule_kinds != pseudo_rule_kinds) {
    style->MutableExtra()->pseudo_rule_kinds = pseudo_rule_kinds;
  }
  return style;
}

// Null answers an unknown pseudo kind, a missing parent style, or a document without a state or
// engine. Sibling sharing is not tried here, and the options do not mention pending sheets as
// ResolveStyleFor's do.
ComputedStyle* StyleDomHooks::ResolvePseudoStyleFor(Element& element, int32_t kind,
                                                    ComputedStyle* parent_style, int32_t purpose) {
  uint32_t pseudo_type = SelectorTypeForPseudoKind(kind);
  Document* document = element.document();
  StyleEngineState* state = document != nullptr ? document->style_engine() : nullptr;
  if (pseudo_type == 0 || parent_style == nullptr || state == nullptr) return nullptr;
  StyleResolutionEngine* engine = state->EnsureStyleResolutionEngine();
  if (engine == nullptr) return nullptr;
  runtime_base::ScopedDocumentFontSource fonts(state->EnsureFontSelector());
  EnsureAncestorFilterPushed();
  MatchedDeclarationList list;
  DeclarationCollector collector(element, FilterFor(element), &list);
  collector.set_records_matched_rules(engine->matched_rule_recorder() != nullptr);
  engine->UpdatePrintMediaFlag();
  collector.print_media = engine->print_media();
  // A pseudo-element node whose animations alone changed starts from its kept base style: its
  // rules need no matching.
  Element* node = purpose == kPseudoStyleForNode ? element.PseudoElementNodeOf(kind) : nullptr;
  // Without a node, which includes every purpose other than kPseudoStyleForNode, the rules are
  // always matched. When the node's base style is usable the list stays empty and goes to the
  // engine that way.
  if (node == nullptr || !HasUsableAnimationBaseStyle(*node, parent_style)) {
    ScopedLinkStateMatching link_states;
    ScopedPseudoElementMatching pseudo(pseudo_type);
    CollectDefaultDeclarations(&collector);
    CollectAuthorDeclarations(state, nullptr, &collector);
  }
  // Note: the matched style cache is keyed by the list alone; a pseudo style never shares an
  // entry with an element's style, whose kind and content it does not have.
  list.SetUncacheable();
  StyleResolveOptions options;
  options.matched_rules = &collector.matched_rules();
  Element* root = document->documentElement();
  if (root != nullptr && root != &element)
    options.root_element_style = root->CurrentComputedStyle();
  ++state->element_style_count;
  return engine->ResolvePseudoStyle(&element, PseudoElementRequest{kind, purpose}, list,
                                    parent_style, options);
}

// Each kind has its own bit in the mask ResolveStyleFor stores: kind 3 tests 1 << 3, which is 8,
// so a mask of 10 holds kinds 1 and 3. The range check also keeps the shift count valid for a
// negative or huge kind.
bool StyleDomHooks::HasPseudoStyleRules(const ComputedStyle* style, int32_t kind) {
  if (style == nullptr || kind < 1 || kind > 8) return false;
  return (style->extra().pseudo_rule_kinds & (1u << kind)) != 0;
}

uint32_t StyleDomHooks::ContentItemCount(const ComputedStyle* style) {
  if (style == nullptr || style->extra().content.get() == nullptr) return 0;
  return static_cast<uint32_t>(style->extra().content->items.size());
}

// Updates a style without matching rules: a copy of the old style takes the parent's independent
// inherited values, and the old one stays untouched for its other holders. Null means this
// shortcut does not apply and the caller needs another way to a style.
ComputedStyle* StyleDomHooks::PropagateIndependentInherited(Document& document,
                                                            const ComputedStyle& old_style,
                                                            const ComputedStyle& parent_style) {
  // A style with an independent value of its own cannot take this path, since the copy from the
  // parent would overwrite that value.
  if (HasStyleFlag(old_style, kOwnIndependentValueFlag)) return nullptr;
  if (StyleResolutionEngine::IsPlaceholderStyle(&old_style)) return nullptr;
  ComputedStyle* style = ComputedStyle::CreateCopy(old_style);
  CopyIndependentInheritedValues(parent_style, style);
  if (StyleEngineState* state = document.style_engine()) ++state->styles_propagated;
  return style;
}

// The filter describes the ancestors of one parent's children only. Used for an element elsewhere
// it could reject rules that do match, so it is handed out only when its innermost entry is the
// element's own parent or shadow host.
const AncestorFilter* StyleDomHooks::FilterFor(const Element& element) const {
  if (filter_.IsEmpty()) return nullptr;
  Element* parent = element.ParentElementOrShadowHost();
  return parent != nullptr && filter_.InnermostParent() == parent ? &filter_ : nullptr;
}

// Pair each call with LeaveStyleFilterScope for the same element. A scope starts unpushed with a
// count of 0, so a subtree in which nothing is resolved costs no filter work.
void StyleDomHooks::EnterStyleFilterScope(Element& parent) {
  // Linked only: the element goes onto the filter once an element below it is resolved.
  filter_scopes_.push_back(AncestorFilterScope{&parent, false, 0});
}

// Brings the filter up to date with the scope stack. Since the pushed scopes form a prefix, a
// pushed last scope means there is nothing to do. With html and body pushed but div and ul not,
// the loop starts at index 2 and handles div, then ul.
void StyleDomHooks::EnsureAncestorFilterPushed() {
  if (filter_scopes_.empty() || filter_scopes_.back().pushed) return;
  // The pushed scopes are a prefix of the stack: push the rest, outermost first.
  size_t first = filter_scopes_.size();
  while (first > 0 && !filter_scopes_[first - 1].pushed) --first;
  for (size_t i = first; i < filter_scopes_.size(); ++i) {
    AncestorFilterScope& scope = filter_scopes_[i];
    Element& parent = *scope.element;
    scope.pushed = true;
    if (filter_.IsEmpty()) {
      // The first scope brings in the whole path, so the filter describes every ancestor of the
      // elements below it whichever element the walk starts at.
      std::vector<Element*> path;
      // Climbs through shadow hosts as well, collecting innermost first; the reversed loop then
      // pushes the outermost ancestor first, the order in which the filter nests.
      for (Element* e = &parent; e != nullptr; e = e->ParentElementOrShadowHost()) {
        path.push_back(e);
      }
      for (auto it = path.rbegin(); it != path.rend(); ++it) filter_.PushParent(*it);
      // The filter was empty, so its depth is exactly what this scope added. Starting at a ul
      // below html, body and div records 4, and leaving the scope removes all four.
      scope.count = static_cast<uint32_t>(filter_.Depth());
      filter_pushes_ += scope.count;
    } else if (filter_.InnermostParent() == parent.ParentElementOrShadowHost()) {
      // Pushed only when the filter ends at this element's own parent, which keeps it a gapless
      // path. Otherwise the count stays 0, nothing will be popped for the scope, and FilterFor
      // answers null for the elements below it.
      filter_.PushParent(&parent);
      scope.count = 1;
      ++filter_pushes_;
    }
  }
}

// Pops as many parents as the scope recorded: the whole path for the one that found the filter
// empty, one or none for the others. Scopes must be left in the reverse order of entry, and the
// check stops a mismatch before the filter loses the wrong entries.
void StyleDomHooks::LeaveStyleFilterScope(Element& parent) {
  KILN_CHECK(!filter_scopes_.empty() && filter_scopes_.back().element == &parent,
             "style filter scopes are nested");
  for (uint32_t i = filter_scopes_.back().count; i > 0; --i) filter_.PopParent();
  filter_scopes_.pop_back();
}

namespace {
// Constructed at first use and then kept, so later recalculations reuse the same cached category.
const CachedTraceCategory& StyleRecalcTrace() {
  static const CachedTraceCategory kStyleTrace(kStyleRecalcTraceCategory);
  return kStyleTrace;
}
}  // namespace

// Opens a recalculation and needs a matching EndStyleRecalcWalk. The start time doubles as the
// mark of a walk whose duration has not been recorded yet, which ClearResolverRecalcCache tests
// and resets to 0.
void StyleDomHooks::BeginStyleRecalcWalk(Document& document) {
  if (StyleEngineState* state = document.style_engine()) {
    state->recalc_walk_started = StyleTimingNow();
    // Each recalculation counts into a record of its own while the trace wants it.
    state->SetStatisticsEnabled(StyleRecalcTrace().IsEnabled());
  }
  if (StyleResolutionEngine* engine = ResolutionEngineOf(document)) {
    // Candidates left from an earlier walk may hold outdated styles, while the sharing lookup in
    // ResolveStyleFor relies on them being current.
    engine->ClearSharingCandidates();
  }
  // Structural pseudo-classes of a parent with many children would otherwise count the siblings
  // of every child again: the quadratic cost a long list pays on each recalculation.
  walk_positions_.push_back(std::make_unique<SiblingPositionCache::Scope>(document));
}

// Closes the most recently begun walk; the position scopes form a stack, so a walk begun inside
// another ends first and leaves the outer one's scope in place.
void StyleDomHooks::EndStyleRecalcWalk(Document& document) {
  KILN_CHECK(!walk_positions_.empty(), "a recalculation walk ends that did not begin");
  walk_positions_.pop_back();
  // What this recalculation did goes to the trace while its category records.
  if (StyleResolutionEngine* engine = ResolutionEngineOf(document)) {
    // The elements restyled after a viewport change have now seen it.
    engine->ClearViewportResized();
    // The state is known to exist, as the engine was just found through it. Without a record for
    // this recalculation the engine's own statistics are reported instead.
    const StyleStatistics* record = document.style_engine()->statistics();
    if (record == nullptr) record = &engine->statistics();
    EmitTraceEventWithValue(
        StyleRecalcTrace(), "StyleRecalcStatistics",
        [record](base::TracedValue* value) { record->WriteTracedValue(value); });
  }
}

// Never creates an engine: without one the answer is null, and the caller has to cope with that.
ComputedStyle* StyleDomHooks::TextStyleFor(Document& document, ComputedStyle* parent_style) {
  StyleResolutionEngine* engine = ResolutionEngineOf(document);
  return engine != nullptr ? engine->ResolveTextStyle(parent_style) : nullptr;
}

int32_t StyleDomHooks::PseudoKindOfStyle(const ComputedStyle* style) {
  return style != nullptr ? static_cast<int32_t>(PseudoKind(*style)) : 0;
}

void StyleDomHooks::SetPseudoKindOfStyle(ComputedStyle* style, int32_t kind) {
  SetPseudoKind(style, static_cast<uint32_t>(kind));
}

// A linear search that returns the first entry of the kind. No reference is added for the caller,
// who must retain the style to keep it beyond the list's own hold. A style without a derived list
// is not given one by the lookup.
ComputedStyle* StyleDomHooks::CachedPseudoStyleOf(const ComputedStyle* style, int32_t kind) {
  const runtime_base::DerivedStyleList* derived =
      style != nullptr ? style->derived_styles() : nullptr;
  if (derived == nullptr) return nullptr;
  for (uint32_t i = 0; i < derived->size(); ++i) {
    ComputedStyle* entry = derived->at(i);
    if (entry != nullptr && static_cast<int32_t>(PseudoKind(*entry)) == kind) return entry;
  }
  return nullptr;
}

// Does not look for an existing entry of the same kind. With two of them the lookup keeps finding
// the older one, so a replacement calls RemoveCachedPseudoStyle first.
void StyleDomHooks::AddCachedPseudoStyle(ComputedStyle* style, ComputedStyle* pseudo_style) {
  style->EnsureDerivedStyles()->Append(pseudo_style);
}

void StyleDomHooks::RemoveCachedPseudoStyle(ComputedStyle* style, int32_t kind) {
  runtime_base::DerivedStyleList* derived = style->EnsureDerivedStyles();
  for (uint32_t i = 0; i < derived->size(); ++i) {
    ComputedStyle* entry = derived->at(i);
    if (entry != nullptr && static_cast<int32_t>(PseudoKind(*entry)) == kind) {
      // Returns at once because the removal changes the list being walked; at most one entry of
      // the kind goes per call.
      derived->RemoveAt(i);
      return;
    }
  }
}

// The flag says whether the element's inline style itself declares transform; FindIndex is
// negative when it does not. With no inline style or no transform data the flag keeps its previous
// value.
void StyleDomHooks::UpdateInlineTransformFlag(Element& element, ComputedStyle* style) {
  const PropertySet* inline_style = element.InlineStyle();
  if (style == nullptr || inline_style == nullptr || !HasTransformData(*style)) return;
  SetExtraFlag(style, kHasInlineTransformFlag, inline_style->FindIndex(kPropertyTransform) >= 0);
}

// The graded form of StylesDiffer: it returns the kind of change as a number and passes null
// styles on to ComputeStyleChange unexamined.
int32_t StyleDomHooks::CompareStyles(const ComputedStyle* old_style,
                                     const ComputedStyle* new_style) {
  return static_cast<int32_t>(ComputeStyleChange(old_style, new_style));
}

// Makes the element available to later siblings' sharing lookups until the next walk begins and
// clears the candidates. Without an engine the offer is simply dropped.
void StyleDomHooks::OfferSharingCandidate(Element& element) {
  Document* document = element.document();
  if (document == nullptr) return;
  if (StyleResolutionEngine* engine = ResolutionEngineOf(*document)) {
    engine->AddSharingCandidate(&element);
  }
}

// A document without a state has no style work pending, so its features count as current.
bool StyleDomHooks::RuleFeaturesAreCurrent(Document& document) {
  StyleEngineState* state = document.style_engine();
  return state == nullptr || !state->HasPendingStyleWork();
}

bool StyleDomHooks::RulesUseId(Document& document, const RefString& id) {
  StyleEngineState* state = document.style_engine();
  return state != nullptr && state->ActiveRulesUseId(InternedString(id));
}

// The depth is kept by the engine alone. A call made while there is none is lost, and an engine
// created later has to be told again.
void StyleDomHooks::SetSharingDepth(Document& document, uint32_t depth) {
  if (StyleResolutionEngine* engine = ResolutionEngineOf(document)) engine->SetSharingDepth(depth);
}

// Counts twice on purpose: the state's counters always advance, while the engine's statistics,
// which feed the trace, take part only when an engine exists.
void StyleDomHooks::CountRecalculatedStyle(Document& document, bool changed) {
  StyleEngineState* state = document.style_engine();
  if (state == nullptr) return;
  if (changed) {
    ++state->styles_changed;
  } else {
    ++state->styles_unchanged;
  }
  if (StyleResolutionEngine* engine = state->resolution_engine()) {
    engine->Count(changed ? StyleStatistics::kStylesChanged : StyleStatistics::kStylesUnchanged);
  }
}

StyleEngineState* StyleDomHooks::CreateStyleEngineState(Document& document) {
  return StyleEngineState::Construct(document);
}

void StyleDomHooks::TraceStyleRule(const StyleRule* rule, GcTracer* tracer) {
  tracer->TraceMember(rule);
}

void StyleDomHooks::TraceStyleEngineState(const StyleEngineState* state, GcTracer* tracer) {
  tracer->TraceMember(state);
}

void StyleDomHooks::DetachStyleEngineState(StyleEngineState* state) {
  if (state != nullptr) state->Detach();
}

bool StyleDomHooks::HasPendingStyleWork(StyleEngineState* state) {
  return state != nullptr && state->HasPendingStyleWork();
}

bool StyleDomHooks::HasPendingScriptBlockingSheets(StyleEngineState* state) {
  return state != nullptr && state->pending_sheets() > 0;
}

bool StyleDomHooks::HasPendingRenderBlockingSheets(StyleEngineState* state) {
  return state != nullptr && state->pending_render_blocking_sheets() > 0;
}

void StyleDomHooks::MediaQueryAffectingValueChanged(StyleEngineState* state) {
  if (state != nullptr) (void)state->MediaQueryAffectingValueChanged();
}

// Uses the matcher only if one is already there; without it no query list needs to be told.
void StyleDomHooks::EvaluateMediaQueryLists(StyleEngineState* state) {
  if (state == nullptr) return;
  if (DocumentMediaMatcher* matcher = state->media_matcher()) matcher->MediaFeaturesChanged();
}

// Both flags are asked because the engine's disappears when the engine is dropped, while the state
// can carry its own.
bool StyleDomHooks::UsesRootFontUnits(StyleEngineState* state) {
  if (state == nullptr) return false;
  StyleResolutionEngine* engine = state->resolution_engine();
  return state->uses_root_font_units || (engine != nullptr && engine->uses_root_font_units());
}

// Cached styles that depend on the root's font hold lengths computed from its former size. Only
// those entries go; the rest of the matched style cache stays usable.
void StyleDomHooks::InvalidateRootFontDependentStyles(StyleEngineState* state) {
  if (state == nullptr || state->resolution_engine() == nullptr) return;
  state->resolution_engine()->matched_style_cache().ClearRootFontDependent();
}

bool StyleDomHooks::IgnoresPendingSheets(StyleEngineState* state) {
  return state != nullptr && state->ignore_pending_sheets();
}

void StyleDomHooks::SetIgnoresPendingSheets(StyleEngineState* state, bool ignore) {
  if (state != nullptr) state->set_ignore_pending_sheets(ignore);
}

void StyleDomHooks::MarkAllScopesDirty(StyleEngineState* state) {
  if (state != nullptr) state->MarkAllScopesDirty();
}

// Element and pseudo-element resolutions both count, shared styles do not. The value is cut to 32
// bits, so a long-lived document can wrap; unsigned differences between two readings still come
// out right.
uint32_t StyleDomHooks::ResolvedStyleCount(StyleEngineState* state) {
  return state == nullptr ? 0 : static_cast<uint32_t>(state->element_style_count);
}

void StyleDomHooks::UpdateActiveStyle(StyleEngineState* state) {
  if (state != nullptr) state->UpdateActiveStyle();
}

// The end of a recalculation: the walk's duration goes to the document's timing record.
void StyleDomHooks::ClearResolverRecalcCache(StyleEngineState* state) {
  // A start of 0 means that no walk is waiting to be timed. Resetting it makes a repeated call add
  // nothing: a walk begun at 100 and closed at 104 adds 4 once.
  if (state == nullptr || state->recalc_walk_started == 0) return;
  const double duration = StyleTimingNow() - state->recalc_walk_started;
  state->recalc_walk_started = 0;
  state->EnsureStyleTiming()->AddUpdateTime(duration);
}

// Works solely through the side effects of EnsureStyleResolutionEngine; the engine it returns is
// not needed here.
void StyleDomHooks::ProcessPendingInvalidations(StyleEngineState* state) {
  if (state != nullptr) state->EnsureStyleResolutionEngine();
}

WrappableObject* StyleDomHooks::FontsOf(Document& document) { return FontFaceSet::From(document); }

WrappableObject* StyleDomHooks::ComputedStyleMapOf(Element& element) {
  return ComputedStyleMap::Create(&element, 0);
}

// Created on first access and then kept by the state, so repeated calls return the same list
// object. Null only when the document has no state.
WrappableObject* StyleDomHooks::StyleSheetsOf(Document& document) {
  StyleEngineState* state = document.style_engine();
  if (state == nullptr) return nullptr;
  if (state->style_sheet_list() == nullptr) {
    state->set_style_sheet_list(StyleSheetList::Create(&document));
  }
  return state->style_sheet_list();
}

// The list is kept on the shadow root itself, so unlike the document's it needs no style engine
// state.
WrappableObject* StyleDomHooks::StyleSheetsOf(ShadowRoot& root) {
  if (root.style_sheet_list() == nullptr) root.set_style_sheet_list(StyleSheetList::Create(&root));
  return root.style_sheet_list();
}

// Each thread has its own object, and with it its own ancestor filter, scope stack and walk
// positions, which is why they need no locking. The pointer is valid only while its thread lives.
StyleDomHooks* GetStyleDomHooks() {
  static thread_local StyleDomHooks hooks;
  return &hooks;
}

void InstallStyleResolutionEngineHooks() { SetStyleResolutionEngineHooks(&kResolutionEngineHooks); }

// The DOM's service pointer is set last, so no call arrives through it before the property set and
// the engine hooks are in place.
void InstallStyleDomHooks() {
  InstallStyleImageRooting();
  // The enabled-property set is taken from the switches now, before any worker parses style.
  EnabledPropertySet::Build();
  InstallStyleResolutionEngineHooks();
  DomServices::Current().style = GetStyleDomHooks();
}

// Undoes the installation from the DOM's end: the inert service takes over first, and only then
// are the engine hooks cleared, so calls through DomServices no longer need them.
void UninstallStyleDomHooks() {
  DomServices::Current().style = DomServices::Inert().style;
  SetStyleResolutionEngineHooks(nullptr);
}

bool StyleDomHooks::StyleHasAppearance(const ComputedStyle* style) {
  return style != nullptr && AppearanceKind(*style) != 0;
}

}  // namespace engine
