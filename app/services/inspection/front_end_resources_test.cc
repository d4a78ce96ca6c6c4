#include "app/services/inspection/front_end_resources.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

TEST(FrontEndResourcesTest, TypesFollowTheExtensionInAnyCase) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"tools.js", "text/javascript; utf-8"},
      {"TOOLS.JS", "text/javascript; utf-8"},
      {"a/b.CSS", "text/css"},
      {"icon.Png", "image/png"},
      {"x.svg", "image/svg+xml"},
      {"index.html", "text/html"},
      {"README", "text/html"},
      {"data.bin", "text/html"},  // the first row's
      {"a/../b.css", "text/css"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFrontEndMimeType(c.path), c.type) << c.path;
}

TEST(FrontEndResourcesTest, PathsResolveBeforeLookup) {
  EXPECT_EQ(NormalizeFrontEndPath("a/./b/../c.js"), "a/c.js");
  EXPECT_EQ(NormalizeFrontEndPath("../../index.html"), "index.html");
  std::string_view bytes;
  EXPECT_TRUE(ServeFrontEndResource("panels/../index.html", &bytes));
  EXPECT_NE(bytes.find("tools.js"), std::string_view::npos);
  EXPECT_FALSE(ServeFrontEndResource("missing.js", &bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(FrontEndResourcesTest, RequestsNeedThePrefix) {
  bool had = true;
  std::string got;
  auto done = [&](bool has_data, std::string_view bytes) {
    had = has_data;
    got = std::string(bytes);
  };
  StartFrontEndDataRequest("other/tools.js", done);
  EXPECT_FALSE(had);
  StartFrontEndDataRequest("Inspect/tools.css", done);
  EXPECT_TRUE(had);
  EXPECT_NE(got.find("#targets"), std::string::npos);
  StartFrontEndDataRequest("inspect/none.css", done);
  EXPECT_TRUE(had);
  EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace app
