// Scripts reading typed transforms and unparsed values.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/cssom/typed_transform_value.h"
#include "engine/css/cssom/typed_unparsed_value.h"
#include "engine/css/cssom/typed_value_reification.h"
#include "engine/css/parser/style_tokenizer.h"
#include "engine/css/property_set.h"
#include "engine/css/style_ids.h"
#include "engine/css/style_parser_context.h"
#include "engine/css/test/style_dump.h"
#include "engine/css/values/numeric_style_value.h"

namespace engine {
namespace {

// The tests work from both sides of the bindings: C++ parses a declaration, reifies it and
// publishes the wrapped object, then a script reads it or builds new objects from its
// constructors. Results come back as strings, which is why the scripts end in String(), join() or
// a concatenation.
class TypedValueBindingsTest : public BindingTest {
 protected:
  // The wrapper becomes a property of the context's global object, so later scripts of the same
  // test reach it as a plain variable.
  void Expose(const char* name, WrappableObject* object) {
    SetGlobal(name, WrapNative(object, context()->Global(), isolate()));
  }
  // The single typed value of a declaration.
  TypedStyleValue* Reified(int32_t property, const char* text) {
    // A new set for each call means the value read back below can only come from this text.
    MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
    // Bit 0 of the result says that the declaration was accepted. ASSERT macros need a function
    // returning void, so this helper records failures with EXPECT.
    EXPECT_EQ(set->ParseAndSetProperty(property, StyleText(text), false, nullptr) & 1, 1);
    TypedValueList values = ReifyStyleValueList(property, *set->GetPropertyValue(property));
    // The callers expose one object under one name, so text that reifies to several values, such
    // as a comma list, does not fit this helper.
    EXPECT_EQ(values.size(), 1u);
    return values.front();
  }
};

TEST_F(TypedValueBindingsTest, TransformsReadAsTheirComponents) {
  // Five functions give five components, so tv[5] is one past the end and reads as undefined. The
  // perspective and rotateX components are not 2D, which makes is2D false for the whole value.
  Expose("tv", Reified(kPropertyTransform,
                       "rotate(45deg) scale(2) skewY(10deg) perspective(5px) rotateX(1turn)"));
  EXPECT_EQ(RunString("tv.constructor.name + ' ' + tv.length + ' ' + tv.is2D + ' ' + tv[5]"),
            "CSSTransformValue 5 false undefined");
  // The first and last entries share the CSSRotate interface and differ only in is2D:
  // rotate(45deg) turns about z, rotateX(1turn) about x.
  EXPECT_EQ(RunString("[...Array(tv.length).keys()].map(i => tv[i].constructor.name + ':' +"
                      " tv[i].is2D).join()"),
            "CSSRotate:true,CSSScale:true,CSSSkew:true,CSSPerspective:false,CSSRotate:false");
  // Parts that the style text leaves out are filled in: rotate(45deg) has z 1, scale(2) repeats 2
  // as y, and skewY(10deg) has ax 0deg. The last entry reads the prototype of the constructor
  // itself, which shows that CSSRotate inherits from CSSTransformComponent.
  EXPECT_EQ(RunString("[String(tv[0].angle), tv[0].z.value, tv[1].x.value, tv[1].y.value,"
                      " String(tv[2].ax), String(tv[2].ay), String(tv[3].length), tv[4].x.value,"
                      " String(tv[1]), Object.getPrototypeOf(tv[0].constructor).name].join()"),
            "45deg,1,2,2,0deg,10deg,5px,1,scale(2, 2),CSSTransformComponent");
  // The text is rebuilt from the components, not kept from the source: skewY(10deg) comes back as
  // skew(0deg, 10deg) and rotateX(1turn) as rotate3d(1, 0, 0, 1turn).
  EXPECT_EQ(
      RunString("String(tv)"),
      "rotate(45deg) scale(2, 2) skew(0deg, 10deg) perspective(5px) rotate3d(1, 0, 0, 1turn)");
  EXPECT_EQ(RunString("try { new tv[0].constructor(); 'made' } catch (e) { e.constructor.name }"),
            "TypeError");
}

TEST_F(TypedValueBindingsTest, ScriptsConstructComponentsFromTypedNumbers) {
  // The interfaces, reached through components read from style; typed numbers likewise.
  Expose("tv", Reified(kPropertyTransform,
                       "rotate(45deg) scale(2) skew(1deg) perspective(5px) rotate(1turn)"));
  // A plain width is a simple length whether it is in pixels or percent, so these two serve below
  // as the arguments that tell lengths and percentages apart.
  Expose("px", Reified(kPropertyWidth, "10px"));
  Expose("pct", Reified(kPropertyWidth, "50%"));
  BindingErrorState errors;
  // The CSSTranslate is created in C++ because a translate() in style reifies to an unsupported
  // value, which would not lead scripts to this constructor. The null z is read back by a case
  // below as 0px.
  Expose("tr", TypedTranslate::Create(TypedSimpleLength::Create(1, kUnitPixels),
                                      TypedSimpleLength::Create(2, kUnitPixels), nullptr, &errors));
  // The names are bound by position, so the first four functions of tv must stay in this order.
  // Top-level var declarations become globals, which keeps them visible to the separate scripts
  // that run for the cases.
  Run("var [Rotate, Scale, Skew, Perspective] = [0, 1, 2, 3].map(i => tv[i].constructor);"
      "var Translate = tr.constructor; var deg = tv[0].angle;");
  struct Case {
    const char* script;
    // Either the string the script gives or, when it throws, the error's name and the end of its
    // message.
    const char* result;
  } cases[] = {
      {"String(new Rotate(deg))", "rotate(45deg)"},
      {"String(new Rotate(1, 0, tv[1].x, deg))", "rotate3d(1, 0, 2, 45deg)"},
      {"String(new Scale(2, 3))", "scale(2, 3)"},
      {"String(new Scale(2, 3, 4)) + ' ' + new Scale(2, 3, 4).is2D", "scale3d(2, 3, 4) false"},
      {"String(new Skew(deg, tv[2].ax))", "skew(45deg, 1deg)"},
      {"String(new Perspective(px))", "perspective(10px)"},
      {"String(new Translate(px, pct)) + ' ' + tr.z.value + tr.z.unit", "translate(10px, 50%) 0px"},
      {"String(new Translate(px, pct, px))", "translate3d(10px, 50%, 10px)"},
      {"new Translate(px, px, pct)",
       "TypeError: The z of a CSSTranslate must be a length, not a percentage."},
      {"new Translate(deg, px)", "TypeError: CSSTranslate takes lengths or percentages."},
      // Arguments of the wrong kind are type errors.
      {"new Rotate(px)", "TypeError: CSSRotate takes an angle."},
      {"new Rotate(1, px, 0, deg)", "TypeError: The value must be a plain number."},
      {"new Scale(deg, 1)", "TypeError: The value must be a plain number."},
      {"new Skew(deg, px)", "TypeError: CSSSkew takes angles only."},
      {"new Perspective(deg)", "TypeError: CSSPerspective takes a length."},
      {"new Perspective(pct)",
       "TypeError: The length of a CSSPerspective must not be a percentage."},
      {"new Scale(1)", "TypeError: At least 2 arguments are needed; 1 was given."},
      // Transform values from any sequence of components.
      {"String(new tv.constructor([new Scale(2, 3), new Rotate(deg)]))",
       "scale(2, 3) rotate(45deg)"},
      {"new tv.constructor(new Set([new Skew(deg, deg)])).length", "1"},
      {"new tv.constructor([])", "TypeError: A CSSTransformValue needs at least one component."},
      {"new tv.constructor([px])",
       "TypeError: The sequence holds a value that is not a CSSTransformComponent."},
      {"new tv.constructor(5)",
       "TypeError: The value given must be a sequence (an iterable object)."},
      {"Scale(1, 2)", "TypeError: This constructor must be called with 'new'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The value of the whole script is that of the last expression evaluated in the try or catch
    // block, so each case must end in an expression. The replace strips a leading "Constructing",
    // interface name and colon from the message; a message without that prefix, such as the one
    // for a call without new, is compared whole.
    std::string script =
        std::string("try { ") + c.script +
        " } catch (e) { e.constructor.name + ': ' + e.message.replace(/^Constructing "
        "\\w+: /, '') }";
    EXPECT_EQ(RunString(script), c.result);
  }
}

TEST_F(TypedValueBindingsTest, UnparsedValuesReadAsSegments) {
  // The two references split the text into five segments: "calc(", --a, " + ", --b and ")".
  Expose("uv", Reified(kPropertyWidth, "calc(var(--a, 1px) + var(--b))"));
  EXPECT_EQ(
      RunString(
          "[uv.constructor.name, uv.length, Object.getPrototypeOf(uv.constructor).name].join()"),
      "CSSUnparsedValue,5,CSSStyleValue");
  // Array join writes null and undefined as nothing. The missing fallback of --b therefore shows
  // as the empty field before ")", and uv[5], past the end, as the empty field after it. The
  // fallback of --a keeps the space that follows its comma.
  EXPECT_EQ(RunString("[typeof uv[0], uv[0], uv[1].constructor.name, uv[1].variable,"
                      " uv[1].fallback.constructor.name, uv[1].fallback[0], uv[2],"
                      " uv[3].variable, uv[3].fallback, uv[4], uv[5]].join('|')"),
            "string|calc(|CSSVariableReferenceValue|--a|CSSUnparsedValue| 1px| + |--b||)|");
  EXPECT_EQ(RunString("String(uv)"), "calc(var(--a, 1px) + var(--b))");
  // References made by scripts.
  Run("var Reference = uv[1].constructor;");
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const r = new Reference('--c', uv[1].fallback); r.variable + '|' + r.fallback[0]",
       "--c| 1px"},
      {"new Reference('--d').fallback", "null"},
      {"new Reference('--')", "TypeError"},
      {"new Reference('color')", "TypeError"},
      {"new Reference('--e', 'text')", "TypeError"},
      // Unparsed values from strings and references, in order.
      {"const u = new uv.constructor(['1px ', new Reference('--f'), ' 2px']);"
       "u.length + '|' + u + '|' + u[1].variable",
       "3|1px var(--f) 2px|--f"},
      {"new uv.constructor([]).length", "0"},
      {"new uv.constructor(7)", "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Some cases declare a const before their final expression, which cannot stand inside
    // String(); eval turns such statements into one value and keeps the const local to that case.
    // The script is pasted between double quotes, so cases may use only single quotes.
    EXPECT_EQ(RunString(std::string("try { String(eval(\"") + c.script +
                        "\")) } catch (e) { e.constructor.name }"),
              c.result);
  }
  // Values without a typed form are plain style values of their text.
  Expose("other", Reified(kPropertyColor, "#123456"));
  // The hex pairs 12, 34 and 56 are 18, 52 and 86 in decimal. The interface is the base
  // CSSStyleValue, not a derived one.
  EXPECT_EQ(RunString("other.constructor.name + ' ' + other"), "CSSStyleValue rgb(18, 52, 86)");
}

}  // namespace
}  // namespace engine
