/*
 * Checks the answers a page client draws from its command line alone: scheme lists, isolation,
 * background colour and request decisions. Cases build a line, construct a client over it and
 * compare its answers; none calls OnProcessStarted, so no pages or document engine are made. The
 * scheme registry outlives each client, so the case that reads it clears it before and after.
 */
#include "app/api/page_process_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/session/page_preferences.h"
#include "app/api/session/test/test_pages.h"
#include "base/text/utf_conversion.h"
#include "base/values/json_reader.h"
#include "runtime_base/url/scheme_registry.h"

namespace app {
namespace {

base::CommandLine Line(std::vector<std::u16string> arguments) {
  // Puts a program name ahead of the switches, as a process's own argument list has.
  arguments.insert(arguments.begin(), u"kiln");
  base::CommandLine line;
  line.LoadFromArgumentList(arguments);
  return line;
}

TEST(PageProcessClientTest, SwitchListsSplitTrimAndDropEmptyPieces) {
  // The first value splits into "a", " b", "" and "c"; trimming and dropping the empty piece
  // leaves three names. An absent switch reads the same as a list of blanks.
  struct Case {
    std::u16string argument;
    std::vector<std::string> names;
  } cases[] = {
      {u"--standard-schemes=a, b,,c", {"a", "b", "c"}},
      {u"--standard-schemes= ,, ", {}},
      {u"--standard-schemes=caf\u00e9,b", {}},  // not ASCII: nothing at all
      {u"--other=a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(c.argument));
    EXPECT_EQ(ReadSwitchList(Line({c.argument}), kStandardSchemesSwitch), c.names);
  }
}

TEST(PageProcessClientTest, TheConstructorRegistersTheStandardSchemeList) {
  // The list is compared whole below, so schemes left by clients of other cases would break it.
  runtime_base::SchemeRegistry::Get()->ClearForTesting();
  base::CommandLine line = Line({u"--standard-schemes=notes, Docs", u"--isolate-js-context"});
  PageProcessClient client(&line);
  EXPECT_TRUE(client.isolated_world());
  // Names keep the switch's order and are registered in lower case: "Docs" comes back as "docs".
  EXPECT_EQ(runtime_base::SchemeRegistry::Get()->List(runtime_base::SchemeKind::kStandard),
            (std::vector<std::string>{"notes", "docs"}));
  base::CommandLine empty = Line({u"--standard-schemes="});
  PageProcessClient none(&empty);
  EXPECT_FALSE(none.isolated_world());
  // The registry was not cleared in between, so the two names are the first client's.
  EXPECT_EQ(runtime_base::SchemeRegistry::Get()->List(runtime_base::SchemeKind::kStandard).size(),
            2u)
      << "an empty list adds nothing";
  runtime_base::SchemeRegistry::Get()->ClearForTesting();
}

// The client reads the isolation switch a view's preferences hand its page process: with it, the
// application's page environment goes to the isolated world, out of the page scripts' reach.
TEST(PageProcessClientTest, ReadsTheIsolationSwitchOfThePagesPreferences) {
  for (const char* preferences : {"{}", R"({"contextIsolation": true})"}) {
    SCOPED_TRACE(preferences);
    TestPage page(1);
    auto values = base::ValueDictionary::TakeFromOwned(base::ReadJson(preferences));
    ASSERT_NE(values, nullptr);
    PagePreferences::CreateFromValues(&page, std::move(*values));
    base::CommandLine line(base::SwitchRules::kPosix);
    AppendPagePreferenceSwitches(&page, &line);
    PageProcessClient client(&line);
    EXPECT_EQ(client.isolated_world(), IsContextIsolated(&page));
    // Ties the answer to the preference text too, as the check above would also pass if both sides
    // were wrong alike.
    EXPECT_EQ(client.isolated_world(), std::string_view(preferences) != "{}");
  }
}

TEST(PageProcessClientTest, BackgroundColourFromSwitches) {
  // Colours are 0xAARRGGBB: six digits gain alpha FF, eight carry their own, and the transparent
  // switch wins over a colour.
  struct Case {
    std::vector<std::u16string> arguments;
    uint32_t colour;
  } cases[] = {
      {{}, 0xFFFFFFFF},
      {{u"--background-color="}, 0xFFFFFFFF},
      {{u"--background-color=#102030"}, 0xFF102030},
      {{u"--background-color=#80102030"}, 0x80102030},
      {{u"--background-color=#102030", u"--transparent-pages"}, 0},
      {{u"--background-color=\u00e9"}, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    base::CommandLine line = Line(c.arguments);
    PageProcessClient client(&line);
    EXPECT_EQ(client.BackgroundColour(), c.colour);
  }
}

TEST(PageProcessClientTest, FilterRequestLeavesTheTwoAddressesAndTheSwitchToTheEngine) {
  base::CommandLine plain = Line({});
  base::CommandLine unfiltered = Line({u"--unfiltered-requests"});
  PageProcessClient filtering(&plain);
  PageProcessClient open(&unfiltered);
  for (const char* address : {kUnfilteredAddressA, kUnfilteredAddressB}) {
    EXPECT_EQ(filtering.FilterRequest(address), std::nullopt) << address;
    EXPECT_EQ(open.FilterRequest(address), std::nullopt) << address;
  }
  EXPECT_EQ(filtering.FilterRequest("https://a.test/"), 0);
  // The match is on the whole address, not a prefix: one more character and the client decides
  // again, with 0.
  EXPECT_EQ(filtering.FilterRequest(std::string(kUnfilteredAddressA) + "x"), 0);
  EXPECT_EQ(open.FilterRequest("https://a.test/"), std::nullopt);
}

}  // namespace
}  // namespace app
