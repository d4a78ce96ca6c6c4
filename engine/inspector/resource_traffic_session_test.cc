// The traffic domain in a running page's session: the page's own fetches are reported in order,
// their bodies read back, and a blocked pattern makes the page's load fail.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

class ResourceTrafficSessionTest : public EnginePageTest {
 protected:
  // The method of each notification with the request's URL, the response's status or the
  // blocked reason; `id` takes the request id of ok.css.
  std::vector<std::string> Notices(const std::vector<std::string>& sent, std::string* id) {
    std::vector<std::string> notices;
    for (const std::string& text : sent) {
      std::unique_ptr<ProtocolValue> message = ParseJsonValueFromText(text);
      ProtocolObject* object = message->AsObject();
      RefString method;
      if (object == nullptr || !object->GetString("method", &method)) continue;
      ProtocolObject* params = object->GetObject("params");
      std::string line = RefStringToUtf8(method);
      RefString text_value;
      if (ProtocolObject* request = params->GetObject("request")) {
        if (request->GetString("url", &text_value)) line += " " + RefStringToUtf8(text_value);
        if (id != nullptr && RefStringToUtf8(text_value).find("ok.css") != std::string::npos) {
          (void)params->GetString("requestId", &text_value);
          *id = RefStringToUtf8(text_value);
        }
      }
      if (ProtocolObject* response = params->GetObject("response")) {
        double status = 0;
        if (response->GetDouble("status", &status)) line += " " + std::to_string(int(status));
        if (response->GetString("statusText", &text_value))
          line += " " + RefStringToUtf8(text_value);
        if (response->GetString("mimeType", &text_value)) line += " " + RefStringToUtf8(text_value);
        if (ProtocolObject* headers = response->GetObject("headers")) {
          if (headers->GetString("X-Served-By", &text_value))
            line += " by " + RefStringToUtf8(text_value);
        }
      }
      if (params->GetString("blockedReason", &text_value))
        line += " " + RefStringToUtf8(text_value);
      notices.push_back(line);
    }
    return notices;
  }
};

TEST_F(ResourceTrafficSessionTest, ReportsThePagesFetchesAndBlocksPatterns) {
  Commit("<title>t</title>");
  resources_["https://a.example/ok.css"] = "p { color: red }";
  resources_["https://a.example/blocked.css"] = "p { color: blue }";
  // The client's response facts are what the tool reports: a style sheet served under a type
  // its name would not suggest, and a missing one, which the client answers as a failed load.
  main_.response_facts["https://a.example/ok.css"] = {
      200, "Fine", "text/css", "utf-8", {{"Content-Type", "text/css"}, {"X-Served-By", "one"}}};
  main_.response_facts["https://a.example/gone.css"] = {404, "Not Found", "text/html", "", {}};
  // A load the client tells nothing of (a file) is a plain success of the type its name suggests.
  resources_["https://a.example/plain.css"] = "i {}";
  std::vector<std::string> sent;
  auto session = PageInspectionSession::Open(MainInProcessFrame(),
                                             [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"ResourceTraffic.enable"})");
  session->DispatchMessage(
      R"({"id":2,"method":"ResourceTraffic.setBlockedPatterns","params":{"patterns":["blocked"]}})");
  ASSERT_EQ(sent, (std::vector<std::string>{R"({"id":1,"result":{}})", R"({"id":2,"result":{}})"}));
  RunInFrame(MainInProcessFrame(),
             "for (const name of ['ok', 'blocked', 'gone', 'plain']) {"
             "  const link = document.createElement('link');"
             "  link.rel = 'stylesheet'; link.href = name + '.css';"
             "  link.onerror = () => { document.title += ' ' + name + ' failed'; };"
             "  document.head.appendChild(link);"
             "}");
  runner_->RunUntilIdle();
  std::string id;
  EXPECT_EQ(Notices(sent, &id), (std::vector<std::string>{
                                    "ResourceTraffic.requestStarting https://a.example/ok.css",
                                    "ResourceTraffic.responseArrived 200 Fine text/css by one",
                                    "ResourceTraffic.dataArrived",
                                    "ResourceTraffic.loadFinished",
                                    "ResourceTraffic.requestStarting https://a.example/blocked.css",
                                    "ResourceTraffic.loadFailed inspector",
                                    "ResourceTraffic.requestStarting https://a.example/gone.css",
                                    "ResourceTraffic.responseArrived 404 Not Found text/html",
                                    "ResourceTraffic.loadFinished",
                                    "ResourceTraffic.requestStarting https://a.example/plain.css",
                                    "ResourceTraffic.responseArrived 200 OK text/css",
                                    "ResourceTraffic.dataArrived",
                                    "ResourceTraffic.loadFinished",
                                }));
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "document.title"), "t blocked failed gone failed");
  ASSERT_FALSE(id.empty());
  sent.clear();
  session->DispatchMessage(
      R"({"id":3,"method":"ResourceTraffic.getStoredBody","params":{"requestId":")" + id +
      R"("}})");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], R"({"id":3,"result":{"body":"p { color: red }","base64Encoded":false}})");

  // Disabled, the page's fetches go unreported.
  session->DispatchMessage(R"({"id":4,"method":"ResourceTraffic.disable"})");
  resources_["https://a.example/late.css"] = "b {}";
  RunInFrame(MainInProcessFrame(),
             "const late = document.createElement('link'); late.rel = 'stylesheet';"
             "late.href = 'late.css'; document.head.appendChild(late);");
  runner_->RunUntilIdle();
  EXPECT_EQ(sent.size(), 2u);
}

}  // namespace
}  // namespace engine
