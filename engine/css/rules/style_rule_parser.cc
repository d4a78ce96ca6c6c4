// The rule half of StyleSheetParser: rule lists, at-rules, qualified rules and one builder per
// rule kind, after CSS Syntax Level 3's "consume a list of rules".

#include "base/check/check.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/selector_parser.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/rules/deferred_property_set.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/rules/style_timing_record.h"
#include "engine/css/rules/supports_condition_parser.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// The at-rules the parser knows, by the ids of the at-rule table (0: an unknown name).
enum AtRuleId : int32_t {
  // These values are cast straight from the ids that AtRuleFromName reports, and CountAtRuleUse
  // adds them to a base number. Renumbering them here alone would break both uses.
  kAtUnknown = 0,
  kAtCharset = 1,
  kAtFontFace = 2,
  kAtImport = 3,
  kAtKeyframes = 4,
  kAtMedia = 5,
  kAtNamespace = 6,
  kAtPage = 7,
  kAtSupports = 8,
  kAtViewport = 9,
  kAtPrefixedKeyframes = 10,
  kAtApply = 11,
};

AtRuleId AtRuleIdFromName(const StyleToken& token) {
  AtRuleInfo info =
      token.Is8Bit()
          ? AtRuleFromName(reinterpret_cast<const char*>(token.characters8()), token.length)
          : AtRuleFromName(token.characters16(), token.length);
  return static_cast<AtRuleId>(info.id);
}

// Whole component values up to (not including) a token of `stop_a` or `stop_b` at depth 0.
StyleTokenRange ConsumePrelude(StyleTokenRange& range, StyleTokenType stop_a,
                               StyleTokenType stop_b) {
  // The stop token itself stays in `range`, so the caller can still see whether a block, a
  // semicolon or the end of the text follows.
  return range.ConsumeUpTo(stop_a, stop_b);
}

// A string, url token or url() function: its text; null otherwise.
RefString ConsumeUrlOrString(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() == kStringToken || token.type() == kUrlToken) {
    return range.ConsumeIncludingWhitespace().InternedText();
  }
  if (token.type() == kFunctionToken && token.TextEqualsIgnoringCase("url")) {
    // Kept so that a url() with unusable contents leaves the caller's range where it was, as if
    // nothing had been read.
    StyleTokenRange saved = range;
    StyleTokenRange contents = range.ConsumeBlock();
    range.ConsumeWhitespace();
    contents.ConsumeWhitespace();
    // An empty url() is valid and gives an empty string that is not null; callers test IsNull() to
    // tell it from a missing URL.
    if (contents.AtEnd()) {
      RefString empty;
      MakeRefString(&empty, "");
      return empty;
    }
    const StyleToken& value = contents.ConsumeIncludingWhitespace();
    if (value.type() != kBadStringToken && contents.AtEnd()) {
      return value.InternedText();
    }
    range = saved;
  }
  return RefString();
}

bool IsWhitespaceOnly(StyleTokenRange range) {
  range.ConsumeWhitespace();
  return range.AtEnd();
}

// "from", "to" and percentages 0..100, comma-separated; false on anything else.
bool ParseKeyframeKeyList(StyleTokenRange range, KeyframeKeyList* keys) {
  // Each round takes one key and then needs either the end or a comma. "0%, 50%" gives 0 and 0.5,
  // while "50%," fails because nothing follows the comma. On failure `keys` may already hold the
  // earlier keys, so callers must discard it.
  while (true) {
    range.ConsumeWhitespace();
    const StyleToken& token = range.ConsumeIncludingWhitespace();
    if (token.type() == kPercentageToken && token.number() >= 0 && token.number() <= 100) {
      keys->Append(token.number() / 100);
    } else if (token.type() == kIdentToken && token.TextEqualsIgnoringCase("from")) {
      keys->Append(0);
    } else if (token.type() == kIdentToken && token.TextEqualsIgnoringCase("to")) {
      keys->Append(1);
    } else {
      return false;
    }
    if (range.AtEnd()) return true;
    if (range.Consume().type() != kCommaToken) return false;
  }
}

// "@page name:pseudo": one page selector record.
SelectorList ParsePageSelector(StyleTokenRange range, const ParsedStyleSheet* sheet) {
  range.ConsumeWhitespace();
  RefString type_name;
  RefString pseudo_name;
  // No whitespace is skipped between the name and the colon: "toc:first" is read as name and
  // pseudo-class, but "toc :first" leaves tokens over and gives the invalid empty list below.
  if (range.Peek().type() == kIdentToken) type_name = range.Consume().InternedText();
  if (range.Peek().type() == kColonToken) {
    range.Consume();
    if (range.Peek().type() != kIdentToken) return SelectorList();
    pseudo_name = range.Consume().InternedText();
  }
  range.ConsumeWhitespace();
  if (!range.AtEnd()) return SelectorList();

  InternedString default_namespace =
      sheet != nullptr ? sheet->namespaces().default_namespace() : StyleNamespaceMap::Universal();
  // Called only where a type name is present, so a selector without one creates no qualified name.
  auto name_of = [&]() {
    return QualifiedNameRef::Adopt(
        QualifiedName::Create(InternedString(), InternedString(type_name), default_namespace));
  };
  SelectorChain chain;
  // A name alone becomes a single tag selector. Otherwise a plain node is made: it stays bare for
  // an empty prelude, takes the pseudo-class for ":first", and for "toc:first" also gets the tag
  // put in front.
  if (!type_name.IsNull() && pseudo_name.IsNull()) {
    QualifiedNameRef name = name_of();
    chain = NewTagSelectorBuilderNode(name.get(), false);
  } else {
    chain = NewSelectorBuilderNode();
    if (!pseudo_name.IsNull()) {
      chain->selector->SetMatch(kMatchPagePseudoClass);
      chain->selector->ResolvePseudoName(AsciiLowerCase(pseudo_name).ToInterned(), false);
      // An unknown pseudo-class makes the whole selector invalid, and with it the page rule. The
      // name was lower-cased before the lookup, so ":FIRST" is found like ":first".
      if (chain->selector->pseudo_type() == kPseudoUnknown) return SelectorList();
      if (!type_name.IsNull()) {
        QualifiedNameRef name = name_of();
        Selector::PrependTag(chain.get(), name.get(), false);
      }
    }
  }
  // PrependTag may have changed the chain, so the flag is set in a walk over all its nodes once
  // the chain is complete.
  for (SelectorBuilderNode* node = chain.get(); node != nullptr; node = node->next) {
    node->selector->SetFlag(Selector::kPageSelector, true);
  }
  SelectorBuilderNodeVector chains;
  chains.Append(std::move(chain));
  return SelectorList::AdoptSelectorVector(&chains);
}

// A begin ('B') or end ('E') event of `name` without arguments, when `category` is on.
void RecordTracePhaseEvent(char phase, const base::TraceCategory* category, const char* name) {
  if (!category->IsEnabledForScope()) return;
  base::GetTraceRecorder()->AddTraceEventNow(phase, category, name, nullptr, 0, 0, nullptr, nullptr,
                                             nullptr, nullptr, 0);
}

// Rules after which the allowed set narrows.
AllowedRules AllowedAfter(const StyleRule& rule) {
  // The order charset, import, namespace, everything else is enforced through this value. After a
  // style rule an import is refused, so the set never widens again; after an import, both another
  // import and a namespace rule are still accepted.
  switch (rule.type()) {
    case kRuleTypeCharset:
    case kRuleTypeImport:
      return kAllowImportRules;
    case kRuleTypeNamespace:
      return kAllowNamespaceRules;
    default:
      return kAllowRegularRules;
  }
}

}  // namespace

void StyleSheetParser::ReportHeader(int32_t type, const StyleToken* start, const StyleToken* end) {
  // Callers may report without testing for a recorder first; ReportSelectors has no such test and
  // must be called only when there is one.
  if (recorder_ == nullptr) return;
  recorder_->observer()->OnRuleHeaderStart(type, recorder_->OffsetOf(start));
  recorder_->observer()->OnRuleHeaderEnd(recorder_->OffsetOf(end));
}

// The header of a style rule with one range per selector: a selector runs up to its comma at
// nesting depth 0 (the whitespace before the comma included) or to the end of the prelude.
void StyleSheetParser::ReportSelectors(StyleTokenRange prelude) {
  StyleSourceObserver* observer = recorder_->observer();
  observer->OnRuleHeaderStart(kRuleTypeStyle, recorder_->OffsetOf(prelude.begin()));
  prelude.ConsumeWhitespace();
  while (!prelude.AtEnd()) {
    const StyleToken* start = prelude.begin();
    // Stepping by component values keeps commas inside brackets or functions from splitting a
    // selector. For "a , b" the first selector covers offsets 0 to 2, where the comma stands, and
    // the second covers 4 to 5.
    while (!prelude.AtEnd() && prelude.Peek().type() != kCommaToken)
      prelude.ConsumeComponentValue();
    uint32_t end = recorder_->OffsetOf(prelude.begin());
    if (!prelude.AtEnd()) prelude.ConsumeIncludingWhitespace();
    observer->OnSelector(recorder_->OffsetOf(start), end);
  }
  observer->OnRuleHeaderEnd(recorder_->OffsetOf(prelude.end()));
}

void StyleSheetParser::ReportEmptyBody(const StyleToken* at) {
  if (recorder_ == nullptr) return;
  // Start and end get the same offset, so the observer sees a body of no length.
  recorder_->observer()->OnRuleBodyStart(recorder_->OffsetOf(at));
  recorder_->observer()->OnRuleBodyEnd(recorder_->OffsetOf(at));
}

namespace {

// Optimization: the class and id names of a sheet's selectors are interned one by one, and in a
// large sheet nearly every one is a different name whose intern table slot is not in the cache,
// so each lookup waits on memory. Once a rule's block is found, the selectors of the rule after it
// are the next tokens: their names' slots are requested here and arrive while this rule's
// declarations are parsed. Only a hint: what is parsed does not change.
void PrefetchSelectorNames(StyleTokenRange rest) {
  // Bounds the work per rule when a very long selector list, or text without any brace, follows.
  constexpr int kMaxTokens = 32;
  const StyleToken* token = rest.begin();
  const StyleToken* end = rest.end() - token > kMaxTokens ? token + kMaxTokens : rest.end();
  bool after_dot = false;
  for (; token != end; ++token) {
    StyleTokenType type = token->type();
    // A brace ends the next rule's selectors and a semicolon ends a statement, so nothing beyond
    // them is worth requesting.
    if (type == kLeftBraceToken || type == kSemicolonToken) return;
    // For ".nav #top div" the names "nav" and "top" are requested; "div" is a type name, since no
    // dot comes directly before it, and is passed over.
    if (type == kHashToken || (type == kIdentToken && after_dot)) token->PrefetchInternedText();
    after_dot = token->IsDelimiter('.');
  }
}

}  // namespace

bool StyleSheetParser::ConsumeRuleList(StyleTokenRange range) {
  AllowedRules allowed = kAllowCharsetRules;
  bool first = true;
  bool first_valid = false;
  // Each branch below takes at least one token, which is what ends the loop on malformed text.
  while (!range.AtEnd()) {
    const StyleToken& token = range.Peek();
    if (token.type() == kWhitespaceToken) {
      range.ConsumeWhitespace();
      continue;
    }
    // The "<!--" and "-->" tokens are skipped only between top-level rules. Nested lists have no
    // such step, so there they become part of the next rule's prelude.
    if (token.type() == kCdoToken || token.type() == kCdcToken) {
      range.Consume();
      continue;
    }
    StyleRule* rule = token.type() == kAtKeywordToken ? ConsumeAtRule(range, allowed)
                                                      : ConsumeQualifiedRule(range, allowed);
    // Records whether the first thing that was tried as a rule gave one. Whitespace and comment
    // markers do not count, and a sheet without rules gives false.
    if (first) first_valid = rule != nullptr;
    first = false;
    // A dropped rule does not narrow the allowed set: an import after an unknown at-rule is still
    // accepted.
    if (rule == nullptr) continue;
    allowed = AllowedAfter(*rule);
    // A charset rule only decides how the bytes were decoded; it is never kept.
    if (rule->type() != kRuleTypeCharset && sheet_ != nullptr) sheet_->ParserAppendRule(rule);
  }
  return first_valid;
}

void StyleSheetParser::ConsumeNestedRuleList(StyleTokenRange range, StyleRuleVector* rules) {
  // Inside a block the import and namespace stages are already past, so those statements are
  // refused from the first rule on.
  AllowedRules allowed = kAllowRegularRules;
  while (!range.AtEnd()) {
    if (range.Peek().type() == kWhitespaceToken) {
      range.ConsumeWhitespace();
      continue;
    }
    StyleRule* rule = range.Peek().type() == kAtKeywordToken ? ConsumeAtRule(range, allowed)
                                                             : ConsumeQualifiedRule(range, allowed);
    if (rule == nullptr) continue;
    allowed = kAllowRegularRules;
    if (rule->type() != kRuleTypeCharset) rules->Append(rule);
  }
}

void StyleSheetParser::ConsumeKeyframeList(StyleTokenRange range, StyleRuleKeyframes* keyframes) {
  while (!range.AtEnd()) {
    if (range.Peek().type() == kWhitespaceToken) {
      range.ConsumeWhitespace();
      continue;
    }
    // An at-rule in this list comes back as null but its tokens are consumed, so the keyframes
    // after it are still read. The same goes for a keyframe with bad keys: only that one is lost.
    StyleRule* rule = range.Peek().type() == kAtKeywordToken
                          ? ConsumeAtRule(range, kAllowKeyframeRules)
                          : ConsumeQualifiedRule(range, kAllowKeyframeRules);
    if (rule != nullptr && rule->type() == kRuleTypeKeyframe) {
      keyframes->AppendKeyframe(static_cast<StyleRuleKeyframe*>(rule));
    }
  }
}

StyleRule* StyleSheetParser::ConsumeAtRule(StyleTokenRange& range, int32_t allowed) {
  const StyleToken& keyword = range.ConsumeIncludingWhitespace();
  // The prelude, and below it the block or semicolon, are taken from `range` before the rule is
  // judged. Whatever is refused later, parsing goes on after the whole at-rule.
  StyleTokenRange prelude = ConsumePrelude(range, kLeftBraceToken, kSemicolonToken);
  AtRuleId id = AtRuleIdFromName(keyword);
  // Counted by name alone, so a known at-rule is counted even when its prelude, its place or its
  // block gets it dropped.
  if (id != kAtUnknown) CountAtRuleUse(id);

  if (!range.AtEnd() && range.Peek().type() == kLeftBraceToken) {
    StyleTokenRange block = range.ConsumeBlockInTokens(tokens_first_, tokens_last_);
    // Keyframe lists and declaration lists take no at-rule with a block. The test relies on their
    // values being the highest of the allowed set.
    if (allowed >= kAllowKeyframeRules) return nullptr;
    // These kinds are accepted at every earlier stage too, and the caller then narrows the set. A
    // known name that needs a semicolon, such as import, falls to the default when it comes with a
    // block.
    switch (id) {
      case kAtFontFace:
        return ConsumeFontFaceRule(prelude, block);
      case kAtKeyframes:
        return ConsumeKeyframesRule(false, prelude, block);
      case kAtPrefixedKeyframes:
        return ConsumeKeyframesRule(true, prelude, block);
      case kAtMedia:
        return ConsumeMediaRule(prelude, block);
      case kAtPage:
        return ConsumePageRule(prelude, block);
      case kAtViewport:
        return ConsumeViewportRule(prelude, block);
      case kAtSupports:
        return ConsumeSupportsRule(prelude, block);
      default:
        return nullptr;
    }
  }

  // A statement: ended by a semicolon or the end of the text.
  if (!range.AtEnd()) range.Consume();
  // Needs the initial stage, so a second charset rule or one after any kept rule gives null.
  // Exactly one string may follow, with nothing but whitespace after it.
  if (allowed == kAllowCharsetRules && id == kAtCharset) {
    if (prelude.Peek().type() != kStringToken) return nullptr;
    StyleTokenRange rest = prelude;
    rest.Consume();
    return IsWhitespaceOnly(rest) ? CreateCharsetRule() : nullptr;
  }
  // These comparisons depend on the allowed values rising in the order charset, import, namespace:
  // a namespace rule may come at any of the three stages, an import only at the first two.
  if (allowed <= kAllowImportRules && id == kAtImport) return ConsumeImportRule(prelude);
  if (allowed <= kAllowNamespaceRules && id == kAtNamespace) return ConsumeNamespaceRule(prelude);
  // The apply rule builds no rule object. It adds an entry to the declarations being collected and
  // null is returned all the same, so null does not mean failure here.
  if (allowed == kAllowApplyRules && id == kAtApply) ConsumeApplyRule(prelude);
  return nullptr;
}

StyleRule* StyleSheetParser::ConsumeQualifiedRule(StyleTokenRange& range, int32_t allowed) {
  // Only a brace ends this prelude. In "a; b {}" the semicolon belongs to the prelude, the
  // selector fails to parse, and the whole of it is dropped as one rule.
  StyleTokenRange prelude = ConsumePrelude(range, kLeftBraceToken, kLeftBraceToken);
  // Text without a block up to the end is no rule; by now all of it has been consumed.
  if (range.AtEnd()) return nullptr;
  StyleTokenRange block = range.ConsumeBlockInTokens(tokens_first_, tokens_last_);
  // `range` now begins behind this rule's block, at the selectors of the next rule.
  PrefetchSelectorNames(range);
  if (allowed <= kAllowRegularRules) return ConsumeStyleRule(prelude, block);
  if (allowed == kAllowKeyframeRules) return ConsumeKeyframeRule(prelude, block);
  return nullptr;
}

StyleRule* StyleSheetParser::ConsumeStyleRule(StyleTokenRange prelude, StyleTokenRange block) {
  prelude.ConsumeWhitespace();
  const StyleToken* prelude_start = prelude.begin();
  // Built on the first style rule and then kept by the parser, so later rules of the same parse
  // use the same object.
  if (!selector_names_.has_value()) selector_names_.emplace();
  SelectorParser selector_parser(context_, sheet_ != nullptr ? &sheet_->namespaces() : nullptr,
                                 &*selector_names_);
  SelectorList selectors = selector_parser.ParseSelectorList(prelude);
  // One bad selector, or anything left over behind the list, drops the rule with all its
  // declarations. Features are counted and selectors reported only after this test.
  if (!prelude.AtEnd() || !selectors.IsValid()) return nullptr;
  selector_parser.CountSelectorFeatures(selectors);
  if (recorder_ != nullptr) ReportSelectors(StyleTokenRange(prelude_start, prelude.end()));
  // With a recorder the block is always parsed now, as the observer is to be told about this parse
  // and not about a later one.
  if (recorder_ == nullptr && deferral_state_ != nullptr &&
      deferral_state_->ShouldDefer(selectors, block)) {
    return CreateStyleRuleWithDeferredProperties(
        std::move(selectors), DeferredPropertySet::Create(deferral_state_, block));
  }
  // The declarations collect in the parser's own buffer and BuildPropertySet makes the set from
  // it, so the two calls belong together in this order, with no other rule parsed between them.
  ConsumeDeclarationList(block, kRuleTypeStyle);
  return CreateStyleRule(std::move(selectors), BuildPropertySet(context_.mode()));
}

StyleRule* StyleSheetParser::ConsumeKeyframeRule(StyleTokenRange prelude, StyleTokenRange block) {
  KeyframeKeyList keys;
  // One key out of range drops the whole keyframe.
  if (!ParseKeyframeKeyList(prelude, &keys)) return nullptr;
  // Reported only once the keys are known to be good, so that the observer hears nothing of a
  // dropped keyframe.
  ReportHeader(kRuleTypeKeyframe, prelude.begin(), prelude.end());
  ConsumeDeclarationList(block, kRuleTypeKeyframe);
  return CreateKeyframeRule(std::move(keys), BuildPropertySet(context_.mode()));
}

StyleRule* StyleSheetParser::ConsumeImportRule(StyleTokenRange prelude) {
  RefString url = ConsumeUrlOrString(prelude);
  if (url.IsNull()) return nullptr;
  if (recorder_ != nullptr) {
    // The URL has already been taken from `prelude`, so the reported header spans the media
    // queries behind it.
    ReportHeader(kRuleTypeImport, prelude.begin(), prelude.end());
    ReportEmptyBody(prelude.end());
  }
  // Parse hands over one reference and the rule adds its own; the Release below drops the
  // parser's. Without it the list would outlive the rule.
  ParsedMediaQueryList* media = ParsedMediaQueryList::Parse(prelude);
  StyleRuleImport* rule = CreateImportRule(url, media);
  ParsedMediaQueryList::Release(media);
  return rule;
}

StyleRule* StyleSheetParser::ConsumeNamespaceRule(StyleTokenRange prelude) {
  InternedString prefix;
  // The prefix is optional. A url( never passes for one, since it is a function or url token and
  // not an identifier.
  if (prelude.Peek().type() == kIdentToken) {
    prefix = InternedString(prelude.ConsumeIncludingWhitespace().InternedText());
  }
  RefString url = ConsumeUrlOrString(prelude);
  // Unlike an import, which may be followed by media queries, a namespace rule allows nothing
  // after its URL.
  if (url.IsNull() || !prelude.AtEnd()) return nullptr;
  return CreateNamespaceRule(prefix, InternedString(url));
}

StyleRule* StyleSheetParser::ConsumeMediaRule(StyleTokenRange prelude, StyleTokenRange block) {
  // Media and supports blocks share this counter, so alternating them does not get around the
  // limit. A block that is too deep is dropped with everything in it, which bounds the recursion
  // through ConsumeNestedRuleList.
  if (nesting_ >= kMaxRuleNesting) return nullptr;
  if (recorder_ != nullptr) {
    ReportHeader(kRuleTypeMedia, prelude.begin(), prelude.end());
    // The block range leaves out its braces, so the token before its first one is the opening
    // brace.
    recorder_->observer()->OnRuleBodyStart(recorder_->OffsetOf(block.begin() - 1));
  }
  if (sheet_ != nullptr) sheet_->SetHasMediaQueries();
  StyleRuleVector rules;
  ++nesting_;
  ConsumeNestedRuleList(block, &rules);
  --nesting_;
  if (recorder_ != nullptr) recorder_->observer()->OnRuleBodyEnd(recorder_->OffsetOf(block.end()));
  ParsedMediaQueryList* media = ParsedMediaQueryList::Parse(prelude);
  // Takes the children over and leaves `rules` empty. The rule is kept even when the block held no
  // valid rule.
  StyleRuleMedia* rule = CreateMediaRule(media, &rules);
  ParsedMediaQueryList::Release(media);
  return rule;
}

StyleRule* StyleSheetParser::ConsumeSupportsRule(StyleTokenRange prelude, StyleTokenRange block) {
  if (nesting_ >= kMaxRuleNesting) return nullptr;
  prelude.ConsumeWhitespace();
  // The condition is tested with a parser of its own, so that this one's buffer is untouched.
  StyleSheetParser tester(context_, nullptr);
  int32_t result = SupportsConditionParser(tester).EvaluateCondition(prelude);
  // Only a malformed condition drops the rule. One that is well formed but not supported is kept
  // with its children parsed, and the result is stored in the rule.
  if (result == kSupportsResultInvalid) return nullptr;
  if (recorder_ != nullptr) {
    ReportHeader(kRuleTypeSupports, prelude.begin(), prelude.end());
    recorder_->observer()->OnRuleBodyStart(recorder_->OffsetOf(block.begin() - 1));
  }
  StyleRuleVector rules;
  ++nesting_;
  ConsumeNestedRuleList(block, &rules);
  --nesting_;
  if (recorder_ != nullptr) recorder_->observer()->OnRuleBodyEnd(recorder_->OffsetOf(block.end()));
  // The condition text as written, without the whitespace at its end.
  const StyleToken* end = prelude.end();
  while (end != prelude.begin() && end[-1].type() == kWhitespaceToken) --end;
  // The text is put together from the tokens. For "(display: block) {" it ends at the closing
  // parenthesis, as the trailing whitespace was stepped over above.
  StringAccumulator text;
  for (const StyleToken* t = prelude.begin(); t != end; ++t) t->Serialize(&text);
  RefString condition;
  text.ToString(&condition);
  return CreateSupportsRule(condition, result == kSupportsResultSupported, &rules);
}

void StyleSheetParser::CountAtRuleUse(int32_t id) {
  if (context_.owner() == nullptr) return;
  // Media (id 5) is counted as 973 and prefixed keyframes (id 10) as 978. Apply would come to 979
  // by that sum but has its own number, 1249.
  context_.owner()->CountFeatureUse(static_cast<uint16_t>(id == kAtApply ? 1249 : 968 + id));
}

StyleRule* StyleSheetParser::ConsumeFontFaceRule(StyleTokenRange prelude, StyleTokenRange block) {
  const PropertySet* properties = ConsumeDeclarationsRule(kRuleTypeFontFace, prelude, block);
  return properties == nullptr ? nullptr : CreateFontFaceRule(properties);
}

StyleRule* StyleSheetParser::ConsumeViewportRule(StyleTokenRange prelude, StyleTokenRange block) {
  // With the switch off, the rule is still accepted in the user agent's own sheets.
  if (!IsStyleSwitchOn(StyleSwitch::kViewportRule) && !context_.IsUserAgentSheet()) return nullptr;
  const PropertySet* properties = ConsumeDeclarationsRule(kRuleTypeViewport, prelude, block);
  return properties == nullptr ? nullptr : CreateViewportRule(properties);
}

const PropertySet* StyleSheetParser::ConsumeDeclarationsRule(int32_t type, StyleTokenRange prelude,
                                                             StyleTokenRange block) {
  bool viewport = type == kRuleTypeViewport;
  // Neither kind takes a prelude: "@font-face x {}" is dropped, and the null returned here makes
  // the callers return null as well.
  if (!IsWhitespaceOnly(prelude)) return nullptr;
  if (recorder_ != nullptr) {
    ReportHeader(type, prelude.begin(), prelude.end());
    ReportEmptyBody(prelude.end());
  }
  if (sheet_ != nullptr) {
    // Set before the block is parsed, so the flag says that such a rule was met, not that it holds
    // a valid declaration.
    sheet_->SetFlag(
        viewport ? ParsedStyleSheet::kHasViewportRule : ParsedStyleSheet::kHasFontFaceRule, true);
  }
  ConsumeDeclarationList(block, type);
  // The set gets a descriptor mode fixed by the rule type, where style, keyframe and page rules
  // use the mode of the context.
  int32_t mode = viewport ? kViewportDescriptorParserMode : kFontFaceDescriptorParserMode;
  return BuildPropertySet(mode);
}

StyleRule* StyleSheetParser::ConsumeKeyframesRule(bool prefixed, StyleTokenRange prelude,
                                                  StyleTokenRange block) {
  const StyleToken& name = prelude.ConsumeIncludingWhitespace();
  // Exactly one token may name the rule, so "@keyframes a b {}" is dropped.
  if (!prelude.AtEnd()) return nullptr;
  if (name.type() == kStringToken) {
    // A quoted name is accepted only in the prefixed form, and each such use is counted when a
    // document owns the parse.
    if (!prefixed) return nullptr;
    if (context_.owner() != nullptr) context_.owner()->CountFeatureUse(572);
  } else if (name.type() != kIdentToken) {
    return nullptr;
  }
  if (recorder_ != nullptr) {
    ReportHeader(kRuleTypeKeyframes, &name, prelude.end());
    recorder_->observer()->OnRuleBodyStart(recorder_->OffsetOf(block.begin() - 1));
    recorder_->observer()->OnRuleBodyEnd(recorder_->OffsetOf(block.end()));
  }
  StyleRuleKeyframes* rule = CreateKeyframesRule(prefixed);
  ConsumeKeyframeList(block, rule);
  // `name` refers to a token and not to a copy, so the tokens have to stay in place while the
  // keyframes are consumed above.
  rule->set_name(InternedString(name.InternedText()));
  return rule;
}

StyleRule* StyleSheetParser::ConsumePageRule(StyleTokenRange prelude, StyleTokenRange block) {
  SelectorList selector = ParsePageSelector(prelude, sheet_);
  // An empty prelude is valid and gives a selector with neither name nor pseudo-class; only a
  // malformed one ends here.
  if (!selector.IsValid()) return nullptr;
  ReportHeader(kRuleTypePage, prelude.begin(), prelude.end());
  // Parsed as the declarations of a style rule, since no separate page type is passed on.
  ConsumeDeclarationList(block, kRuleTypeStyle);
  return CreatePageRule(std::move(selector), BuildPropertySet(context_.mode()));
}

void StyleSheetParser::ConsumeApplyRule(StyleTokenRange prelude) {
  const StyleToken& name = prelude.ConsumeIncludingWhitespace();
  // The rule is ignored unless its prelude is a single custom property name, such as "--mixin".
  if (!prelude.AtEnd() || !IsCustomPropertyNameToken(name)) return;
  RefString text = name.TextString();
  // Joins the declarations collected so far at its place in the block, so its order among them is
  // kept.
  parsed_.Append(
      PropertySetEntry{static_cast<uint32_t>(kPropertyApplyAtRule),
                       MakeGarbageCollected<CustomIdentStyleValue>(InternedString(text))});
}

void ParseStyleSheetText(const RefString& text, const StyleParserContext& context,
                         ParsedStyleSheet* sheet, bool defer_declarations) {
  const double started = StyleTimingNow();
  // The whole parse is one event (with the sheet's base URL and parser mode at its start, the
  // token count and text length at its end) around a tokenize event and a rules event.
  static const base::TraceCategory* category =
      base::GetCategoryEnabled(kStyleSheetParseTraceCategory);
  if (category->IsEnabledForScope()) {
    const char* names[] = {"baseUrl", "mode"};
    uint8_t types[] = {base::kTraceArgCopiedString, base::kTraceArgInt};
    base::TraceArgumentValue values[] = {
        base::TraceArgumentValue::FromString(context.base_url().text().c_str()),
        base::TraceArgumentValue::FromInt(context.mode())};
    base::GetTraceRecorder()->AddTraceEventNow('B', category, kStyleSheetParseTraceEvent, nullptr,
                                               0, 2, names, types, values, nullptr, 0);
  }
  RecordTracePhaseEvent('B', category, kStyleSheetTokenizeTraceEvent);
  // The constructor does the tokenizing, which is why the two trace events stand around this one
  // line.
  StyleTokenizer tokenizer(text);
  RecordTracePhaseEvent('E', category, kStyleSheetTokenizeTraceEvent);
  RecordTracePhaseEvent('B', category, kStyleSheetRulesTraceEvent);
  StyleSheetParser parser(context, nullptr, sheet);
  parser.set_tokenizer(&tokenizer);
  DeferredDeclarationState* state = nullptr;
  // Without the state the parser's deferral pointer stays unset and every block is parsed at once.
  if (defer_declarations) {
    state = DeferredDeclarationState::Create();
    // The state is given pointers to the context and to strings of the tokenizer, which is a local
    // of this function.
    state->Init(&context, &tokenizer.kept_strings(), text, sheet);
    parser.set_deferral_state(state);
  }
  bool first_valid = parser.ConsumeRuleList(tokenizer.Range());
  sheet->SetFlag(ParsedStyleSheet::kFirstRuleValid, first_valid);
  // Has to come after the last rule is consumed and before the tokenizer goes out of scope at the
  // end of this function.
  if (state != nullptr) state->FinishInitialParse();
  RecordTracePhaseEvent('E', category, kStyleSheetRulesTraceEvent);
  if (category->IsEnabledForScope()) {
    const char* names[] = {"tokenCount", "length"};
    uint8_t types[] = {base::kTraceArgUint, base::kTraceArgUint};
    base::TraceArgumentValue values[] = {
        base::TraceArgumentValue::FromUint(tokenizer.token_count()),
        base::TraceArgumentValue::FromUint(text.IsNull() ? 0 : text.Length())};
    base::GetTraceRecorder()->AddTraceEventNow('E', category, kStyleSheetParseTraceEvent, nullptr,
                                               0, 2, names, types, values, nullptr, 0);
  }
  if (Document* document = context.owner()) {
    // Time is added only when a document owns the parse and has a timing record; it covers
    // tokenizing as well as the rules.
    if (StyleTimingRecord* timing = StyleTimingRecord::From(*document)) {
      timing->AddParseTime(StyleTimingNow() - started);
    }
  }
}

void ParseStyleSheetTextForInspection(const RefString& text, const StyleParserContext& context,
                                      ParsedStyleSheet* sheet, StyleSourceObserver* observer) {
  StyleTokenOffsets offsets;
  StyleTokenizer tokenizer(text, &offsets);
  // Text that gives no tokens leaves the list empty. One start at 0 makes sure that the recorder
  // has an entry to work with.
  if (offsets.token_starts.size() == 0) offsets.token_starts.Append(0);
  SourceRangeRecorder recorder(observer, tokenizer, offsets);
  // No deferral state is set here, so the observer is told of all declarations during this call.
  StyleSheetParser parser(context, &recorder, sheet);
  bool first_valid = parser.ConsumeRuleList(tokenizer.Range());
  sheet->SetFlag(ParsedStyleSheet::kFirstRuleValid, first_valid);
}

StyleRule* ParseSingleRule(const RefString& text, const StyleParserContext& context,
                           ParsedStyleSheet* sheet, int32_t allowed) {
  StyleTokenizer tokenizer(text);
  StyleTokenRange range = tokenizer.Range();
  range.ConsumeWhitespace();
  if (range.AtEnd()) return nullptr;
  StyleSheetParser parser(context, nullptr, sheet);
  StyleRule* rule = range.Peek().type() == kAtKeywordToken
                        ? parser.ConsumeAtRule(range, allowed)
                        : parser.ConsumeQualifiedRule(range, allowed);
  // The text has to be one rule and nothing else: "a {} " is accepted, while "a {} b {}" gives
  // null although its first rule is good.
  if (rule == nullptr || !IsWhitespaceOnly(range)) return nullptr;
  return rule;
}

bool ParseKeyframeKeyText(const RefString& text, KeyframeKeyList* keys) {
  StyleTokenizer tokenizer(text);
  // Parsed into a list of its own, so that a failure halfway, as in "from, 101%", leaves the
  // caller's keys untouched.
  KeyframeKeyList parsed;
  if (!ParseKeyframeKeyList(tokenizer.Range(), &parsed) || parsed.size() == 0) return false;
  *keys = std::move(parsed);
  return true;
}

// Bad text gives a list whose IsValid() is false, while empty text gives a valid selector without
// name or pseudo-class. A null `sheet` means the universal namespace is used for the type name.
SelectorList ParsePageSelectorText(const RefString& text, const ParsedStyleSheet* sheet) {
  StyleTokenizer tokenizer(text);
  return ParsePageSelector(tokenizer.Range(), sheet);
}

}  // namespace engine
