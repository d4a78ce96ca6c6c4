#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <v8-function.h>

#include "app/api/page/page_request_attachment.h"
#include "app/api/page/page_view_object.h"
#include "app/messages/host_message_kinds.h"
#include "app/messages/page_side_message_helpers.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/thread_with_loop.h"
#include "runtime_base/page/recorded_page_commands.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

class PageViewCommandsTest : public ScriptEngineTest {
 protected:
  runtime_base::TextQueryOptions OptionsOf(const std::string& source) {
    v8::Local<v8::Value> value = Run("(" + source + ")");
    runtime_base::TextQueryOptions options;
    EXPECT_TRUE(
        ReadTextQueryOptions(ScriptDictionary(isolate(), value.As<v8::Object>()), &options));
    return options;
  }
  base::RefPtr<ScriptFunctionHolder> Function(const std::string& source) {
    v8::Local<v8::Value> value = Run("(" + source + ")");
    return ScriptFunctionHolder::Create(isolate(), value.As<v8::Function>());
  }
};

TEST_F(PageViewCommandsTest, SearchOptionsStartFromTheDefaultsAndTakeOnlyBooleans) {
  struct Case {
    const char* source;
    runtime_base::TextQueryOptions options;
  };
  const Case kCases[] = {
      {"{}", {true, false, false, false, false}},
      {"{onwards: false, exactCase: true}", {false, true, false, false, false}},
      {"{repeated: true, wordHeads: true, capitalsInsideStartWords: true}",
       {true, false, true, true, true}},
      {"{onwards: 0, exactCase: 'yes', repeated: null}", {true, false, false, false, false}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(OptionsOf(c.source), c.options);
  }
  runtime_base::TextQueryOptions untouched;
  untouched.onwards = false;
  EXPECT_FALSE(ReadTextQueryOptions(ScriptDictionary(), &untouched));
  EXPECT_FALSE(untouched.onwards);

  // A search without options reaches the page with the defaults: only the first one set.
  runtime_base::RecordedPageCommands commands;
  commands.StartTextQuery(2, u"a", runtime_base::TextQueryOptions());
  commands.StartTextQuery(3, u"b", OptionsOf("{exactCase: true, onwards: false}"));
  commands.StopTextQuery(runtime_base::TextQueryEnd::kActivateSelection);
  EXPECT_EQ(commands.log(), (std::vector<std::string>{"search 2 a onwards", "search 3 b exactCase",
                                                      "stopSearch 2"}));
}

TEST_F(PageViewCommandsTest, TheLaterOfTwoRequestsWithOneNumberKeepsItsCallback) {
  PageRequestAttachment requests;
  base::RefPtr<ScriptFunctionHolder> first = Function("() => 1");
  base::RefPtr<ScriptFunctionHolder> second = Function("() => 2");
  base::RefPtr<ScriptFunctionHolder> other = Function("() => 3");
  requests.Store(7, first);
  requests.Store(8, other);
  requests.Store(7, second);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests.Take(7).get(), second.get());
  EXPECT_EQ(requests.Take(7), nullptr) << "an answer runs its callback once";
  EXPECT_EQ(requests.Take(9), nullptr);
  EXPECT_EQ(requests.Take(8).get(), other.get());
  EXPECT_EQ(requests.size(), 0u);
}

TEST_F(PageViewCommandsTest, ThePagesAnswerRunsTheCallbackOfItsNumberOnce) {
  const char kRecord[] =
      "(error, data) => globalThis.answers.push(error ? String(error) : "
      "Array.from(data instanceof ArrayBuffer ? new Uint8Array(data) : data).join(','))";
  Run("globalThis.answers = []");
  PageRequestAttachment requests;
  requests.Store(4, Function(kRecord));
  requests.Store(5, Function(kRecord));
  requests.Store(6, Function(kRecord));

  runtime_base::SharedMemoryRegion region = runtime_base::SharedMemoryRegion::Create(8);
  ASSERT_TRUE(region.is_valid());
  void* bytes = region.Map(/*writable=*/true);
  ASSERT_NE(bytes, nullptr);
  static_cast<uint8_t*>(bytes)[0] = 7;
  static_cast<uint8_t*>(bytes)[1] = 9;
  runtime_base::SharedMemoryRegion::Unmap(bytes, region.size());
  PrintedDocumentRecord document;
  document.region = std::move(region);
  document.data_size = 2;
  document.expected_page_count = 1;
  document.request_number = 4;
  EXPECT_TRUE(requests.Answer(isolate(), DocumentReadyMessage(1, document)));
  // A second answer for the same number finds no callback.
  EXPECT_TRUE(requests.Answer(isolate(), DocumentReadyMessage(1, document)));
  // A size past the region's end is a failure, not a read beyond it.
  document.data_size = 9;
  document.request_number = 6;
  EXPECT_TRUE(requests.Answer(isolate(), DocumentReadyMessage(1, document)));
  EXPECT_TRUE(requests.Answer(isolate(), *MakeDocumentFailedMessage(1, 0, 5)));
  EXPECT_FALSE(requests.Answer(isolate(), ChannelDeliverMessage(1, false, u"x", {})));
  EXPECT_EQ(requests.size(), 0u);

  v8::Local<v8::Value> answers = Run("JSON.stringify(answers)");
  EXPECT_EQ(*v8::String::Utf8Value(isolate(), answers),
            std::string(R"(["7,9","Error: The page could not answer the request.",)") +
                R"("Error: The page could not answer the request."])");
}

TEST_F(PageViewCommandsTest, ADocumentOfNoPagesAndAnUnreadableAnswerStillEndTheirRequest) {
  Run("globalThis.answers = []");
  PageRequestAttachment requests;
  requests.Store(1, Function("(error, data) => answers.push(String(error) + ' ' + data)"));
  requests.Store(2, Function("(error, data) => answers.push(String(error) + ' ' + data)"));
  PrintedDocumentRecord document;
  document.region = runtime_base::SharedMemoryRegion::Create(8);
  document.data_size = 4;
  document.expected_page_count = 0;
  document.request_number = 1;
  // Nothing to copy: the error now, rather than a callback left waiting for ever.
  EXPECT_TRUE(requests.Answer(isolate(), DocumentReadyMessage(1, document)));
  EXPECT_EQ(requests.size(), 1u);
  // A failure for cookie 0 stops no worker but still answers; a second one calls nothing.
  EXPECT_TRUE(requests.Answer(isolate(), *MakeDocumentFailedMessage(1, 0, 2)));
  EXPECT_TRUE(requests.Answer(isolate(), *MakeDocumentFailedMessage(1, 0, 2)));
  EXPECT_EQ(requests.size(), 0u);
  // A payload that does not read is a dispatch error and answers nobody.
  requests.Store(3, Function("() => answers.push('wrong')"));
  runtime_base::HostMessage broken(1, DocumentFailedMessage::kType);
  EXPECT_TRUE(requests.Answer(isolate(), broken));
  EXPECT_TRUE(broken.dispatch_error());
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(*v8::String::Utf8Value(isolate(), Run("JSON.stringify(answers)")),
            std::string(R"(["Error: The page could not answer the request. null",)") +
                R"("Error: The page could not answer the request. null"])");
}

TEST(RecordedPageCommandsTest, FlagsKeepTheirValuesAndEveryRequestIsLoggedInOrder) {
  runtime_base::RecordedPageCommands commands;
  EXPECT_FALSE(commands.GetFlagE());
  EXPECT_FALSE(commands.focused());
  commands.SetFlagD(true);
  commands.RunEditCommand(runtime_base::PageEditCommand::kPasteWithoutFormat);
  commands.TextCommandA(u"typed");
  commands.TextCommandB(u"word");
  commands.CommandF();
  commands.SetFlagG(true);
  commands.FrameCommand(1, 4294967295u);
  EXPECT_TRUE(commands.GetFlagE());
  EXPECT_TRUE(commands.focused());
  EXPECT_TRUE(commands.inactive());
  EXPECT_EQ(commands.log(), (std::vector<std::string>{"mute", "pasteWithoutFormat", "putText typed",
                                                      "replaceCurrentWord word", "focus",
                                                      "inactive", "frameCommand 1 4294967295"}));
}

TEST_F(PageViewCommandsTest, TheDocumentIsCopiedOnTheIoThreadAndAGoneAttachmentHearsNothing) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  base::ThreadWithLoop io;
  runtime_base::RegisterHostThread(runtime_base::kHostThreadIo, io.runner());
  Run("globalThis.answers = []");
  auto answers = [&] {
    return std::string(*v8::String::Utf8Value(isolate(), Run("JSON.stringify(answers)")));
  };
  const char kRecord[] = "(error, data) => answers.push(error ? String(error) : data.length)";
  auto requests = std::make_unique<PageRequestAttachment>();
  requests->Store(1, Function(kRecord));
  requests->Store(2, Function(kRecord));
  PrintedDocumentRecord document;
  document.region = runtime_base::SharedMemoryRegion::Create(8);
  document.data_size = 3;
  document.expected_page_count = 1;
  document.request_number = 1;
  // The I/O thread runs its tasks in order: the copy (which posts its reply here) first, then
  // the quit, which therefore comes after the reply.
  auto settle = [&] {
    base::LoopRun run;
    io.runner()->PostTask(KILN_FROM_HERE,
                          base::BindOnce(
                              [](base::RefPtr<base::TaskRunner> main, base::Callback<void()> quit) {
                                main->PostTask(KILN_FROM_HERE, std::move(quit));
                              },
                              base::GetCurrentTaskRunner(), run.QuitCallback()));
    run.Run();
  };
  EXPECT_TRUE(requests->Answer(isolate(), DocumentReadyMessage(1, document)));
  EXPECT_EQ(answers(), "[]");
  settle();
  EXPECT_EQ(answers(), "[3]");

  document.region = runtime_base::SharedMemoryRegion::Create(8);
  document.request_number = 2;
  EXPECT_TRUE(requests->Answer(isolate(), DocumentReadyMessage(1, document)));
  requests.reset();
  settle();
  EXPECT_EQ(answers(), "[3]");
  runtime_base::RegisterHostThread(runtime_base::kHostThreadIo, nullptr);
  io.Stop();
}

}  // namespace
}  // namespace app
