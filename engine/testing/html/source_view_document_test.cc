// The source view: one table row per source line, numbered, with the pieces of each line in
// spans by kind, continuation lines that reopen the spans of an attribute value, links for src,
// href and srcset values, the base element of the listed page, and flagged tokens.

#include "engine/html/documents/source_view_document.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/documents/document_class_choice.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/markup/markup_token.h"

namespace engine {
namespace {

// A row as "N: content", the content cell's children written as class{...} for spans and
// links (a link as @href{...}), text as it stands, a line break as <br>.
std::string Content(Node* node) {
  std::string out;
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsTextNode()) {
      out += RefStringToUtf8(child->TextContent());
      continue;
    }
    auto* element = static_cast<Element*>(child);
    const std::string tag = RefStringToUtf8(element->localName().string());
    auto attribute = [&](const char* name) {
      const RefString value = element->GetAttributeByName(InternedString(name).string());
      return value.IsNull() ? std::string() : RefStringToUtf8(value);
    };
    if (tag == "br") {
      out += "<br>";
    } else if (tag == "a") {
      out += "@" + attribute("href") + "{" + Content(child) + "}";
    } else if (tag == "base") {
      out += "<base " + attribute("href") + ">";
    } else {
      out += attribute("class") + "{" + Content(child) + "}";
    }
  }
  return out;
}

class SourceViewDocumentTest : public RenderedFrameTest {
 protected:
  SourceViewDocument* List(const std::u16string& source) {
    document_ = GcRootHandle<SourceViewDocument>(
        SourceViewDocument::Construct(DocumentInit::Create("https://a.example/page.html", nullptr),
                                      InternedString("text/html").string()));
    std::unique_ptr<SourceListingParser> parser = document_->CreateParser();
    parser->Append(source);
    parser->Finish();
    return document_.Get();
  }
  // The rows of the listing, one a line.
  std::string Rows() {
    std::string out;
    Element* root = document_->documentElement();
    Element* body = root != nullptr ? static_cast<Element*>(root->lastChild()) : nullptr;
    Node* table = body != nullptr ? body->lastChild() : nullptr;
    Node* section = table != nullptr ? table->firstChild() : nullptr;
    if (section == nullptr) return "<no table>";
    for (Node* row = section->firstChild(); row != nullptr; row = row->nextSibling()) {
      auto* number = static_cast<Element*>(row->firstChild());
      out += RefStringToUtf8(number->GetAttributeByName(InternedString("value").string())) + ": " +
             Content(row->lastChild()) + "\n";
    }
    return out;
  }

  GcRootHandle<SourceViewDocument> document_;
};

TEST_F(SourceViewDocumentTest, LinesAreNumberedAndSplitAtLineFeeds) {
  struct Case {
    const char16_t* source;
    const char* rows;
  } cases[] = {
      // The end of the file is an (empty) span of its own.
      {u"ab", "1: abhtml-end-of-file{}\n"},
      // A final line feed leaves no row of its own: the end of the file opens the next one.
      {u"ab\n", "1: ab\n2: html-end-of-file{}\n"},
      // Two line feeds in a row: an empty line holding a line break.
      {u"a\n\nb", "1: a\n2: <br>\n3: bhtml-end-of-file{}\n"},
      {u"<!--x-->\n<p>", "1: html-comment{<!--x-->}\n2: html-tag{<p>}html-end-of-file{}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        RefStringToUtf8(MakeRefString16(c.source, std::char_traits<char16_t>::length(c.source))));
    List(c.source);
    EXPECT_EQ(Rows(), c.rows);
  }
  EXPECT_TRUE(document_->is_source_viewer());
  EXPECT_EQ(document_->compatibility_mode(), kQuirksMode);
}

TEST_F(SourceViewDocumentTest, AValueOverTwoLinesReopensTheTagAndValueSpans) {
  List(u"<p title=\"one\ntwo\">x");
  EXPECT_EQ(Rows(),
            "1: html-tag{<p html-attribute-name{title}=html-attribute-value{\"one}}\n"
            "2: html-tag{html-attribute-value{two\"}>}xhtml-end-of-file{}\n");
}

TEST_F(SourceViewDocumentTest, UrlValuesBecomeLinksAndTheBaseIsKept) {
  List(u"<base href=/b/><a href=x.html>");
  EXPECT_EQ(Rows(),
            "1: html-tag{<base html-attribute-name{href}<base /b/>=@/b/{/b/}>}"
            "html-tag{<a html-attribute-name{href}=@x.html{x.html}>}html-end-of-file{}\n");
  List(u"<img srcset=\"a.png 1x, b.png 2x\">");
  EXPECT_EQ(Rows(),
            "1: html-tag{<img html-attribute-name{srcset}=html-attribute-value{\"}@a.png{a.png "
            "1x},@b.png{ b.png 2x}html-attribute-value{\"}>}"
            "html-end-of-file{}\n");
}

TEST_F(SourceViewDocumentTest, AFlaggedTokenIsWrappedInTheAnnotationSpan) {
  document_ = GcRootHandle<SourceViewDocument>(SourceViewDocument::Construct(
      DocumentInit::Create("https://a.example/", nullptr), InternedString("text/html").string()));
  runtime_base::MarkupToken token;
  token.set_type(runtime_base::kCharacterToken);
  token.AppendCharacter(u'z');
  document_->AddSource(u"z", token, /*flagged=*/true);
  EXPECT_EQ(Rows(), "1: highlight{z}\n");
}

TEST_F(SourceViewDocumentTest, TheFactoryMakesTheViewWithTheType) {
  const DocumentInit init = DocumentInit::Create("https://a.example/x", nullptr);
  GcRootHandle<Document> made(CreateDocumentForType(InternedString("text/css").string(), init,
                                                    DocumentTypeSupport(), /*source_view=*/true));
  auto* view = dynamic_cast<SourceViewDocument*>(made.Get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(RefStringToUtf8(view->type_text()), "text/css");
}

}  // namespace
}  // namespace engine
