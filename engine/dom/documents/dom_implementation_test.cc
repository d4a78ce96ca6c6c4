/*
 * Checks which MIME types count as XML, JSON or text, which document class a type leads to, and
 * what the documents made by DomImplementation contain. The type checks are tables of strings with
 * expected answers, so a new rule is best covered by a new row. The creation tests look at class
 * flags, origin and the order of the first nodes. Newly made documents are held in GcRootHandle
 * while they are examined, since nothing else here keeps them alive.
 */
#include "engine/dom/documents/dom_implementation.h"

#include <gtest/gtest.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/document_class_choice.h"
#include "engine/dom/names/document_mime_types.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using DomImplementationTest = DomTest;

// Both predicates run on each row, so a row also proves that the other kind does not match. The
// shortest accepted XML type here is "a/b+xml" with 7 characters; "a+xml" has 5. Case is ignored
// for XML types. For JSON only types under "application/" match, which is why "text/json" fails
// both.
TEST_F(DomImplementationTest, XmlAndJsonTypeTables) {
  struct Case {
    const char* type;
    bool xml;
    bool json;
  } cases[] = {
      {"text/xml", true, false},
      {"APPLICATION/XML", true, false},
      {"text/xsl", true, false},
      {"image/svg+xml", true, false},
      {"Image/SVG+XML", true, false},
      {"a/b+xml", true, false},
      {"abcd+xml", true, false},   // the slash is not required
      {"/a+xml", false, false},    // starts with '/'
      {"abc/+xml", false, false},  // '/' right before the suffix
      {"a/b/c+xml", false, false},
      {"a/b c+xml", false, false},
      {"a+xml", false, false},  // shorter than 7
      {"application/json", false, true},
      {"application/jsonp", false, true},  // starts with the essence
      {"application/ld+json", false, true},
      {"application/ld+json;x=1", false, true},
      {"application/x;y+json", false, false},  // the ';' comes before the suffix
      {"application/ld+json x", false, true},
      {"application/ld+jsonx", false, false},
      {"application/+json", false, true},  // the suffix may start right after the prefix
      {"text/json", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsXmlMimeType(Str(c.type)), c.xml) << c.type;
    EXPECT_EQ(IsJsonMimeType(Str(c.type)), c.json) << c.type;
  }
}

// Plain text is the narrower group: it takes "TEXT/css" in any case but leaves out HTML and XML,
// though both begin with "text/". The wider text check also takes script and JSON types under
// "application/".
TEST_F(DomImplementationTest, TextTypes) {
  EXPECT_TRUE(IsPlainTextMimeType(Str("text/plain")));
  EXPECT_TRUE(IsPlainTextMimeType(Str("TEXT/css")));
  EXPECT_FALSE(IsPlainTextMimeType(Str("text/html")));
  EXPECT_FALSE(IsPlainTextMimeType(Str("text/xml")));
  EXPECT_TRUE(IsTextMimeType(Str("application/javascript")));
  EXPECT_TRUE(IsTextMimeType(Str("application/json")));
  EXPECT_FALSE(IsTextMimeType(Str("image/png")));
  EXPECT_TRUE(IsAsciiSpaceOrControlSpace(0x0B));
  EXPECT_FALSE(IsAsciiSpaceOrControlSpace(0x08));
}

TEST_F(DomImplementationTest, CreateDocumentClassFlagsByNamespace) {
  DomImplementation implementation(document());
  const DomNames& names = GetDomNames();
  struct Case {
    // The last row passes a null namespace with an empty name, which gives a plain XML document
    // without a root element.
    RefString namespace_uri;
    const char* name;
    uint8_t flags;
  } cases[] = {{names.svg_namespace.string(), "svg", 96},
               {names.html_namespace.string(), "html", 66},
               {Str("urn:other"), "root", 64},
               {RefString(), "", 64}};
  for (const Case& c : cases) {
    GcRootHandle<XmlDocument> created(
        implementation.CreateDocument(c.namespace_uri, Str(c.name), nullptr, &errors_));
    ASSERT_NE(created.Get(), nullptr) << c.name;
    EXPECT_EQ(created->class_flags(), c.flags) << c.name;
    // A root element is expected exactly when the row's name is not empty.
    EXPECT_EQ(created->documentElement() != nullptr, c.name[0] != '\0');
    // Compares addresses: the new document must share the context's origin object, not hold an
    // equal copy.
    EXPECT_EQ(&created->origin(), &document()->origin());
  }
  EXPECT_FALSE(errors_.HadError());

  // A refused qualified name gives null and its error.
  BindingErrorState refused;
  // An XML name cannot start with a digit. The error goes into a separate state, so the fixture's
  // own stays clean for the calls that follow.
  EXPECT_EQ(implementation.CreateDocument(Str("urn:other"), Str("1bad"), nullptr, &refused),
            nullptr);
  EXPECT_TRUE(refused.HadError());

  // A doctype goes before the document element.
  DocumentType* doctype = document()->CreateDocumentType(Str("svg"), Str(""), Str(""));
  GcRootHandle<XmlDocument> with_doctype(
      implementation.CreateDocument(names.svg_namespace.string(), Str("svg"), doctype, &errors_));
  EXPECT_EQ(with_doctype->firstChild(), doctype);
  EXPECT_EQ(with_doctype->lastChild(), with_doctype->documentElement());
}

TEST_F(DomImplementationTest, CreateHtmlDocumentTitle) {
  DomImplementation implementation(document());
  // The null string asks for no title at all, so the head has to stay empty.
  GcRootHandle<HtmlDocument> untitled(implementation.CreateHtmlDocument(RefString()));
  Element* html = untitled->documentElement();
  ASSERT_NE(html, nullptr);
  Element* head = static_cast<Element*>(html->firstChild());
  EXPECT_EQ(Utf8(head->localName().string()), "head");
  EXPECT_EQ(Utf8(static_cast<Element*>(html->lastChild())->localName().string()), "body");
  EXPECT_EQ(head->firstChild(), nullptr);
  EXPECT_EQ(untitled->firstChild()->nodeType(), Node::kDocumentTypeNode);

  // Neither value is null, so both get a title element, and its text must equal what was passed
  // in.
  for (const char* title : {"", "Hello"}) {
    GcRootHandle<HtmlDocument> titled(implementation.CreateHtmlDocument(Str(title)));
    Element* titled_head = static_cast<Element*>(titled->documentElement()->firstChild());
    Node* title_element = titled_head->firstChild();
    ASSERT_NE(title_element, nullptr);
    EXPECT_EQ(Utf8(static_cast<Element*>(title_element)->localName().string()), "title");
    ASSERT_NE(title_element->firstChild(), nullptr);  // an empty title still gets its text node
    EXPECT_EQ(Utf8(title_element->TextContent()), title);
  }
}

// The fragment holds an a element with the text "x", followed by b. The shallow copy has no
// children; the deep one must have new nodes, not the originals, in the same order and with the
// nested text.
TEST_F(DomImplementationTest, DeepFragmentCloneCopiesChildrenInOrder) {
  DocumentFragment* fragment = document()->CreateDocumentFragment();
  Element* a = NewElement("a");
  a->AppendChild(document()->CreateTextNode(Str("x")), &errors_);
  fragment->AppendChild(a, &errors_);
  fragment->AppendChild(NewElement("b"), &errors_);
  auto* shallow = static_cast<DocumentFragment*>(fragment->Clone(false));
  EXPECT_EQ(shallow->firstChild(), nullptr);
  auto* deep = static_cast<DocumentFragment*>(fragment->Clone(true));
  ASSERT_NE(deep->firstChild(), nullptr);
  EXPECT_NE(deep->firstChild(), a);
  EXPECT_EQ(Utf8(deep->TextContent()), "x");
  EXPECT_EQ(Utf8(static_cast<Element*>(deep->lastChild())->localName().string()), "b");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(DomImplementationTest, DocumentClassByType) {
  DocumentTypeSupport none;
  DocumentTypeSupport plugins;
  plugins.plugins_allowed = true;
  // Accepts any type, so "text/plain" still coming out as text shows that plug-ins are passed over
  // for it.
  plugins.plugin_supports = [](const RefString&) { return true; };
  // Copied after the callback is set, so it differs from the plug-in case only in the permission.
  // That alone moves "application/pdf" from the plug-in class to the HTML default.
  DocumentTypeSupport frameless = plugins;  // the plug-in data is there, but no frame allows it
  frameless.plugins_allowed = false;
  DocumentTypeSupport images;
  images.image_supported = [](const RefString& type) { return type.EqualsCString("image/png"); };
  using K = DocumentClassKind;
  struct Case {
    const char* type;
    // Points to the locals above, which outlive the table.
    const DocumentTypeSupport* support;
    K kind;
  } cases[] = {
      {"text/html", &none, K::kHtml},
      {"TEXT/HTML", &none, K::kHtml},  // exact comparison: falls through to the default
      {"application/xhtml+xml", &none, K::kXhtml},
      {"Application/XHTML+XML", &none, K::kXml},  // not exact, but still an XML type
      {"application/pdf", &plugins, K::kPlugin},
      {"application/pdf", &frameless, K::kHtml},
      {"image/png", &images, K::kImage},
      {"image/VND.microsoft.icon", &none, K::kImage},
      {"text/plain", &plugins, K::kText},  // plug-ins never take plain text
      {"application/x-thing", &plugins, K::kPlugin},
      {"application/json", &none, K::kText},
      {"image/SVG+xml", &none, K::kSvg},
      {"application/rss+xml", &none, K::kXml},
      {"application/octet-stream", &none, K::kHtml},
  };
  // The rows show where case matters: "Application/XHTML+XML" misses the exact XHTML match and
  // falls back to XML, while "image/SVG+xml" is still SVG. "image/png" needs the callback's
  // consent, whereas the icon type is an image even with no callback set.
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDocumentClass(Str(c.type), *c.support, false), c.kind) << c.type;
  }
  // The last argument asks for the source view and wins over a type that would otherwise give an
  // HTML document.
  EXPECT_EQ(ChooseDocumentClass(Str("text/html"), none, true), K::kSourceView);

  // The flags equal those CreateDocument derives from a namespace, but here they come from the
  // MIME type alone.
  struct Made {
    const char* type;
    uint8_t flags;
  } made[] = {{"image/svg+xml", 96}, {"application/xhtml+xml", 66}, {"text/xml", 64}};
  for (const Made& m : made) {
    GcRootHandle<Document> created(
        CreateDocumentForType(Str(m.type), DocumentInit::Create("", nullptr), none, false));
    EXPECT_EQ(created->class_flags(), m.flags) << m.type;
  }
}

}  // namespace
}  // namespace engine
