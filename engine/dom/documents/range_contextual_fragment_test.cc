#include <gtest/gtest.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

class RangeContextualFragmentTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
    body_ = NewElement("body");
    html_->AppendChild(body_, &errors_);
    body_->SetInnerHtml(Str("<table><tbody><tr><td>cell</td></tr></tbody></table><p>text</p>"),
                        &errors_);
  }

  // The fragment `markup` gives with the range collapsed at (`container`, `offset`).
  std::string FragmentAt(Node* container, int32_t offset, const char* markup) {
    Range* range = Range::Create(document());
    range->SetStart(container, offset);
    range->SetEnd(container, offset);
    DocumentFragment* fragment = range->CreateContextualFragment(Str(markup), &errors_);
    if (fragment == nullptr) return "(null)";
    return RefStringToUtf8(CreateFragmentMarkup(*fragment, MarkupScope::kChildrenOnly, &errors_));
  }

  Element* html_ = nullptr;
  Element* body_ = nullptr;
};

// The markup is parsed as the children of the start's element would be; the document and the
// root element fall back to the body.
TEST_F(RangeContextualFragmentTest, TheStartChoosesTheParsingContext) {
  Node* table = body_->firstChild();
  Node* row = table->firstChild()->firstChild();
  Node* paragraph_text = body_->lastChild()->firstChild();
  const char* row_markup = "<tr><td>x</td></tr>";
  EXPECT_EQ(FragmentAt(document(), 0, row_markup), "x");
  EXPECT_EQ(FragmentAt(html_, 0, row_markup), "x");
  EXPECT_EQ(FragmentAt(table, 0, row_markup), "<tbody><tr><td>x</td></tr></tbody>");
  EXPECT_EQ(FragmentAt(row, 0, "<td>y</td>"), "<td>y</td>");
  // A text start gives its parent element: a paragraph's children.
  EXPECT_EQ(FragmentAt(paragraph_text, 2, "<td>z</td><b>w</b>"), "z<b>w</b>");
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(RangeContextualFragmentTest, ADocumentWithoutBodyParsesInANewBody) {
  html_->RemoveChild(body_, &errors_);
  EXPECT_EQ(FragmentAt(document(), 0, "<td>x</td><i>y</i>"), "x<i>y</i>");
  EXPECT_EQ(body_->parentNode(), nullptr);
  EXPECT_EQ(html_->firstChild(), nullptr);
}

}  // namespace
}  // namespace engine
