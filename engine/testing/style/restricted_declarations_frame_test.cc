// Declarations matched under a restricted kind on a shown page: each kind applies only its own
// properties, and the first kind applies nothing while the page's settings give cue text its own
// colours, font or shadow.

#include <string>

#include <gtest/gtest.h>

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/style_cascade.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// Resolves the style of one plain div from a hand-built declaration list, so the outcome depends
// on the allowed kind and the page settings rather than on selector matching. The test puts one
// setting in place, asks whether the settings override restricted styles, then calls Resolve once
// for the colour and once for the padding. The settings belong to the shown page and outlast a
// case, so they have to be set before Resolve runs and reset between cases.
class RestrictedDeclarationsTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    // The div has no colour of its own and inherits rgb(9, 9, 9), so a dropped colour declaration
    // reads differently from an applied rgb(1, 2, 3). Padding does not inherit, so a dropped one
    // reads 0px.
    ShowPage("<!doctype html><body style='color: rgb(9, 9, 9)'><div id=a></div>");
  }

  // The values of `property` that the element gets from "color: rgb(1, 2, 3); padding-left: 3px"
  // matched under `allowed_kind`.
  std::string Resolve(uint32_t allowed_kind, int32_t property) {
    Document& document = *frame_->document();
    Element* element = document.GetElementById(InternedString("a"));
    StyleResolutionEngine* engine = document.style_engine()->EnsureStyleResolutionEngine();
    MutablePropertySet* set = MutablePropertySet::Create(0);
    (void)set->ParseDeclarationList(FromUtf8("color: rgb(1, 2, 3); padding-left: 3px"), nullptr);
    MatchedDeclarationList list;
    list.Append(set, kLinkMatchAll, allowed_kind);
    list.SetUncacheable();
    ComputedStyle* style =
        engine->ResolveElementStyle(element, list, element->ParentComputedStyle(), {});
    const StyleValue* value = StyleValueForProperty(property, *style);
    // A missing value becomes text that matches no expected result, so the comparison fails
    // instead of dereferencing null.
    std::string text = value != nullptr ? RefStringToUtf8(value->ToText()) : "(none)";
    // The text is already a separate std::string, so the result does not depend on the released
    // style.
    ComputedStyle::Release(style);
    return text;
  }
};

TEST_F(RestrictedDeclarationsTest, EachKindAppliesItsOwnPropertiesAndTheSettingsSilenceTheFirst) {
  PageSettings& settings = *frame_->GetSettings();
  struct Case {
    const char* name;
    void (PageSettings::*setter)(const RefString&);
    const char* setting;
    uint32_t kind;
    // The expected answer for the whole document, whatever the kind: the last two rows have it
    // true and still get rgb(1, 2, 3) and 3px.
    bool overridden;
    const char* color;
    const char* padding;
  };
  const Case cases[] = {
      {"any property", nullptr, "", kAllowedAllProperties, false, "rgb(1, 2, 3)", "3px"},
      {"first kind: the colour, not the padding", nullptr, "", kAllowedFirstLineProperties, false,
       "rgb(1, 2, 3)", "0px"},
      {"second kind: both", nullptr, "", kAllowedCueProperties, false, "rgb(1, 2, 3)", "3px"},
      {"an empty setting overrides nothing", &PageSettings::SetTextTrackTextColor, "",
       kAllowedFirstLineProperties, false, "rgb(1, 2, 3)", "0px"},
      {"a cue colour setting", &PageSettings::SetTextTrackTextColor, "red",
       kAllowedFirstLineProperties, true, "rgb(9, 9, 9)", "0px"},
      {"a cue size setting", &PageSettings::SetTextTrackTextSize, "20px",
       kAllowedFirstLineProperties, true, "rgb(9, 9, 9)", "0px"},
      {"the second kind is not silenced", &PageSettings::SetTextTrackFontFamily, "serif",
       kAllowedCueProperties, true, "rgb(1, 2, 3)", "3px"},
      {"unrestricted sets are not silenced", &PageSettings::SetTextTrackTextShadow, "1px 1px red",
       kAllowedAllProperties, true, "rgb(1, 2, 3)", "3px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the "red" of the cue colour row would still be set in the size row, which could
    // then pass without its own setting having any effect.
    settings.ResetToDefaults();
    if (c.setter != nullptr) (settings.*c.setter)(FromUtf8(c.setting));
    EXPECT_EQ(SettingsOverrideRestrictedStyles(frame_->document()), c.overridden);
    EXPECT_EQ(Resolve(c.kind, kPropertyColor), c.color);
    EXPECT_EQ(Resolve(c.kind, kPropertyPaddingLeft), c.padding);
  }
  settings.ResetToDefaults();
}

}  // namespace
}  // namespace engine
