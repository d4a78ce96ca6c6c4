// What a frame takes of the response facts the main process sends with a fetch's answer: the
// message is outside input, so facts that do not read as a response's are dropped whole.
#include "runtime_base/page/document_page.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime_base/page/page_messages.h"

namespace runtime_base {
namespace {

// Each row's `reads` is both the expected return value and the choice between checking a full copy
// and checking a cleared record. The charset is utf-8 throughout, so no row is refused for it.
TEST(DocumentFrameResponseFactsTest, FactsThatDoNotReadAsAResponsesAreDroppedWhole) {
  const std::vector<std::string> kTwoFields = {"Content-Type", "text/css", "X-One", "1"};
  std::vector<std::string> too_many;
  // The bound is inclusive, so this makes kMaxFetchedHeaderFields + 1 fields, each a name string
  // followed by a value string.
  for (size_t i = 0; i <= kMaxFetchedHeaderFields; ++i) {
    too_many.push_back("X-" + std::to_string(i));
    too_many.push_back("v");
  }
  // Two strings make one field, so cutting the last two lands exactly on the limit, which must
  // still be accepted.
  std::vector<std::string> just_enough(too_many.begin(), too_many.end() - 2);
  struct Case {
    const char* name;
    int32_t status;
    std::string status_text;
    std::string mime_type;
    std::vector<std::string> fields;
    bool reads;
  };
  // The NUL row passes its length, 10 (8 + NUL + x), because a string built from the literal alone
  // would end at the NUL.
  const Case kCases[] = {
      {"a success with fields", 200, "OK", "text/css", kTwoFields, true},
      {"a missing resource", 404, "Not Found", "text/html", {}, true},
      {"nothing known", 0, "", "", {}, true},
      {"the most fields", 200, "OK", "", just_enough, true},
      {"a status past 999", 1000, "OK", "", {}, false},
      {"a negative status", -1, "", "", {}, false},
      {"a name without its value", 200, "OK", "", {"Content-Type"}, false},
      {"too many fields", 200, "OK", "", too_many, false},
      {"a status text with a line break", 200, "OK\r\nSet-Cookie: a=b", "", {}, false},
      {"a type with NUL", 200, "OK", std::string("text/css\0x", 10), {}, false},
      {"a name that is no token", 200, "OK", "", {"Bad Name", "v"}, false},
      {"an empty name", 200, "OK", "", {"", "v"}, false},
      {"a value with LF", 200, "OK", "", {"X-One", "a\nb"}, false},
      {"an overlong type", 200, "OK", std::string(2000, 'a'), {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FetchResponseFacts facts;
    facts.status_code = 7;  // left over from before: always replaced
    EXPECT_EQ(DocumentFrame::ReadResponseFacts(c.status, c.status_text, c.mime_type, "utf-8",
                                               c.fields, &facts),
              c.reads);
    if (!c.reads) {
      // Zero instead of the 7 set above shows that a refusal clears the record.
      EXPECT_EQ(facts.status_code, 0);
      EXPECT_TRUE(facts.mime_type.empty() && facts.headers.empty() && facts.charset.empty());
      continue;
    }
    EXPECT_EQ(facts.status_code, c.status);
    EXPECT_EQ(facts.status_text, c.status_text);
    EXPECT_EQ(facts.mime_type, c.mime_type);
    EXPECT_EQ(facts.charset, "utf-8");
    // The four strings of kTwoFields pair up into two headers. A mismatch ends the test here,
    // before headers[0] is indexed.
    ASSERT_EQ(facts.headers.size(), c.fields.size() / 2);
    if (!c.fields.empty()) {
      EXPECT_EQ(facts.headers[0].first, c.fields[0]);
      EXPECT_EQ(facts.headers[0].second, c.fields[1]);
    }
  }
}

}  // namespace
}  // namespace runtime_base
