// Custom property resolution: references resolve against the element's whole set of custom
// properties whatever the declaration order, cycles leave every property on them without a value,
// fallbacks stand in for missing values, computed values inherit, and standard properties that
// fail to substitute take unset.

#include "engine/css/resolver/custom_property_resolver.h"

#include <string>
#include <vector>

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_cascade.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/values/property_set.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Parses the text as a declaration list into a fresh set and hands the set out as const, so
// callers can read and append it but not change it.
const PropertySet* Declarations(const std::string& text) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText(text), nullptr);
  return set;
}

// The computed text of a custom property, or "<invalid>" when the style holds no value for it.
std::string CustomText(const ComputedStyle& style, const std::string& name) {
  // Only the inherited table is read, so a registered property that does not inherit, which lives
  // in the other table, would also come out as "<invalid>" here. A style with no table at all and
  // a table without the name give the same answer.
  const runtime_base::CustomPropertyTable* table = style.inherited_extra().custom_properties.get();
  const std::string* text = table != nullptr ? table->Find(name) : nullptr;
  return text != nullptr ? *text : "<invalid>";
}

// Keeps each style it resolves until the test ends. Tests can therefore dereference the result of
// Resolve inside an expression, and a parent style outlives the children resolved against it.
class CustomPropertyResolutionTest : public testing::Test {
 protected:
  ~CustomPropertyResolutionTest() override {
    // The destructor's body runs before the members are destroyed, so the engine still exists
    // while the styles are released.
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }
  // Runs the engine's whole element resolution over one set of author declarations, so the cases
  // exercise the cascade as well as the resolver. Without a parent there are no inherited custom
  // properties to fall back on.
  ComputedStyle* Resolve(const std::string& text, ComputedStyle* parent = nullptr) {
    MatchedDeclarationList list;
    // The order of the calls matters: the author start is marked while the list is still empty, so
    // the set appended next lies after it, and the boundary is added once the set is in.
    list.SetAuthorStartIndex();
    list.Append(Declarations(text), kLinkMatchAll, kAllowedAllProperties);
    list.AddOriginBoundary();
    ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, parent, {});
    styles_.push_back(style);
    return style;
  }

  StyleResolutionEngine engine_{nullptr};
  std::vector<ComputedStyle*> styles_;
};

// Cycle membership is decided per name, not per walk. In `--a: var(--b); --b: var(--a) var(--c);
// --c: 1px`, resolving --a opens --b, which meets the still open --a, so both are invalid; --c is
// reached while they are open but refers to neither, and keeps 1px. Fallbacks count as edges even
// when unused: `--a: var(--b, var(--a))` is invalid although --b has a value, while `--x: var(--b,
// var(--c))` stays 2px because the cycle on --c does not lead back to --x.
TEST_F(CustomPropertyResolutionTest, ReferencesResolveWhateverTheOrderAndCyclesAreInvalid) {
  // The parent's table holds --q as the computed text 7px, not as a reference, which is why a
  // child that sets --p to 2px still reads 7px from --q. Since every case inherits these three
  // names, cases that need an absent property must use other ones.
  ComputedStyle* parent = Resolve("--p: 7px; --q: var(--p); --gap: 3px");
  struct Case {
    const char* name;
    const char* declarations;
    // The property read back, which need not be the first one declared: several cases repeat the
    // same declarations to check another member of the cycle.
    const char* property;
    const char* expected;
  } cases[] = {
      {"forward reference", "--a: var(--b); --b: 1px", "--a", "1px"},
      {"forward chain", "--a: var(--b) var(--c); --b: var(--c); --c: x", "--a", "x x"},
      {"backward reference", "--b: 1px; --a: var(--b)", "--a", "1px"},
      {"cycle of two: first", "--a: var(--b); --b: var(--a)", "--a", "<invalid>"},
      {"cycle of two: second", "--a: var(--b); --b: var(--a)", "--b", "<invalid>"},
      {"cycle of three", "--a: var(--b); --b: var(--c); --c: var(--a)", "--c", "<invalid>"},
      {"cycle of three, declared backwards", "--c: var(--a); --b: var(--c); --a: var(--b)", "--b",
       "<invalid>"},
      {"self reference", "--a: var(--a)", "--a", "<invalid>"},
      {"a cycle with fallbacks is still a cycle", "--a: var(--b, 1px); --b: var(--a, 2px)", "--a",
       "<invalid>"},
      {"a third takes its fallback", "--a: var(--b); --b: var(--a); --c: var(--a, 5px)", "--c",
       "5px"},
      {"a third resolved first takes its fallback",
       "--0: var(--a, 5px); --a: var(--b); --b: var(--a)", "--0", "5px"},
      {"a name met after a cycle is found is not on it",
       "--a: var(--b); --b: var(--a) var(--c); --c: 1px", "--c", "1px"},
      {"the cycle still holds the others", "--a: var(--b); --b: var(--a) var(--c); --c: 1px", "--b",
       "<invalid>"},
      {"fallback used", "--a: var(--missing, 4px)", "--a", "4px"},
      {"nested fallbacks", "--a: var(--m1, var(--m2, var(--b))); --b: 6px", "--a", "6px"},
      {"a fallback that refers back is a cycle", "--a: var(--b, var(--a)); --b: 2px", "--a",
       "<invalid>"},
      {"a cycle in an unused fallback leaves the value",
       "--x: var(--b, var(--c)); --b: 2px; "
       "--c: var(--c)",
       "--x", "2px"},
      {"missing without fallback", "--a: var(--missing)", "--a", "<invalid>"},
      {"inherited values are computed values", "--r: var(--q)", "--r", "7px"},
      {"an inherited reference keeps the parent's value", "--p: 2px", "--q", "7px"},
      {"own value over the inherited one", "--gap: 9px; --a: var(--gap)", "--a", "9px"},
      {"inherit takes the parent's value", "--gap: 1px; --gap: inherit", "--gap", "3px"},
      {"initial leaves no value", "--gap: initial", "--gap", "<invalid>"},
      {"a value after inherit wins", "--gap: inherit; --gap: var(--p) 1px", "--gap", "7px 1px"},
      {"substituted tokens stay apart", "--n: 1; --a: var(--n)px", "--a", "1/**/px"},
      {"outer whitespace of a fallback is dropped", "--a: [var(--m,  x  )]", "--a", "[x]"},
      {"a named set gives its block's contents", "--a: @apply --blk; --blk: {color: red}  ", "--a",
       "color: red"},
      {"a named set that is no lone block gives nothing", "--blk: {a} b; --a: x @apply --blk",
       "--a", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CustomText(*Resolve(c.declarations, parent), c.property), c.expected) << c.name;
  }
}

TEST_F(CustomPropertyResolutionTest, StandardPropertiesInvalidAtComputedValueTimeAreUnset) {
  // The parent's values differ from the initial ones so that the two outcomes of unset can be told
  // apart: a failed color must show the parent's green, while a failed margin-top must show 0px
  // and not the parent's 7px.
  ComputedStyle* parent = Resolve("color: rgb(0, 128, 0); margin-top: 7px; --gap: 4px");
  struct Case {
    const char* name;
    const char* declarations;
    // A longhand id, even where the case declares a shorthand. With `--m: 1px var(--gap)` and the
    // inherited gap of 4px, margin becomes `1px 4px`, so the top reads 1px and the left 4px.
    int32_t property;
    const char* expected;
  } cases[] = {
      {"forward reference", "width: var(--w); --w: var(--h); --h: 30px", kPropertyWidth, "30px"},
      {"inherited custom property", "margin-left: var(--gap)", kPropertyMarginLeft, "4px"},
      {"a cyclic reference takes the fallback", "--a: var(--a); width: var(--a, 5px)",
       kPropertyWidth, "5px"},
      {"a cyclic reference without fallback is unset",
       "--a: var(--b); --b: var(--a);"
       " width: var(--a)",
       kPropertyWidth, "auto"},
      {"an inherited property inherits", "--c: 10px; color: var(--c)", kPropertyColor,
       "rgb(0, 128, 0)"},
      {"a non-inherited property takes its initial value", "--c: red; margin-top: var(--c)",
       kPropertyMarginTop, "0px"},
      {"tokens do not run together", "--n: 3; width: var(--n)px", kPropertyWidth, "auto"},
      {"a CSS-wide fallback", "margin-top: var(--missing, inherit)", kPropertyMarginTop, "7px"},
      {"a shorthand with a forward reference", "margin: var(--m); --m: 1px var(--gap)",
       kPropertyMarginLeft, "4px"},
      {"the same shorthand's other side", "margin: var(--m); --m: 1px var(--gap)",
       kPropertyMarginTop, "1px"},
      {"a shorthand that fails to parse leaves its longhands unset",
       "margin: var(--m);"
       " --m: red",
       kPropertyMarginTop, "0px"},
      {"a shorthand with a cyclic reference", "--m: var(--m); padding: var(--m) 2px",
       kPropertyPaddingLeft, "0px"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(c.property, *Resolve(c.declarations, parent))),
              c.expected)
        << c.name;
  }
}

// Every longhand of one shorthand value with references reads the one parse of the state.
TEST_F(CustomPropertyResolutionTest, AShorthandWithReferencesIsParsedOncePerState) {
  // Four different widths, so a longhand that read another side's cached value would show it.
  ComputedStyle* parent = Resolve("--m: 1px 2px 3px 4px");
  // The state is built by hand instead of through the engine, because the test has to look at its
  // cache afterwards. The reference finds --m in the table inherited from the parent, already
  // resolved, so no custom property pass is needed first.
  StyleResolutionState state(nullptr, ElementStyleContext(), parent, nullptr);
  state.SetStyle(CreateInheritingStyle(*parent));
  state.SetHasParentNode(true);
  const PropertySet* set = Declarations("margin: var(--m)");
  // The set stores the shorthand as its four longhands, so the loop below asks for a substitution
  // four times.
  ASSERT_EQ(set->size(), 4u);
  for (uint32_t i = 0; i < set->size(); ++i) {
    ApplyProperty(set->EntryAt(i).id(), state, set->EntryAt(i).value);
  }
  // One outer entry for the shorthand, holding four longhand values; separate parses per longhand
  // would not share it. This is an ASSERT because the next line dereferences begin(), which an
  // empty cache does not allow.
  ASSERT_EQ(state.pending_substitution_cache().size(), 1u);
  EXPECT_EQ(state.pending_substitution_cache().begin()->second.size(), 4u);
  EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(kPropertyMarginRight, *state.style())), "2px");
  EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(kPropertyMarginLeft, *state.style())), "4px");
}

TEST_F(CustomPropertyResolutionTest, LongChainsAndDoublingValuesStayBounded) {
  // A chain as deep as the limit allows resolves; a deeper one ends the walk at the limit (its
  // outer links are invalid) instead of exhausting the thread's stack.
  auto chain = [](size_t links) {
    // Builds links + 1 properties, each referring to the next: chain(2) is `--c0: var(--c1);--c1:
    // var(--c2);--c2: end;`. Every reference points forward, so resolving --c0 first has to follow
    // the whole chain.
    std::string text;
    for (size_t i = 0; i < links; ++i) {
      text += "--c" + std::to_string(i) + ": var(--c" + std::to_string(i + 1) + ");";
    }
    return text + "--c" + std::to_string(links) + ": end;";
  };
  // One link fewer than the limit makes 1024 properties, --c0 to --c1023, all open at once when
  // the last is reached.
  EXPECT_EQ(CustomText(*Resolve(chain(kMaximumReferenceDepth - 1)), "--c0"), "end");
  ComputedStyle* deep = Resolve(chain(4 * kMaximumReferenceDepth));
  EXPECT_EQ(CustomText(*deep, "--c0"), "<invalid>");
  // The last property holds no reference, so it keeps its value however deep the chain above it
  // is.
  EXPECT_EQ(CustomText(*deep, "--c" + std::to_string(4 * kMaximumReferenceDepth)), "end");
  // Values that double at each step exceed the token limit and become invalid.
  std::string doubling = "--v0: 1px;";
  // Each step joins two copies of the previous value with a space, so --v0 has 1 token, --v1 has
  // 3, --v2 has 7 and --v15 has 65535. --v16 would need 131071, past the limit of 65536, and the
  // later ones fail through their references. Forty steps stay far below the depth limit, so it is
  // not what stops them.
  for (int i = 1; i <= 40; ++i) {
    doubling += " --v" + std::to_string(i) + ": var(--v" + std::to_string(i - 1) + ") var(--v" +
                std::to_string(i - 1) + ");";
  }
  ComputedStyle* doubled = Resolve(doubling);
  EXPECT_EQ(CustomText(*doubled, "--v1"), "1px 1px");
  EXPECT_EQ(CustomText(*doubled, "--v40"), "<invalid>");
}

// A comment is expected only where the joined text would tokenize differently: `1` and `px` would
// become one dimension, `a` and `(` a function, `/` and `*` the start of a comment. A comma, a
// space or a string ends the token before it by itself.
TEST_F(CustomPropertyResolutionTest, SerializingSeparatesOnlyTokensThatWouldRunTogether) {
  struct Case {
    const char* left;
    const char* right;
    const char* expected;
  } cases[] = {
      {"1", "px", "1/**/px"}, {"a", "b", "a/**/b"},   {"a", "(", "a/**/("},
      {"1", "%", "1/**/%"},   {"#x", "-", "#x/**/-"}, {"/", "*", "//**/*"},
      {"a", ",", "a,"},       {"1", " ", "1 "},       {"x", "\"s\"", "x\"s\""},
  };
  for (const Case& c : cases) {
    // The two sides are tokenized separately; as one text, `1px` would already be a single token
    // with no join to test.
    StyleTokenizer left{StyleText(c.left)};
    StyleTokenizer right{StyleText(c.right)};
    CustomPropertyResolver::TokenBuilder builder;
    builder.tokens.assign(left.tokens(), left.tokens() + left.token_count());
    // A join is the index of the first token after the seam, so it has to be recorded before the
    // right side's tokens are added: for `1` and `px` it is 1.
    builder.joins.push_back(builder.tokens.size());
    builder.tokens.insert(builder.tokens.end(), right.tokens(),
                          right.tokens() + right.token_count());
    EXPECT_EQ(CustomPropertyResolver::Serialize(builder), c.expected) << c.left << c.right;
  }
}

}  // namespace
}  // namespace engine
