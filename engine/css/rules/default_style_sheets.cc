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
        return made;
      }();
  return *sheets;
}

void DefaultStyleSheets::Load(std::string_view text) {
  const StyleParserContext* context =
      StyleParserContext::Create(kUserAgentSheetParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  RefString source;
  MakeRefStringFromUtf8(&source, text.data(), text.size());
  sheet->ParseText(source);
  RuleIndex* rules = RuleIndex::Create();
  rules->AddRulesFromSheet(*sheet, EveryMedium(), 0);
  rules->CompactPendingRules();
  RuleIndex* print_rules = RuleIndex::Create();
  print_rules->AddRulesFromSheet(*sheet, PrintMedium(), 0);
  print_rules->CompactPendingRules();
  html_sheet_ = GcRootHandle<ParsedStyleSheet>(sheet);
  html_rules_ = GcRootHandle<RuleIndex>(rules);
  print_rules_ = GcRootHandle<RuleIndex>(print_rules);
}

}  // namespace engine
