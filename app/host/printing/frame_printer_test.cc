/*
 * Drives a FramePrinter by handing messages to its PageFrame, then checks which messages reach the
 * main side of the fixture, in what order and with what fields. The fixture's main side answers
 * the waiting requests with settings that a test sets beforehand. Table cases share one printer,
 * so messages are taken between cases and state from one case is still there when the next begins.
 * Jobs that copy a selection finish only when the loop runs. A few tests call the page, geometry
 * and duration helpers directly.
 */
#include "app/host/printing/frame_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/host/printing/page_renderers.h"
#include "app/host/test/page_side_fixture.h"
#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "runtime_base/page/page_frame.h"
#include "runtime_base/page/text_page.h"

namespace app {
namespace {

// Differs from the test settings' cookie, 7, so a mix-up of the two would show in the checks.
constexpr int32_t kRoute = 5;

// Text of `pages` full pages of the test settings (720 points of content: 60 lines each).
std::string PagesOfText(int pages) {
  std::string text;
  // Two pages give 120 lines; zero pages give an empty text, which the tests use for a job with
  // nothing to print.
  for (int line = 0; line < pages * 60; ++line) text += "line " + std::to_string(line) + "\n";
  return text;
}

// Works on messages already taken, for tests that go on to read their fields.
std::vector<uint32_t> TypesOf(const std::vector<std::unique_ptr<runtime_base::HostMessage>>& sent) {
  std::vector<uint32_t> types;
  for (const auto& message : sent) types.push_back(message->type());
  return types;
}

bool Contains(const std::vector<uint32_t>& types, uint32_t type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// One text view with a frame of two pages, a page frame around it and a printer that observes the
// page frame.
class FramePrinterTest : public PageSideTest {
 protected:
  void SetUp() override {
    PageSideTest::SetUp();
    view_ = runtime_base::TextView::CreateText(nullptr);
    engine_frame_ = view_->CreateTextMainFrame(nullptr);
    engine_frame_->SetText(PagesOfText(2));
    page_frame_ = std::make_unique<runtime_base::PageFrame>(kRoute, engine_frame_);
    printer_ = std::make_unique<FramePrinter>(page_frame_.get());
    // All four answers start out valid; a test spoils just the one that its request will receive.
    main_side().default_settings = ValidTestSettings();
    main_side().device_settings = ValidTestSettings();
    main_side().user_settings.settings = ValidTestSettings();
    main_side().document_settings.settings = ValidTestSettings();
  }
  void TearDown() override {
    // Lets pending selection copies load while the printer and the frame still exist.
    RunUntilIdle();
    // The printer goes before the page frame that it observes, since its destructor still uses the
    // frame to remove its registry entry.
    printer_.reset();
    page_frame_.reset();
    view_->Close();
    PageSideTest::TearDown();
  }

  // Hands a message to the frame as the channel would; whether it was handled.
  bool Deliver(std::unique_ptr<runtime_base::HostMessage> message, bool* flagged = nullptr) {
    bool handled = page_frame_->OnMessageReceived(*message);
    // Read after the handling, because the dispatch is what sets it.
    if (flagged != nullptr) *flagged = message->dispatch_error();
    return handled;
  }
  bool Print(bool silent, std::u16string device) {
    return Deliver(std::make_unique<PrintFrameMessage>(kRoute, silent, false, device));
  }

  runtime_base::TextView* view_ = nullptr;
  runtime_base::TextFrame* engine_frame_ = nullptr;
  std::unique_ptr<runtime_base::PageFrame> page_frame_;
  std::unique_ptr<FramePrinter> printer_;
};

TEST_F(FramePrinterTest, ARegistryFindsThePrinterOfItsFrame) {
  EXPECT_EQ(FramePrinterRegistry::Find(page_frame_.get()), printer_.get());
  // The page frame stays alive, so the null that follows comes from the removed entry and not from
  // a different key.
  printer_.reset();
  EXPECT_EQ(FramePrinterRegistry::Find(page_frame_.get()), nullptr);
}

TEST_F(FramePrinterTest, PrintFlowsSendWhatTheJobCalls) {
  struct Case {
    const char* name;
    bool silent;
    std::u16string device;
    int text_pages;
    double user_resolution;  // the user's answer to 0x20012c
    double device_resolution;
    std::vector<uint32_t> expected;
  };
  // With no pages the settings are in force and the notice is on, so a failure message goes out.
  // Invalid settings end the job earlier, with their own message and no failure message. A cancel
  // sends the cancel message and no failure.
  const Case cases[] = {
      {"silent with a device name",
       true,
       u"Office",
       2,
       72,
       72,
       {DevicePrintSettingsMessage::kType, SettingsInForceMessage::kType, PageCountMessage::kType,
        PrintedPageMessage::kType, PrintedPageMessage::kType}},
      {"silent on the default printer",
       true,
       u"",
       2,
       72,
       72,
       {DefaultPrintSettingsMessage::kType, SettingsInForceMessage::kType, PageCountMessage::kType,
        PrintedPageMessage::kType, PrintedPageMessage::kType}},
      {"asking the user",
       false,
       u"",
       2,
       72,
       72,
       {DefaultPrintSettingsMessage::kType, SettingsInForceMessage::kType,
        UserPrintSettingsMessage::kType, SettingsInForceMessage::kType, PageCountMessage::kType,
        PrintedPageMessage::kType, PrintedPageMessage::kType}},
      {"zero pages fails the job",
       true,
       u"",
       0,
       72,
       72,
       {DefaultPrintSettingsMessage::kType, SettingsInForceMessage::kType,
        PrintingFailedMessage::kType}},
      {"the user cancels (resolution 0): the main side hears the cancel",
       false,
       u"",
       2,
       0,
       72,
       {DefaultPrintSettingsMessage::kType, SettingsInForceMessage::kType,
        UserPrintSettingsMessage::kType, SettingsInForceMessage::kType,
        PrintCancelledMessage::kType}},
      {"invalid device settings",
       true,
       u"",
       2,
       72,
       0,
       {DefaultPrintSettingsMessage::kType, SettingsInForceMessage::kType,
        InvalidSettingsMessage::kType}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_frame_->SetText(PagesOfText(c.text_pages));
    main_side().user_settings.settings.resolution = c.user_resolution;
    // Changes the default printer's answer only, so a case with a device name would not see it.
    main_side().default_settings.resolution = c.device_resolution;
    EXPECT_TRUE(Print(c.silent, c.device));
    RunUntilIdle();
    EXPECT_EQ(SentTypes(), c.expected);
    // SentTypes leaves the messages in place; taking them here also empties the list for the next
    // case.
    std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
    for (const auto& message : sent) EXPECT_EQ(message->routing_id(), kRoute);
    if (c.expected.back() == PrintedPageMessage::kType) {
      PageCountMessage::Params count;
      // The cases that print have two pages, so the count is third from the end: in a list of five
      // messages it is at index 2.
      ASSERT_TRUE(PageCountMessage::Read(*sent[sent.size() - 3], &count));
      // The pair is the job's cookie and the page count.
      EXPECT_EQ(count, std::make_tuple(7, c.text_pages));
    }
    EXPECT_EQ(printer_->prepared_frame(), nullptr);
  }
}

TEST_F(FramePrinterTest, TheUserRequestCarriesTheJobAndWaitsWithTheLoop) {
  // The settings do not ask for the selection only, so both pages of the text are still printed.
  engine_frame_->SetSelection("chosen");
  EXPECT_TRUE(Print(false, u""));
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
  // Default settings, settings in force, the user request and settings in force again come first,
  // then the page count and two pages.
  ASSERT_EQ(sent.size(), 7u);  // the two printed pages follow
  // The flag keeps the loop running while the request waits for the user.
  EXPECT_TRUE(sent[2]->flags() & runtime_base::kPumpWhileWaitingFlag);
  UserPrintSettingsMessage::Params request;
  ASSERT_TRUE(UserPrintSettingsMessage::Read(*sent[2], &request));
  // Cookie 7, two expected pages, a selection present and margin kind 0, as the frame holds no
  // plugin.
  EXPECT_EQ(std::get<0>(request), (ViewRequestRecord{7, 2, true, 0}));
}

TEST_F(FramePrinterTest, AFailureTheMainSideReportsIsNotEchoed) {
  // With settings in force from a job, 0x2000ef false sends nothing back.
  printer_->SetPrintSettings(PrintSettingsWithPages{ValidTestSettings(), {}});
  // Drops the settings in force message, so that the next check sees only what the failure itself
  // sends.
  TakeSent();
  EXPECT_TRUE(Deliver(std::make_unique<PrintJobFinishedMessage>(kRoute, false)));
  EXPECT_EQ(SentTypes(), std::vector<uint32_t>{});
  EXPECT_TRUE(printer_->failure_notice());
  // The job has ended although nothing was sent: its settings are gone and the notice is on again.
  EXPECT_EQ(printer_->settings(), nullptr);

  // The notice off: a failure sends nothing and the notice comes back on.
  printer_->SetPrintSettings(PrintSettingsWithPages{ValidTestSettings(), {}});
  TakeSent();
  main_side().default_settings.resolution = 0;
  EXPECT_TRUE(Print(true, u""));  // invalid settings turn the notice off, then on again
  EXPECT_TRUE(printer_->failure_notice());
}

TEST_F(FramePrinterTest, ASecondPrintWhileTheSelectionCopyLoadsIsIgnored) {
  // Set on the device answer because the job below names a device.
  main_side().device_settings.selection_only = true;
  engine_frame_->SetSelection("a <b> & c");
  EXPECT_TRUE(Print(true, u"Office"));
  // Print has returned while its copy still loads, which is the state that a second request must
  // not disturb.
  ASSERT_NE(printer_->prepared_frame(), nullptr);
  EXPECT_TRUE(printer_->prepared_frame()->IsLoadingSelection());
  TakeSent();

  // The request is handled but ignored: Print returns on the prepared frame before it asks for any
  // settings.
  EXPECT_TRUE(Print(true, u"Office"));
  EXPECT_EQ(SentTypes(), std::vector<uint32_t>{});

  // The copy loads: its one page of text is printed.
  RunUntilIdle();
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
  // Only the page count and a single page remain, although the frame's own text fills two pages.
  ASSERT_EQ(sent.size(), 2u);
  PageCountMessage::Params count;
  ASSERT_TRUE(PageCountMessage::Read(*sent[0], &count));
  EXPECT_EQ(count, std::make_tuple(7, 1));
  EXPECT_EQ(sent[1]->type(), PrintedPageMessage::kType);
  EXPECT_EQ(printer_->prepared_frame(), nullptr);
}

// Reports failure with -1, as the system's dup does.
int FailToDuplicate(int) { return -1; }

TEST_F(FramePrinterTest, PrintedPagesGoOneMessageEachWithTheDocumentInTheFirst) {
  struct Case {
    const char* name;
    std::vector<int32_t> listed;
    std::vector<int32_t> expected;  // page numbers sent, in order; none: the job fails
  };
  // With three pages the valid numbers are 0 to 2, so {-1, 1, 3, 7} leaves only page 1, and {-4,
  // 3} leaves none and fails the job.
  const Case cases[] = {
      {"no list prints every page", {}, {0, 1, 2}},
      {"listed pages in list order", {2, 0}, {2, 0}},
      {"pages outside the count are skipped", {-1, 1, 3, 7}, {1}},
      {"none valid sends nothing", {-4, 3}, {}},
  };
  engine_frame_->SetText(PagesOfText(3));
  PrintSettingsWithPages job;
  job.settings = ValidTestSettings();
  printer_->SetPrintSettings(job);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job.pages = c.listed;
    printer_->SetPrintSettings(job);
    // Drops the settings in force message sent by the line above; otherwise it would be counted as
    // a page.
    TakeSent();
    EXPECT_EQ(PrintPagesToDocument(printer_.get(), engine_frame_, 3), !c.expected.empty());
    std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
    ASSERT_EQ(sent.size(), c.expected.size());
    // Kept outside the loop: the first page sets it and the later pages must repeat it.
    uint32_t data_size = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i]->type(), PrintedPageMessage::kType);
      EXPECT_EQ(sent[i]->routing_id(), kRoute);
      PrintedPageMessage::Params params;
      ASSERT_TRUE(PrintedPageMessage::Read(*sent[i], &params));
      const PrintedPageRecord& page = std::get<0>(params);
      EXPECT_EQ(page.page_number, c.expected[i]);
      EXPECT_EQ(page.cookie, job.settings.cookie);
      EXPECT_EQ(page.scale, 0.0);
      EXPECT_GT(page.page_size.width, 0);
      // The content area covers the whole page from the origin, as the PDF page already holds the
      // margins.
      EXPECT_EQ(page.content_area, (HostRect{0, 0, page.page_size.width, page.page_size.height}));
      // Only the first page hands the document over; every page gives its size.
      EXPECT_EQ(page.region.is_valid(), i == 0);
      if (i == 0) {
        data_size = page.data_size;
        // The region may be larger than the data, so the data size cannot be taken from it.
        ASSERT_GE(page.region.size(), data_size);
        void* mapped = page.region.Map(false);
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(std::string(static_cast<const char*>(mapped), 5), "%PDF-");
        // Unmapped with the region's size, not with the smaller data size.
        runtime_base::SharedMemoryRegion::Unmap(mapped, page.region.size());
      }
      EXPECT_EQ(page.data_size, data_size);
    }
  }
}

TEST_F(FramePrinterTest, PrintingFailsAndSendsNothingWhenTheMemoryCannotBeHandedOver) {
  PrintSettingsWithPages job;
  job.settings = ValidTestSettings();
  printer_->SetPrintSettings(job);
  TakeSent();
  // Two pages are asked for, yet not one message goes out: the failure comes before the first page
  // is sent.
  EXPECT_FALSE(PrintPagesToDocument(printer_.get(), engine_frame_, 2, FailToDuplicate));
  EXPECT_EQ(SentTypes(), std::vector<uint32_t>{});
}

TEST(PrintedPageGeometryTest, HugeMarginsCannotOverflowTheContentRectangle) {
  struct Case {
    PageLayoutInPoints layout;
    HostRect expected;
  };
  // The first two numbers are the content's width and height, the third is the top margin and the
  // last the left one. A left margin of 2000000000 leaves 2147483647 - 2000000000 = 147483647 for
  // the width, so that the right edge still fits an int32_t. Negative values become 0, and a width
  // of 1e12 stops at 2147483647.
  const Case cases[] = {
      {{500, 700, 36, 36, 36, 72}, {72, 36, 500, 700}},
      {{3e9, 3e9, 2e9, 0, 0, 2e9}, {2000000000, 2000000000, 147483647, 147483647}},
      {{1e12, 10, 0, 0, 0, 0}, {0, 0, 2147483647, 10}},
      {{-5, 10, -3, 0, 0, -1}, {0, 0, 0, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentRectangleOf(c.layout), c.expected);
}

TEST_F(FramePrinterTest, APagedPluginCountsItsPagesUnfitted) {
  // A paged plugin turns fit_to_paper off, which gives option 2; the plain frame below gives 1.
  engine_frame_->SetPluginDocument(/*paged=*/true, /*no_scaling=*/false);
  EXPECT_TRUE(Print(true, u""));
  EXPECT_EQ(engine_frame_->print_parameters().scaling_option, 2);
  engine_frame_->SetPluginDocument(false, false);
  EXPECT_TRUE(Print(true, u""));
  EXPECT_EQ(engine_frame_->print_parameters().scaling_option, 1);
}

TEST_F(FramePrinterTest, AScriptPrintAsksTheUser) {
  // Arrives through the frame observer and not as a message; the job is not silent and names no
  // device.
  page_frame_->NotifyScriptPrint();
  EXPECT_TRUE(Contains(SentTypes(), UserPrintSettingsMessage::kType));
}

TEST_F(FramePrinterTest, AMalformedPrintRequestIsFlagged) {
  auto message = std::make_unique<runtime_base::HostMessage>(kRoute, PrintFrameMessage::kType);
  // One integer is not enough for the two flags and the device name, so reading fails and the
  // handler does not run. The type is known, however, so the message still counts as handled.
  message->WriteInt32(1);
  bool flagged = false;
  EXPECT_TRUE(Deliver(std::move(message), &flagged));
  EXPECT_TRUE(flagged);
  EXPECT_EQ(SentTypes(), std::vector<uint32_t>{});
}

// --- Document requests. ---

base::ValueDictionary JobSettings(int32_t request_number) {
  // The one key also keeps the dictionary from being empty, which would fail the request before
  // the main side is asked.
  base::ValueDictionary job;
  job.StoreIntegerForKey(kJobRequestNumberKey, request_number);
  return job;
}

// Plain values copied out of the message, so they can be checked after the region is unmapped.
struct ReadyDocument {
  int32_t page_count = 0;
  int32_t expected_page_count = 0;
  int32_t cookie = 0;
  int32_t request_number = 0;
  bool modifiable = false;
};

// Maps the region of a 0x200139 as the main side would and counts the PDF's pages.
ReadyDocument ReadDocument(const runtime_base::HostMessage& message) {
  ReadyDocument out;
  DocumentReadyMessage::Params fields;
  EXPECT_TRUE(DocumentReadyMessage::Read(message, &fields));
  const PrintedDocumentRecord& record = std::get<0>(fields);
  EXPECT_GE(record.region.size(), static_cast<uint64_t>(record.data_size));
  void* bytes = record.region.Map(/*writable=*/false);
  EXPECT_NE(bytes, nullptr);
  // EXPECT does not leave the function, and ASSERT cannot be used where a value is returned, so
  // null is handled by hand.
  if (bytes == nullptr) return out;
  // Limited to the data size, because the region can be longer than the PDF.
  std::string_view pdf(static_cast<const char*>(bytes), static_cast<size_t>(record.data_size));
  EXPECT_TRUE(pdf.starts_with("%PDF"));
  // Counted before the unmapping, since `pdf` only views the mapped bytes.
  out.page_count = CountPdfPages(pdf);
  runtime_base::SharedMemoryRegion::Unmap(bytes, record.region.size());
  out.expected_page_count = record.expected_page_count;
  out.cookie = record.cookie;
  out.request_number = record.request_number;
  out.modifiable = record.modifiable;
  return out;
}

TEST_F(FramePrinterTest, RequestedPagesRenderFirstAndTheDocumentGoesAfterThem) {
  struct Case {
    const char* name;
    std::vector<int32_t> pages;
    int total;
    std::vector<int32_t> order;
    int sent_after;  // rendered pages when the document went
  };
  // The samples earlier tests of the program recorded are left out.
  auto total_count = [](const char* name) {
    // A histogram that has had no samples yet may not exist; that counts as 0.
    base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
    return histogram == nullptr ? 0 : histogram->CopySamples()->TotalCount();
  };
  const int32_t page_render_before = total_count(kPageRenderTimeHistogram);
  const int32_t document_render_before = total_count(kDocumentRenderTimeHistogram);
  const int32_t document_total_before = total_count(kDocumentTotalTimeHistogram);
  const int32_t time_per_page_before = total_count(kDocumentTimePerPageHistogram);
  // From {5, 2, 2, 9} with six pages, the second 2 and the 9 are dropped and the rest is sorted: 2
  // and 5 render first, then 0, 1, 3 and 4. With no pages named, the document waits for all three.
  const Case cases[] = {
      {"pages named", {5, 2, 2, 9}, 6, {2, 5, 0, 1, 3, 4}, 2},
      {"negative numbers dropped too", {-1, 3}, 4, {3, 0, 1, 2}, 1},
      {"no pages named", {}, 3, {0, 1, 2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_frame_->SetText(PagesOfText(c.total));
    // The page list comes with the main side's answer, not with the job settings of the request.
    main_side().document_settings.pages = c.pages;
    std::vector<int32_t> order;
    std::vector<bool> ready_before;
    engine_frame_->SetPrintPageHook([&](int32_t page) {
      order.push_back(page);
      // Notes before each page whether the document had already been sent; a new request lowers
      // the flag left by the previous case.
      ready_before.push_back(printer_->document_ready());
    });
    EXPECT_TRUE(Deliver(std::make_unique<RenderDocumentMessage>(kRoute, JobSettings(11))));
    RunUntilIdle();
    EXPECT_EQ(order, c.order);
    for (size_t i = 0; i < ready_before.size(); ++i) {
      // In the first case entries 0 and 1 must be false and entries 2 to 5 true.
      EXPECT_EQ(ready_before[i], static_cast<int>(i) >= c.sent_after) << "page " << order[i];
    }

    std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
    std::vector<uint32_t> types = TypesOf(sent);
    // Pages rendered after the document was sent cause no further message.
    EXPECT_EQ(types,
              (std::vector<uint32_t>{DocumentPrintSettingsMessage::kType,
                                     SettingsInForceMessage::kType, DocumentReadyMessage::kType}));
    ReadyDocument document = ReadDocument(*sent.back());
    // The PDF holds just the pages rendered before it was sent, while the expected count covers
    // the whole frame: 2 against 6 in the first case.
    EXPECT_EQ(document.page_count, c.sent_after);
    EXPECT_EQ(document.expected_page_count, c.total);
    EXPECT_EQ(document.cookie, 7);
    EXPECT_EQ(document.request_number, 11);
    EXPECT_TRUE(document.modifiable);
    EXPECT_EQ(printer_->settings(), nullptr);
    EXPECT_EQ(printer_->document_context()->state(), PrintDocumentContext::kInitialized);
  }
  // The hook captured vectors that lived only inside the loop.
  engine_frame_->SetPrintPageHook(nullptr);

  // Every page's time, and the document's, was recorded.
  struct Recorded {
    const char* name;
    int32_t count;
    int32_t before;
  };
  // Pages are timed one by one, 13 in all, including those rendered after the document went; the
  // other histograms get one sample for each of the three documents.
  const Recorded recorded[] = {{kPageRenderTimeHistogram, 6 + 4 + 3, page_render_before},
                               {kDocumentRenderTimeHistogram, 3, document_render_before},
                               {kDocumentTotalTimeHistogram, 3, document_total_before},
                               {kDocumentTimePerPageHistogram, 3, time_per_page_before}};
  for (const Recorded& r : recorded) {
    base::HistogramRoot* h = base::HistogramRegistry::FindHistogram(r.name);
    ASSERT_NE(h, nullptr) << r.name;
    EXPECT_EQ(h->CopySamples()->TotalCount() - r.before, r.count) << r.name;
    // The count picks the layout: 3 samples mark a histogram kept per document, 13 the one kept
    // per page.
    EXPECT_TRUE(h->MatchesLayout(r.count == 3 ? 10 : 1, r.count == 3 ? 180000 : 10000, 50));
  }
}

TEST_F(FramePrinterTest, DocumentRequestsThatFail) {
  struct Case {
    const char* name;
    bool empty_job;
    bool cancelled;
    double resolution;
    int text_pages;
    std::vector<uint32_t> expected;
  };
  // Empty job settings fail before anything is asked or in force, so nothing is sent. A cancel
  // comes before the settings are put in force, so only the question appears.
  const Case cases[] = {
      {"empty job settings: unasked, and nothing in force to report", true, false, 72, 2, {}},
      {"cancelled by the main side", false, true, 72, 2, {DocumentPrintSettingsMessage::kType}},
      {"invalid settings",
       false,
       false,
       0,
       2,
       {DocumentPrintSettingsMessage::kType, SettingsInForceMessage::kType,
        DocumentFailedMessage::kType}},
      {"zero pages",
       false,
       false,
       72,
       0,
       {DocumentPrintSettingsMessage::kType, SettingsInForceMessage::kType,
        DocumentFailedMessage::kType}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_frame_->SetText(PagesOfText(c.text_pages));
    main_side().document_cancelled = c.cancelled;
    main_side().document_settings.settings.resolution = c.resolution;
    base::ValueDictionary job = c.empty_job ? base::ValueDictionary() : JobSettings(4);
    EXPECT_TRUE(Deliver(std::make_unique<RenderDocumentMessage>(kRoute, job)));
    RunUntilIdle();
    std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
    std::vector<uint32_t> types = TypesOf(sent);
    EXPECT_EQ(types, c.expected);
    // The list is empty in the first case, and back() needs at least one element.
    if (!types.empty() && types.back() == DocumentFailedMessage::kType) {
      DocumentFailedMessage::Params fields;
      ASSERT_TRUE(DocumentFailedMessage::Read(*sent.back(), &fields));
      // The cookie comes from the main side's answer and the 4 from the request's own job
      // settings.
      EXPECT_EQ(fields, std::make_tuple(7, 4));
    }
    EXPECT_EQ(printer_->settings(), nullptr);
  }
}

TEST_F(FramePrinterTest, APrintRequestNestedInADocumentRequestIsIgnored) {
  bool handled = false;
  // Both flags start with the wrong value, so the checks fail if the nested request was never
  // delivered.
  bool flagged = true;
  bool nested_done = false;
  engine_frame_->SetPrintPageHook([&](int32_t) {
    // The hook runs for both pages, but only the first delivers a nested request.
    if (nested_done) return;
    nested_done = true;
    auto nested = std::make_unique<PrintFrameMessage>(kRoute, true, false, u"Office");
    // The document request is still on the stack here, so this raises the nesting level to 2 and
    // the print handler returns at once.
    handled = page_frame_->OnMessageReceived(*nested);
    flagged = nested->dispatch_error();
  });
  EXPECT_TRUE(Deliver(std::make_unique<RenderDocumentMessage>(kRoute, JobSettings(1))));
  EXPECT_TRUE(nested_done);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(flagged);
  std::vector<uint32_t> types = SentTypes();
  // A print job with a device name would begin with this message, so its absence shows that the
  // request was ignored.
  EXPECT_FALSE(Contains(types, DevicePrintSettingsMessage::kType));
  EXPECT_TRUE(Contains(types, DocumentReadyMessage::kType));
}

TEST_F(FramePrinterTest, ADocumentOfASelectionRendersTheCopy) {
  // The selection flag comes with the main side's answer, so it is known only after the request
  // has been sent.
  main_side().document_settings.settings.selection_only = true;
  engine_frame_->SetSelection("only this");
  EXPECT_TRUE(Deliver(std::make_unique<RenderDocumentMessage>(kRoute, JobSettings(2))));
  EXPECT_FALSE(Contains(SentTypes(), DocumentReadyMessage::kType));  // the copy still loads
  RunUntilIdle();
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
  ASSERT_FALSE(sent.empty());
  ASSERT_EQ(sent.back()->type(), DocumentReadyMessage::kType);
  // One page shows that the copy was rendered, as the frame's own text has two.
  EXPECT_EQ(ReadDocument(*sent.back()).page_count, 1);
}

TEST(DivideDurationTest, SaturatesLikeTheDivisionItStandsFor) {
  const base::Duration max = base::Duration::Max();
  struct Case {
    int64_t microseconds;
    int64_t n;
    base::Duration expected;
  };
  // Division drops the fraction towards zero: -7 / 2 gives -3. Dividing by zero gives the lowest
  // value for 5 and 0 and the highest for -5.
  const Case cases[] = {
      {7000, 2, base::Duration::FromMicroseconds(3500)},
      {-7, 2, base::Duration::FromMicroseconds(-3)},
      {5, 0, -max},
      {-5, 0, max},
      {0, 0, -max},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.microseconds);
    EXPECT_EQ(DivideDuration(base::Duration::FromMicroseconds(c.microseconds), c.n), c.expected);
  }
  // The longest duration stops at the largest int32_t, and 2999 microseconds count as 2 whole
  // milliseconds.
  EXPECT_EQ(DurationMilliseconds(max), 2147483647);
  EXPECT_EQ(DurationMilliseconds(base::Duration::FromMicroseconds(2999)), 2);
}

}  // namespace
}  // namespace app
