// The object counters domain in a running page's session: the counts are the process's live
// documents, nodes and script listeners, in that order, and follow what the page makes; the
// timeline's counters event carries the same counts under the same keys.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/trace_event_args.h"
#include "runtime_base/trace/instance_counters.h"

namespace engine {
namespace {

class InstanceCountSessionTest : public EnginePageTest {
 protected:
  void Open() {
    session_ = PageInspectionSession::Open(MainInProcessFrame(),
                                           [this](std::string text) { sent_.push_back(text); });
  }
  std::string ReadCounters() {
    sent_.clear();
    session_->DispatchMessage(R"({"id":1,"method":"ObjectCounters.readCounters"})");
    return sent_.size() == 1 ? sent_[0] : std::string();
  }
  static std::string Reply(int32_t documents, int32_t nodes, int32_t listeners) {
    return R"({"id":1,"result":{"documents":)" + std::to_string(documents) + R"(,"nodes":)" +
           std::to_string(nodes) + R"(,"scriptListeners":)" + std::to_string(listeners) + "}}";
  }
  static int32_t Count(int32_t kind) { return runtime_base::ReadInstanceCounter(kind); }
  void TearDown() override {
    session_.reset();
    EnginePageTest::TearDown();
  }

  std::vector<std::string> sent_;
  std::unique_ptr<PageInspectionSession> session_;
};

TEST_F(InstanceCountSessionTest, TheCountsFollowTheDocumentsNodesAndListenersThePageMakes) {
  Commit("<p>one</p><p>two</p>");
  Open();
  const int32_t documents = Count(runtime_base::kDocumentInstances);
  const int32_t nodes = Count(runtime_base::kNodeInstances);
  const int32_t listeners = Count(runtime_base::kScriptListenerInstances);
  EXPECT_GE(documents, 1);
  EXPECT_GE(nodes, 8);  // the page's document, html, head, body, two paragraphs and their texts
  const std::string before = ReadCounters();
  EXPECT_EQ(before, Reply(documents, nodes, listeners));
  EXPECT_EQ(ReadCounters(), before);  // nothing changed in between

  // A document of the page's own, its nodes counted by the page, and two listeners.
  const std::string made = RunInFrame(MainInProcessFrame(),
                                      "var kept = document.implementation.createHTMLDocument('t');"
                                      "kept.body.appendChild(kept.createElement('p'));"
                                      "kept.body.appendChild(kept.createTextNode('text'));"
                                      "function count(node) {"
                                      "  let n = 1;"
                                      "  for (const child of node.childNodes) n += count(child);"
                                      "  return n;"
                                      "}"
                                      "document.addEventListener('click', () => {});"
                                      "kept.addEventListener('click', () => {});"
                                      "String(count(kept))");
  const int32_t made_nodes = std::stoi(made);
  EXPECT_GE(made_nodes, 7);
  EXPECT_EQ(ReadCounters(), Reply(documents + 1, nodes + made_nodes, listeners + 2));

  // The timeline's counters event says the same under the same keys.
  std::string json;
  BuildCountersTraceArgs()->AppendAsJson(&json);
  const std::string reply = ReadCounters();
  for (const LiveInstanceCountKey& count : kLiveInstanceCountKeys) {
    const std::string member =
        '"' + std::string(count.key) + "\":" + std::to_string(Count(count.kind));
    for (const std::string& text : {json, reply}) {
      const size_t at = text.find(member);
      ASSERT_NE(at, std::string::npos) << text << " lacks " << member;
      EXPECT_TRUE(text[at + member.size()] == ',' || text[at + member.size()] == '}') << text;
    }
  }
}

}  // namespace
}  // namespace engine
