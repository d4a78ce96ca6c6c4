// The page view's service-agent and output members over real pages: attaching the inspection
// window to a registered service agent, printing the page on the headless desktop's printers with
// its completion, and the list of output targets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/page/page_host.h"
#include "app/api/page/page_output_driver.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/api/page_message_filters.h"
#include "app/api/page_process_client.h"
#include "app/api/printing/print_request.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/files/temporary_directory.h"
#include "runtime_base/ipc/message_filter.h"
#include "runtime_base/page/debug_agents.h"
#include "runtime_base/process/child_process_host.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/threads/host_threads.h"
#include "win/dialogs/dialog_responder.h"
#include "win/services/printers.h"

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
        "function hear(tag) {"
        "  return (...args) => heard.push([tag, ...args.map((a) => a instanceof Error ? "
        "String(a) : a)]);"
        "}");
  }

  // What the completions heard so far, as JSON, emptied; waits for at least `count` answers.
  std::string Heard(int count = 1) {
    WaitFor([&] { return Text("heard.length") == std::to_string(count); });
    RunPosted();
    return Text("JSON.stringify(heard.splice(0))");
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

  HostMessage unreadable_cancel(main, PrintCancelledMessage::kType);
  EXPECT_TRUE(deliver(unreadable_cancel));
  EXPECT_TRUE(unreadable_cancel.dispatch_error());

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
    if (!background_.empty()) line->AddSwitchAscii(kBackgroundColorSwitch, background_);
  }
  // The background colour of the pages started afterwards (empty: the default).
  void set_background(std::string colour) { background_ = std::move(colour); }
  void PrepareChildProcess(runtime_base::ChildProcessHost* child) override {
    if (child->process_type() != runtime_base::kPageProcessType) return;
    AttachPageMessageFilters(child, queue_);
    if (first_page_) child->AddMessageFilter(base::MakeRefCounted<FirstPageThenKill>(child, this));
  }
  // Pages started afterwards hand their first printed page to `deliver` and are then killed
  // before any later page is seen.
  void KillAfterFirstPage(base::Callback<void(const runtime_base::HostMessage&)> deliver) {
    first_page_ = std::move(deliver);
  }

 private:
  // On the main thread, where the page's other messages are handled too.
  class FirstPageThenKill final : public runtime_base::MessageFilter {
   public:
    FirstPageThenKill(runtime_base::ChildProcessHost* child, FilteredPlainPages* owner)
        : child_(child->GetWeakLink()), owner_(owner) {}
    bool HandlesType(uint32_t type) const override { return type == PrintedPageMessage::kType; }
    int32_t ChooseThread(const runtime_base::HostMessage&) const override {
      return runtime_base::kHostThreadMain;
    }
    int32_t OnMessageReceived(const runtime_base::HostMessage& message,
                              runtime_base::HostMessageSender*) override {
      if (killed_) return 0;
      killed_ = true;
      owner_->first_page_.Run(message);
      if (runtime_base::ChildProcessHost* child = child_.get()) child->Terminate();
      return 0;
    }

   private:
    base::WeakLink<runtime_base::ChildProcessHost> child_;
    FilteredPlainPages* const owner_;
    bool killed_ = false;
  };

  base::RefPtr<PendingPrintRequestQueue> queue_;
  std::string background_;
  base::Callback<void(const runtime_base::HostMessage&)> first_page_;
};

class PageViewPrintingTest : public PageViewAgentOutputTest {
 protected:
  void SetUp() override {
    PageViewAgentOutputTest::SetUp();
    saved_printers_ = win::GetPrinters();
    win::ClearPrintJobsForTesting();
    win::DialogResponder::Get().Reset();
    runtime_base::SetMainProcessClient(&pages_);
  }
  void TearDown() override {
    PageViewAgentOutputTest::TearDown();
    win::ClearPrintJobsForTesting();
    win::DialogResponder::Get().Reset();
    ASSERT_TRUE(win::SetPrinters(saved_printers_));
  }

  // A view showing a titled page of text, loaded.
  PageViewObject* LoadedView(const std::string& options = "{}") {
    PageViewObject* view = MakeView("view", options);
    if (view == nullptr) return nullptr;
    Text("view.navigate('data:text/html,<title>printed</title>one line')");
    runtime_base::HostedPageContents* contents = view->contents();
    if (!WaitFor([&] { return contents->title() == u"printed" && !contents->is_loading(); })) {
      return nullptr;
    }
    return view;
  }

  // The jobs once there is one and none is printing any more (the printing thread may not have
  // opened the job yet when the script hears its end).
  std::vector<win::PrintJob> EndedJobs() {
    WaitFor([] {
      const std::vector<win::PrintJob> jobs = win::GetPrintJobs();
      for (const win::PrintJob& job : jobs) {
        if (job.state == win::PrintJobState::kPrinting) return false;
      }
      return !jobs.empty();
    });
    return win::GetPrintJobs();
  }

  std::vector<win::PrinterDescription> saved_printers_;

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

// A direct output prints the page on the target's printer without asking anyone and tells the
// kept completion (true); a target no printer has fails at once and prints nothing.
TEST_F(PageViewPrintingTest, ADirectOutputPrintsOnTheTargetsPrinter) {
  ASSERT_TRUE(win::SetPrinters(
      {{u"Office", true, 72, 595, 842, true}, {u"Draft", false, 36, 612, 792, false}}));
  ASSERT_NE(LoadedView(), nullptr);
  Text("view.print({direct: true}, hear('a'))");
  EXPECT_EQ(Heard(), R"([["a",true]])");
  Text("view.print({direct: true, targetName: 'Draft'})");
  EXPECT_EQ(Heard(), R"([["a",true]])");
  Text("view.print({direct: true, targetName: 'Elsewhere'}, hear('b'))");
  EXPECT_EQ(Heard(), R"([["b",false,"Error: No output target has that name."]])");

  const std::vector<win::PrintJob> jobs = EndedJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].printer, u"Office");
  EXPECT_EQ(jobs[0].document_name, u"printed");
  EXPECT_EQ(jobs[0].state, win::PrintJobState::kFinished);
  ASSERT_EQ(jobs[0].pages.size(), 1u);
  EXPECT_EQ(jobs[0].pages[0].width, 595);
  EXPECT_EQ(jobs[1].printer, u"Draft");
  ASSERT_EQ(jobs[1].pages.size(), 1u);
  EXPECT_EQ(jobs[1].pages[0].width, 306);  // 612 points at 36 dots per inch
  EXPECT_TRUE(win::DialogResponder::Get().Asked().empty());
}

// Without `direct` the user is asked in the print dialog: an answer prints on the printer it
// names, a cancel ends the output with false and prints nothing.
TEST_F(PageViewPrintingTest, AnOutputThatAsksTheUserEndsWithTheDialog) {
  ASSERT_TRUE(win::SetPrinters(
      {{u"Office", true, 72, 595, 842, true}, {u"Draft", false, 36, 612, 792, false}}));
  ASSERT_NE(LoadedView(), nullptr);
  win::DialogAnswer chosen;
  chosen.kind = win::DialogKind::kPrint;
  chosen.paths = {u"Draft"};
  win::DialogResponder::Get().AddAnswer(chosen);
  Text("view.print({}, hear('asked'))");
  EXPECT_EQ(Heard(), R"([["asked",true]])");
  win::DialogAnswer cancel;
  cancel.kind = win::DialogKind::kPrint;
  cancel.cancelled = true;
  win::DialogResponder::Get().AddAnswer(cancel);
  Text("view.print({}, hear('cancelled'))");
  EXPECT_EQ(Heard(), R"([["cancelled",false,"Error: The print was cancelled."]])");

  const std::vector<win::PrintJob> jobs = EndedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].printer, u"Draft");
  EXPECT_EQ(jobs[0].state, win::PrintJobState::kFinished);
  EXPECT_EQ(win::DialogResponder::Get().Asked().size(), 2u);
  // The page prints again after the cancel.
  Text("view.print({direct: true}, hear('again'))");
  EXPECT_EQ(Heard(), R"([["again",true]])");
}

// Backgrounds are drawn only when asked for: the page's background colour fills the printed
// content area, which stays white otherwise; the settings the printer records say which, for a
// direct print as for one the user was asked about.
TEST_F(PageViewPrintingTest, BackgroundsArePrintedOnlyWhenAskedFor) {
  pages_.set_background("#ff0000");
  ASSERT_NE(LoadedView(), nullptr);
  Text("view.print({direct: true, withBackgrounds: true}, hear('with'))");
  EXPECT_EQ(Heard(), R"([["with",true]])");
  Text("view.print({direct: true, withBackgrounds: false}, hear('without'))");
  EXPECT_EQ(Heard(), R"([["without",true]])");
  win::DialogAnswer chosen;
  chosen.kind = win::DialogKind::kPrint;
  chosen.paths = {win::kHeadlessPrinterName};
  win::DialogResponder::Get().AddAnswer(chosen);
  Text("view.print({withBackgrounds: true}, hear('asked'))");
  EXPECT_EQ(Heard(), R"([["asked",true]])");
  // The print after one with backgrounds does not inherit them.
  Text("view.print({direct: true}, hear('plain'))");
  EXPECT_EQ(Heard(), R"([["plain",true]])");

  const std::vector<win::PrintJob> jobs = EndedJobs();
  ASSERT_EQ(jobs.size(), 4u);
  // A point well inside the content area, below the one line of text.
  const auto pixel = [](const win::PrintedSheet& sheet) {
    return sheet.pixels[static_cast<size_t>(sheet.height / 2) * sheet.width + sheet.width / 2] &
           0xFFFFFF;
  };
  const struct {
    bool backgrounds;
    uint32_t colour;
  } kExpected[] = {{true, 0xFF0000u}, {false, 0xFFFFFFu}, {true, 0xFF0000u}, {false, 0xFFFFFFu}};
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(jobs[i].pages.empty());
    EXPECT_EQ(pixel(jobs[i].pages[0]), kExpected[i].colour);
    EXPECT_NE(jobs[i].settings.find(kExpected[i].backgrounds ? "backgrounds=1" : "backgrounds=0"),
              std::string::npos)
        << jobs[i].settings;
  }
}

// A page process killed after its first printed page ends the output with a failure the script
// hears once; the job is aborted on the printer and forgotten by the job tracker, no request
// waits in the queue, and another page prints as before.
TEST_F(PageViewPrintingTest, APageProcessKilledBetweenPagesFailsTheOutput) {
  PageViewObject* view = nullptr;
  pages_.KillAfterFirstPage(base::BindRepeating(
      [](PageViewObject** view, const runtime_base::HostMessage& message) {
        (*view)->host()->OnPageMessage((*view)->contents(), message);
      },
      &view));
  view = MakeView("view");
  ASSERT_NE(view, nullptr);
  // Seventy lines: two pages on the default printer's paper.
  Text(
      "view.navigate('data:text/html,<title>long</title>' + "
      "Array.from({length: 70}, (_, i) => '<div>line ' + i + '</div>').join(''))");
  runtime_base::HostedPageContents* contents = view->contents();
  ASSERT_TRUE(WaitFor([&] { return contents->title() == u"long" && !contents->is_loading(); }));
  Text("view.print({direct: true}, hear('killed'))");
  EXPECT_EQ(
      Heard(),
      R"([["killed",false,"Error: The page's process ended before its pages were printed."]])");
  PageOutputDriver* driver = PageOutputDriver::Find(contents);
  ASSERT_NE(driver, nullptr);
  EXPECT_FALSE(driver->output_pending());
  EXPECT_EQ(driver->print_manager()->run(), nullptr);
  EXPECT_EQ(Text("view.isCrashed()"), "true");
  const std::vector<win::PrintJob> jobs = EndedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, win::PrintJobState::kAborted);
  EXPECT_TRUE(WaitFor([&] { return tracker_.job_count() == 0; }));
  EXPECT_EQ(tracker_.GetQueue()->size(), 0u);
  RunPosted(4);
  EXPECT_EQ(Text("heard.length"), "0") << "heard once";

  pages_.KillAfterFirstPage({});
  PageViewObject* other = MakeView("other");
  ASSERT_NE(other, nullptr);
  Text("other.navigate('data:text/html,<title>again</title>one line')");
  ASSERT_TRUE(WaitFor(
      [&] { return other->contents()->title() == u"again" && !other->contents()->is_loading(); }));
  Text("other.print({direct: true}, hear('again'))");
  EXPECT_EQ(Heard(), R"([["again",true]])");
  EXPECT_EQ(EndedJobs().back().state, win::PrintJobState::kFinished);
}

// One output at a time: a second one while the first is under way fails at once, the first
// still ends as it would.
TEST_F(PageViewPrintingTest, OutputsUnderWayAreHeardOnceEach) {
  PageViewObject* view = LoadedView();
  ASSERT_NE(view, nullptr);
  Text("view.print({direct: true}, hear('first')); view.print({direct: true}, hear('second'))");
  EXPECT_EQ(
      Heard(2),
      R"([["second",false,"Error: Another print of this page is under way."],["first",true]])");
  EXPECT_EQ(EndedJobs().size(), 1u);
  PageOutputDriver* driver = PageOutputDriver::Find(view->contents());
  EXPECT_FALSE(driver->output_pending());
}

// A page with nothing to print reports the failure, which ends the output; so does a view
// destroyed before its page answered.
TEST_F(PageViewPrintingTest, FailuresOfThePageEndTheOutput) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  Text("view.navigate('data:text/html,<title>empty</title>')");
  runtime_base::HostedPageContents* contents = view->contents();
  ASSERT_TRUE(WaitFor([&] { return contents->title() == u"empty" && !contents->is_loading(); }));
  Text("view.print({direct: true}, hear('empty'))");
  EXPECT_EQ(Heard(), R"([["empty",false,"Error: The page could not be printed."]])");
  // No job was opened: the failure came before any (EndedJobs would wait for one to appear).
  RunPosted(4);
  EXPECT_TRUE(win::GetPrintJobs().empty());

  Text("view.print({direct: true}, hear('destroyed')); view.destroy()");
  ForgetViews();
  EXPECT_EQ(Heard(),
            R"([["destroyed",false,"Error: The page went away before its pages were printed."]])");
}

TEST_F(PageViewPrintingTest, ArgumentsThatDoNotConvertThrowAndOutputNothing) {
  ASSERT_NE(LoadedView(), nullptr);
  struct Case {
    const char* call;
    const char* error;
  };
  const Case kCases[] = {
      {"view.print({}, 5)", "threw TypeError: Argument 1 is not of a kind this call takes: 5"},
      {"view.print({}, {})", "threw TypeError: Argument 1 is not of a kind this call takes: #<Object>"},
      {"view.print(5)", "threw TypeError: Argument 0 is not of a kind this call takes: 5"},
      {"view.print(() => {})", "threw TypeError: Argument 0 is not of a kind this call takes: () => {}"},
  };
  Text("view.print({direct: true}, hear('kept'))");
  EXPECT_EQ(Heard(), R"([["kept",true]])");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Text(c.call), c.error);
  }
  // Nothing was printed, and the completion is still the one given before.
  RunPosted(4);
  EXPECT_EQ(Text("heard.length"), "0");
  EXPECT_EQ(EndedJobs().size(), 1u);
  Text("view.print({direct: true})");
  EXPECT_EQ(Heard(), R"([["kept",true]])");
}

TEST_F(PageViewPrintingTest, TheTargetListIsTheDesktopsPrinters) {
  ASSERT_TRUE(win::SetPrinters(
      {{u"Office", false, 300, 612, 792, false}, {u"Draft", true, 72, 595, 842, true}}));
  ASSERT_NE(MakeView("view"), nullptr);
  EXPECT_EQ(Text("JSON.stringify(view.listOutputs())"),
            R"([{"name":"Draft","displayText":"Draft","status":0,"isPrimary":true,)"
            R"("details":{"color":"true","dpi":"72","paper":"595x842"}},)"
            R"({"name":"Office","displayText":"Office","status":0,"isPrimary":false,)"
            R"("details":{"color":"false","dpi":"300","paper":"612x792"}}])");
  EXPECT_EQ(Text("view.listOutputs() !== view.listOutputs()"), "true");
}

}  // namespace
}  // namespace app
