// The XML builder seen through the markup serializer: what it builds, written back.

#include "engine/dom/documents/xml_document_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/dom/documents/dom_implementation.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/documents/xml_document_parser.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

class XmlDocumentBuilderTest : public DomTest {
 protected:
  // A new XML document built from `source`: whether it was well-formed, and its markup.
  std::string Build(const char* source, bool* ok) {
    DomImplementation implementation(document());
    XmlDocument* xml = implementation.CreateDocument(RefString(), RefString(), nullptr, &errors_);
    std::u16string text;
    for (const char* c = source; *c != '\0'; ++c) text.push_back(static_cast<unsigned char>(*c));
    std::string error;
    *ok = BuildXmlDocument(xml, text, &error);
    MarkupSerializer serializer;
    RefString markup = SerializeNodeToString(&serializer, *xml, false);
    std::string out;
    for (uint32_t i = 0; i < markup.Length(); ++i) {
      char16_t c = markup[i];
      out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "{" + std::to_string(c) + "}";
    }
    return out;
  }
};

TEST_F(XmlDocumentBuilderTest, BuildsWellFormedSourceAndStopsAtTheFirstError) {
  const struct {
    const char* source;
    bool ok;
    const char* markup;
  } cases[] = {
      // The declaration is recorded and written back; instructions, comments and the doctype
      // keep their places; namespaces come from the declarations in scope.
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes'?>\n"
       "<?xml-stylesheet href=\"a.css\"?><!-- c --><!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY x 'y'>]>"
       "<r xmlns=\"urn:r\" xmlns:p=\"urn:p\"><p:a p:k=\"v\">t&amp;&#65;&#x42;</p:a>"
       "<![CDATA[<raw>]]><e/></r>",
       true,
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
       "<?xml-stylesheet href=\"a.css\"?><!-- c --><!DOCTYPE r SYSTEM \"r.dtd\">"
       "<r xmlns=\"urn:r\" xmlns:p=\"urn:p\"><p:a p:k=\"v\">t&amp;AB</p:a>"
       "<![CDATA[<raw>]]><e/></r>"},
      // Whitespace written in a value reads as a space, a referenced one stays.
      {"<r a='1&#10;2\t3 &lt;'/>", true, "<r a=\"1&#10;2 3 &lt;\"/>"},
      // Errors: the nodes before them stay, the unfinished document element does not join.
      {"<r><a></b></r>", false, ""},
      {"<?xml-stylesheet href='a.css'?><r>", false, "<?xml-stylesheet href='a.css'?>"},
      {"<r>&nbsp;</r>", false, ""},
      {"<r/><s/>", false, "<r/>"},
      {"text<r/>", false, ""},
      {"<p:r/>", false, ""},
      {"<r a='1' a='2'/>", false, ""},
      {"<r a='<'/>", false, ""},
      {"<r a='1'b='2'/>", false, ""},
      {"<!-- open", false, ""},
      {"", false, ""},
      {"<r>&#0;</r>", false, ""},
      {"<r>&#x110000;</r>", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    bool ok = false;
    EXPECT_EQ(Build(c.source, &ok), c.markup);
    EXPECT_EQ(ok, c.ok);
  }
}

TEST_F(XmlDocumentBuilderTest, RefusesNestingBeyondTheDepthBound) {
  std::string deep;
  for (uint32_t i = 0; i <= kMaxXmlDepth; ++i) deep += "<a>";
  bool ok = true;
  EXPECT_EQ(Build(deep.c_str(), &ok), "");
  EXPECT_FALSE(ok);
}

// An XML document `<r xmlns="urn:r" xmlns:p="urn:p"><c/></r>` whose `c` is the context of the
// fragments; each node is written as its name with its namespace in braces, texts in quotes.
class XmlFragmentTest : public XmlDocumentBuilderTest {
 protected:
  void SetUp() override {
    XmlDocumentBuilderTest::SetUp();
    DomImplementation implementation(document());
    xml_ = GcRootHandle<XmlDocument>(
        implementation.CreateDocument(RefString(), RefString(), nullptr, &errors_));
    std::string error;
    ASSERT_TRUE(BuildXmlDocument(xml_.Get(), u"<r xmlns='urn:r' xmlns:p='urn:p'><c/></r>", &error))
        << error;
    context_ = GcRootHandle<Element>(static_cast<Element*>(xml_->documentElement()->firstChild()));
  }

  static std::u16string Wide(const char* text) {
    std::u16string wide;
    for (const char* c = text; *c != '\0'; ++c) wide.push_back(static_cast<unsigned char>(*c));
    return wide;
  }

  static std::string Describe(Node* parent) {
    std::string out;
    for (Node* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (!out.empty()) out += " ";
      if (child->IsElementNode()) {
        auto* element = static_cast<Element*>(child);
        out += RefStringToUtf8(element->nodeName()) + "{" +
               RefStringToUtf8(element->namespaceURI().string()) + "}";
        if (element->firstChild() != nullptr) out += "(" + Describe(element) + ")";
      } else if (child->IsTextNode() || child->nodeType() == Node::kCdataSectionNode) {
        out += "'" + RefStringToUtf8(static_cast<CharacterData*>(child)->data()) + "'";
      } else {
        out += RefStringToUtf8(child->nodeName());
      }
    }
    return out;
  }

  GcRootHandle<XmlDocument> xml_;
  GcRootHandle<Element> context_;
};

TEST_F(XmlFragmentTest, FragmentsTakeTheNamespacesInScopeAtTheirContext) {
  const struct {
    const char* source;
    bool with_context;
    bool ok;
    const char* nodes;
  } cases[] = {
      // The context's default namespace and its prefixes apply; case is kept.
      {"<Item/>x<p:b p:k='v'/>", true, true, "Item{urn:r} 'x' p:b{urn:p}"},
      // A declaration inside the fragment wins over the context's.
      {"<a xmlns='urn:x'><b/></a><p:c xmlns:p='urn:y'/>", true, true,
       "a{urn:x}(b{urn:x}) p:c{urn:y}"},
      // Without a context there is no default namespace and no prefix.
      {"<a/>", false, true, "a{}"},
      {"<p:a/>", false, false, ""},
      // Several top-level nodes, text and sections at the top level, and nothing at all.
      {"t<![CDATA[<raw>]]><!--c--><?pi d?>", true, true, "'t' '<raw>' #comment pi"},
      {"", true, true, ""},
      {"&lt;&#65;", true, true, "'<A'"},
      // What a fragment may not hold, and markup that is not well-formed.
      {"<!DOCTYPE r><a/>", true, false, ""},
      {"<?xml version='1.0'?><a/>", true, false, ""},
      {"<a>", true, false, ""},
      {"</a>", true, false, ""},
      {"<a></b>", true, false, ""},
      {"<q:a/>", true, false, ""},
      {"&nbsp;", true, false, ""},
      {"<a b='1' b='2'/>", true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    GcRootHandle<DocumentFragment> fragment(xml_->CreateDocumentFragment());
    std::string error;
    bool ok = BuildXmlFragment(fragment.Get(), c.with_context ? context_.Get() : nullptr,
                               Wide(c.source), &error);
    EXPECT_EQ(ok, c.ok) << error;
    if (ok) {
      EXPECT_EQ(Describe(fragment.Get()), c.nodes);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// The markup setters of an element in an XML document parse XML: names keep their case and
// take the namespaces in scope; markup that is not well-formed throws a syntax error and leaves
// the tree as it was.
TEST_F(XmlFragmentTest, MarkupSettersOfAnXmlDocumentParseXml) {
  Element* c = context_.Get();
  c->SetInnerHtml(Str("<Item p:k='v'>one</Item><p:b/>"), &errors_);
  ASSERT_FALSE(errors_.HadError()) << RefStringToUtf8(errors_.message());
  EXPECT_EQ(Describe(c), "Item{urn:r}('one') p:b{urn:p}");

  c->SetInnerHtml(Str("<Item>"), &errors_);
  EXPECT_EQ(errors_.code(), kSyntaxErrorCode);
  EXPECT_EQ(Describe(c), "Item{urn:r}('one') p:b{urn:p}");
  errors_.Clear();

  static_cast<Element*>(c->firstChild())
      ->InsertAdjacentHtml(Str("afterEnd"), Str("<New/>"), &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(Describe(c), "Item{urn:r}('one') New{urn:r} p:b{urn:p}");
  static_cast<Element*>(c->firstChild())->InsertAdjacentHtml(Str("beforeEnd"), Str("<a"), &errors_);
  EXPECT_EQ(errors_.code(), kSyntaxErrorCode);
  errors_.Clear();

  static_cast<Element*>(c->lastChild())->SetOuterHtml(Str("<p:z/>tail"), &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(Describe(c), "Item{urn:r}('one') New{urn:r} p:z{urn:p} 'tail'");
  static_cast<Element*>(c->firstChild())->SetOuterHtml(Str("<x:y/>"), &errors_);
  EXPECT_EQ(errors_.code(), kSyntaxErrorCode);
  EXPECT_EQ(Describe(c), "Item{urn:r}('one') New{urn:r} p:z{urn:p} 'tail'");
}

// A range's contextual fragment in an XML document is XML parsed at the range's start.
TEST_F(XmlFragmentTest, ContextualFragmentsOfAnXmlDocumentParseXml) {
  Range* range = Range::Create(xml_.Get());
  range->SetStart(context_.Get(), 0);
  range->SetEnd(context_.Get(), 0);
  DocumentFragment* fragment = range->CreateContextualFragment(Str("<Row/><p:cell/>"), &errors_);
  ASSERT_NE(fragment, nullptr);
  EXPECT_EQ(Describe(fragment), "Row{urn:r} p:cell{urn:p}");
  EXPECT_EQ(range->CreateContextualFragment(Str("<Row>"), &errors_), nullptr);
  EXPECT_EQ(errors_.code(), kSyntaxErrorCode);
}

// An XML document opens with the XML parser, which builds the whole text at its end; the load's
// close takes the parser's answer as the document's well-formed flag. The markup parser's callers
// never see it.
TEST_F(XmlDocumentBuilderTest, AnXmlDocumentOpensWithTheXmlParser) {
  const struct {
    std::vector<std::u16string> pieces;
    bool well_formed;
    const char* markup;
  } cases[] = {
      {{u"<r xmlns='urn:r'><a>t", u"ext</a>", u"</r>"}, true, "<r xmlns=\"urn:r\"><a>text</a></r>"},
      {{u"<r><a>"}, false, ""},
      {{u"<r/>", u"<s/>"}, false, "<r/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    DomImplementation implementation(document());
    GcRootHandle<XmlDocument> xml(
        implementation.CreateDocument(RefString(), RefString(), nullptr, &errors_));
    DocumentParser* opened = xml->ImplicitOpen(0);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->IsXmlDocumentParser());
    EXPECT_EQ(xml->parser(), nullptr);
    EXPECT_EQ(xml->ready_state(), kReadyStateLoading);
    auto* parser = static_cast<XmlDocumentParser*>(opened);
    for (const std::u16string& piece : c.pieces) parser->Append(piece);
    EXPECT_EQ(parser->Finish(), c.well_formed);
    EXPECT_EQ(parser->error().empty(), c.well_formed);
    // Finished: more text and a second end change nothing.
    parser->Append(u"<late/>");
    EXPECT_FALSE(parser->Finish());
    MarkupSerializer serializer;
    EXPECT_EQ(RefStringToUtf8(SerializeNodeToString(&serializer, *xml, false)), c.markup);
    xml->ImplicitClose();
    EXPECT_EQ(xml->well_formed(), c.well_formed);
    EXPECT_EQ(xml->document_parser(), nullptr);
    EXPECT_EQ(xml->load_event_progress(), kLoadEventCompleted);
  }
  // An HTML document keeps the markup parser, which never reports well-formed input.
  DocumentParser* markup = document()->ImplicitOpen(0);
  ASSERT_NE(markup, nullptr);
  EXPECT_FALSE(markup->IsXmlDocumentParser());
  EXPECT_EQ(static_cast<DocumentParser*>(document()->parser()), markup);
}

// A detached parser builds nothing.
TEST_F(XmlDocumentBuilderTest, ADetachedXmlParserBuildsNothing) {
  DomImplementation implementation(document());
  GcRootHandle<XmlDocument> xml(
      implementation.CreateDocument(RefString(), RefString(), nullptr, &errors_));
  GcRootHandle<XmlDocumentParser> parser(CreateXmlDocumentParser(xml.Get(), nullptr));
  parser->Append(u"<r/>");
  parser->Detach();
  EXPECT_FALSE(parser->Finish());
  EXPECT_EQ(xml->documentElement(), nullptr);
}

}  // namespace
}  // namespace engine
