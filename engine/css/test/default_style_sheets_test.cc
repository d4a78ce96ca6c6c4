#include "engine/css/rules/default_style_sheets.h"

#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/css/values/property_set.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// A file of the source tree: __FILE__ is absolute, or relative to the build folder, which holds
// the test executable.
std::string SourcePath(const std::string& name) {
  std::string here = __FILE__;
  std::string root =
      here.substr(0, here.size() - strlen("engine/css/test/default_style_sheets_test.cc"));
  if (root.empty() || root[0] != '/') {
    char executable[4096];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    std::string folder = length > 0 ? std::string(executable, length) : std::string(".");
    root = folder.substr(0, folder.rfind('/') + 1) + root;
  }
  return root + name;
}

// The default sheets are made once per process, from the resource store of the first caller:
// load them before any test runs, so that a test that starts the engine without the test pack
// (the page engine's start-up asks for them) cannot leave every later test without default
// style, whatever the order.
class DefaultStyleSheetsEnvironment : public testing::Environment {
 public:
  void SetUp() override { (void)DefaultStyleSheetsForTesting(); }
};
const testing::Environment* const kDefaultStyleSheetsEnvironment =
    testing::AddGlobalTestEnvironment(new DefaultStyleSheetsEnvironment);

TEST(DefaultStyleSheetsTest, TheSheetComesFromTheStyleSheetsPackWithEveryRuleKept) {
  DefaultStyleSheets& sheets = DefaultStyleSheetsForTesting();
  ASSERT_TRUE(sheets.loaded());
  const ParsedStyleSheet* sheet = sheets.HtmlSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->namespace_rules().size(), 1u);
  // Every block of the source text became a style rule, and none lost all its declarations (a
  // property the parser refuses would leave its rule empty or short).
  std::ifstream file(SourcePath("app/startup/resources/html_default_style.css"));
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  size_t blocks = 0;
  for (char c : text.str()) blocks += c == '{';
  EXPECT_EQ(sheet->child_rules().size(), blocks);
  for (const StyleRule* rule : sheet->child_rules()) {
    ASSERT_EQ(rule->type(), kRuleTypeStyle);
    EXPECT_GT(static_cast<const StyleRuleStyle*>(rule)->properties()->size(), 0u);
  }
  const RuleIndex* rules = sheets.HtmlRules();
  ASSERT_NE(rules, nullptr);
  EXPECT_NE(rules->TagRules(InternedString("div")), nullptr);
  EXPECT_NE(rules->TagRules(InternedString("head")), nullptr);
  EXPECT_EQ(rules->refused_rules(), 0u);
}

}  // namespace
}  // namespace engine
