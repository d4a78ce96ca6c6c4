// The XML builder seen through the markup serializer: what it builds, written back.

#include "engine/dom/documents/xml_document_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/documents/dom_implementation.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"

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

}  // namespace
}  // namespace engine
