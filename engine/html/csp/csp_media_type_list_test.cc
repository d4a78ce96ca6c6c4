/*
 * Checks parsing and subsumption of media type lists through tables of cases, with a recording
 * policy catching what the parser reports. The fixture makes one policy per test, and the lists a
 * test builds all report to it, so the parsing loop empties the record before each case. Expected
 * reports are compared whole and in order, so an extra report fails the test too.
 */
#include "engine/html/csp/csp_media_type_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/heap/gc_collection.h"
#include "engine/html/csp/test/recording_csp_policy.h"

namespace engine {
namespace {

RefString MediaText(const std::string& text) {
  RefString made;
  MakeRefString(&made, text.c_str());
  return made;
}

class CspMediaTypeListTest : public ::testing::Test {
 protected:
  // What the test made dies with it: a collection finalizes it (no engine pointer is on the
  // stack between tests).
  void TearDown() override { (void)CollectGarbageNow(); }

  CspMediaTypeList* List(const std::string& value) {
    return CspMediaTypeList::Create(MediaText("plugin-types"), MediaText(value), policy);
  }

  RecordingCspPolicy* policy = RecordingCspPolicy::Create("https://self.example");
};

TEST_F(CspMediaTypeListTest, ParsesEntries) {
  struct Case {
    std::string value;
    std::vector<std::string> allowed;
    std::vector<std::string> reports;
  } cases[] = {
      {"", {}, {"invalid media type (none)"}},
      {" \t ", {}, {}},
      {"application/pdf", {"application/pdf"}, {}},
      {"  application/pdf\ttext/x-Plain  ", {"application/pdf", "text/x-Plain"}, {}},
      {"application/pdf foo", {"application/pdf"}, {"invalid media type foo"}},
      {"a/b/c text/plain", {"text/plain"}, {"invalid media type a/b/c"}},
      {"text/plain a/", {"text/plain"}, {"invalid media type a/"}},
      {"/b", {}, {"invalid media type /b"}},
      {"a/b@c d/e", {"d/e"}, {"invalid media type a/b@c"}},
      {"'none'", {}, {"invalid media type 'none'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    policy->reports.clear();
    CspMediaTypeList* list = List(c.value);
    // The size together with the lookups below shows that the set holds exactly the expected
    // entries, since no case lists one twice.
    EXPECT_EQ(list->types().size(), c.allowed.size());
    for (const std::string& type : c.allowed) EXPECT_TRUE(list->Allows(MediaText(type))) << type;
    EXPECT_EQ(policy->reports, c.reports);
  }
  // Types compare as written.
  EXPECT_FALSE(List("text/x-Plain")->Allows(MediaText("text/x-plain")));
  EXPECT_FALSE(List("text/plain")->Allows(RefString()));
}

// With the others "a/b c/d" and "c/d" the common set is c/d, so a required a/b fails even though
// the first list contains it. An empty required list passes only when the others share nothing, as
// "a/b" and "c/d" do.
TEST_F(CspMediaTypeListTest, Subsumption) {
  struct Case {
    std::string required;
    std::vector<std::string> others;
    bool subsumes;
  } cases[] = {
      {"", {"a/b"}, false},
      {"", {"a/b", "c/d"}, true},
      {"a/b", {"a/b c/d", "a/b e/f"}, true},
      {"a/b", {"a/b c/d", "c/d"}, false},
      {"a/b c/d", {"c/d x/y", "c/d"}, true},
      {"a/b", {"x/y"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.required);
    std::vector<const CspMediaTypeList*> others;
    for (const std::string& other : c.others) others.push_back(List(other));
    EXPECT_EQ(List(c.required)->Subsumes(others), c.subsumes);
  }
}

}  // namespace
}  // namespace engine
