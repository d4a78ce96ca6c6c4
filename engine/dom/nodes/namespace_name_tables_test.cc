#include "engine/dom/names/namespace_name_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

class NamespaceNameTablesTest : public DomTest {};

// Creating the xmlns name afresh finds the static record of its slot, and giving the reference
// back leaves that record in the table.
TEST_F(NamespaceNameTablesTest, CreateReturnsTheStaticXmlnsRecord) {
  GetDomNames();
  ASSERT_NE(g_xmlns_name, nullptr);
  QualifiedName* created =
      QualifiedName::Create(InternedString(), InternedString("xmlns"), *g_xmlns_namespace);
  EXPECT_EQ(created, g_xmlns_name);
  EXPECT_TRUE(created->IsStatic());
  QualifiedName::Release(created);
  QualifiedName::Release(created);
  EXPECT_NE(QualifiedNameInternTable::Instance().Find(g_xmlns_name), nullptr);
  EXPECT_EQ(RefStringToUtf8(g_xmlns_name->local_name().string()), "xmlns");
}

TEST_F(NamespaceNameTablesTest, EightDistinctStaticNamesWithoutPrefix) {
  GetDomNames();
  ASSERT_NE(g_xlink_namespace, nullptr);
  EXPECT_EQ(g_xlink_namespace->string().Length(), 28u);
  EXPECT_EQ(g_xmlns_namespace->string().Length(), 29u);
  std::set<QualifiedName*> records{g_xmlns_name};
  for (QualifiedName* name : g_xlink_names) {
    ASSERT_NE(name, nullptr);
    records.insert(name);
    EXPECT_TRUE(name->IsStatic());
    EXPECT_TRUE(name->prefix().IsNull());
    EXPECT_EQ(name->namespace_uri(), *g_xlink_namespace);
  }
  EXPECT_EQ(records.size(), 8u);
  EXPECT_EQ(RefStringToUtf8(g_xlink_names[kXLinkHrefIndex]->local_name().string()), "href");
  EXPECT_EQ(GetDomNames().xlink_href_attr, g_xlink_names[kXLinkHrefIndex]);
  EXPECT_EQ(GetDomNames().xmlns_namespace, *g_xmlns_namespace);
}

// Names that scripts make from the namespace texts share the global records, so the namespace
// rules' record comparisons hold for them.
TEST_F(NamespaceNameTablesTest, ScriptMadeNamesShareTheNamespaceRecords) {
  Attr* declaration =
      document()->CreateAttributeNS(Str("http://www.w3.org/2000/xmlns/"), Str("xmlns:p"), &errors_);
  ASSERT_NE(declaration, nullptr);
  EXPECT_EQ(declaration->name()->namespace_uri(), *g_xmlns_namespace);

  Element* element = NewElement("div");
  element->SetAttributeNS(Str("http://www.w3.org/1999/xlink"), Str("xlink:href"), Str("#t"),
                          &errors_);
  EXPECT_EQ(RefStringToUtf8(element->GetAttributeByQualifiedName(g_xlink_names[kXLinkHrefIndex])),
            "#t");
  // The xmlns prefix outside its namespace is refused.
  EXPECT_EQ(document()->CreateAttributeNS(Str("urn:other"), Str("xmlns:p"), &errors_), nullptr);
  EXPECT_TRUE(errors_.HadError());
}

}  // namespace
}  // namespace engine
