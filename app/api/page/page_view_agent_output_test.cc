// The page view's service-agent and output members over real pages: attaching the inspection
// window to a registered service agent, sending the page to the PDF target with its completion,
// and the list of output targets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/page/page_host.h"
#include "app/api/page/page_output_driver.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page_message_filters.h"
#include "app/api/printing/print_request.h"
#include "app/api/window/test/page_process_script_fixture.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "runtime_base/page/debug_agents.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/process/process_types.h"
#include "win/printers.h"

namespace app {
namespace {

class PageViewAgentOutputTest : public PageProcessScriptTest {
 protected:
  PageViewAgentOutputTest() : PageProcessScriptTest("agent-output-test") {}

  void SetUp() override {
    PageProcessScriptTest::SetUp();
    ASSERT_TRUE(folder_.CreateUnique());
    session()->SetItemsFolder(folder_.path());
    Run("var heard = [];"
        "function hear(tag) { return (...args) => heard.push([tag, ...args]); }");
  }

  // What the completions heard so far, as JSON, emptied.
  std::string Heard() {
    RunUntil([&] { return Text("heard.length") != "0"; }, 200);
    RunPosted();
    return Text("JSON.stringify(heard.splice(0))");
  }

  std::string OutputFile(const std::string& name) {
    std::string bytes;
    if (!base::ReadWholeFile(folder_.path().AddAsciiComponent(name), &bytes)) return "";
    return bytes;
  }

  base::TemporaryDirectory folder_;
};

TEST_F(PageViewAgentOutputTest, EveryLivePageIsAnInspectableAgentOfThePageKind) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  const base::RefPtr<runtime_base::InspectableAgentEntry> entry = view->contents()->agent_entry();
  EXPECT_TRUE(entry->IsOfKind(runtime_base::kPageAgentKind));
  auto listed = [&entry] {
    for (const auto& agent : runtime_base::ListInspectableAgents()) {
      if (agent == entry) return true;
    }
    return false;
  };
  EXPECT_TRUE(listed());
  Text("view.destroy()");
  ForgetViews();
  RunPosted(4);
  EXPECT_FALSE(listed());
}

TEST_F(PageViewAgentOutputTest, TheServiceAgentMemberAttachesToTheFirstEntryOfItsKind) {
  struct Case {
    const char* what;
    const char* options;
    bool with_agents;
    bool opens;
  };
  const Case kCases[] = {
      {"no entry of the service kind", "{}", false, false},
      {"entries of the service kind", "{}", true, true},
      {"inspection disabled", "{canDebug: false}", true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PageViewObject* view = MakeView("view", c.options);
    ASSERT_NE(view, nullptr);
    // A page entry comes first, then two service entries: the first of them is the one.
    auto page =
        base::MakeRefCounted<runtime_base::InspectableAgentEntry>(runtime_base::kPageAgentKind);
    auto first =
        base::MakeRefCounted<runtime_base::InspectableAgentEntry>(runtime_base::kServiceAgentKind);
    auto second =
        base::MakeRefCounted<runtime_base::InspectableAgentEntry>(runtime_base::kServiceAgentKind);
    std::vector<std::unique_ptr<runtime_base::InspectableAgentRegistration>> registrations;
    if (c.with_agents) {
      for (const auto& entry : {page, first, second}) {
        registrations.push_back(
            std::make_unique<runtime_base::InspectableAgentRegistration>(entry));
      }
    }
    EXPECT_EQ(Text("String(view.attachToServiceAgent())"), "undefined");
    PageContentsHolder* holder = view->host()->holder();
    EXPECT_EQ(holder->inspection_open(), c.opens);
    EXPECT_EQ(holder->attached_agent(), c.opens ? first : nullptr);
    // A view outside any window opens its window undocked, as opening without options does.
    if (c.opens) {
      EXPECT_EQ(holder->inspection_mode(), PageViewObject::kInspectionUndockedMode);
    }
    Text("view.destroy()");
    ForgetViews();
    RunPosted(2);
  }
}

TEST_F(PageViewAgentOutputTest, AnOutputWritesABlankPagePdfAndTellsItsCompletion) {
  ASSERT_NE(MakeView("view"), nullptr);
  EXPECT_EQ(Text("String(view.print({direct: true, withBackgrounds: true}, hear('a')))"),
            "undefined");
  EXPECT_EQ(Heard(), R"([["a",true]])");
  const std::string pdf = OutputFile("page.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_NE(pdf.find("/Type /Pages /Kids [3 0 R] /Count 1 >>"), std::string::npos);

  // The completion is kept for later outputs until another replaces it; a second output of the
  // same page gets a name of its own.
  Text("view.print()");
  EXPECT_EQ(Heard(), R"([["a",true]])");
  EXPECT_FALSE(OutputFile("page (1).pdf").empty());
  Text("view.print({targetName: 'Headless Printer'}, hear('b'))");
  EXPECT_EQ(Heard(), R"([["b",true]])");
  EXPECT_FALSE(OutputFile("page (2).pdf").empty());

  // A target that does not exist fails the output, with the reason.
  Text("view.print({targetName: 'Elsewhere'})");
  EXPECT_EQ(Heard(),
            std::string(R"([["b",false,")") + PageOutputDriver::kNoSuchTargetMessage + R"("]])");
  EXPECT_TRUE(OutputFile("page (3).pdf").empty());
}

TEST_F(PageViewAgentOutputTest, ArgumentsThatDoNotConvertThrowAndOutputNothing) {
  ASSERT_NE(MakeView("view"), nullptr);
  struct Case {
    const char* call;
    const char* error;
  };
  const Case kCases[] = {
      {"view.print({}, 5)", "threw TypeError: Argument 1 has the wrong type: 5"},
      {"view.print({}, {})", "threw TypeError: Argument 1 has the wrong type: #<Object>"},
      {"view.print(5)", "threw TypeError: Argument 0 has the wrong type: 5"},
      {"view.print(() => {})", "threw TypeError: Argument 0 has the wrong type: () => {}"},
  };
  Text("view.print({}, hear('kept'))");
  EXPECT_EQ(Heard(), R"([["kept",true]])");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Text(c.call), c.error);
  }
  // Nothing was written, and the completion is still the one given before.
  RunPosted(4);
  EXPECT_EQ(Text("heard.length"), "0");
  EXPECT_TRUE(OutputFile("page (1).pdf").empty());
  Text("view.print()");
  EXPECT_EQ(Heard(), R"([["kept",true]])");
}

TEST_F(PageViewAgentOutputTest, AFailedWriteIsReportedWithItsReason) {
  ASSERT_NE(MakeView("view"), nullptr);
  const base::FilePath missing = folder_.path().AddAsciiComponent("gone");
  session()->SetItemsFolder(missing);
  Text("view.print({direct: true}, hear('failed'))");
  EXPECT_EQ(Heard(), R"([["failed",false,"The output could not be written to )" +
                         missing.AddAsciiComponent("page.pdf").ToUtf8Text() + R"(."]])");
  EXPECT_FALSE(base::IsExistingPath(missing));
}

TEST_F(PageViewAgentOutputTest, TheTargetListGivesEachTargetsRecord) {
  ASSERT_NE(MakeView("view"), nullptr);
  EXPECT_EQ(Text("JSON.stringify(view.listOutputs())"),
            R"([{"name":"Headless Printer","displayText":"Headless Printer","status":0,)"
            R"("isPrimary":true,"details":{"format":"pdf","pageSize":"595x842"}}])");
  EXPECT_EQ(Text("view.listOutputs() !== view.listOutputs()"), "true");
}

// The page process's printing messages, as the page's contents hands them to the page host, reach
// the print manager of the page's output driver: a page count is taken, a payload that does not
// read is flagged and not acted on, and a printing message the manager does not read goes on to
// the application as before.
TEST_F(PageViewAgentOutputTest, PrintingMessagesOfThePageReachItsPrintManager) {
  using runtime_base::HostMessage;
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  runtime_base::HostedPageContents* contents = view->contents();
  const int32_t main = contents->routing_id();
  PageOutputDriver* driver = PageOutputDriver::Find(contents);
  ASSERT_NE(driver, nullptr);
  const auto deliver = [&](const HostMessage& message) {
    return view->host()->OnPageMessage(contents, message);
  };

  EXPECT_TRUE(deliver(PageCountMessage(main, /*cookie=*/0, 5)));
  EXPECT_EQ(driver->print_manager()->page_count(), 5);
  EXPECT_EQ(driver->print_manager()->run(), nullptr) << "cookie 0 makes no run";

  HostMessage unreadable(main, PageCountMessage::kType);
  unreadable.WriteInt32(9);
  EXPECT_TRUE(deliver(unreadable));
  EXPECT_TRUE(unreadable.dispatch_error());
  EXPECT_EQ(driver->print_manager()->page_count(), 5);

  EXPECT_TRUE(deliver(SettingsInForceMessage(main, 77)));
  EXPECT_EQ(driver->print_manager()->document_cookie(), 77);

  // Main to page only: not the manager's to read.
  EXPECT_FALSE(driver->OnPrintingMessage(PrintJobFinishedMessage(main, true)));
  // Another class: not a printing message at all.
  EXPECT_FALSE(driver->OnPrintingMessage(HostMessage(main, NameLookupMessage::kType)));
}

// Page processes with the main side's message filters, whose settings queries share the print
// job tracker's queue, as the application's main-process client attaches them.
class FilteredPlainPages final : public runtime_base::MainProcessClientInterface {
 public:
  explicit FilteredPlainPages(base::RefPtr<PendingPrintRequestQueue> queue)
      : queue_(std::move(queue)) {}
  std::unique_ptr<runtime_base::MainProcessHost> CreateApplicationHost(
      const runtime_base::ApplicationMainParams&) override {
    return nullptr;
  }
  void AppendChildSwitches(base::CommandLine* line, int32_t) override {
    line->AddBareSwitch(kPlainPageSwitch);
  }
  void PrepareChildProcess(runtime_base::ChildProcessHost* child) override {
    if (child->process_type() == runtime_base::kPageProcessType)
      AttachPageMessageFilters(child, queue_);
  }

 private:
  base::RefPtr<PendingPrintRequestQueue> queue_;
};

class PageViewPrintingTest : public PageViewAgentOutputTest {
 protected:
  void SetUp() override {
    PageViewAgentOutputTest::SetUp();
    win::ClearPrintJobsForTesting();
    runtime_base::SetMainProcessClient(&pages_);
  }
  void TearDown() override {
    PageViewAgentOutputTest::TearDown();
    win::ClearPrintJobsForTesting();
  }

  PrintJobTracker tracker_;
  FilteredPlainPages pages_{tracker_.GetQueue()};
};

// A print request of the page's print manager reaches the frame's printer in the page process,
// which counts the pages with the main side's settings and prints them back; the printed pages
// end as a finished job of the headless desktop's default printer, titled after the page.
TEST_F(PageViewPrintingTest, APrintRequestIsAnsweredByThePageProcess) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  runtime_base::HostedPageContents* contents = view->contents();
  PageOutputDriver* driver = PageOutputDriver::Find(contents);
  ASSERT_NE(driver, nullptr);
  Text("view.navigate('data:text/html,<title>printed</title>one line')");
  ASSERT_TRUE(WaitFor([&] { return contents->title() == u"printed" && !contents->is_loading(); }));
  PagePrintManager* manager = driver->print_manager();
  bool done = false;
  bool succeeded = false;
  manager->set_completion(base::BindOnce(
      [](bool* done, bool* succeeded, bool success) {
        *done = true;
        *succeeded = success;
      },
      &done, &succeeded));
  ASSERT_TRUE(manager->RequestPrint(contents->routing_id(), /*silent=*/true, false, u""));
  ASSERT_TRUE(WaitFor([&] { return manager->page_count() > 0; }));
  EXPECT_NE(manager->document_cookie(), 0);
  ASSERT_TRUE(WaitFor([&] { return done; }));
  EXPECT_TRUE(succeeded);
  ASSERT_TRUE(WaitFor([] {
    const std::vector<win::PrintJob> jobs = win::GetPrintJobs();
    return !jobs.empty() && jobs.back().state != win::PrintJobState::kPrinting;
  }));
  const std::vector<win::PrintJob> jobs = win::GetPrintJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, win::PrintJobState::kFinished);
  EXPECT_EQ(jobs[0].printer, win::kHeadlessPrinterName);
  EXPECT_EQ(jobs[0].document_name, u"printed");
  ASSERT_EQ(jobs[0].pages.size(), static_cast<size_t>(manager->page_count()));
  EXPECT_GT(jobs[0].pages[0].width, 0);
}

}  // namespace
}  // namespace app
