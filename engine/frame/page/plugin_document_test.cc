// Plug-in documents in a running page: the fixed tree built once with the response's type, the
// response and the bytes handed to the plug-in's view, the use counts, bytes that arrive after
// the frame moved on, and the sandbox that forbids plug-ins replacing the document.

#include "engine/frame/page/plugin_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/embed_element.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/plugin_element.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/settings/feature_use_recorder.h"
#include "engine/frame/standalone_document_support.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// PluginLoaderClient treats this type as a plug-in only while a factory is registered for it, so
// these tests depend on the registration made in SetUp.
constexpr char kPluginType[] = "application/x-kiln-test-viewer";

// What the views made for the test type heard, in order.
std::vector<std::string>* g_heard = nullptr;

// Logs to the shared list instead of keeping its own, so one list shows the order of creation,
// response and data. A view must not be fed while g_heard is null.
class RecordingView final : public PluginView {
 public:
  void DidReceiveResponse(const std::string& mime_type) override {
    g_heard->push_back("response " + mime_type);
  }
  void DidReceiveData(const uint8_t* bytes, size_t length) override {
    g_heard->push_back("data " + std::string(reinterpret_cast<const char*>(bytes), length));
  }
};

// Logs before returning the view, so "made" comes ahead of everything the view hears. A plain
// function has no fixture to write to, which is why the log is reached through a global.
base::RefPtr<PluginView> MakeRecordingView(PluginElement&, const PluginParameters&) {
  g_heard->push_back("made");
  return base::MakeRefCounted<RecordingView>();
}

// Prints the elements below a node as nested names and skips other child nodes such as text. A
// body holding an embed and a p gives "body(embed,p)", and a childless element gives just its
// name.
std::string Tree(Node* node) {
  std::string text = node->IsElementNode()
                         ? RefStringToUtf8(static_cast<Element*>(node)->localName().string())
                         : "#document";
  std::string children;
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode()) children += (children.empty() ? "" : ",") + Tree(child);
  }
  return children.empty() ? text : text + "(" + children + ")";
}

class PluginDocumentTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    // The log is set before the factory is registered, because MakeRecordingView writes through
    // g_heard without a null check.
    g_heard = &heard_;
    RegisterPluginViewFactory(kPluginType, &MakeRecordingView);
  }
  void TearDown() override {
    // A null factory erases the entry. The registry is process-wide, so leaving the entry would
    // let later tests find this type, and erasing it before the log goes stops new views from
    // writing to a null list.
    RegisterPluginViewFactory(kPluginType, nullptr);
    g_heard = nullptr;
    EnginePageTest::TearDown();
  }
  std::string Attribute(Element* element, const char* name) {
    const RefString value = element->GetAttributeByName(InternedString(name).string());
    // A missing attribute reads "<null>", which keeps it distinct from one that is present but
    // empty.
    return value.IsNull() ? "<null>" : RefStringToUtf8(value);
  }

  std::vector<std::string> heard_;
};

TEST_F(PluginDocumentTest, ATypeAPlugInTakesGetsAPlugInDocumentThatFeedsItsView) {
  Commit("first bytes", kPluginType);
  auto* document = dynamic_cast<PluginDocument*>(MainInProcessFrame()->document());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->class_flags() & kDocumentClassPlugin, kDocumentClassPlugin);
  EXPECT_EQ(document->compatibility_mode(), kNoQuirksMode);
  EXPECT_EQ(Tree(document), "#document(html(body(embed)))");
  auto* embed = dynamic_cast<EmbedElement*>(document->plugin_node());
  ASSERT_NE(embed, nullptr);
  EXPECT_EQ(Attribute(embed, "type"), kPluginType);
  // The embed points at the address of the document itself.
  EXPECT_EQ(Attribute(embed, "src"), "https://a.example/");
  EXPECT_EQ(Attribute(embed, "name"), "plugin");
  EXPECT_EQ(Attribute(embed, "id"), "plugin");
  EXPECT_EQ(Attribute(embed, "width"), "100%");
  // The view is made while the tree is built, then takes the response and the bytes.
  EXPECT_EQ(heard_, (std::vector<std::string>{"made", "response " + std::string(kPluginType),
                                              "data first bytes"}));
  FeatureUseRecorder& features = MainInProcessFrame()->page()->feature_use_recorder();
  EXPECT_TRUE(features.IsCounted(kPluginDocumentFeature));
  // The two counters are separate: a main frame counts only the first, while the sandbox test
  // below checks the second for a nested frame.
  EXPECT_FALSE(features.IsCounted(kPluginDocumentInSubframeFeature));
  EXPECT_NE(document->ready_state(), kReadyStateLoading);
}

TEST_F(PluginDocumentTest, LateBytesAfterTheFrameMovedOnAreDropped) {
  Commit("", kPluginType);
  auto* document = dynamic_cast<PluginDocument*>(MainInProcessFrame()->document());
  ASSERT_NE(document, nullptr);
  // The handles root the old document and a second parser made for it, so both can still be used
  // after the next commit replaces the document.
  GcRootHandle<PluginDocument> old(document);
  GcRootHandle<PluginDocumentParser> parser(document->CreateParser());
  // Drops what the first commit logged, so the later check for an empty log covers only what
  // follows.
  heard_.clear();
  Commit("<p>next</p>");
  // The old document is no longer its frame's: its bytes build nothing and reach no view.
  const std::string late = "late";
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(late.data()), late.size());
  EXPECT_EQ(parser->embed_element(), nullptr);
  EXPECT_TRUE(heard_.empty());
  // A stopped parser builds nothing either.
  Commit("", kPluginType);
  auto* current = dynamic_cast<PluginDocument*>(MainInProcessFrame()->document());
  ASSERT_NE(current, nullptr);
  GcRootHandle<PluginDocumentParser> stopped(current->CreateParser());
  // Stopping comes before any structure is built, and the document is still current here, so the
  // stop alone accounts for the missing embed element.
  stopped->Stop();
  stopped->CreateDocumentStructure();
  EXPECT_EQ(stopped->embed_element(), nullptr);
  // This parser belongs to the document that was replaced. Nothing is asserted afterwards; the
  // call only has to return.
  parser->Finish();
}

TEST_F(PluginDocumentTest, ASandboxWithoutPlugInsReplacesThePlugInDocument) {
  resources_["https://a.example/framed.html"] = "<p>framed</p>";
  struct Case {
    // Spliced into the iframe tag as it stands, hence the leading space in the second case. Its
    // token list grants scripts and same-origin but not plug-ins.
    const char* sandbox;
    bool plugin_document;
  } cases[] = {
      {"", true},
      {" sandbox='allow-scripts allow-same-origin'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sandbox);
    // Without this the second case would still see the first one's entries and fail its empty-log
    // check.
    heard_.clear();
    Commit(std::string("<iframe src='https://a.example/framed.html'") + c.sandbox + "></iframe>");
    ASSERT_FALSE(main_.children.empty());
    RecordingFrameClient& child = *main_.children.back();
    child.frame->CommitDocument({"https://a.example/shown.x", kPluginType, "", "bytes", {}, {}});
    runner_->RunUntilIdle();
    InProcessFrame* frame = static_cast<EnginePageFrame*>(child.frame)->in_process_frame();
    Document* document = frame->document();
    EXPECT_EQ(dynamic_cast<PluginDocument*>(document) != nullptr, c.plugin_document);
    // Exactly one of the two document classes is expected in each case, so a refused plug-in type
    // must end in a discarding document and not in some third kind.
    EXPECT_EQ(dynamic_cast<DiscardingDocument*>(document) != nullptr, !c.plugin_document);
    if (c.plugin_document) {
      // In a frame inside another: counted as such, and the embed element is not focused.
      EXPECT_TRUE(
          frame->page()->feature_use_recorder().IsCounted(kPluginDocumentInSubframeFeature));
      EXPECT_EQ(document->focused_element(), nullptr);
      EXPECT_EQ(heard_.back(), "data bytes");
    } else {
      // The discarding document builds no tree, and since no view was made the log stays empty.
      EXPECT_EQ(document->documentElement(), nullptr);
      EXPECT_TRUE(heard_.empty());
    }
  }
}

}  // namespace
}  // namespace engine
