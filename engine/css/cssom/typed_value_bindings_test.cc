// Scripts reading typed transforms and unparsed values.

#include <gtest/gtest.h>

#include "engine/bindings/interface_template.h"
#include "engine/bindings/test/binding_test_fixture.h"
#include "engine/css/cssom/typed_transform_value.h"
#include "engine/css/cssom/typed_unparsed_value.h"
#include "engine/css/cssom/typed_value_reification.h"
#include "engine/css/parser/style_tokenizer.h"
#include "engine/css/property_set.h"
#include "engine/css/style_ids.h"
#include "engine/css/style_parser_context.h"
#include "engine/css/test/style_dump.h"

namespace engine {
namespace {

class TypedValueBindingsTest : public BindingTest {
 protected:
  void Expose(const char* name, WrappableObject* object) {
    SetGlobal(name, WrapNative(object, context()->Global(), isolate()));
  }
  // The single typed value of a declaration.
  TypedStyleValue* Reified(int32_t property, const char* text) {
    MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
    EXPECT_EQ(set->ParseAndSetProperty(property, StyleText(text), false, nullptr) & 1, 1);
    TypedValueList values = ReifyStyleValueList(property, *set->GetPropertyValue(property));
    EXPECT_EQ(values.size(), 1u);
    return values.front();
  }
};

TEST_F(TypedValueBindingsTest, TransformsReadAsTheirComponents) {
  Expose("tv", Reified(kPropertyTransform,
                       "rotate(45deg) scale(2) skewY(10deg) perspective(5px) rotateX(1turn)"));
  EXPECT_EQ(RunString("tv.constructor.name + ' ' + tv.length + ' ' + tv.is2D + ' ' + tv[5]"),
            "CSSTransformValue 5 false undefined");
  EXPECT_EQ(RunString("[...Array(tv.length).keys()].map(i => tv[i].constructor.name + ':' +"
                      " tv[i].is2D).join()"),
            "CSSRotate:true,CSSScale:true,CSSSkew:true,CSSPerspective:false,CSSRotate:false");
  EXPECT_EQ(RunString("[String(tv[0].angle), tv[0].z.value, tv[1].x.value, tv[1].y.value,"
                      " String(tv[2].ax), String(tv[2].ay), String(tv[3].length), tv[4].x.value,"
                      " String(tv[1]), Object.getPrototypeOf(tv[0].constructor).name].join()"),
            "45deg,1,2,2,0deg,10deg,5px,1,scale(2, 2),CSSTransformComponent");
  EXPECT_EQ(
      RunString("String(tv)"),
      "rotate(45deg) scale(2, 2) skew(0deg, 10deg) perspective(5px) rotate3d(1, 0, 0, 1turn)");
  EXPECT_EQ(RunString("try { new tv[0].constructor(); 'made' } catch (e) { e.constructor.name }"),
            "TypeError");
}

TEST_F(TypedValueBindingsTest, UnparsedValuesReadAsSegments) {
  Expose("uv", Reified(kPropertyWidth, "calc(var(--a, 1px) + var(--b))"));
  EXPECT_EQ(
      RunString(
          "[uv.constructor.name, uv.length, Object.getPrototypeOf(uv.constructor).name].join()"),
      "CSSUnparsedValue,5,CSSStyleValue");
  EXPECT_EQ(RunString("[typeof uv[0], uv[0], uv[1].constructor.name, uv[1].variable,"
                      " uv[1].fallback.constructor.name, uv[1].fallback[0], uv[2],"
                      " uv[3].variable, uv[3].fallback, uv[4], uv[5]].join('|')"),
            "string|calc(|CSSVariableReferenceValue|--a|CSSUnparsedValue| 1px| + |--b||)|");
  EXPECT_EQ(RunString("String(uv)"), "calc(var(--a, 1px) + var(--b))");
  // Values without a typed form are plain style values of their text.
  Expose("other", Reified(kPropertyColor, "#123456"));
  EXPECT_EQ(RunString("other.constructor.name + ' ' + other"), "CSSStyleValue rgb(18, 52, 86)");
}

}  // namespace
}  // namespace engine
