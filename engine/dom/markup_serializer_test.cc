// Markup serialisation of subtrees: innerHTML round trips through the fragment parser, trees
// built by hand for what markup cannot spell, and the outerHTML of an element.

#include "engine/dom/markup_serializer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/character_data.h"
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/test/dom_test_support.h"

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

}  // namespace
}  // namespace engine
