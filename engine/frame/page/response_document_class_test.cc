// The document class a frame's response gets from its type in a running page: the XML classes
// (XHTML, SVG and other XML types) built from their markup, and PDFs in a frame inside another,
// which a plug-in for the type shows in a plug-in document and which are otherwise an HTML
// document showing the bytes as text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/embed_element.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/plugin_document.h"
#include "engine/frame/page/plugin_element.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/settings/feature_use_recorder.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

std::string LocalName(Element* element) {
  return element == nullptr ? "<none>" : RefStringToUtf8(element->localName().string());
}

int32_t ElementChildren(Node* node) {
  int32_t count = 0;
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode()) ++count;
  }
  return count;
}

std::string NamespaceOf(Element* element) {
  return element == nullptr ? "<none>" : RefStringToUtf8(element->namespaceURI().string());
}

class ResponseDocumentClassTest : public EnginePageTest {};

TEST_F(ResponseDocumentClassTest, XmlTypesAreBuiltAsTheirXmlClasses) {
  struct Case {
    const char* type;
    const char* bytes;
    uint8_t class_flags;
    const char* root;
    const char* root_namespace;
    int32_t children;  // of the root element: the markup's, not an HTML document's head and body
  } cases[] = {
      {"application/xhtml+xml",
       "<html xmlns='http://www.w3.org/1999/xhtml'><body><p/><p>two</p></body></html>",
       kDocumentClassXml | kDocumentClassXhtml, "html", "http://www.w3.org/1999/xhtml", 1},
      {"image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'><rect/><circle/></svg>",
       kDocumentClassXml | kDocumentClassSvg, "svg", "http://www.w3.org/2000/svg", 2},
      {"application/rss+xml", "<rss><channel/></rss>", kDocumentClassXml, "rss", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Commit(c.bytes, c.type);
    Document* document = MainInProcessFrame()->document();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->class_flags(), c.class_flags);
    Element* root = document->documentElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(LocalName(root), c.root);
    EXPECT_EQ(NamespaceOf(root), c.root_namespace);
    EXPECT_EQ(ElementChildren(root), c.children);
    EXPECT_EQ(RefStringToUtf8(document->ContentType()), c.type);
    EXPECT_NE(document->ready_state(), kReadyStateLoading);
  }
  // XHTML is parsed as XML: an empty element closes itself, so the second paragraph is its
  // sibling; the HTML parser would have put it inside the first.
  Commit("<html xmlns='http://www.w3.org/1999/xhtml'><body><p/><p>two</p></body></html>",
         "application/xhtml+xml");
  Element* body = Document::FirstElementChild(*MainInProcessFrame()->document()->documentElement());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(ElementChildren(body), 2);
}

// What the views made for PDFs heard, in order.
std::vector<std::string>* g_heard = nullptr;

class RecordingPdfView final : public PluginView {
 public:
  void DidReceiveResponse(const std::string& mime_type) override {
    g_heard->push_back("response " + mime_type);
  }
  void DidReceiveData(const uint8_t* bytes, size_t length) override {
    g_heard->push_back("data " + std::string(reinterpret_cast<const char*>(bytes), length));
  }
};

base::RefPtr<PluginView> MakeRecordingPdfView(PluginElement&, const PluginParameters&) {
  g_heard->push_back("made");
  return base::MakeRefCounted<RecordingPdfView>();
}

TEST_F(ResponseDocumentClassTest, APdfInAFrameInsideAnotherIsAPlugInDocumentOnlyWithAPlugIn) {
  std::vector<std::string> heard;
  g_heard = &heard;
  resources_["https://a.example/framed.html"] = "<p>framed</p>";
  for (const bool registered : {true, false}) {
    SCOPED_TRACE(registered);
    heard.clear();
    RegisterPluginViewFactory("application/pdf", registered ? &MakeRecordingPdfView : nullptr);
    Commit("<iframe src='https://a.example/framed.html'></iframe>");
    ASSERT_FALSE(main_.children.empty());
    RecordingFrameClient& child = *main_.children.back();
    child.frame->CommitDocument(
        {"https://a.example/report.pdf", "application/pdf", "", "%PDF-1.4", {}, {}});
    runner_->RunUntilIdle();
    InProcessFrame* frame = static_cast<EnginePageFrame*>(child.frame)->in_process_frame();
    Document* document = frame->document();
    ASSERT_NE(document, nullptr);
    auto* plugin_document = dynamic_cast<PluginDocument*>(document);
    EXPECT_EQ(plugin_document != nullptr, registered);
    EXPECT_EQ(RefStringToUtf8(document->ContentType()), "application/pdf");
    if (registered) {
      ASSERT_NE(plugin_document, nullptr);
      auto* embed = dynamic_cast<EmbedElement*>(plugin_document->plugin_node());
      ASSERT_NE(embed, nullptr);
      EXPECT_EQ(RefStringToUtf8(embed->GetAttributeByName(InternedString("type").string())),
                "application/pdf");
      EXPECT_EQ(RefStringToUtf8(embed->GetAttributeByName(InternedString("src").string())),
                "https://a.example/report.pdf");
      EXPECT_EQ(heard,
                (std::vector<std::string>{"made", "response application/pdf", "data %PDF-1.4"}));
      EXPECT_EQ(document->focused_element(), nullptr);
      EXPECT_TRUE(
          frame->page()->feature_use_recorder().IsCounted(kPluginDocumentInSubframeFeature));
    } else {
      // No plug-in takes the type: an HTML document with the bytes as text; no view is made.
      EXPECT_EQ(document->class_flags() & kDocumentClassPlugin, 0);
      EXPECT_EQ(RefStringToUtf8(document->documentElement()->TextContent()), "%PDF-1.4");
      EXPECT_TRUE(heard.empty());
    }
  }
  g_heard = nullptr;
}

}  // namespace
}  // namespace engine
