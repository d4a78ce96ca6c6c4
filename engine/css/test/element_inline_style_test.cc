// The inline style of elements through the real style layer: the style attribute's text and the
// parsed set follow each other, serialising only when read.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/cssom/inline_style_declaration.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/hooks/attribute_record_sink.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/content_security_policy.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/rendering/style_attribute_mutation_scope.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// The real style hooks, counting serialisations.
class CountingStyle final : public StyleDomHooks {
 public:
  RefString SerializePropertySet(const PropertySet* set) override {
    ++serializations;
    return StyleDomHooks::SerializePropertySet(set);
  }
  int serializations = 0;
};

DomLog* g_records = nullptr;
class RecordingSink final : public AttributeRecordSink {
 public:
  void EnqueueAttributeRecord(Element*, const QualifiedName* name,
                              const RefString& old_value) override {
    g_records->push_back(Utf8(name->ToString()) + " was " +
                         (old_value.IsNull() ? "null" : Utf8(old_value)));
  }
};
AttributeRecordSink* FindRecordingSink(Element*, const QualifiedName*) {
  static RecordingSink sink;
  return &sink;
}

class ElementInlineStyleTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    services_ = std::make_unique<ScopedDomServices>(DomServices{.style = &style_});
    root_ = NewElement("html");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    SetAttributeObserverFinder(previous_finder_);
    g_records = nullptr;
    DomTest::TearDown();
    services_.reset();
  }
  Element* ConnectedDiv() {
    Element* div = NewElement("div");
    root_->AppendChild(div, &errors_);
    EXPECT_EQ(errors_.code(), 0);
    return div;
  }
  std::string StyleAttr(Element* element) {
    RefString text = element->GetAttributeByName(Str("style"));
    return text.IsNull() ? "(null)" : Utf8(text);
  }
  void RefuseInlineStyle() {
    SecurityPolicy policy;
    policy.style_directive = ScriptDirective{.allows_inline = false};
    document()->policy().policies().push_back(policy);
  }

  CountingStyle style_;
  Element* root_ = nullptr;
  std::unique_ptr<ScopedDomServices> services_;
  AttributeObserverFinder previous_finder_ = GetAttributeObserverFinder();
};

TEST_F(ElementInlineStyleTest, EditsAreSerialisedOnceWhenTheAttributeIsRead) {
  Element* div = ConnectedDiv();
  EXPECT_TRUE(div->SetInlineStyleProperty(kPropertyColor, Str("red")));
  EXPECT_TRUE(div->SetInlineStyleProperty(kPropertyWidth, Str("1px")));
  EXPECT_TRUE(div->SetInlineStyleProperty(kPropertyColor, Str("blue")));
  EXPECT_FALSE(div->SetInlineStyleProperty(kPropertyColor, Str("blue")));  // no change
  EXPECT_TRUE(div->attribute_store()->HasFlag(kStoreStyleTextStale));
  EXPECT_EQ(style_.serializations, 0);
  EXPECT_EQ(StyleAttr(div), "color: blue; width: 1px;");
  EXPECT_EQ(StyleAttr(div), "color: blue; width: 1px;");
  EXPECT_EQ(style_.serializations, 1);
  // An empty text removes the property, an alias id naming the property it stands for.
  EXPECT_TRUE(div->SetInlineStyleProperty(kPropertyAnimationDelay, Str("2s")));
  EXPECT_TRUE(div->SetInlineStyleProperty(kPropertyAnimationDelay | 0x200, Str("")));
  EXPECT_TRUE(div->RemoveInlineStyleProperty(kPropertyWidth));
  EXPECT_FALSE(div->RemoveInlineStyleProperty(kPropertyWidth));
  EXPECT_EQ(StyleAttr(div), "color: blue;");
  EXPECT_EQ(style_.serializations, 2);
}

TEST_F(ElementInlineStyleTest, TheAttributeTextAndTheSetFollowEachOther) {
  Element* div = ConnectedDiv();
  div->SetAttributeByName(Str("style"), Str("color: red; width: 3px"), &errors_);
  PropertySet* parsed = div->InlineStyle();
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(parsed->size(), 2u);
  // The first edit works on the element's own mutable copy; the attribute keeps its text until
  // read.
  div->SetInlineStyleProperty(kPropertyWidth, Str("4px"));
  EXPECT_TRUE(div->InlineStyle()->is_mutable());
  EXPECT_EQ(Utf8(div->GetStoredAttribute(GetDomNames().style_attr)), "color: red; width: 3px");
  EXPECT_EQ(StyleAttr(div), "color: red; width: 4px;");
  // A new text replaces the edited set's contents.
  div->SetAttributeByName(Str("style"), Str("height: 1px"), &errors_);
  EXPECT_EQ(div->InlineStyle()->size(), 1u);
  // Removing the attribute drops the set, even while an edit was never serialised.
  div->SetInlineStyleProperty(kPropertyColor, Str("red"));
  div->RemoveAttributeByName(Str("style"));
  EXPECT_EQ(StyleAttr(div), "(null)");
  EXPECT_TRUE(div->InlineStyle() == nullptr || div->InlineStyle()->size() == 0u);
  Element* edited = ConnectedDiv();
  edited->SetInlineStyleProperty(kPropertyColor, Str("red"));
  edited->RemoveAttributeByName(Str("style"));
  EXPECT_EQ(edited->InlineStyle()->size(), 0u);
  EXPECT_EQ(StyleAttr(edited), "");
}

TEST_F(ElementInlineStyleTest, AStyleObserverGetsTheTextFromBeforeEachEdit) {
  DomLog records;
  g_records = &records;
  SetAttributeObserverFinder(&FindRecordingSink);
  Element* div = ConnectedDiv();
  div->SetAttributeByName(Str("style"), Str("color: red"), &errors_);
  document()->AddMutationObserverTypes(kAttributeObservers);
  records.clear();
  div->SetInlineStyleProperty(kPropertyWidth, Str("1px"));
  div->SetInlineStyleProperty(kPropertyColor, Str("blue"));
  EXPECT_EQ(records, DomLog({"style was color: red", "style was color: red; width: 1px;"}));
  EXPECT_FALSE(div->attribute_store()->HasFlag(kStoreStyleTextStale));
  EXPECT_EQ(Utf8(div->GetStoredAttribute(GetDomNames().style_attr)), "color: blue; width: 1px;");
}

TEST_F(ElementInlineStyleTest, ADeclarationEditQueuesOneRecordWithTheOutermostOldText) {
  DomLog records;
  g_records = &records;
  SetAttributeObserverFinder(&FindRecordingSink);
  Element* div = ConnectedDiv();
  div->SetAttributeByName(Str("style"), Str("color: red"), &errors_);
  document()->AddMutationObserverTypes(kAttributeObservers);
  InlineStyleDeclaration* style = InlineStyleDeclaration::For(*div);
  records.clear();
  {
    // Nested edits (as a parse that reaches further edits makes them) count as one.
    StyleAttributeMutationScope outer(div);
    style->SetProperty(Str("width"), Str("1px"));
    style->SetCssText(Str("color: blue; width: 2px"));
    EXPECT_TRUE(records.empty());
  }
  EXPECT_EQ(records, DomLog({"style was color: red"}));
  EXPECT_EQ(StyleAttributeMutationScope::depth(), 0u);
  // The same value again, a refused priority or a value that does not parse: no change, no
  // record.
  records.clear();
  style->SetProperty(Str("color"), Str("blue"));
  style->SetProperty(Str("color"), Str("green"), Str("urgent"));
  style->SetProperty(Str("color"), Str("not a colour"));
  style->SetProperty(Str("no-such-property"), Str("1px"));
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(Utf8(style->GetPropertyValue(Str("color"))), "blue");
  // The priority word in any case is accepted.
  style->SetProperty(Str("color"), Str("green"), Str("IMPORTANT"));
  EXPECT_EQ(Utf8(style->GetPropertyPriority(Str("color"))), "important");
  EXPECT_EQ(Utf8(style->GetPropertyPriority(Str("width"))), "");
  EXPECT_EQ(records, DomLog({"style was color: blue; width: 2px;"}));
}

TEST_F(ElementInlineStyleTest, DeclarationsNameCustomPropertiesAndDropAnEmptiedStyle) {
  Element* div = ConnectedDiv();
  InlineStyleDeclaration* style = InlineStyleDeclaration::For(*div);
  style->SetProperty(Str("--gap"), Str("2px"));
  style->SetProperty(Str("width"), Str("1px"));
  ASSERT_EQ(style->Length(), 2u);
  EXPECT_EQ(Utf8(style->Item(0)), "--gap");  // its own name, not a table name
  EXPECT_EQ(Utf8(style->Item(1)), "width");
  EXPECT_EQ(Utf8(style->Item(2)), "");
  EXPECT_EQ(Utf8(style->GetPropertyValue(Str("--gap"))), "2px");
  EXPECT_EQ(Utf8(style->GetPropertyValue(Str("--other"))), "");
  EXPECT_EQ(Utf8(style->RemoveProperty(Str("--gap"))), "2px");
  // The empty value removes; the emptied style is dropped and the attribute reads as empty.
  style->SetProperty(Str("width"), Str(""));
  EXPECT_EQ(div->InlineStyle(), nullptr);
  EXPECT_EQ(StyleAttr(div), "");
  style->SetProperty(Str("height"), Str("3px"));
  EXPECT_EQ(StyleAttr(div), "height: 3px;");
}

TEST_F(ElementInlineStyleTest, ThePolicyGovernsStyleAttributesOfThePageOnly) {
  Element* before = ConnectedDiv();
  before->SetAttributeByName(Str("style"), Str("color: red"), &errors_);
  RefuseInlineStyle();
  // Refused: the attribute holds the text, the old inline style stays, a violation is recorded.
  before->SetAttributeByName(Str("style"), Str("color: blue"), &errors_);
  EXPECT_EQ(StyleAttr(before), "color: blue");
  EXPECT_EQ(Utf8(before->InlineStyle()->GetPropertyText(kPropertyColor)), "red");
  Element* page = ConnectedDiv();
  page->SetAttributeByName(Str("style"), Str("color: red"), &errors_);
  EXPECT_EQ(page->InlineStyle(), nullptr);
  ASSERT_EQ(document()->policy().violations().size(), 2u);
  EXPECT_EQ(document()->policy().violations()[0].directive_kind, "style-src");

  // The engine's own shadow tree is not the page's to police.
  Element* host = ConnectedDiv();
  ShadowRoot* root = host->EnsureBuiltInShadowRoot();
  Element* inner = NewElement("span");
  root->AppendChild(inner, &errors_);
  inner->SetAttributeByName(Str("style"), Str("color: green"), &errors_);
  ASSERT_NE(inner->InlineStyle(), nullptr);
  EXPECT_EQ(Utf8(inner->InlineStyle()->GetPropertyText(kPropertyColor)), "green");

  // A clone copies the inline style without asking again.
  auto* clone = static_cast<Element*>(inner->Clone(false));
  ASSERT_NE(clone->InlineStyle(), nullptr);
  EXPECT_EQ(Utf8(clone->InlineStyle()->GetPropertyText(kPropertyColor)), "green");
  EXPECT_EQ(document()->policy().violations().size(), 2u);
}

TEST_F(ElementInlineStyleTest, ACopiedStoreNeverSharesAMutableSet) {
  Element* div = ConnectedDiv();
  div->SetInlineStyleProperty(kPropertyColor, Str("red"));
  auto* clone = static_cast<Element*>(div->Clone(false));
  ASSERT_NE(clone->InlineStyle(), nullptr);
  EXPECT_FALSE(clone->InlineStyle()->is_mutable());
  clone->SetInlineStyleProperty(kPropertyColor, Str("blue"));
  EXPECT_EQ(StyleAttr(div), "color: red;");
  EXPECT_EQ(StyleAttr(clone), "color: blue;");
}

// The absolute URL of the first url() or url image in a value, through its lists.
std::string AbsoluteUrlIn(const StyleValue* value) {
  if (value == nullptr) return "(none)";
  if (value->IsA(StyleValueClass::kUrl)) {
    return RefStringToUtf8(To<UrlStyleValue>(*value).absolute().string());
  }
  if (value->IsA(StyleValueClass::kImage)) {
    return RefStringToUtf8(To<ImageStyleValue>(*value).absolute().string());
  }
  if (value->value_class() < StyleValueClass::kList) return "(none)";
  const auto& list = To<StyleValueList>(*value);
  for (uint32_t i = 0; i < list.size(); ++i) {
    std::string found = AbsoluteUrlIn(list.item(i));
    if (found != "(none)") return found;
  }
  return "(none)";
}

TEST_F(ElementInlineStyleTest, MovingToADocumentWithAnotherBaseCompletesInlineUrlsAgain) {
  Element* div = ConnectedDiv();
  div->SetAttributeByName(
      Str("style"), Str("background-image: url(pic.png); clip-path: url(shapes.svg#a)"), &errors_);
  ASSERT_NE(div->InlineStyle(), nullptr);
  auto image = [&] {
    return AbsoluteUrlIn(div->InlineStyle()->GetPropertyValue(kPropertyBackgroundImage));
  };
  auto clip = [&] {
    return AbsoluteUrlIn(div->InlineStyle()->GetPropertyValue(kPropertyClipPath));
  };
  EXPECT_EQ(image(), "https://a.test/pic.png");
  EXPECT_EQ(clip(), "https://a.test/shapes.svg#a");

  GcRootHandle<Document> other(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/dir/page.html", nullptr)));
  other.Get()->AdoptNode(div, &errors_);
  ASSERT_EQ(errors_.code(), 0);
  EXPECT_EQ(image(), "https://b.test/dir/pic.png");
  EXPECT_EQ(clip(), "https://b.test/dir/shapes.svg#a");
  // The new document's base element URL is what relative URLs complete against.
  other.Get()->set_base_element_url(runtime_base::ParsedUrl("https://c.test/assets/"));
  other.Get()->UpdateBaseUrl();
  document()->AdoptNode(div, &errors_);
  other.Get()->AdoptNode(div, &errors_);
  EXPECT_EQ(image(), "https://c.test/assets/pic.png");
}

TEST_F(ElementInlineStyleTest, OnlyHtmlElementsOfStandardDocumentsParseInStandardMode) {
  Element* div = ConnectedDiv();
  EXPECT_EQ(div->EnsureMutableInlineStyle()->parser_mode(), 0);
  document()->SetCompatibilityMode(0);
  Element* quirky = ConnectedDiv();
  EXPECT_EQ(quirky->EnsureMutableInlineStyle()->parser_mode(), 1);
}

// Script of an isolated world with a policy of its own sets style text that the page's policy
// refuses; text that document.write inserts is checked without a line of the document.
TEST_F(ElementInlineStyleTest, AnIsolatedWorldsOwnPolicyLetsItsStyleTextThrough) {
  DomLog log;
  TestFrameHooks frames(&log);
  ScopedDomServices services({.frame = &frames});
  Document* framed = frames.NewFrame("a")->document;
  SecurityPolicy policy;
  policy.style_directive = ScriptDirective{.allows_inline = false};
  framed->policy().policies().push_back(policy);
  struct {
    bool own_policy;
    bool parsed;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    frames.running_script_has_own_policy = c.own_policy;
    GcRootHandle<Element> div(framed->CreateElement(Str("div"), &errors_));
    div->SetAttributeByName(Str("style"), Str("color: red"), &errors_);
    EXPECT_EQ(div->InlineStyle() != nullptr, c.parsed) << c.own_policy;
  }
  ASSERT_EQ(framed->policy().violations().size(), 1u);
  frames.running_script_has_own_policy = false;
  framed->set_parser_line(41);
  framed->set_write_nesting_depth(1);
  GcRootHandle<Element> written(framed->CreateElement(Str("div"), &errors_));
  written->SetAttributeByName(Str("style"), Str("color: red"), &errors_);
  framed->set_write_nesting_depth(0);
  ASSERT_EQ(framed->policy().violations().size(), 2u);
  EXPECT_EQ(framed->policy().violations()[1].line, -1);
  frames.Clear();
}

// The completed URL of the first URL or image inside `value`, or "" when it holds none.
std::string CompletedUrlOf(const StyleValue* value) {
  if (value == nullptr) return "";
  if (value->value_class() == StyleValueClass::kImage) {
    return Utf8(To<ImageStyleValue>(*value).absolute().string());
  }
  if (value->value_class() == StyleValueClass::kUrl) {
    return Utf8(To<UrlStyleValue>(*value).absolute().string());
  }
  if (!value->MayContainUrl()) return "";
  const auto& list = To<StyleValueList>(*value);
  for (uint32_t i = 0; i < list.size(); ++i) {
    std::string url = CompletedUrlOf(list.item(i));
    if (!url.empty()) return url;
  }
  return "";
}

// Relative URLs of an inline style are completed against the base of the document the element
// is in; a move or a copy into a document of another base completes them again, and an element
// that shared the old values keeps its own.
TEST_F(ElementInlineStyleTest, AMoveOrCopyToAnotherBaseCompletesTheInlineUrlsAgain) {
  GcRootHandle<Document> other(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/dir/", nullptr)));
  auto url_of = [](Element* element) {
    PropertySet* set = element->InlineStyle();
    return set == nullptr ? std::string()
                          : CompletedUrlOf(set->GetPropertyValue(kPropertyBackgroundImage));
  };
  struct {
    const char* label;
    bool adopt;
  } cases[] = {{"adopted", true}, {"imported", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Element* div = ConnectedDiv();
    div->SetAttributeByName(Str("style"), Str("background-image: url(img.png)"), &errors_);
    // A clone shares the parsed set and its values with the original.
    auto* twin = static_cast<Element*>(div->Clone(false));
    EXPECT_EQ(url_of(div), "https://a.test/img.png");
    Node* moved =
        c.adopt ? other->AdoptNode(twin, &errors_) : other->ImportNode(twin, false, &errors_);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(url_of(static_cast<Element*>(moved)), "https://b.test/dir/img.png");
    EXPECT_EQ(url_of(div), "https://a.test/img.png");
    EXPECT_EQ(url_of(twin), c.adopt ? "https://b.test/dir/img.png" : "https://a.test/img.png");
    EXPECT_EQ(StyleAttr(static_cast<Element*>(moved)), "background-image: url(img.png)");
  }
  // Without a URL nothing is parsed again.
  Element* plain = ConnectedDiv();
  plain->SetAttributeByName(Str("style"), Str("color: red"), &errors_);
  EXPECT_FALSE(plain->InlineStyleNeedsUrlRebase(document(), other.Get()));
  EXPECT_FALSE(ConnectedDiv()->InlineStyleNeedsUrlRebase(document(), other.Get()));
}

}  // namespace
}  // namespace engine
