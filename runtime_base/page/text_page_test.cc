#include "runtime_base/page/text_page.h"

#include <gtest/gtest.h>

#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"

namespace runtime_base {
namespace {

class LoadRecorder final : public EngineFrameClient {
 public:
  void DidStopLoading() override { ++stops; }
  int stops = 0;
};

TEST(TextPageTest, PageCountsFollowThePageSize) {
  TextView* view = TextView::CreateText(nullptr);
  TextFrame* frame = view->CreateTextMainFrame(nullptr);
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\n";
  frame->SetText(text);
  struct Case {
    int32_t content_height;  // points
    int32_t pages;
  };
  const Case cases[] = {{720, 2}, {1200, 1}, {120, 10}, {5, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content_height);
    EnginePrintParameters parameters;
    parameters.content_area.height = c.content_height;
    EXPECT_EQ(frame->BeginPrinting(parameters, nullptr), c.pages);
    frame->EndPrinting();
  }
  frame->SetText("");
  EXPECT_EQ(frame->BeginPrinting(EnginePrintParameters{}, nullptr), 0);
  view->Close();
}

TEST(TextPageTest, DataAddressesLoadTheirTextLater) {
  base::RefPtr<base::ManualClockTaskRunner> runner =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle;
  handle.Install(runner);
  LoadRecorder client;
  TextView* view = TextView::CreateText(nullptr);
  TextFrame* frame = view->CreateTextMainFrame(&client);

  frame->SetSelection("a < b & c");
  EXPECT_EQ(frame->SelectionAsMarkup(), "<p>a &lt; b &amp; c</p>");
  frame->LoadAddress("data:text/html;charset=utf-8,%3Cp%3Ea%20%26lt%3B%20b%3C%2Fp%3E");
  EXPECT_TRUE(frame->IsLoading());
  EXPECT_EQ(client.stops, 0);
  runner->RunUntilIdle();
  EXPECT_FALSE(frame->IsLoading());
  EXPECT_EQ(client.stops, 1);
  EXPECT_EQ(frame->text(), "a < b");

  frame->LoadAddress("https://app.test/");  // not loaded here: an empty page
  runner->RunUntilIdle();
  EXPECT_EQ(frame->text(), "");
  EXPECT_EQ(client.stops, 2);

  // A frame closed while it loads hears nothing.
  frame->LoadAddress("data:,late");
  view->Close();
  runner->RunUntilIdle();
  EXPECT_EQ(client.stops, 2);
  handle.Remove();
}

}  // namespace
}  // namespace runtime_base
