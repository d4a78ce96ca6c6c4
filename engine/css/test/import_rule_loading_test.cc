// Import rules loading their sheets through the style-sheet fetcher, from files on disk.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/rules/style_sheet_resource.h"
#include "engine/css/test/file_style_sheet_fetcher.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

class ImportRuleLoadingTest : public testing::Test {
 protected:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    std::string pattern = (std::filesystem::temp_directory_path() / "imports-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::create_directory(dir_ + "/sub");
    document_ = HtmlDocument::Create(DocumentInit::Create(Url("main.html"), nullptr));
  }
  void TearDown() override {
    document_ = GcRootHandle<Document>();
    CollectGarbageNow();
    std::filesystem::remove_all(dir_);
  }

  std::string Url(const std::string& name) const { return "file://" + dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + "/" + name) << text;
  }
  // A root sheet of the document's URL, as the document's own sheets are made.
  ParsedStyleSheet* RootSheet(const std::string& text, bool owned = true) {
    ParsedStyleSheet* sheet =
        ParsedStyleSheet::Create(nullptr, StyleText(document_.Get()->url()),
                                 StyleParserContext::ForDocument(*document_.Get()));
    if (owned) sheet->set_owner_document(document_.Get());
    sheet->ParseText(StyleText(text));
    return sheet;
  }
  static StyleRuleImport* Import(ParsedStyleSheet* sheet, uint32_t index = 0) {
    return sheet->import_rules().data()[index];
  }

  std::string dir_;
  GcRootHandle<Document> document_;
  FileStyleSheetFetcher fetcher_;
};

TEST_F(ImportRuleLoadingTest, ImportsLoadTheirSheetsDownTheChain) {
  Write("sub/b.css", "@import 'c.css'; b { color: blue }");
  Write("sub/c.css", "c { color: red } d { color: green }");
  GcRootHandle<ParsedStyleSheet> root = RootSheet("@import url(sub/b.css); a { color: red }");
  StyleRuleImport* b = Import(root.Get());
  EXPECT_TRUE(b->loading());
  EXPECT_EQ(b->imported_sheet(), nullptr);
  ASSERT_EQ(fetcher_.fetched(), std::vector<std::string>{Url("sub/b.css")});
  EXPECT_EQ(fetcher_.last_initiator(), "css");

  EXPECT_EQ(fetcher_.FinishPending(), 2);  // b, then the c it imports
  EXPECT_FALSE(b->loading());
  ParsedStyleSheet* b_sheet = b->imported_sheet();
  ASSERT_NE(b_sheet, nullptr);
  EXPECT_EQ(b_sheet->owner_rule(), b);
  EXPECT_EQ(b_sheet->ParentSheet(), root.Get());
  EXPECT_EQ(b_sheet->RuleCount(), 2u);
  // The imported sheet's own URLs complete against its URL, not the document's.
  EXPECT_EQ(b_sheet->context()->base_url().text(), Url("sub/b.css"));
  EXPECT_EQ(fetcher_.fetched().back(), Url("sub/c.css"));
  StyleRuleImport* c = Import(b_sheet);
  ASSERT_NE(c->imported_sheet(), nullptr);
  EXPECT_EQ(c->imported_sheet()->RuleCount(), 2u);
  EXPECT_EQ(c->imported_sheet()->SingleOwnerDocument(), document_.Get());
  EXPECT_FALSE(root.Get()->IsLoadingImports());
  EXPECT_EQ(root.Get()->flags() & ParsedStyleSheet::kLoadError, 0);
}

TEST_F(ImportRuleLoadingTest, ImportsOfASheetOnTheChainAboveStartNoDownload) {
  // main imports b, b imports c; c imports b (one up), main (two up) and itself.
  Write("b.css", "@import 'main.html'; @import 'b.css'; @import 'c.css';");
  Write("c.css", "@import 'b.css'; @import 'main.html'; @import url(c.css); @import 'd.css';");
  Write("d.css", "");
  GcRootHandle<ParsedStyleSheet> root = RootSheet("@import 'main.html'; @import 'b.css';");
  EXPECT_FALSE(Import(root.Get(), 0)->loading());
  EXPECT_EQ(fetcher_.FinishPending(), 3);
  EXPECT_EQ(fetcher_.fetched(),
            (std::vector<std::string>{Url("b.css"), Url("c.css"), Url("d.css")}));
  // A refused import is simply without a sheet.
  EXPECT_EQ(Import(root.Get(), 0)->imported_sheet(), nullptr);
  EXPECT_FALSE(Import(root.Get(), 0)->loading());
  // Each sheet on the chain was checked by its URL.
  EXPECT_GT(document_.Get()->FeatureUseCount(1771), 0);
}

TEST_F(ImportRuleLoadingTest, AFailedDownloadGivesAnEmptySheetAndMarksTheChain) {
  // The error body reads as style text: none of it may become rules.
  Write("sub/b.css", "@import 'c.css';");
  Write("sub/c.css", "p { color: red } @import 'x.css';");
  struct Case {
    int32_t status;
    bool error;
  };
  for (Case test :
       {Case{StyleSheetResource::kLoadError, true}, Case{StyleSheetResource::kDecodeError, true},
        Case{StyleSheetResource::kLoaded, false}}) {
    SCOPED_TRACE(test.status);
    fetcher_.SetStatus(Url("sub/c.css"), test.status);
    GcRootHandle<ParsedStyleSheet> root = RootSheet("@import 'sub/b.css';");
    fetcher_.FinishPending();
    ParsedStyleSheet* b = Import(root.Get())->imported_sheet();
    ASSERT_NE(b, nullptr);
    ParsedStyleSheet* c = Import(b)->imported_sheet();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->RuleCount(), test.error ? 0u : 1u);
    EXPECT_FALSE(Import(b)->loading());
    EXPECT_EQ((b->flags() & ParsedStyleSheet::kLoadError) != 0, test.error);
    EXPECT_EQ((root.Get()->flags() & ParsedStyleSheet::kLoadError) != 0, test.error);
  }
  // A missing file is an error of the download too.
  GcRootHandle<ParsedStyleSheet> root = RootSheet("@import 'missing.css'; a { color: red }");
  fetcher_.FinishPending();
  ASSERT_NE(Import(root.Get())->imported_sheet(), nullptr);
  EXPECT_EQ(Import(root.Get())->imported_sheet()->RuleCount(), 0u);
  EXPECT_NE(root.Get()->flags() & ParsedStyleSheet::kLoadError, 0);
}

TEST_F(ImportRuleLoadingTest, ImportsStopAtTheDepthBound) {
  // A chain in which every sheet imports the next: the sheets down to 16 imports below the
  // document's load, the 17th is refused and the sheet that asked for it keeps its own rules.
  for (int i = 1; i <= 20; ++i) {
    Write("c" + std::to_string(i) + ".css",
          "@import 'c" + std::to_string(i + 1) + ".css'; p { color: red }");
  }
  GcRootHandle<ParsedStyleSheet> chain = RootSheet("@import 'c1.css';");
  EXPECT_EQ(fetcher_.FinishPending(), 16);
  EXPECT_EQ(fetcher_.fetched().back(), Url("c16.css"));
  ParsedStyleSheet* sheet = chain.Get();
  for (int depth = 1; depth <= 16; ++depth) sheet = Import(sheet)->imported_sheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->RuleCount(), 2u);
  EXPECT_EQ(Import(sheet)->imported_sheet(), nullptr);
  EXPECT_FALSE(Import(sheet)->loading());
  EXPECT_FALSE(chain.Get()->IsLoadingImports());
}

TEST_F(ImportRuleLoadingTest, ADroppedRuleIsNoLongerTold) {
  Write("b.css", "b { color: blue }");
  // Removed from its sheet before the download ends.
  GcRootHandle<ParsedStyleSheet> root = RootSheet("@import 'b.css'; @import 'b.css';");
  GcRootHandle<StyleRuleImport> removed = Import(root.Get(), 0);
  GcRootHandle<StyleSheetResource> resource = removed.Get()->pending_resource();
  ASSERT_TRUE(root.Get()->WrapperDeleteRule(0));
  EXPECT_FALSE(removed.Get()->loading());
  EXPECT_FALSE(resource.Get()->HasClient(removed.Get()->loader()));

  // Collected with its sheet before the download ends.
  [&] { RootSheet("@import 'b.css';"); }();
  StyleSheetResource* orphan = fetcher_.last_resource();
  EXPECT_EQ(orphan->client_count(), 1u);
  CollectGarbageNow();
  EXPECT_EQ(orphan->client_count(), 0u);
  fetcher_.FinishPending();
  EXPECT_EQ(removed.Get()->imported_sheet(), nullptr);
  EXPECT_NE(Import(root.Get(), 0)->imported_sheet(), nullptr);
}

TEST_F(ImportRuleLoadingTest, NothingIsFetchedWithoutADocumentOrALoader) {
  Write("b.css", "b { color: blue }");
  GcRootHandle<ParsedStyleSheet> unowned = RootSheet("@import 'b.css';", /*owned=*/false);
  EXPECT_FALSE(Import(unowned.Get())->loading());
  fetcher_.set_has_loader(false);
  GcRootHandle<ParsedStyleSheet> no_loader = RootSheet("@import 'b.css';");
  EXPECT_FALSE(Import(no_loader.Get())->loading());
  EXPECT_TRUE(fetcher_.fetched().empty());
  // A rule made outside a sheet, and without media, matches every medium.
  StyleRuleImport* rule = CreateImportRule(StyleText("b.css"), nullptr);
  ASSERT_NE(rule->media(), nullptr);
  EXPECT_EQ(rule->media()->size(), 0u);
  rule->RequestSheet();
  EXPECT_FALSE(rule->loading());
}

TEST_F(ImportRuleLoadingTest, AResourceAtHandIsTakenAtOnceAndScriptInsertionsLoad) {
  Write("b.css", "b { color: blue }");
  fetcher_.set_finish_at_once(true);
  GcRootHandle<ParsedStyleSheet> root = RootSheet("a { color: red }");
  StyleRuleImport* rule = CreateImportRule(StyleText("b.css"), nullptr);
  ASSERT_TRUE(root.Get()->WrapperInsertRule(rule, 0));
  EXPECT_FALSE(rule->loading());
  ASSERT_NE(rule->imported_sheet(), nullptr);
  EXPECT_EQ(rule->imported_sheet()->RuleCount(), 1u);
}

}  // namespace
}  // namespace engine
