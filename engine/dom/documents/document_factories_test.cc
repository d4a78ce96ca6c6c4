/*
 * Exercises a document's node factories and the two ways a node changes documents: creation with
 * its name checks and case folding, then importing, adopting and the document that holds template
 * contents. The tests run on the fixture's document() beside further documents kept alive by
 * GcRootHandle. Calls expected to succeed report into the shared errors_, while a refusal whose
 * code is checked gets a BindingErrorState of its own, so one call's code can't be taken for
 * another's.
 */
#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using DocumentFactoriesTest = DomTest;

// The same input, "DIV", has three outcomes: the fixture's HTML document lower-cases it, the XHTML
// one keeps the case but still uses the HTML namespace, and the plain one keeps the case and
// leaves that namespace out.
TEST_F(DocumentFactoriesTest, CreateElementCasesTheNameByDocumentClass) {
  GcRootHandle<Document> xhtml(XmlDocument::Create(DocumentInit::Create("", nullptr),
                                                   kDocumentClassXml | kDocumentClassXhtml));
  GcRootHandle<Document> plain(Document::Create(DocumentInit::Create("", nullptr)));
  struct Case {
    Document* document;
    const char* local_name;
    bool html_namespace;
  } cases[] = {{document(), "div", true}, {xhtml.Get(), "DIV", true}, {plain.Get(), "DIV", false}};
  for (const Case& c : cases) {
    Element* element = c.document->CreateElement(Str("DIV"), &errors_);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(Utf8(element->localName().string()), c.local_name);
    EXPECT_EQ(element->namespaceURI() == GetDomNames().html_namespace, c.html_namespace);
    EXPECT_EQ(element->IsHtmlElement(), c.html_namespace);
  }
  // A colon passes here although there is no namespace to bind a prefix to; CreateElementNS
  // refuses "p:a" under a null namespace in the table of the next test.
  EXPECT_NE(document()->CreateElement(Str("a:b"), &errors_), nullptr);
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(DocumentFactoriesTest, NameChecksOfCreateElementAndCreateElementNS) {
  struct Case {
    bool namespaced;
    const char* namespace_uri;
    const char* name;
    // 0 means no error, and then an element must come back; with any other code the result must be
    // null.
    int32_t code;
  } cases[] = {
      {false, nullptr, "", kInvalidCharacterErrorCode},
      {false, nullptr, "1a", kInvalidCharacterErrorCode},
      {false, nullptr, "a b", kInvalidCharacterErrorCode},
      {false, nullptr, "\xC3\xA9t\xC3\xA9", 0},
      {true, nullptr, "p:a", kNamespaceErrorCode},
      {true, "urn:x", "xml:a", kNamespaceErrorCode},
      {true, "http://www.w3.org/2000/xmlns/", "xmlns", 0},
      {true, "urn:x", "a::b", kNamespaceErrorCode},
      {true, "urn:x", ":a", kNamespaceErrorCode},
      {true, "urn:x", "a:", kNamespaceErrorCode},
      {true, "urn:x", "1a", kInvalidCharacterErrorCode},
      {true, "urn:x", "a:1b", kInvalidCharacterErrorCode},
      {true, "urn:x", "p:a", 0},
  };
  for (const Case& c : cases) {
    // Fresh for each row: a code left by a refused name would otherwise show up in a later row
    // that expects 0.
    BindingErrorState errors;
    RefString name;
    // The name has to arrive decoded. In the row with the escapes, the bytes C3 A9 stand for
    // U+00E9, so five bytes become a name of three characters.
    MakeRefStringFromUtf8(&name, c.name, strlen(c.name));
    // A null namespace_uri becomes a default RefString, so the null pointer itself never reaches
    // Str.
    Element* made = c.namespaced
                        ? document()->CreateElementNS(
                              c.namespace_uri ? Str(c.namespace_uri) : RefString(), name, &errors)
                        : document()->CreateElement(name, &errors);
    EXPECT_EQ(errors.code(), c.code) << c.name;
    EXPECT_EQ(made == nullptr, c.code != 0) << c.name;
  }
  Element* prefixed = document()->CreateElementNS(Str("urn:x"), Str("p:a"), &errors_);
  EXPECT_EQ(Utf8(prefixed->prefix().string()), "p");
  // The HTML namespace doesn't drop the prefix: the qualified name reads "h:div", not "div".
  Element* html_prefixed =
      document()->CreateElementNS(GetDomNames().html_namespace.string(), Str("h:div"), &errors_);
  EXPECT_EQ(Utf8(html_prefixed->TagQName()->ToString()), "h:div");
}

TEST_F(DocumentFactoriesTest, NameCharacterClasses) {
  EXPECT_TRUE(IsValidNameStartChar(0x00E9));    // a lower-case letter
  EXPECT_FALSE(IsValidNameStartChar(0xF900));   // the compatibility block
  EXPECT_FALSE(IsValidNameStartChar(0x2160));   // a letter number with a compatibility form
  EXPECT_FALSE(IsValidNameStartChar(0x1D400));  // a letter with a font decomposition
  EXPECT_TRUE(IsValidNameStartChar(0x2180));    // a letter number without one
  EXPECT_TRUE(IsValidNameStartChar(0x02BB));
  // A digit may continue a name but not begin one, hence the refusal of "1a" above. The part after
  // a colon is held to the same rule, as "a:1b" shows.
  EXPECT_FALSE(IsValidNameStartChar('1'));
  EXPECT_TRUE(IsValidNameChar('1'));
  EXPECT_TRUE(IsValidNameChar(0x0300));  // a combining mark
  EXPECT_TRUE(IsValidNameChar(0x00B7));
  EXPECT_FALSE(IsValidNameChar(' '));
  char16_t astral[] = {0xD840, 0xDC00};  // U+20000, an ideograph
  // The two units must be joined before the check: 0x10000 + (0xD840 - 0xD800) * 0x400 + 0 =
  // 0x20000. Taken singly, neither stands for a character.
  EXPECT_TRUE(Document::IsValidName(MakeRefString16(astral, 2)));
}

TEST_F(DocumentFactoriesTest, ProcessingInstructionsRefuseTheTerminator) {
  BindingErrorState errors;
  // "?>" inside the data would end the instruction early once it is written out as markup. The
  // later "a?b>" holds both characters, but not side by side, so it is accepted.
  EXPECT_EQ(document()->CreateProcessingInstruction(Str("t"), Str("a?>b"), &errors), nullptr);
  EXPECT_EQ(errors.code(), kInvalidCharacterErrorCode);
  EXPECT_NE(document()->CreateProcessingInstruction(Str("t"), Str("a?b>"), &errors_), nullptr);
  EXPECT_EQ(document()->FeatureUseCount(kProcessingInstructionInHtmlFeature), 1);
}

TEST_F(DocumentFactoriesTest, ImportKeepsAttributeNamesAndRefusesDocumentsAndShadowRoots) {
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  QualifiedNameRef name = QualifiedNameRef::Adopt(QualifiedName::Create("p", "local", "urn:x"));
  Attr* attr = Attr::Create(other.Get(), name.get(), Str("v"));
  auto* imported = static_cast<Attr*>(document()->ImportNode(attr, false, &errors_));
  ASSERT_NE(imported, nullptr);
  // Compares pointers: the copy shares the very same QualifiedName, so prefix, local name and
  // namespace carry over together.
  EXPECT_EQ(imported->name(), name.get());
  EXPECT_EQ(imported->document(), document());
  EXPECT_EQ(Utf8(imported->Value()), "v");

  Element* source = other->CreateElement(Str("div"), &errors_);
  source->SetAttributeByName(Str("id"), Str("a"), &errors_);
  source->AppendChild(other->CreateTextNode(Str("t")), &errors_);
  // The true asks for the descendants too. IsEqualNode below would fail if the id attribute or the
  // text child were lost on the way.
  auto* copy = static_cast<Element*>(document()->ImportNode(source, true, &errors_));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->document(), document());
  EXPECT_TRUE(copy->IsEqualNode(source));

  BindingErrorState errors;
  EXPECT_EQ(document()->ImportNode(other.Get(), false, &errors), nullptr);
  EXPECT_EQ(errors.code(), kNotSupportedErrorCode);
  Element* host = other->CreateElement(Str("div"), &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  BindingErrorState shadow_errors;
  EXPECT_EQ(document()->ImportNode(root, false, &shadow_errors), nullptr);
  EXPECT_EQ(shadow_errors.code(), kNotSupportedErrorCode);
}

TEST_F(DocumentFactoriesTest, AdoptionMovesNodesAndRefusesShadowRootsAndDocuments) {
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  Element* parent = other->CreateElement(Str("div"), &errors_);
  Element* child = other->CreateElement(Str("span"), &errors_);
  parent->AppendChild(child, &errors_);
  // Adoption hands back the same node, not a copy, and takes it out of its old parent.
  EXPECT_EQ(document()->AdoptNode(child, &errors_), child);
  EXPECT_EQ(child->parentNode(), nullptr);
  EXPECT_EQ(child->document(), document());

  Element* host = other->CreateElement(Str("div"), &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  BindingErrorState shadow_errors;
  EXPECT_EQ(document()->AdoptNode(root, &shadow_errors), nullptr);
  // Not the code importing gives: ImportNode answers a shadow root with kNotSupportedErrorCode.
  EXPECT_EQ(shadow_errors.code(), kHierarchyRequestErrorCode);
  BindingErrorState document_errors;
  EXPECT_EQ(document()->AdoptNode(other.Get(), &document_errors), nullptr);
  EXPECT_EQ(document_errors.code(), kNotSupportedErrorCode);

  Element* owner = other->CreateElement(Str("div"), &errors_);
  owner->SetAttributeByName(Str("title"), Str("t"), &errors_);
  // This Attr stands for an attribute the element still holds. Adopting it must take the attribute
  // off the element, and the value "t" must then live on in the Attr itself.
  Attr* attr = Attr::CreateForElement(owner, owner->AttributeAt(0).name.get());
  EXPECT_EQ(document()->AdoptNode(attr, &errors_), attr);
  EXPECT_EQ(owner->AttributeCount(), 0u);
  EXPECT_EQ(attr->owner_element(), nullptr);
  EXPECT_EQ(Utf8(attr->Value()), "t");
}

TEST_F(DocumentFactoriesTest, TheTemplateDocumentIsMadeOnceAndIsItsOwn) {
  Document* inert = document()->EnsureTemplateDocument();
  EXPECT_TRUE(inert->IsHtmlDocument());
  EXPECT_EQ(inert->template_host(), document());
  EXPECT_EQ(document()->EnsureTemplateDocument(), inert);
  // The template document answers with itself, so templates nested in template contents don't
  // start a chain of further documents.
  EXPECT_EQ(inert->EnsureTemplateDocument(), inert);
  GcRootHandle<Document> plain(Document::Create(DocumentInit::Create("", nullptr)));
  // The kind follows the host: a plain document gets a template document without class flags,
  // where the HTML one above got an HTML document.
  EXPECT_EQ(plain->EnsureTemplateDocument()->class_flags(), 0);
}

}  // namespace
}  // namespace engine
