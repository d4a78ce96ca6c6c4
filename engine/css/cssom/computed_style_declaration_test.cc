/*
 * Checks the parts of the computed declaration that work without a document: the layout-dependence
 * test, the parsing of pseudo-element names and the behaviour of a declaration that has no node.
 * The first is fed hand-made styles and layout facts; the other two construct declarations on a
 * null node, so no style or layout is ever resolved. Values read from a live element are therefore
 * not covered here.
 */
#include "engine/css/cssom/computed_style_declaration.h"

#include <gtest/gtest.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::Length;

TEST(ComputedStyleDeclarationTest, LayoutIsNeededOnlyForValuesLayoutDecides) {
  // Both styles are released by hand at the end. The loop uses EXPECT, not ASSERT, so a failing
  // case doesn't skip the release.
  ComputedStyle* fixed = ComputedStyle::Create();
  ComputedStyle* percent = ComputedStyle::Create();
  // One side of each kind is made not fixed: the bottom margin is 10% and the left padding auto.
  // That is enough for the whole margin shorthand to need layout, while the top margin of the same
  // style does not.
  percent->MutableBox()->margins[runtime_base::kBottomSide] = Length::Percent(10);
  percent->MutableBox()->paddings[runtime_base::kLeftSide] = Length::Auto();
  const LayoutNodeFacts none;
  const LayoutNodeFacts box{.present = true, .is_box = true};
  const LayoutNodeFacts inline_box{.present = true};
  const LayoutNodeFacts grid{.present = true, .is_box = true, .is_track_container = true};
  struct Case {
    int32_t property;
    const ComputedStyle* style;
    // A reference, so the facts above must outlive the table.
    const LayoutNodeFacts& layout;
    bool expected;
  } cases[] = {
      {kPropertyWidth, fixed, box, true},
      {kPropertyWidth, fixed, none, false},
      {kPropertyWidth, fixed, inline_box, false},
      {kPropertyTop, nullptr, box, true},
      {kPropertyColor, fixed, box, false},
      {kPropertyGridTemplateColumns, fixed, box, false},
      {kPropertyGridTemplateColumns, fixed, grid, true},
      // Margins and paddings: only sides that are not fixed lengths wait for layout.
      {kPropertyMarginBottom, fixed, box, false},
      {kPropertyMarginBottom, percent, box, true},
      {kPropertyMarginBottom, nullptr, box, true},
      {kPropertyMarginBottom, percent, inline_box, false},
      {kPropertyMarginTop, percent, box, false},
      {kPropertyMargin, fixed, box, false},
      {kPropertyMargin, percent, box, true},
      {kPropertyPaddingLeft, percent, box, true},
      {kPropertyPadding, percent, box, true},
      {kPropertyPadding, fixed, box, false},
  };
  for (const Case& c : cases) {
    // Adds the property id to a failure message, since every row fails on the same line.
    SCOPED_TRACE(c.property);
    EXPECT_EQ(IsLayoutDependentProperty(c.property, c.style, c.layout), c.expected);
  }
  ComputedStyle::Release(fixed);
  ComputedStyle::Release(percent);
}

TEST(ComputedStyleDeclarationTest, PseudoNamesTakeOneOrTwoColons) {
  // A null node is enough, as construction only resolves the name and stores the result.
  auto* two = ComputedStyleDeclaration::Construct(nullptr, false, StyleText("::before"));
  auto* one = ComputedStyleDeclaration::Construct(nullptr, false, StyleText(":before"));
  auto* after = ComputedStyleDeclaration::Construct(nullptr, false, StyleText("::after"));
  auto* unknown = ComputedStyleDeclaration::Construct(nullptr, false, StyleText("::nonsense"));
  auto* own = ComputedStyleDeclaration::Construct(nullptr, false, RefString());
  // Ids are compared with each other and with 0, not with fixed numbers, so renumbering the kinds
  // doesn't break the test.
  EXPECT_NE(two->pseudo_id(), 0);
  EXPECT_EQ(one->pseudo_id(), two->pseudo_id());
  EXPECT_NE(after->pseudo_id(), two->pseudo_id());
  EXPECT_EQ(unknown->pseudo_id(), 0);
  EXPECT_EQ(own->pseudo_id(), 0);
}

TEST(ComputedStyleDeclarationTest, WithoutANodeEverythingIsEmptyAndWritesFail) {
  auto* computed = ComputedStyleDeclaration::Construct(nullptr, false, RefString());
  EXPECT_EQ(computed->StyledNode(), nullptr);
  EXPECT_EQ(computed->Length(), 0u);
  EXPECT_EQ(EscapeForDumpText(computed->Item(0)), "");
  EXPECT_EQ(computed->GetPropertyValue(kPropertyWidth), nullptr);
  EXPECT_EQ(EscapeForDumpText(computed->GetPropertyTextById(kPropertyWidth)), "");
  // Three outcomes by name: null for no such property, empty but not null for a known one without
  // a value, and null for a custom property without one.
  EXPECT_TRUE(computed->GetPropertyValueText(StyleText("no-such-property")).IsNull());
  EXPECT_FALSE(computed->GetPropertyValueText(StyleText("width")).IsNull());
  EXPECT_TRUE(computed->GetPropertyValueText(StyleText("--custom")).IsNull());

  // Each edit gets its own error state, so one failure can't hide another edit that reported
  // nothing.
  BindingErrorState text_errors;
  computed->SetCssText(StyleText("color: red"), &text_errors);
  BindingErrorState set_errors;
  computed->SetProperty(StyleText("color"), StyleText("red"), RefString(), &set_errors);
  BindingErrorState remove_errors;
  EXPECT_TRUE(computed->RemoveProperty(StyleText("color"), &remove_errors).IsNull());
  BindingErrorState internal_errors;
  computed->SetPropertyInternal(kPropertyColor, RefString(), StyleText("red"), false,
                                &internal_errors);
  for (BindingErrorState* errors : {&text_errors, &set_errors, &remove_errors, &internal_errors}) {
    EXPECT_EQ(errors->code(), kNoModificationAllowedErrorCode);
  }
}

}  // namespace
}  // namespace engine
