#include "engine/css/rules/default_style_sheets.h"

#include "base/process/logging.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/rule_index.h"
#include "runtime_base/resources/resource_store.h"

namespace engine {
namespace {

// The default sheet is written for every medium: its media blocks (none today) all apply.
class EveryMedium final : public MediaQueryEvaluator {
 public:
  bool Evaluate(const ParsedMediaQueryList& list, BufferVector<MediaQueryResult>* viewport,
                BufferVector<MediaQueryResult>* device) const override {
    return list.Evaluate(MediaEvaluator(RefString(), nullptr), viewport, device);
  }
};

// Printed output: the media blocks that hold for the print media type.
class PrintMedium final : public MediaQueryEvaluator {
 public:
  bool Evaluate(const ParsedMediaQueryList& list, BufferVector<MediaQueryResult>* viewport,
                BufferVector<MediaQueryResult>* device) const override {
    RefString type;
    MakeRefString(&type, "print");
    return list.Evaluate(MediaEvaluator(type, nullptr), viewport, device);
  }
};

// A default sheet's text parsed in the user-agent mode.
ParsedStyleSheet* ParseDefaultSheet(std::string_view text) {
  const StyleParserContext* context =
      StyleParserContext::Create(kUserAgentSheetParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  RefString source;
  MakeRefStringFromUtf8(&source, text.data(), text.size());
  sheet->ParseText(source);
  return sheet;
}

// The sheet's rules whose media blocks hold for `medium`, indexed.
RuleIndex* IndexDefaultSheet(const ParsedStyleSheet& sheet, const MediaQueryEvaluator& medium) {
  RuleIndex* rules = RuleIndex::Create();
  rules->AddRulesFromSheet(sheet, medium, 0);
  rules->CompactPendingRules();
  return rules;
}

}  // namespace

DefaultStyleSheets& DefaultStyleSheets::Get() {
  static DefaultStyleSheets* const sheets =
      [] {
        auto* made = new DefaultStyleSheets();
        std::string_view text;
        runtime_base::ResourceStore* store = runtime_base::GetSharedResourceStore();
        if (store != nullptr && store->GetResource(kHtmlDefaultStyleResourceId, &text)) {
          made->loaded_ = true;
        } else {
          KILN_LOG(base::kLogError)
              << "the default style sheet is missing from the resources: pages get no "
                 "default style";
        }
        made->Load(text);
        std::string_view quirks;
        if (store == nullptr || !store->GetResource(kQuirksModeStyleResourceId, &quirks)) {
          KILN_LOG(base::kLogError)
              << "the quirks-mode style sheet is missing from the resources: quirks-mode pages "
                 "get the standard default style only";
          quirks = {};
        }
        made->LoadQuirksMode(quirks);
        return made;
      }();
  return *sheets;
}

void DefaultStyleSheets::Load(std::string_view text) {
  ParsedStyleSheet* sheet = ParseDefaultSheet(text);
  html_sheet_ = GcRootHandle<ParsedStyleSheet>(sheet);
  html_rules_ = GcRootHandle<RuleIndex>(IndexDefaultSheet(*sheet, EveryMedium()));
  print_rules_ = GcRootHandle<RuleIndex>(IndexDefaultSheet(*sheet, PrintMedium()));
}

void DefaultStyleSheets::LoadQuirksMode(std::string_view text) {
  ParsedStyleSheet* sheet = ParseDefaultSheet(text);
  quirks_sheet_ = GcRootHandle<ParsedStyleSheet>(sheet);
  quirks_rules_ = GcRootHandle<RuleIndex>(IndexDefaultSheet(*sheet, EveryMedium()));
}

}  // namespace engine
