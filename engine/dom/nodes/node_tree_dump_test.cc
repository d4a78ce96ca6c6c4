/*
 * Compares whole dumps with literal text, so indentation, attribute order, escapes and the final
 * line feed are all fixed by one small document.
 */
#include "engine/dom/nodes/node_tree_dump.h"

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using NodeTreeDumpTest = DomTest;

TEST_F(NodeTreeDumpTest, IndentsChildrenAndSortsAttributes) {
  document()->AppendChild(document()->CreateDocumentType(Str("html"), Str(""), Str("")), &errors_);
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  Element* body = NewElement("body");
  // Set before id, so the expected order in the dump can come only from sorting.
  QualifiedNameRef zeta = QualifiedNameRef::Adopt(AttributeName("zeta"));
  body->SetAttribute(zeta.get(), Str("a \"b\"\n"));
  body->SetAttribute(GetDomNames().id_attr, Str("top"));
  html->AppendChild(body, &errors_);
  body->AppendChild(NewText("Hi\t\\"), &errors_);
  body->AppendChild(NewComment("note"), &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(DumpNodeTree(*document()),
            "#document\n"
            "  <!DOCTYPE html>\n"
            "  <html>\n"
            "    <body id=\"top\" zeta=\"a \\\"b\\\"\\n\">\n"
            "      \"Hi\\t\\\\\"\n"
            "      <!-- note -->\n");
  // A dump that starts inside the tree begins at depth zero and leaves out the root's siblings,
  // here the comment.
  EXPECT_EQ(DumpNodeTree(*body->firstChild()), "\"Hi\\t\\\\\"\n");
}

}  // namespace
}  // namespace engine
