#include "engine/inspector/edited_text_store.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/tracked_style_sheet.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

class TrackedSheetTextTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    frame_->document()->TearDown();
    FrameTest::TearDown();
    SetStyleResolutionEngineHooks(nullptr);
    UninstallFrameHtmlHooks();
  }

  InProcessFrame* frame_ = nullptr;
};

// Answers one URL's content, counting the questions.
class FakeSheetContents final : public SheetContentSource {
 public:
  bool FetchResourceContent(Document*, const RefString& url, RefString* content,
                            bool* base64) override {
    ++asked;
    if (!(url == StyleText("https://a.example/a.css"))) return false;
    *content = StyleText(text);
    *base64 = is_base64;
    return true;
  }
  int asked = 0;
  const char* text = "b { color: blue }";
  bool is_base64 = false;
};

std::string TextOf(const TrackedStyleSheet& tracked) {
  RefString text;
  return tracked.GetText(&text) ? RefStringToUtf8(text) : std::string("(none)");
}

// Where a tracked sheet's first text comes from, and how the texts edits stored come back.
TEST_F(TrackedSheetTextTest, TakenFromTheStoreTheOwnerOrTheLoadedResource) {
  frame_->LoadHtml("https://a.example/page",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<!doctype html><html><head><style>p { color: red }</style></head></html>");
  Document* document = frame_->document();
  InspectedFrames frames(frame_);
  EditedTextStore store(&frames);
  FakeSheetContents source;
  GcRootHandle<StyleSheet> styled(StyleSheetList::Create(document)->Item(0));
  ASSERT_NE(styled.Get(), nullptr);

  // A style element's sheet: its text content, until an edit stores a text for the element.
  auto first = TrackedStyleSheet::Create(&source, styled.Get(), kRegularSheetOrigin, &store);
  EXPECT_NE(first->OwnerStyleElement(), nullptr);
  EXPECT_EQ(TextOf(*first), "p { color: red }");
  first->InnerSetText(StyleText("p { color: green }"), /*store_as_edited=*/true);
  EXPECT_EQ(TextOf(*TrackedStyleSheet::Create(&source, styled.Get(), kRegularSheetOrigin, &store)),
            "p { color: green }");

  // A sheet the agent made starts from what is stored for its document, else empty; its edits are
  // kept there too, though a style element holds it.
  auto made = TrackedStyleSheet::Create(&source, styled.Get(), kInspectionSheetOrigin, &store);
  EXPECT_EQ(TextOf(*made), "");
  made->InnerSetText(StyleText("i { }"), /*store_as_edited=*/true);
  EXPECT_EQ(
      TextOf(*TrackedStyleSheet::Create(&source, styled.Get(), kInspectionSheetOrigin, &store)),
      "i { }");

  // Any other sheet is looked up by its URL: the stored text first, else the loaded content,
  // which must not be Base64. Built-in origins never ask.
  const StyleParserContext* context = StyleParserContext::ForDocument(
      *document, runtime_base::ParsedUrl("https://a.example/a.css"), RefString(), 0);
  GcRootHandle<StyleSheet> linked(StyleSheet::CreateWithOwnerNode(
      ParsedStyleSheet::Create(nullptr, StyleText("https://a.example/a.css"), context), document));
  EXPECT_EQ(TextOf(*TrackedStyleSheet::Create(&source, linked.Get(), kRegularSheetOrigin, &store)),
            "b { color: blue }");
  EXPECT_EQ(source.asked, 1);
  source.is_base64 = true;
  auto unfetched = TrackedStyleSheet::Create(&source, linked.Get(), kRegularSheetOrigin, &store);
  EXPECT_EQ(TextOf(*unfetched), "(none)");
  // Without text the sheet still reports.
  EXPECT_NE(RefStringToUtf8(unfetched->BuildHeaderObject()->ToJsonText())
                .find(R"("sourceURL":"https://a.example/a.css")"),
            std::string::npos);
  for (const char* origin : {kOwnerlessSheetOrigin, kDocumentOwnedSheetOrigin}) {
    EXPECT_EQ(TextOf(*TrackedStyleSheet::Create(&source, linked.Get(), origin, &store)), "(none)");
  }
  EXPECT_EQ(source.asked, 2);
  unfetched->InnerSetText(StyleText("b { }"), /*store_as_edited=*/true);
  EXPECT_EQ(TextOf(*TrackedStyleSheet::Create(&source, linked.Get(), kRegularSheetOrigin, &store)),
            "b { }");
  EXPECT_EQ(source.asked, 2);

  // A new document in another frame keeps the texts; one in the root frame drops them all.
  InProcessFrame* other = NewFrame("https", "b.example");
  store.FrameCommittedLoad(other);
  EXPECT_FALSE(store.empty());
  store.FrameCommittedLoad(frame_);
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(TextOf(*TrackedStyleSheet::Create(&source, styled.Get(), kRegularSheetOrigin, &store)),
            "p { color: red }");
}

}  // namespace
}  // namespace engine
