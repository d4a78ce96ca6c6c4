// Markup serialisation of subtrees: innerHTML round trips through the fragment parser, trees
// built by hand for what markup cannot spell, and the outerHTML of an element.

#include "engine/dom/documents/markup_serializer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/documents/dom_implementation.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class MarkupSerializerTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    Element* html = NewElement("html");
    document()->AppendChild(html, &errors_);
    body_ = NewElement("body");
    html->AppendChild(body_, &errors_);
  }

  static std::string Narrow(const RefString& text) {
    std::string out;
    for (uint32_t i = 0; i < text.Length(); ++i) {
      char16_t c = text[i];
      // Non-ASCII units show as their code in braces, so a table can spell them.
      out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "{" + std::to_string(c) + "}";
    }
    return out;
  }

  Element* body_ = nullptr;
};

TEST_F(MarkupSerializerTest, InnerHtmlWritesParsedMarkupBack) {
  struct Case {
    const char* markup;
    const char* serialised;
  } cases[] = {
      {"plain <b>bold</b> text", "plain <b>bold</b> text"},
      // Void elements have no end tag; others always get one.
      {"<p>a<br>b<img src=x></p><p>c", "<p>a<br>b<img src=\"x\"></p><p>c</p>"},
      // Text escapes &, <, > and the no-break space, but not quotes.
      {"a &amp; b &lt;c&gt; &nbsp;\"q\"", "a &amp; b &lt;c&gt; &nbsp;\"q\""},
      // Attribute values escape &, ", < and > and the no-break space, in one form of quotes.
      {"<a title='say \"hi\" &amp; <go> &nbsp;'>x</a>",
       "<a title=\"say &quot;hi&quot; &amp; &lt;go&gt; &nbsp;\">x</a>"},
      // Raw text elements keep their text as it stands.
      {"<script>if (a < b && c) x = '&amp;';</script><style>p > b {}</style>",
       "<script>if (a < b && c) x = '&amp;';</script><style>p > b {}</style>"},
      {"<textarea>a<b</textarea><title>&amp;</title>",
       "<textarea>a&lt;b</textarea><title>&amp;</title>"},
      // noscript is read as markup, so its text is escaped to parse back as text.
      {"<noscript>&lt;img&gt;</noscript>", "<noscript>&lt;img&gt;</noscript>"},
      {"<!-- note --><div>x<!--y--></div>", "<!-- note --><div>x<!--y--></div>"},
      // Foreign elements keep their names' case; HTML names are lower case.
      {"<DIV><svg viewBox='0 0 1 1'><foreignObject><SPAN></SPAN></foreignObject>"
       "<linearGradient/></svg></DIV>",
       "<div><svg viewBox=\"0 0 1 1\"><foreignObject><span></span></foreignObject>"
       "<linearGradient></linearGradient></svg></div>"},
      {"<svg><a xlink:href='#t' xml:lang='en'></a></svg>",
       "<svg><a xlink:href=\"#t\" xml:lang=\"en\"></a></svg>"},
      {"<table><tr><td>1</td></tr></table>", "<table><tbody><tr><td>1</td></tr></tbody></table>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    Element* div = NewElement("div");
    body_->AppendChild(div, &errors_);
    div->SetInnerHtml(Str(c.markup), &errors_);
    ASSERT_FALSE(errors_.HadError());
    EXPECT_EQ(Narrow(div->InnerHtml()), c.serialised);
    // What was written parses back to the same tree.
    div->SetInnerHtml(div->InnerHtml(), &errors_);
    EXPECT_EQ(Narrow(div->InnerHtml()), c.serialised);
  }
}

TEST_F(MarkupSerializerTest, TreesMarkupCannotSpell) {
  // A void element given children by script writes none of them.
  Element* br = NewElement("br");
  body_->AppendChild(br, &errors_);
  br->AppendChild(NewText("lost"), &errors_);
  // Text put into a script by script stays raw; a processing instruction and a doctype keep
  // its own form; an element outside the known namespaces keeps its prefix.
  Element* script = NewElement("script");
  body_->AppendChild(script, &errors_);
  script->AppendChild(NewText("1 < 2"), &errors_);
  body_->AppendChild(document()->CreateProcessingInstruction(Str("go"), Str("now"), &errors_),
                     &errors_);
  Element* custom = document()->CreateElementNS(Str("urn:x"), Str("p:item"), &errors_);
  ASSERT_FALSE(errors_.HadError());
  custom->SetAttributeNS(Str("urn:y"), Str("q:at"), Str("1"), &errors_);
  custom->SetAttributeNS(Str("http://www.w3.org/2000/xmlns/"), Str("xmlns:p"), Str("urn:x"),
                         &errors_);
  ASSERT_FALSE(errors_.HadError());
  body_->AppendChild(custom, &errors_);
  body_->AppendChild(NewText(""), &errors_);
  EXPECT_EQ(Narrow(body_->InnerHtml()),
            "<br><script>1 < 2</script><?go now><p:item q:at=\"1\" xmlns:p=\"urn:x\"></p:item>");
  // A void element alone has no inner markup; its outer markup is just its tag.
  EXPECT_EQ(Narrow(br->InnerHtml()), "");
  EXPECT_EQ(Narrow(br->OuterHtml()), "<br>");

  Element* root = document()->documentElement();
  EXPECT_EQ(Narrow(CreateMarkup(*document(), MarkupScope::kChildrenOnly)),
            Narrow(root->OuterHtml()));
  EXPECT_EQ(Narrow(root->OuterHtml()).rfind("<html><body><br>", 0), 0u);
}

TEST_F(MarkupSerializerTest, DeepTreesDoNotExhaustTheStack) {
  Node* parent = body_;
  for (int i = 0; i < 100000; ++i) {
    Element* child = NewElement("b");
    parent->AppendChild(child, &errors_);
    parent = child;
  }
  std::u16string markup = CreateMarkupText(*body_, MarkupScope::kChildrenOnly);
  EXPECT_EQ(markup.size(), 100000u * 7);
  EXPECT_EQ(markup.substr(0, 6), u"<b><b>");
}

// The XML form, on a document of its own whose element names are made by namespace.
class XmlMarkupSerializerTest : public MarkupSerializerTest {
 protected:
  void SetUp() override {
    MarkupSerializerTest::SetUp();
    DomImplementation implementation(document());
    xml_ = implementation.CreateDocument(Str("urn:root"), Str("r"), nullptr, &errors_);
    ASSERT_NE(xml_, nullptr);
    root_ = xml_->documentElement();
  }
  Element* Make(const char* ns, const char* name, Node* parent) {
    Element* element =
        xml_->CreateElementNS(ns == nullptr ? RefString() : Str(ns), Str(name), &errors_);
    EXPECT_FALSE(errors_.HadError()) << name;
    parent->AppendChild(element, &errors_);
    return element;
  }
  std::string Xml(const Node& node, MarkupScope scope = MarkupScope::kIncludeNode) {
    std::u16string text = CreateXmlMarkupText(node, scope, true, &errors_);
    std::string out;
    for (char16_t c : text) out.push_back(static_cast<char>(c));
    return out;
  }

  XmlDocument* xml_ = nullptr;
  Element* root_ = nullptr;
};

TEST_F(XmlMarkupSerializerTest, NamespacesAreDeclaredWhereTheNamesNeedThem) {
  // The root declares its default namespace; a child in the same namespace needs nothing; one
  // with a prefix declares it; a child of no namespace undeclares the default; a child in a
  // namespace without a prefix gets a default declaration of its own.
  Make("urn:root", "same", root_);
  Element* prefixed = Make("urn:p", "p:item", root_);
  Make("urn:p", "p:inner", prefixed);
  // A prefix in scope for the namespace is used whatever the element's own.
  Make("urn:p", "z:again", prefixed);
  Make(nullptr, "plain", root_);
  Make("urn:other", "other", root_);
  // An attribute in a namespace with no prefix in scope keeps its own prefix, or gets a
  // generated one without.
  root_->SetAttributeNS(Str("urn:attr"), Str("at"), Str("a<&\"b"), &errors_);
  root_->SetAttributeNS(Str("urn:q"), Str("q:at"), Str("1"), &errors_);
  root_->SetAttributeNS(Str(""), Str("plain"), Str("v"), &errors_);
  Element* text_holder = Make("urn:root", "t", root_);
  text_holder->AppendChild(xml_->CreateTextNode(Str("1 < 2 & \"q\"")), &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(Xml(*root_),
            "<r xmlns=\"urn:root\" xmlns:ns1=\"urn:attr\" ns1:at=\"a&lt;&amp;&quot;b\" "
            "xmlns:q=\"urn:q\" q:at=\"1\" plain=\"v\"><same/>"
            "<p:item xmlns:p=\"urn:p\"><p:inner/><p:again/></p:item><plain xmlns=\"\"/>"
            "<other xmlns=\"urn:other\"/><t>1 &lt; 2 &amp; \"q\"</t></r>");
  EXPECT_FALSE(errors_.HadError());
  // Children only start in the element's namespaces: nothing is declared again.
  EXPECT_EQ(Xml(*prefixed, MarkupScope::kChildrenOnly), "<p:inner/><p:again/>");
  // innerHTML of an element of an XML document is this form; of an HTML one, the HTML form.
  EXPECT_EQ(Narrow(prefixed->InnerHtml(&errors_)), "<p:inner/><p:again/>");
  Element* html_in_xml = Make("http://www.w3.org/1999/xhtml", "br", root_);
  Make("http://www.w3.org/1999/xhtml", "div", root_);
  EXPECT_EQ(Narrow(html_in_xml->OuterHtml(&errors_)),
            "<br xmlns=\"http://www.w3.org/1999/xhtml\" />");
  EXPECT_EQ(Narrow(root_->lastChild()->IsElementNode()
                       ? static_cast<Element*>(root_->lastChild())->OuterHtml(&errors_)
                       : RefString()),
            "<div xmlns=\"http://www.w3.org/1999/xhtml\"></div>");
  // A declaration the element carries itself is written once, where it stands.
  Element* declared = Make("urn:x", "d:item", root_);
  declared->SetAttributeNS(Str("http://www.w3.org/2000/xmlns/"), Str("xmlns:d"), Str("urn:x"),
                           &errors_);
  EXPECT_EQ(Narrow(declared->OuterHtml(&errors_)), "<d:item xmlns:d=\"urn:x\"/>");
  body_->AppendChild(NewElement("br"), &errors_);
  EXPECT_EQ(Narrow(body_->InnerHtml(&errors_)), "<br>");
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(XmlMarkupSerializerTest, WhatXmlCannotSpellIsRefusedWhenWellFormedIsRequired) {
  struct Case {
    const char* what;
    Node* (*make)(XmlDocument*, BindingErrorState*);
  } cases[] = {
      {"comment with --",
       [](XmlDocument* d, BindingErrorState*) -> Node* { return d->CreateComment(Str("a--b")); }},
      {"comment ending in -",
       [](XmlDocument* d, BindingErrorState*) -> Node* { return d->CreateComment(Str("a-")); }},
      {"text with a control character",
       [](XmlDocument* d, BindingErrorState*) -> Node* {
         return d->CreateTextNode(Str("a\x01b"));
       }},
      {"instruction named xml",
       [](XmlDocument* d, BindingErrorState* e) -> Node* {
         return d->CreateProcessingInstruction(Str("XmL"), Str("a"), e);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Element* holder = Make("urn:root", "h", root_);
    holder->AppendChild(c.make(xml_, &errors_), &errors_);
    ASSERT_FALSE(errors_.HadError());
    // Not required: written as it stands.
    EXPECT_FALSE(CreateXmlMarkupText(*holder, MarkupScope::kIncludeNode, false, &errors_).empty());
    EXPECT_FALSE(errors_.HadError());
    // Required (as innerHTML requires it): the null string and an InvalidStateError.
    EXPECT_TRUE(holder->InnerHtml(&errors_).IsNull());
    EXPECT_EQ(errors_.code(), kInvalidStateErrorCode);
    errors_.Clear();
    root_->RemoveChild(holder, &errors_);
  }
  // A lone surrogate in an attribute value.
  std::u16string lone = u"a";
  lone.push_back(0xD800);
  root_->SetAttributeNS(Str(""), Str("bad"),
                        MakeRefString16(lone.data(), static_cast<uint32_t>(lone.size())), &errors_);
  EXPECT_TRUE(root_->OuterHtml(&errors_).IsNull());
  EXPECT_EQ(errors_.code(), kInvalidStateErrorCode);
}

TEST_F(XmlMarkupSerializerTest, DeepTreesDoNotExhaustTheStack) {
  Node* parent = root_;
  for (int i = 0; i < 100000; ++i) {
    Element* child = xml_->CreateElementNS(Str("urn:root"), Str("b"), &errors_);
    parent->AppendChild(child, &errors_);
    parent = child;
  }
  std::string markup = Xml(*root_, MarkupScope::kChildrenOnly);
  EXPECT_FALSE(errors_.HadError());
  // Each level opens and closes, but the innermost is an empty tag.
  EXPECT_EQ(markup.size(), 99999u * 7 + 4);
  EXPECT_EQ(markup.substr(0, 6), "<b><b>");
}

// The serializer's own settings and syntaxes, on nodes of the HTML document and of the XML one.
TEST_F(XmlMarkupSerializerTest, SerializerSettingsChooseTheSyntax) {
  auto serialize = [](const Node& node, int32_t kind, bool children_only = false) {
    MarkupSerializer serializer({.url_resolution = 0, .serialization_kind = kind});
    return Narrow(SerializeNodeToString(&serializer, node, children_only));
  };
  // A void element is a start tag alone in HTML; in XML it closes itself after a space.
  Element* br = NewElement("br");
  body_->AppendChild(br, &errors_);
  EXPECT_EQ(serialize(*br, 0), "<br>");
  EXPECT_EQ(serialize(*br, 1), "<br xmlns=\"http://www.w3.org/1999/xhtml\" />");
  // Children a script gave it are not written in HTML.
  br->AppendChild(NewText("lost"), &errors_);
  EXPECT_EQ(serialize(*br, 0), "<br>");
  // Script text is raw in HTML and escaped in XML, in either document.
  Element* script = NewElement("script");
  body_->AppendChild(script, &errors_);
  script->AppendChild(NewText("1 < 2 && x > \"y\""), &errors_);
  EXPECT_EQ(serialize(*script, 0, true), "1 < 2 && x > \"y\"");
  EXPECT_EQ(serialize(*script, 1, true), "1 &lt; 2 &amp;&amp; x &gt; \"y\"");
  Element* xml_script = Make("http://www.w3.org/1999/xhtml", "script", root_);
  xml_script->AppendChild(xml_->CreateTextNode(Str("1 < 2")), &errors_);
  EXPECT_EQ(serialize(*xml_script, 0, true), "1 &lt; 2");

  // HTML attribute values escape &, ", the no-break space and the angle brackets; XML's keep the
  // no-break space and escape tab, line feed and carriage return.
  Element* p = NewElement("p");
  std::u16string title = u"a\"b\u00a0<c>&\n";
  p->SetAttributeByName(Str("title"),
                        MakeRefString16(title.data(), static_cast<uint32_t>(title.size())),
                        &errors_);
  EXPECT_EQ(serialize(*p, 0), "<p title=\"a&quot;b&nbsp;&lt;c&gt;&amp;\n\"></p>");
  // Attributes of another namespace without a prefix get one generated, declared once.
  p->SetAttributeNS(Str("urn:a"), Str("x"), Str("1"), &errors_);
  p->SetAttributeNS(Str("urn:a"), Str("y"), Str("2"), &errors_);
  std::string xml = serialize(*p, 1);
  size_t declared = xml.find(" xmlns:ns");
  ASSERT_NE(declared, std::string::npos) << xml;
  EXPECT_EQ(xml.find(" xmlns:ns", declared + 1), std::string::npos) << xml;
  std::string prefix = xml.substr(declared + 7, xml.find('=', declared) - declared - 7);
  EXPECT_NE(xml.find(" " + prefix + ":x=\"1\" " + prefix + ":y=\"2\""), std::string::npos) << xml;
  EXPECT_EQ(xml.rfind("<p xmlns=\"http://www.w3.org/1999/xhtml\" title=\"a&quot;b{160}&lt;c&gt;"
                      "&amp;&#10;\"",
                      0),
            0u)
      << xml;

  // A prefixed element declares its prefix once; its children in the same namespace need none.
  Element* item = Make("urn:p", "p:item", root_);
  Make("urn:p", "p:inner", item);
  EXPECT_EQ(serialize(*item, 0), "<p:item xmlns:p=\"urn:p\"><p:inner/></p:item>");
  // Comments, instructions, CDATA and doctypes in their XML forms.
  Element* holder = Make("urn:root", "h", root_);
  holder->AppendChild(xml_->CreateComment(Str("c")), &errors_);
  holder->AppendChild(xml_->CreateProcessingInstruction(Str("t"), Str("d"), &errors_), &errors_);
  holder->AppendChild(CdataSection::Create(xml_, Str("a<b")), &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(serialize(*holder, 0, true), "<!--c--><?t d?><![CDATA[a<b]]>");
}

// A subclass's hooks decide what is left out and what is added.
TEST_F(MarkupSerializerTest, SubclassesSkipElementsAndAttributesAndAddTheirOwn) {
  class Skipping final : public MarkupSerializer {
   public:
    bool ShouldIgnoreElement(const Element& element, bool, const NamespaceMap*) override {
      return element.localName().string().EqualsCString("em");
    }
    bool ShouldIgnoreAttribute(const Element&, const AttributeEntry& attribute) override {
      return attribute.name->local_name().string().EqualsCString("id");
    }
    void AppendCustomAttributes(StringAccumulator* out, const Element&, NamespaceMap*) override {
      out->AppendCString(" data-seen=\"1\"");
    }
  };
  Element* div = NewElement("div");
  body_->AppendChild(div, &errors_);
  div->SetInnerHtml(Str("<b id=a class=c>x<em>gone</em>y</b>"), &errors_);
  Skipping serializer;
  EXPECT_EQ(Narrow(SerializeNodeToString(&serializer, *div, true)),
            "<b class=\"c\" data-seen=\"1\">xy</b>");
}

TEST(AppendEscapedTextTest, EscapesTheMaskedCharactersOfTheRange) {
  const struct {
    const char* text;
    uint32_t start;
    uint32_t length;
    uint32_t mask;
    const char* escaped;
  } cases[] = {
      {"a&b<c>d\"e", 0, 9, kXmlTextMask, "a&amp;b&lt;c&gt;d\"e"},
      {"a&b<c>d\"e", 0, 9, 0, "a&b<c>d\"e"},
      {"a&b<c>d\"e", 2, 4, kXmlAttributeMask, "b&lt;c&gt;"},
      {"\t\n\r", 0, 3, kXmlAttributeMask, "&#9;&#10;&#13;"},
      {"\t\n\r", 0, 3, kHtmlAttributeMask, "\t\n\r"},
      {"abc", 0, 0, kXmlTextMask, ""},
      {"abc", 1, 99, kXmlTextMask, "bc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RefString text;
    MakeRefString(&text, c.text);
    StringAccumulator out;
    AppendEscapedText(&out, text, c.start, c.length, c.mask);
    RefString result;
    out.ToString(&result);
    std::string seen;
    for (uint32_t i = 0; i < result.Length(); ++i) seen.push_back(static_cast<char>(result[i]));
    EXPECT_EQ(seen, c.escaped);
  }
}

}  // namespace
}  // namespace engine
