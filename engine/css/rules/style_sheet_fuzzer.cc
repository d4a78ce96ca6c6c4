// Feeds arbitrary text to the style-sheet parser in the author and user-agent modes, walks every
// rule it kept (selectors, media lists and declarations written back as text), copies the sheet
// and indexes it. Nothing may crash, trap, recurse without bound or read outside the input.

#include <stddef.h>
#include <stdint.h>

#include "base/check/check.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

// Answers true for whatever query list it is given and leaves both result vectors untouched, so a
// media condition never keeps a rule out of the index.
class AllMedia : public engine::MediaQueryEvaluator {
 public:
  bool Evaluate(const engine::ParsedMediaQueryList&,
                engine::BufferVector<engine::MediaQueryResult>*,
                engine::BufferVector<engine::MediaQueryResult>*) const override {
    return true;
  }
};

// Declared ahead because the two functions call each other: a media or keyframes rule hands its
// child rules back to this one.
void Walk(const engine::StyleRuleVector& rules, uint32_t depth);

void WalkRule(const engine::StyleRule* rule, uint32_t depth) {
  if (rule == nullptr) return;
  // The type alone picks the static_cast below, so it is checked first. Known types without a case
  // of their own fall to the default and get no further look.
  KILN_CHECK(rule->type() >= 0 && rule->type() <= engine::kRuleTypeViewport, "known rule type");
  switch (rule->type()) {
    case engine::kRuleTypeStyle: {
      const auto* style = static_cast<const engine::StyleRuleStyle*>(rule);
      KILN_CHECK(style->selectors().IsValid(), "style rules keep their selectors");
      (void)style->selectors().ToText();
      for (uint32_t i = 0; i < style->properties()->size(); ++i) {
        const engine::StyleValue* value = style->properties()->EntryAt(i).value;
        // An entry can have no value. The text is thrown away: writing it out is the test.
        if (value != nullptr) (void)value->ToText();
      }
      return;
    }
    case engine::kRuleTypeImport: {
      const auto* import = static_cast<const engine::StyleRuleImport*>(rule);
      if (import->media() != nullptr) (void)import->media()->ToText();
      return;
    }
    case engine::kRuleTypeMedia: {
      const auto* media = static_cast<const engine::StyleRuleMedia*>(rule);
      if (media->media() != nullptr) (void)media->media()->ToText();
      Walk(media->children(), depth + 1);
      return;
    }
    case engine::kRuleTypePage:
      (void)static_cast<const engine::StyleRulePage*>(rule)->selector().ToText();
      return;
    case engine::kRuleTypeKeyframes:
      Walk(static_cast<const engine::StyleRuleKeyframes*>(rule)->keyframes(), depth + 1);
      return;
    default:
      return;
  }
}

void Walk(const engine::StyleRuleVector& rules, uint32_t depth) {
  for (const engine::StyleRule* rule : rules) WalkRule(rule, depth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A function-local static is initialized once per process, so the heap is set up before the
  // first string is made and later inputs reuse it.
  static bool set_up = [] {
    runtime_base::SetUpEngineHeap();
    return true;
  }();
  (void)set_up;
  // The limit is 262144 bytes: an input of exactly that size is still parsed, one byte more is
  // skipped. It also keeps the narrowing of the size to 32 bits lossless.
  if (size > (1u << 18)) return 0;
  engine::RefString text =
      engine::RefString::Adopt(runtime_base::MakeStringRecord8(data, static_cast<uint32_t>(size)));
  // Both modes parse the same string, each with its own context and sheet. The pointers are local
  // to the loop body, so they are out of scope when garbage is collected after it.
  for (int32_t mode : {engine::kStandardParserMode, engine::kUserAgentSheetParserMode}) {
    const engine::StyleParserContext* context =
        engine::StyleParserContext::Create(mode, 0, nullptr);
    engine::ParsedStyleSheet* sheet =
        engine::ParsedStyleSheet::Create(nullptr, engine::RefString(), context);
    sheet->ParseText(text);
    // Only the sheet's own list is stepped through here; nested rules are reached through
    // WalkRule.
    for (uint32_t i = 0; i < sheet->RuleCount(); ++i) WalkRule(sheet->RuleAt(i), 0);
    engine::ParsedStyleSheet* copy = engine::ParsedStyleSheet::CopyConstruct(*sheet);
    KILN_CHECK(copy->RuleCount() == sheet->RuleCount(), "a copy keeps every rule");
    engine::RuleIndex* index = engine::RuleIndex::Create();
    // The index is built from the copy, not the parsed sheet, so the copied rules get used as well
    // as counted.
    index->AddRulesFromSheet(*copy, AllMedia(), 0);
    index->CompactPendingRules();
  }
  (void)engine::CollectGarbageNow();
  return 0;
}
