// Golden dumps of resolved styles: each case is a chain of elements, outermost first, written
// `tag{sheet declarations}[inline style]` and joined by " > ". Every element gets the default
// declarations of its tag (a few rules standing in for the default sheet, which rule collection
// matches), then its sheet declarations as one author scope, then its inline style; the dump
// lists, per element, the display and every property whose computed text differs from the
// initial style's.

#include <string>
#include <vector>

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/computed/direction_aware_property.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

const char* DefaultDeclarationsFor(const std::string& tag) {
  if (tag == "html" || tag == "div") return "display: block";
  if (tag == "body") return "display: block; margin: 8px";
  if (tag == "p") return "display: block; margin-top: 1em; margin-bottom: 1em";
  if (tag == "b") return "font-weight: bold";
  return "";
}

std::string DumpChain(const RefString& input) {
  std::string text = StyleTextUtf8(input);
  StyleResolutionEngine engine(nullptr);
  ComputedStyle* initial = CreateInitialStyle();
  std::vector<ComputedStyle*> styles;
  std::string out;
  size_t position = 0;
  while (position < text.size()) {
    size_t end = text.find(" > ", position);
    std::string part =
        text.substr(position, end == std::string::npos ? std::string::npos : end - position);
    position = end == std::string::npos ? text.size() : end + 3;
    size_t brace = part.find('{');
    size_t close = part.find('}');
    std::string tag = part.substr(0, brace);
    std::string sheet = brace == std::string::npos ? "" : part.substr(brace + 1, close - brace - 1);
    std::string inline_text;
    size_t bracket = part.find('[', close == std::string::npos ? 0 : close);
    if (bracket != std::string::npos) {
      inline_text = part.substr(bracket + 1, part.rfind(']') - bracket - 1);
    }
    MatchedDeclarationList list;
    MutablePropertySet* defaults = MutablePropertySet::Create(0);
    defaults->ParseDeclarationList(StyleText(DefaultDeclarationsFor(tag)), nullptr);
    list.Append(defaults, kLinkMatchAll, kAllowedAllProperties);
    list.SetAuthorStartIndex();
    MutablePropertySet* rules = MutablePropertySet::Create(0);
    rules->ParseDeclarationList(StyleText(sheet), nullptr);
    list.Append(rules, kLinkMatchAll, kAllowedAllProperties);
    if (!inline_text.empty()) {
      list.AddDeclarations(engine.InlineStyleForText(StyleText(inline_text)), true);
    }
    list.AddOriginBoundary();
    ComputedStyle* parent = styles.empty() ? nullptr : styles.back();
    StyleResolveOptions options;
    options.root_element_style = styles.empty() ? nullptr : styles.front();
    styles.push_back(engine.ResolveElementStyle(nullptr, list, parent, options));
    const ComputedStyle& style = *styles.back();
    for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
      // Shorthands read as their longhands, which are listed.
      if (IsShorthandProperty(id)) continue;
      // Flow-relative properties read as their physical ones, which are listed.
      if (ResolveDirectionAwareProperty(id, style.IsRightToLeft() ? 1 : 0,
                                        style.GetWritingMode()) != id) {
        continue;
      }
      std::string value = StyleTextUtf8(ComputedTextForProperty(id, style));
      if (value.empty()) continue;
      if (id != kPropertyDisplay && value == StyleTextUtf8(ComputedTextForProperty(id, *initial))) {
        continue;
      }
      StyleNameText name = PropertyNameText(id);
      out += tag + " " + std::string(name.characters, name.length) + " = " + value + "\n";
    }
  }
  for (ComputedStyle* style : styles) ComputedStyle::Release(style);
  ComputedStyle::Release(initial);
  return out;
}

TEST(StyleGoldenTest, ComputedStyles) { RunStyleGoldenFile("computed-styles", DumpChain); }

}  // namespace
}  // namespace engine
