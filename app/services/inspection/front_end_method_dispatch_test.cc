#include "app/services/inspection/front_end_method_dispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/values/json_reader.h"
#include "base/values/value_list.h"

namespace app {
namespace {

// Records which operation ran, with its arguments.
class RecordingDelegate : public FrontEndMessageDelegate {
 public:
  std::vector<std::string> calls;
  void ZoomIn() override { calls.push_back("zoomIn"); }
  void SetIsDocked(const FrontEndResponseCallback& respond, bool docked) override {
    calls.push_back(docked ? "docked" : "undocked");
    if (respond) respond(nullptr);
  }
  void SetInspectedPageBounds(const FrontEndRect& r) override {
    calls.push_back("bounds " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                    std::to_string(r.width) + "x" + std::to_string(r.height));
  }
  void IndexPath(int32_t id, const std::string& path) override {
    calls.push_back("index " + std::to_string(id) + " " + path);
  }
  void StopIndexing(int32_t id) override { calls.push_back("stop " + std::to_string(id)); }
  void LoadNetworkResource(const FrontEndResponseCallback&, const std::string& url,
                           const std::string&, int32_t stream) override {
    calls.push_back("load " + url + " " + std::to_string(stream));
  }
  void SaveToFile(const std::string& url, const std::string&, bool save_as) override {
    calls.push_back("save " + url + (save_as ? " as" : ""));
  }
};

base::ValueList List(const char* json) {
  std::unique_ptr<base::ValueList> list = base::ValueList::TakeFromOwned(base::ReadJson(json));
  EXPECT_NE(list, nullptr) << json;
  return std::move(*list);
}

TEST(FrontEndCommandTableTest, ArgumentsMustMatchExactly) {
  struct Case {
    const char* method;
    const char* arguments;
    bool runs;
    const char* call;
  } cases[] = {
      {"zoomIn", "[]", true, "zoomIn"},
      {"zoomIn", "[1]", false, ""},  // one extra argument
      {"zoomin", "[]", false, ""},   // letter case counts
      {"noSuchMethod", "[]", false, ""},
      {"setIsDocked", "[true]", true, "docked"},
      {"setIsDocked", "[1]", false, ""},  // an integer is no bool
      {"indexTree", "[3, \"/srv\"]", true, "index 3 /srv"},
      {"indexTree", "[3.0, \"/srv\"]", false, ""},  // a double is no integer
      {"indexTree", "[\"/srv\", 3]", false, ""},
      {"save", "[\"u\", \"c\", true]", true, "save u as"},
      {"save", "[\"u\", \"c\"]", false, ""},
      // The sixteenth and seventeenth names reach the seventeenth and sixteenth operations.
      {"fetchNetworkContent", "[\"https://a.test/\", \"\", 7]", true, "load https://a.test/ 7"},
      {"stopIndexing", "[5]", true, "stop 5"},
      {"setInspectedPageBounds", "[{\"x\":1,\"y\":2,\"width\":30,\"height\":40}]", true,
       "bounds 1,2 30x40"},
      {"setInspectedPageBounds", "[{\"x\":1,\"y\":2,\"width\":30}]", false, ""},
      {"setInspectedPageBounds", "[{\"x\":1,\"y\":2,\"width\":30,\"height\":4.5}]", false, ""},
      {"setInspectedPageBounds", "[{\"x\":1,\"y\":2,\"width\":-3,\"height\":2147483647}]", true,
       "bounds 1,2 0x2147483645"},
  };
  for (const Case& c : cases) {
    RecordingDelegate delegate;
    std::unique_ptr<FrontEndCommandTable> table = FrontEndCommandTable::Create(&delegate);
    bool answered = false;
    const bool ran =
        table->Dispatch([&](const base::Value*) { answered = true; }, c.method, List(c.arguments));
    SCOPED_TRACE(std::string(c.method) + " " + c.arguments);
    EXPECT_EQ(ran, c.runs);
    if (c.runs) {
      ASSERT_EQ(delegate.calls.size(), 1u);
      EXPECT_EQ(delegate.calls[0], c.call);
    } else {
      EXPECT_TRUE(delegate.calls.empty());
      EXPECT_FALSE(answered);
    }
  }
}

TEST(FrontEndCommandTableTest, HasEveryMethodOnceAndPassesTheResponse) {
  RecordingDelegate delegate;
  std::unique_ptr<FrontEndCommandTable> table = FrontEndCommandTable::Create(&delegate);
  EXPECT_EQ(table->size(), 29u);
  int answers = 0;
  EXPECT_TRUE(table->Dispatch([&](const base::Value* v) { answers += v == nullptr; }, "setIsDocked",
                              List("[false]")));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"undocked"});
}

}  // namespace
}  // namespace app
