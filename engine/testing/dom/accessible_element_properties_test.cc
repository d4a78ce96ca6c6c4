// Accessibility properties: script-set values and the consumers' lookup by code, which prefers
// them only while the switch is on.
#include "engine/dom/nodes/accessible_element_properties.h"

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

class AccessibleElementPropertiesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    Document* document = frame_->document();
    BindingErrorState errors;
    Element* html = Make("html");
    document->AppendChild(html, &errors);
    em_ = Make("em");
    html->AppendChild(em_, &errors);
    ASSERT_FALSE(errors.HadError());
  }
  void TearDown() override {
    SetAccessiblePropertiesEnabled(false);
    FrameTest::TearDown();
  }

  Element* Make(const char* tag) {
    return frame_->document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
  }
  void SetAttribute(const char* name, const char* value) {
    RefString text;
    MakeRefString(&text, value);
    em_->SetAttribute(QualifiedNameRef::Adopt(AttributeName(name)).get(), text);
  }
  // The lookup's answer as text, "(null)" for the null string.
  std::string Lookup(int32_t code) {
    RefString value = Element::GetAttributeByKindCode(em_, code);
    return value.IsNull() ? "(null)" : RefStringToUtf8(value);
  }

  InProcessFrame* frame_ = nullptr;
  Element* em_ = nullptr;
};

TEST_F(AccessibleElementPropertiesTest, ScriptValuesWinOnlyWhileTheSwitchIsOn) {
  SetAttribute("aria-label", "from attribute");
  SetAttribute("role", "button");
  EXPECT_EQ(RunInFrame(frame_,
                       "const a = document.getElementsByTagName('em')[0].accessibleNode;"
                       "a.label = 'from script'; a.role = null;"
                       "a.label + ' ' + a.role + ' ' + a.live"),
            "from script null null");

  SetAccessiblePropertiesEnabled(false);
  EXPECT_EQ(Lookup(kAccessibleLabel), "from attribute");
  EXPECT_EQ(Lookup(kAccessibleRole), "button");
  // The properties made are handed out only while the switch is on.
  EXPECT_EQ(em_->ExistingAccessibleProperties(), nullptr);

  SetAccessiblePropertiesEnabled(true);
  EXPECT_EQ(em_->ExistingAccessibleProperties(), em_->EnsureAccessibleProperties());
  EXPECT_EQ(Lookup(kAccessibleLabel), "from script");
  // A null set by script answers null over the attribute; a code script never set reads the
  // attribute.
  EXPECT_EQ(Lookup(kAccessibleRole), "(null)");
  SetAttribute("aria-live", "polite");
  EXPECT_EQ(Lookup(kAccessibleLive), "polite");

  // Setting again replaces the entry.
  EXPECT_EQ(RunInFrame(frame_, "a.label = 'again'; a.label"), "again");
  EXPECT_EQ(Lookup(kAccessibleLabel), "again");
}

TEST_F(AccessibleElementPropertiesTest, UnknownCodesAndNullElementsAnswerNull) {
  SetAccessiblePropertiesEnabled(true);
  em_->EnsureAccessibleProperties()->SetString(kAccessiblePropertyCount, RefString());
  for (int32_t code : {kAccessiblePropertyCount, 99, -1}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Lookup(code), "(null)");
  }
  EXPECT_TRUE(Element::GetAttributeByKindCode(nullptr, kAccessibleLabel).IsNull());
  EXPECT_EQ(em_->EnsureAccessibleProperties(), em_->EnsureAccessibleProperties());
}

}  // namespace
}  // namespace engine
