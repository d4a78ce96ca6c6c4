#include "app/api/printing/output_targets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "win/services/printers.h"

namespace app {
namespace {

class OutputTargetsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = win::GetPrinters(); }
  void TearDown() override { ASSERT_TRUE(win::SetPrinters(saved_)); }

 private:
  std::vector<win::PrinterDescription> saved_;
};

TEST_F(OutputTargetsTest, TheDesktopsPrintersAreTheTargetsThePrimaryFirst) {
  ASSERT_TRUE(win::SetPrinters(
      {{u"Office", false, 300, 612, 792, false}, {u"Draft", true, 150, 595, 842, true}}));
  const std::vector<OutputTarget> targets = ListOutputTargets();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].name, "Draft");
  EXPECT_TRUE(targets[0].is_primary);
  EXPECT_EQ(targets[1].name, "Office");
  EXPECT_EQ(targets[1].display_text, "Office");
  EXPECT_EQ(targets[1].status, 0u);
  EXPECT_FALSE(targets[1].is_primary);
  EXPECT_EQ(targets[1].details,
            (std::map<std::string, std::string>{{kOutputDpiDetail, "300"},
                                                {kOutputPaperDetail, "612x792"},
                                                {kOutputColorDetail, "false"}}));

  struct Case {
    std::u16string asked;
    bool found;
    std::u16string printer;
  };
  const Case kCases[] = {{u"", true, u"Draft"},
                         {u"Office", true, u"Office"},
                         {u"office", false, u""},
                         {u"Nowhere", false, u""}};
  for (const Case& c : kCases) {
    std::u16string printer;
    EXPECT_EQ(ResolveOutputTarget(c.asked, &printer), c.found);
    EXPECT_EQ(printer, c.printer);
  }

  ASSERT_TRUE(win::SetPrinters({}));
  EXPECT_TRUE(ListOutputTargets().empty());
  std::u16string printer;
  EXPECT_FALSE(ResolveOutputTarget(u"", &printer));
}

}  // namespace
}  // namespace app
