/*
 * Checks the document's derived values against small trees built by hand: titles, body and head,
 * the scrolling element, content types and the declaration values. Most tests use a shared fixture
 * whose errors_ object collects what the tree operations raise; it has to be cleared between
 * expected failures. The scrolling test swaps in fake style and layout services for its own scope.
 * The last test uses a separate fixture with a recording frame, because only a framed document
 * reports its title changes.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

class DocumentPropertiesTest : public DomTest {
 protected:
  // <html><head></head><body></body></html>
  Element* BuildPage() {
    // The root is attached first and the rest is added beneath it. The body is returned because
    // the tests compare against it or change it.
    Element* html = NewElement("html");
    document()->AppendChild(html, &errors_);
    html->AppendChild(NewElement("head"), &errors_);
    Element* body = NewElement("body");
    html->AppendChild(body, &errors_);
    return body;
  }
};

TEST_F(DocumentPropertiesTest, TitlesCollapseTheirWhitespace) {
  struct Case {
    std::u16string raw;
    std::u16string title;
  } cases[] = {
      {u"  a \t b  ", u"a b"},  {u"a\vb", u"a\vb"},  // a vertical tab is a title character
      {u"a\x7F\x7F b", u"a b"},                      // U+007F separates
      {u"\n\r\f", u""},         {u"", u""},         {u"\x3b1  \x3b2", u"\x3b1 \x3b2"},
  };
  // The inputs here are all 16-bit strings, and the results are compared character by character,
  // so storage width plays no part.
  for (const Case& c : cases) {
    RefString raw = MakeRefString16(c.raw.data(), static_cast<uint32_t>(c.raw.size()));
    RefString title = Document::CanonicalizeTitle(raw);
    std::u16string got;
    for (uint32_t i = 0; i < title.Length(); ++i) got.push_back(title[i]);
    EXPECT_EQ(got, c.title);
  }
  // An 8-bit input must give an 8-bit result, which the 16-bit cases above cannot show.
  EXPECT_TRUE(Document::CanonicalizeTitle(Str("  x ")).Is8Bit());
}

TEST_F(DocumentPropertiesTest, SettingTheTitleMakesATitleElementInTheHead) {
  // Without a head nothing happens.
  document()->AppendChild(NewElement("html"), &errors_);
  // SetTitle() finds no head and returns before it makes an element, so the text is dropped.
  document()->SetTitle(Str("lost"));
  EXPECT_EQ(document()->title_element(), nullptr);
  EXPECT_EQ(document()->title(), Str(""));

  document()->documentElement()->AppendChild(NewElement("head"), &errors_);
  document()->SetTitle(Str("  new \t title "));
  ASSERT_NE(document()->title_element(), nullptr);
  EXPECT_EQ(document()->title_element()->parentNode(), document()->HeadElement());
  EXPECT_EQ(document()->title(), Str("new title"));
  // The raw text stays in the element.
  EXPECT_EQ(document()->title_element()->TextContent(), Str("  new \t title "));

  // An earlier title element in tree order takes over; removing it hands the title back.
  Element* first = NewElement("title");
  first->AppendChild(NewText("first"), &errors_);
  // The new title goes in front of the held one without the document being told; the next title()
  // call has to find it by itself.
  document()->HeadElement()->InsertBefore(first, document()->title_element(), &errors_);
  EXPECT_EQ(document()->title(), Str("first"));
  document()->HeadElement()->RemoveChild(first, &errors_);
  // The earlier element has left the tree, so the search reaches the one SetTitle() made, whose
  // raw text collapses to the same title as before.
  EXPECT_EQ(document()->title(), Str("new title"));
}

TEST_F(DocumentPropertiesTest, TheBodyIsReplacedOrAppendedAndOtherElementsAreRefused) {
  // Without a root element.
  document()->SetBody(NewElement("body"), &errors_);
  EXPECT_EQ(errors_.code(), kHierarchyRequestErrorCode);
  errors_.Clear();
  Element* body = BuildPage();
  EXPECT_EQ(document()->Body(), body);
  EXPECT_EQ(document()->FirstBodyElement(), body);
  EXPECT_NE(document()->HeadElement(), nullptr);
  // Null fails the first check in SetBody() and the div fails the type check, both with the same
  // code. The cast gives the two list entries one type, without which the list's type could not be
  // deduced.
  for (Element* refused : {static_cast<Element*>(nullptr), NewElement("div")}) {
    document()->SetBody(refused, &errors_);
    EXPECT_EQ(errors_.code(), kHierarchyRequestErrorCode);
    errors_.Clear();
  }
  // The current body stays where it is.
  document()->SetBody(body, &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(document()->Body(), body);
  // A frameset replaces it, and is the body, though not a body element.
  Element* frameset = NewElement("frameset");
  // Body() still finds the old body, so this takes the replacing path and the old body loses its
  // parent.
  document()->SetBody(frameset, &errors_);
  EXPECT_EQ(document()->Body(), frameset);
  EXPECT_EQ(document()->FirstBodyElement(), nullptr);
  EXPECT_EQ(body->parentNode(), nullptr);
  EXPECT_EQ(DumpNodeTree(*document()), "#document\n  <html>\n    <head>\n    <frameset>\n");
  // Without a body the new one is appended.
  document()->documentElement()->RemoveChild(frameset, &errors_);
  // The frameset is gone and Body() is null, so the detached body from before goes in as the
  // root's last child.
  document()->SetBody(body, &errors_);
  EXPECT_EQ(document()->documentElement()->lastChild(), body);
}

TEST_F(DocumentPropertiesTest, TheBodyIsFoundOnlyUnderAnHtmlRoot) {
  Element* root = NewElement("div");
  document()->AppendChild(root, &errors_);
  root->AppendChild(NewElement("body"), &errors_);
  EXPECT_EQ(document()->Body(), nullptr);
  // Outside quirks mode the root is the scrolling element whatever its tag is, even though Body()
  // refuses a div root.
  EXPECT_EQ(document()->ScrollingElement(), root);
}

TEST_F(DocumentPropertiesTest, TheQuirksScrollingElementIsTheBodyUnlessItScrolls) {
  // The fakes are declared before the scoped services that point to them, so they are destroyed
  // after those services.
  DomLog log;
  FakeStyleEngine style(&log);
  FakeLayoutEngine layout(&log);
  ScopedDomServices services({.style = &style, .layout = &layout});
  Element* body = BuildPage();
  EXPECT_EQ(document()->ScrollingElement(), document()->documentElement());
  document()->SetCompatibilityMode(kQuirksMode);
  EXPECT_EQ(document()->ScrollingElement(), body);
  // A body box whose style scrolls.
  runtime_base::ComputedStyle* body_style = runtime_base::ComputedStyle::Create();
  FakeLayoutNode box;
  layout.node_style = body_style;
  body->SetLayoutNode(box.handle());
  // Having a box is not enough to rule the body out; its style must also be potentially
  // scrollable.
  EXPECT_EQ(document()->ScrollingElement(), body);
  style.potentially_scrollable = true;
  EXPECT_EQ(document()->ScrollingElement(), nullptr);
  // The box is a local object, so the body lets go of it before the scope ends. The release then
  // gives back the reference that Create() returned.
  body->SetLayoutNode(nullptr);
  runtime_base::ComputedStyle::Release(body_style);
}

// Each case combines the XML flag with at most one more specific flag, which then decides the
// type.
TEST_F(DocumentPropertiesTest, ContentTypesFollowTheDocumentClass) {
  struct Case {
    uint8_t xml_flags;  // 0: the HTML document
    const char* type;
  } cases[] = {
      {0, "text/html"},
      {kDocumentClassXml, "application/xml"},
      {kDocumentClassXml | kDocumentClassXhtml, "application/xhtml+xml"},
      {kDocumentClassXml | kDocumentClassSvg, "image/svg+xml"},
  };
  for (const Case& c : cases) {
    Document* made =
        c.xml_flags == 0
            ? document()
            : XmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr), c.xml_flags);
    EXPECT_EQ(made->ContentType(), Str(c.type)) << c.type;
  }
  // A plain document has no type of its own.
  Document* plain = Document::Create(DocumentInit::Create("https://a.test/", nullptr));
  // The suggested type is null here, so the XML type on the next line comes from the fallback in
  // ContentType().
  EXPECT_TRUE(plain->SuggestedMimeType().IsNull());
  EXPECT_EQ(plain->ContentType(), Str("application/xml"));
  plain->set_explicit_mime_type(Str("text/plain"));
  EXPECT_EQ(plain->ContentType(), Str("text/plain"));
}

TEST_F(DocumentPropertiesTest, DeclarationValuesAndStates) {
  document()->SetXmlVersion(Str("1.0"), &errors_);
  EXPECT_FALSE(errors_.HadError());
  document()->SetXmlVersion(Str("1.1"), &errors_);
  EXPECT_EQ(errors_.code(), kNotSupportedErrorCode);
  EXPECT_EQ(document()->ReadyStateText(), Str("complete"));
  EXPECT_TRUE(document()->IsReadyStateComplete());
  EXPECT_EQ(document()->PageVisibilityState(), kPageVisibilityHidden);
  EXPECT_EQ(document()->AdjustNameCase(Str("DiV")), Str("div"));
  DocumentType* doctype = document()->CreateDocumentType(
      Str("html"), Str("-//WAPFORUM//DTD XHTML Mobile 1.2//EN"), Str(""));
  // The identifier ends in "1.2//EN", which shows that only the part up to "1." has to match.
  document()->SetDoctype(doctype);
  EXPECT_TRUE(document()->is_mobile_document());
}

// A document shown in a frame tells the frame of each new title.
class FramedTitleTest : public testing::Test {
 protected:
  // The comma expression sets up the engine heap and then yields 0. Its value is unused; what
  // counts is that heap_ is declared first, so the heap exists before the other members are built.
  FramedTitleTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.frame = &frames_}) {}
  // The frames are cleared before the collection so that their documents can be reclaimed while
  // the log and the fake hooks still exist.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  // The order of these members matters: the hooks take the log's address and the services take the
  // hooks', so each must be built after the one it points to.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
};

TEST_F(FramedTitleTest, AnUnchangedTitleIsToldOnce) {
  Document* document = frames_.NewFrame("a")->document;
  RefString text;
  MakeRefString(&text, " one  two ");
  document->UpdateTitle(text);
  // The same raw text ends the call at the first comparison in UpdateTitle().
  document->UpdateTitle(text);
  // Another raw text with the same title changes nothing the frame sees.
  MakeRefString(&text, "one two");
  // This raw text differs from " one  two ", so it is stored, but it collapses to the same title
  // and the log keeps its single entry.
  document->UpdateTitle(text);
  EXPECT_EQ(log_, DomLog{"a: title one two"});
  EXPECT_EQ(document->PageVisibilityState(), kPageVisibilityVisible);
}

}  // namespace
}  // namespace engine
