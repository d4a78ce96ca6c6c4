#include "app/api/plugins/document_viewer_support.h"

#include <gtest/gtest.h>

#include <string>

#include "app/api/plugins/pdf_viewer_page.h"
#include "app/api/plugins/test/recording_page_contents.h"
#include "app/messages/host_message_kinds.h"
#include "base/values/json_reader.h"
#include "base/values/value_list.h"
#include "runtime_base/page/internal_resource_sources.h"
#include "runtime_base/page/page_message_router.h"
#include "runtime_base/url/parsed_url.h"

namespace app {
namespace {

using runtime_base::ParsedUrl;

// A PDF by its type (parameters and case aside) is shown by the viewer, whose address gives the
// document back whole, whatever it holds; other types and internal pages show themselves.
TEST(DocumentViewerSupportTest, PdfDocumentsGoToTheViewerAndTheirAddressSurvivesTheQuery) {
  DocumentViewerSupport support;
  struct Case {
    const char* document;
    const char* type;
    bool viewer;
  };
  const Case cases[] = {
      {"https://example.test/a b.pdf?x=1&src=2#page=3", "application/pdf", true},
      {"http://example.test/%41.pdf", "Application/PDF; charset=binary", true},
      {"file:///tmp/d%23.pdf", " application/pdf", true},
      {"https://example.test/a.pdf", "text/html", false},
      {"https://example.test/a.pdf", "", false},
      {"kilnui://doc-viewer/index.html", "application/pdf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const ParsedUrl document(c.document);
    ASSERT_TRUE(document.is_valid());
    const ParsedUrl page = support.InternalPageFor(document, c.type);
    EXPECT_EQ(page.is_valid(), c.viewer);
    if (!page.is_valid()) continue;
    EXPECT_TRUE(support.IsInternalAddress(page));
    EXPECT_EQ(page.host(), "doc-viewer");
    // The factory's page shows the document as the contents had it.
    RecordingPageContents contents;
    runtime_base::PageMessageRouter router(&contents);
    runtime_base::InternalResourceSources sources;
    runtime_base::InternalPageProfile profile;
    profile.resource_sources = &sources;
    std::unique_ptr<runtime_base::InternalPageController> made =
        support.CreateController(profile, &router, page);
    auto* viewer = dynamic_cast<DocumentViewerPage*>(made.get());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->source_address(), document.text());
  }
  // Only internal addresses reach the factory.
  RecordingPageContents contents;
  runtime_base::PageMessageRouter router(&contents);
  EXPECT_EQ(support.CreateController({}, &router,
                                     ParsedUrl("https://doc-viewer/?src=https%3A%2F%2Fa.test%2F")),
            nullptr);
}

// Named messages read only from the viewer's channel with a name and a list; anything else is
// no named message (and goes on to the view).
TEST(DocumentViewerSupportTest, OnlyWellFormedChannelMessagesAreNamedMessages) {
  DocumentViewerSupport support;
  struct Case {
    const char16_t* channel;
    const char* values;
    bool named;
  };
  const Case cases[] = {
      {u"document-viewer", R"(["setZoom", ["viewer-1", 2]])", true},
      {u"document-viewer", R"(["reload", []])", true},
      {u"other", R"(["setZoom", ["viewer-1", 2]])", false},
      {u"document-viewer", R"(["setZoom"])", false},
      {u"document-viewer", R"([1, []])", false},
      {u"document-viewer", R"(["setZoom", "viewer-1"])", false},
      {u"document-viewer", R"(["setZoom", [], 3])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    std::unique_ptr<base::Value> parsed = base::ReadJson(c.values);
    std::unique_ptr<base::ValueList> values = base::ValueList::TakeFromOwned(std::move(parsed));
    ASSERT_NE(values, nullptr);
    ChannelMessage message(7, c.channel, *values);
    std::string name;
    base::ValueList arguments;
    EXPECT_EQ(support.ReadNamedMessage(message, &name, &arguments), c.named);
  }
  // A script call is a delivery to the frame alone, with the dotted name and the arguments.
  base::ValueList arguments;
  arguments.AddString("viewer-1");
  std::unique_ptr<runtime_base::HostMessage> call =
      support.MakeScriptCall(7, "kiln.resolveCallback", arguments);
  ChannelDeliverMessage::Params fields;
  ASSERT_TRUE(ChannelDeliverMessage::Read(*call, &fields));
  EXPECT_EQ(call->routing_id(), 7);
  EXPECT_FALSE(std::get<0>(fields));
  EXPECT_EQ(std::get<1>(fields), u"document-viewer");
  std::string function;
  const base::ValueList* passed = nullptr;
  ASSERT_TRUE(std::get<2>(fields).LookupStringAt(0, &function));
  ASSERT_TRUE(std::get<2>(fields).LookupListAt(1, &passed));
  EXPECT_EQ(function, "kiln.resolveCallback");
  EXPECT_EQ(passed->size(), 1u);
}

}  // namespace
}  // namespace app
