/*
 * Checks what HasFailedResourceInRules answers for parsed sheets whose images and fonts were made
 * to fail. The fixture installs two fake fetchers, and the test parses the text of a table row,
 * walks its rules to request their resources if the row asks for it, and compares the answer with
 * the expected one. The document and the fetchers must be in place before the walk, because the
 * values load through them.
 */
#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/values/font_face_source_value.h"
#include "engine/css/values/font_resource.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Gives no content for any URL: every image fetched through it has failed.
class NoContentFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document&, const StyleImageRequest&) override { return nullptr; }
};

// Hands out a pending font for every request, which the test then fails.
class FailingFontFetcher final : public FontFileFetcher {
 public:
  // The font is handed out pending so that FailFonts can finish it later, in the order of a load
  // that starts and then breaks.
  FontResource* FetchFont(Document&, const FontFileRequest& request) override {
    auto* resource = MakeGarbageCollected<FontResource>(request.url);
    resource->MarkPending();
    return resource;
  }
};

class FailedResourceRulesTest : public testing::Test {
 protected:
  void SetUp() override {
    document_ = Document::Create(DocumentInit::Create("https://a.example/page.html", nullptr));
    SetStyleImageFetcher(&fetcher_);
    SetFontFileFetcher(&font_fetcher_);
  }
  void TearDown() override {
    // Both fetchers are members of this fixture, so the installed pointers must be cleared before
    // it is destroyed, or they would dangle.
    SetStyleImageFetcher(nullptr);
    SetFontFileFetcher(nullptr);
  }

  ParsedStyleSheet* Parse(const std::string& text, bool defer) {
    const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
    ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
    sheet->ParseText(StyleText(text), defer);
    return sheet;
  }

  // Fetches every image value of the style rules at any media depth (a deferred block stays
  // unparsed).
  void FetchImages(const StyleRuleVector& rules) {
    for (const StyleRule* rule : rules) {
      // Supports blocks are descended here as well, so the image in the @supports row is
      // requested; the false expected for that row comes from HasFailedResourceInRules and not
      // from a skipped fetch.
      if (rule->type() == kRuleTypeMedia || rule->type() == kRuleTypeSupports) {
        FetchImages(static_cast<const GroupRule*>(rule)->children());
        continue;
      }
      if (rule->type() == kRuleTypeFontFace) {
        FailFonts(static_cast<const StyleRuleDeclarations*>(rule)->properties());
        continue;
      }
      if (rule->type() != kRuleTypeStyle) continue;
      const auto* style = static_cast<const StyleRuleStyle*>(rule);
      // This test stands before the read of properties(), so a deferred block gets to the final
      // check with no image requested.
      if (style->HasDeferredProperties()) continue;
      const PropertySet* properties = style->properties();
      for (uint32_t i = 0; i < properties->size(); ++i) {
        const StyleValue* value = properties->EntryAt(i).value;
        if (value != nullptr && value->IsA(StyleValueClass::kImage)) {
          // The fake fetcher answers null to this request, and that is what the value later
          // reports as a failure.
          static_cast<const ImageStyleValue*>(value)->CacheImage(*document_.Get(), 0);
        }
      }
    }
  }

  // Fetches the url sources of a font-face block's src list and fails their loads.
  void FailFonts(const PropertySet* properties) {
    const StyleValue* sources = properties->GetPropertyValue(kPropertySrc);
    // A font-face block without src, or with one that is not a list, has no source to fail.
    if (sources == nullptr || !sources->IsA(StyleValueClass::kList)) return;
    const auto* list = static_cast<const StyleValueList*>(sources);
    for (uint32_t i = 0; i < list->size(); ++i) {
      const StyleValue* item = list->item(i);
      if (item == nullptr || !item->IsA(StyleValueClass::kFontFaceSource)) continue;
      FontResource* font = static_cast<const FontFaceSourceValue*>(item)->Fetch(*document_.Get());
      // Passing false ends the pending load as a failure.
      if (font != nullptr) font->Finish(false, "");
    }
  }

  NoContentFetcher fetcher_;
  FailingFontFetcher font_fetcher_;
  GcRootHandle<Document> document_;
};

TEST_F(FailedResourceRulesTest, StyleRulesAndMediaBlocksAnswerForTheirImages) {
  struct Case {
    const char* text;
    bool fetch;
    bool defer;
    // The answer expected from HasFailedResourceInRules once the row's fetches, if any, are done.
    bool failed;
  } cases[] = {
      {"a { color: red }", true, false, false},
      {"a { background-image: url(https://a.example/x.png) }", false, false, false},
      {"a { background-image: url(https://a.example/x.png) }", true, false, true},
      {"a { color: red } b { background-image: url(https://a.example/x.png) }", true, false, true},
      // Media blocks are walked at any depth.
      {"@media screen { @media print { a { background-image: url(https://a.example/x.png) } } }",
       true, false, true},
      // Supports blocks are not.
      {"@supports (color: red) { a { background-image: url(https://a.example/x.png) } }", true,
       false, false},
      // A font-face rule answers for its sources.
      {"@font-face { font-family: f; src: url(https://a.example/f.woff) }", false, false, false},
      {"@font-face { font-family: f; src: url(https://a.example/f.woff) }", true, false, true},
      // A block still waiting as tokens holds no value yet.
      {"a { background-image: url(https://a.example/x.png) }", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << (c.defer ? " deferred" : ""));
    // The handle roots the sheet, because fetching allocates on the collected heap while the rules
    // are still being walked.
    GcRootHandle<ParsedStyleSheet> sheet(Parse(c.text, c.defer));
    // Rows with fetch false show that a URL alone is no failure: the same image rule expects false
    // when it is unfetched and true when it is fetched.
    if (c.fetch) FetchImages(sheet.Get()->child_rules());
    EXPECT_EQ(HasFailedResourceInRules(sheet.Get()->child_rules()), c.failed);
  }
}

}  // namespace
}  // namespace engine
