/*
 * Pins down what the fetch header list accepts, how it joins, replaces and sorts fields, how a
 * guard limits changes, which response fields a page may read and which CORS mode a request gets.
 * Table rows that change a list build their own, so no row sees another's fields. A refusal shows
 * as a false return with an error text, while a dropped field still answers true and is noticed
 * only because the list lacks it.
 */
#include "engine/html/window/window_fetch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace engine {
namespace {

using runtime_base::FetchCorsMode;
using runtime_base::FetchResponseType;

// Names must be tokens, values lose their outer spaces and may hold no line break or NUL.
TEST(FetchHeaderListTest, AppendChecksNamesAndNormalisesValues) {
  struct Case {
    const char* name;
    // A std::string rather than a C string, so that the last row can hold its NUL: with the length
    // 3 it keeps all three characters, where a plain literal would end after "a".
    std::string value;
    bool ok;
    const char* stored;
  } cases[] = {
      {"Accept", "text/plain", true, "text/plain"},
      {"X-Padded", " \t a b \r\n", true, "a b"},
      {"X-Empty", "", true, ""},
      {"", "v", false, nullptr},
      {"Bad Name", "v", false, nullptr},
      {"Bad:Name", "v", false, nullptr},
      {"X-Break", "a\r\nb", false, nullptr},
      {"X-Nul", std::string("a\0b", 3), false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchHeaderList list;
    std::string error;
    // A line break at the end is trimmed away, so the padded row is accepted as "a b"; a break
    // between two letters stays and refuses the value.
    EXPECT_EQ(list.Append(c.name, c.value, &error), c.ok);
    EXPECT_EQ(error.empty(), c.ok);
    if (c.stored != nullptr) {
      EXPECT_EQ(list.Get(c.name), std::optional<std::string>(c.stored));
    }
    if (!c.ok) {
      EXPECT_TRUE(list.fields().empty());
    }
  }
}

// Values of one name join in order; set replaces the first in its place and drops the rest;
// iteration is sorted by lower-case name with each name once.
TEST(FetchHeaderListTest, JoinsReplacesAndIteratesSorted) {
  FetchHeaderList list;
  std::string error;
  ASSERT_TRUE(list.Append("B", "1", &error));
  ASSERT_TRUE(list.Append("a", "x", &error));
  ASSERT_TRUE(list.Append("b", "2", &error));
  // "B" and "b" count as one name, so Get joins both values in the order added, though "a" stands
  // between them.
  EXPECT_EQ(list.Get("b"), std::optional<std::string>("1, 2"));
  EXPECT_FALSE(list.Get("c").has_value());
  EXPECT_TRUE(list.Has("A"));
  FetchHeaderFields sorted = list.SortedAndCombined();
  ASSERT_EQ(sorted.size(), 2u);
  EXPECT_EQ(sorted[0], std::make_pair(std::string("a"), std::string("x")));
  EXPECT_EQ(sorted[1], std::make_pair(std::string("b"), std::string("1, 2")));
  // The fields are now B: 1, a: x, b: 2. Set writes 3 into the first match and removes the last,
  // which leaves B: 3 and a: x with the first spelling kept.
  ASSERT_TRUE(list.Set("b", "3", &error));
  ASSERT_EQ(list.fields().size(), 2u);
  EXPECT_EQ(list.fields()[0], std::make_pair(std::string("B"), std::string("3")));
  ASSERT_TRUE(list.Delete("A", &error));
  EXPECT_FALSE(list.Has("a"));
  EXPECT_FALSE(list.Delete("no name", &error));
}

// A request's list drops the fields the loader owns without a word; a response's drops cookies;
// an immutable one refuses every change.
TEST(FetchHeaderListTest, GuardsDropOrRefuse) {
  struct Case {
    FetchHeaderGuard guard;
    const char* name;
    // What Append, Set and Delete must each return; `kept` tells whether Append left the field in
    // the list. True with false is a silent drop.
    bool ok;
    bool kept;
  } cases[] = {
      {FetchHeaderGuard::kRequest, "Cookie", true, false},
      {FetchHeaderGuard::kRequest, "Host", true, false},
      {FetchHeaderGuard::kRequest, "Sec-Fetch-Mode", true, false},
      {FetchHeaderGuard::kRequest, "Proxy-Authorization", true, false},
      {FetchHeaderGuard::kRequest, "X-Mine", true, true},
      {FetchHeaderGuard::kResponse, "Set-Cookie", true, false},
      {FetchHeaderGuard::kResponse, "Cookie", true, true},
      {FetchHeaderGuard::kNone, "Cookie", true, true},
      {FetchHeaderGuard::kImmutable, "X-Mine", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchHeaderList list(c.guard);
    std::string error;
    EXPECT_EQ(list.Append(c.name, "v", &error), c.ok);
    EXPECT_EQ(list.Has(c.name), c.kept);
    EXPECT_EQ(list.Set(c.name, "w", &error), c.ok);
    EXPECT_EQ(list.Delete(c.name, &error), c.ok);
  }
  FetchHeaderList fixed(FetchHeaderGuard::kImmutable);
  // Puts a field in despite the immutable guard, so that the Delete below has something it must
  // leave alone.
  fixed.AppendTrusted("Content-Type", "text/plain");
  std::string error;
  EXPECT_FALSE(fixed.Delete("Content-Type", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fixed.Has("content-type"));
}

// What a page may read of a response's fields, by the response's type.
TEST(FetchHeaderListTest, PageReadsWhatTheResponseTypeAllows) {
  // The exposed list is padded, in lower case and ends in an empty item: it must still match
  // X-Shown, and the empty item must add nothing.
  const FetchHeaderFields fields = {{"Content-Type", "text/plain"},
                                    {"Set-Cookie", "a=1"},
                                    {"X-Secret", "s"},
                                    {"X-Shown", "y"},
                                    {"Access-Control-Expose-Headers", " x-shown , "}};
  // Without credentials the star exposes both fields; with credentials it matches neither, so
  // nothing is readable.
  const FetchHeaderFields star = {{"X-Secret", "s"}, {"Access-Control-Expose-Headers", "*"}};
  struct Case {
    const char* label;
    FetchResponseType type;
    bool credentials;
    const FetchHeaderFields* given;
    std::string names;
  } cases[] = {
      {"basic", FetchResponseType::kBasic, false, &fields,
       "Content-Type,X-Secret,X-Shown,Access-Control-Expose-Headers"},
      {"cors", FetchResponseType::kCors, false, &fields, "Content-Type,X-Shown"},
      {"opaque", FetchResponseType::kOpaque, false, &fields, ""},
      {"star", FetchResponseType::kCors, false, &star, "X-Secret,Access-Control-Expose-Headers"},
      {"star with credentials", FetchResponseType::kCors, true, &star, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string names;
    for (const auto& [name, value] : FetchHeadersPageMayRead(c.type, c.credentials, *c.given)) {
      names += (names.empty() ? "" : ",") + name;
    }
    EXPECT_EQ(names, c.names);
  }
}

// The no-cors mode wins even with "include". In cors mode "same-origin" and "omit" both give
// kAnonymous.
TEST(FetchHeaderListTest, RequestModesChooseTheLoadersCorsMode) {
  EXPECT_EQ(FetchCorsModeOfRequest("no-cors", "include"), FetchCorsMode::kNoCors);
  EXPECT_EQ(FetchCorsModeOfRequest("cors", "same-origin"), FetchCorsMode::kAnonymous);
  EXPECT_EQ(FetchCorsModeOfRequest("cors", "omit"), FetchCorsMode::kAnonymous);
  EXPECT_EQ(FetchCorsModeOfRequest("same-origin", "include"), FetchCorsMode::kUseCredentials);
}

}  // namespace
}  // namespace engine
