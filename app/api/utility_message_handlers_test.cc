/*
 * Exercises page conversion and the utility process's message handlers within one process.
 * Documents are recorded in memory and handed over as memory files, and a recording sender stands
 * in for the channel, so the handler tests read replies back by position, in the order they were
 * sent. A handler's return value says only whether it took the message; failures show in the reply
 * or in the message's error flag, and the tests check these separately.
 */
#include "app/api/process/utility_message_handlers.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "app/api/utility_process_client.h"
#include "runtime_base/ui/page_conversion.h"
#include "runtime_base/ui/recorded_document.h"
#include "win/services/enhanced_metafile.h"

namespace app {
namespace {

using runtime_base::HostMessage;

// Takes ownership of what is sent and reports success every time. Clearing `sent` makes the next
// reply index 0 again.
class RecordingSender final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  std::vector<std::unique_ptr<HostMessage>> sent;
};

// A memory file holding `bytes`.
int MemoryFile(const std::string& bytes) {
  const int fd = memfd_create("conversion-test", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  // The write leaves the descriptor's offset at the end of the bytes, so a reader has to rewind or
  // read by position.
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return fd;
}

// Reads by explicit position because descriptors made with dup share one offset, which the writer
// may have left anywhere. A read error ends the loop like the end of the file does, returning what
// was read so far.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  off_t at = 0;
  while ((n = pread(fd, buffer, sizeof(buffer), at)) > 0) {
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return bytes;
}

// A document of `pages` pages of 612 by 792 points, each with a line of text, as page printing
// writes it.
std::string RecordedPdf(int pages) {
  runtime_base::RecordedDocument document;
  EXPECT_TRUE(document.Initialize());
  for (int i = 0; i < pages; ++i) {
    runtime_base::DocumentCanvas* canvas = document.StartPage(612, 792);
    canvas->DrawText(72, 72, "page " + std::to_string(i + 1));
    document.FinishPage();
  }
  // The document is finished before its data is taken, and the bytes are copied out because
  // `document` dies with this call.
  document.Finish();
  return std::string(document.data());
}

TEST(PageConversionTest, CountsReadableDocumentsAndRefusesOthersWithAReason) {
  const std::string three = RecordedPdf(3);
  struct Case {
    std::string bytes;
    int32_t pages;
  } cases[] = {
      {three, 3},
      {RecordedPdf(1), 1},
      {"", 0},
      {"not a pdf /Type /Pages /Count 4", 0},
      {"%PDF-1.7 << /Type /Pages /Count", 0},
      {three.substr(0, 20), 0},
  };
  // The refused inputs include text with page-tree words but no header, a header whose count is
  // missing, and a real document cut to its first 20 bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 40));
    EXPECT_EQ(runtime_base::CountPdfPages(c.bytes), c.pages);
  }
  runtime_base::PdfPageRenderer renderer;
  std::string error;
  // A failed load must leave both a reason and a renderer that reports no pages.
  EXPECT_FALSE(renderer.Load("%PDF-1.4 garbage", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(renderer.page_count(), 0);
}

TEST(PageConversionTest, PagesAreDrawnFitIntoTheAreaAsMetafiles) {
  runtime_base::PdfPageRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.Load(RecordedPdf(2), &error)) << error;
  std::vector<uint8_t> bytes;
  float scale = 0;
  // Letter at 150 dpi is 1275 x 1650; half of that area halves the page.
  ASSERT_TRUE(renderer.RenderPage(1, 637, 825, 150, &bytes, &scale, &error)) << error;
  // The width gives 637 / 1275 = 0.4996 and the height 825 / 1650 = 0.5, hence the tolerance.
  EXPECT_NEAR(scale, 0.5f, 0.01f);
  win::EnhancedMetafile page;
  ASSERT_TRUE(page.Parse(bytes, &error)) << error;
  EXPECT_EQ(page.width(), 637);
  EXPECT_EQ(page.height(), 825);
  // White paper with the line of text drawn on it.
  const std::vector<uint32_t>& pixels = page.records().at(0).pixels;
  // Pixel 0 is a corner, outside the text that starts 72 points in, so it must be blank paper; the
  // count after it proves that something was drawn elsewhere.
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu),
            static_cast<std::ptrdiff_t>(pixels.size()));
  // Each row spoils one argument and keeps the others valid. The document has two pages, so index
  // 2 is the first one past the end.
  struct Bad {
    int32_t index, width, height, dpi;
  } bad[] = {{2, 10, 10, 72}, {-1, 10, 10, 72},   {0, 0, 10, 72},
             {0, 10, -1, 72}, {0, 30000, 10, 72}, {0, 10, 10, 0}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(renderer.RenderPage(b.index, b.width, b.height, b.dpi, &bytes, &scale, &error));
  }
}

TEST(DocumentConversionHandlerTest, CountsPagesAndWritesOnePerRequest) {
  // Declared before the handler, which holds a pointer to it, so it is destroyed after the
  // handler.
  RecordingSender sender;
  DocumentConversionHandler handler(&sender);
  ConversionSettings settings;
  settings.area = {0, 0, 1275, 1650};
  settings.resolution = 150;
  settings.mode = 2;
  {
    // This scope ends the file and the start message before any page is requested, so the
    // conversions below must work from what the handler kept.
    runtime_base::TransferredFile input(MemoryFile(RecordedPdf(3)));
    StartConversionMessage start(runtime_base::kControlRoutingId, input, settings);
    EXPECT_TRUE(handler.OnMessageReceived(start));
  }
  EXPECT_EQ(handler.settings(), settings);
  const int output = memfd_create("conversion-output", MFD_CLOEXEC);
  {
    // The transferred file gets a duplicate, so `output` stays readable here whatever becomes of
    // the other descriptor.
    runtime_base::TransferredFile file(dup(output));
    // Indexes count from 0: 1 is the second page and 3 is one past the last of three. Both
    // requests count as handled; only the replies differ.
    EXPECT_TRUE(
        handler.OnMessageReceived(ConvertPageMessage(runtime_base::kControlRoutingId, 1, file)));
    EXPECT_TRUE(handler.OnMessageReceived(
        ConvertPageMessage(runtime_base::kControlRoutingId, 3, file)));  // beyond the last page
  }
  // One page count, then one reply per conversion request, failed ones included.
  ASSERT_EQ(sender.sent.size(), 3u);
  ConversionPageCountMessage::Params count;
  ASSERT_TRUE(ConversionPageCountMessage::Read(*sender.sent[0], &count));
  EXPECT_EQ(std::get<0>(count), 3);
  EXPECT_EQ(sender.sent[0]->routing_id(), runtime_base::kControlRoutingId);
  PageConvertedMessage::Params first, beyond;
  ASSERT_TRUE(PageConvertedMessage::Read(*sender.sent[1], &first));
  ASSERT_TRUE(PageConvertedMessage::Read(*sender.sent[2], &beyond));
  EXPECT_TRUE(std::get<0>(first));
  EXPECT_FALSE(std::get<0>(beyond));
  EXPECT_FLOAT_EQ(std::get<1>(first), 1.0f);  // letter at 150 dpi fills the area exactly
  // The failed request named the same file, so parsing it now also shows that the page written
  // earlier survived.
  const std::string page = ReadAll(output);
  win::EnhancedMetafile metafile;
  std::string error;
  ASSERT_TRUE(metafile.Parse(std::vector<uint8_t>(page.begin(), page.end()), &error)) << error;
  EXPECT_EQ(metafile.width(), 1275);
  EXPECT_EQ(metafile.height(), 1650);
  close(output);
  EXPECT_TRUE(handler.OnMessageReceived(StopConversionMessage(runtime_base::kControlRoutingId)));
  EXPECT_EQ(handler.document_size(), 0u);
}

TEST(DocumentConversionHandlerTest, AnEmptyDocumentIsZeroPagesAndBadPayloadsAreRefused) {
  RecordingSender sender;
  DocumentConversionHandler handler(&sender);
  {
    runtime_base::TransferredFile empty(MemoryFile(""));
    EXPECT_TRUE(handler.OnMessageReceived(
        StartConversionMessage(runtime_base::kControlRoutingId, empty, ConversionSettings())));
  }
  // An empty document is still answered, with a count of 0.
  ASSERT_EQ(sender.sent.size(), 1u);
  ConversionPageCountMessage::Params count;
  ASSERT_TRUE(ConversionPageCountMessage::Read(*sender.sent[0], &count));
  EXPECT_EQ(std::get<0>(count), 0);
  EXPECT_EQ(handler.document_size(), 0u) << "nothing was read";

  // A start whose file index names no attachment: flagged, nothing sent.
  HostMessage bad(runtime_base::kControlRoutingId, StartConversionMessage::kType);
  bad.WriteInt32(0);
  // Handled, because the type is known; the unreadable payload is recorded on the message itself.
  EXPECT_TRUE(handler.OnMessageReceived(bad));
  EXPECT_TRUE(bad.dispatch_error());
  EXPECT_EQ(sender.sent.size(), 1u);
  // An unknown type returns false, which lets a client offer the message to its next handler.
  EXPECT_FALSE(handler.OnMessageReceived(HostMessage(runtime_base::kControlRoutingId, 0x4b0001)));
}

TEST(NameLookupHandlerTest, AnswersTheFirstMatchingEntry) {
  // The registry is shared by the whole process, so it is emptied before and after the test.
  ClearNameRegistryForTesting();
  AddNameRegistryEntry({{{"other", {u"x"}, {}}, {"fonts", {u"a", u"b"}, {u"c"}}}});
  // A second "fonts" that must stay hidden behind the first.
  AddNameRegistryEntry({{{"fonts", {u"later"}, {u"later"}}}});
  RecordingSender replier;
  NameLookupHandler handler;
  // A prefix of a registered name and the name with a NUL appended (6 bytes, not 5) both miss, so
  // whole names are compared.
  struct Case {
    std::string name;
    bool found;
    std::vector<std::u16string> first;
    std::vector<std::u16string> second;
  } cases[] = {
      {"fonts", true, {u"a", u"b"}, {u"c"}},
      {"font", false, {}, {}},
      {std::string("fonts\0", 6), false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    std::vector<std::u16string> first, second;
    NameLookupMessage request(1, c.name, &found, &first, &second);
    ASSERT_TRUE(handler.OnMessageReceived(request, &replier));
    ASSERT_EQ(replier.sent.size(), 1u);
    // Reading the reply fills the three locals whose addresses the request was given.
    ASSERT_TRUE(request.reply_reader()->ReadReply(*replier.sent[0]));
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    replier.sent.clear();
  }
  // An unreadable request gets the error reply.
  runtime_base::SyncHostMessage unreadable(1, NameLookupMessage::kType, nullptr);
  // The payload is a lone integer with no name after it. Unlike the bad start message, which sends
  // nothing, this request is still answered.
  unreadable.WriteInt32(1 << 30);
  ASSERT_TRUE(handler.OnMessageReceived(unreadable, &replier));
  ASSERT_EQ(replier.sent.size(), 1u);
  EXPECT_TRUE(replier.sent[0]->is_reply_error());
  EXPECT_TRUE(unreadable.dispatch_error());
  ClearNameRegistryForTesting();
}

TEST(UtilityProcessClientTest, HandsMessagesToTheConversionHandler) {
  RecordingSender sender;
  UtilityProcessClient client(&sender);
  EXPECT_EQ(client.handler_count(), 1u);
  EXPECT_FALSE(client.OnMessageReceived(HostMessage(runtime_base::kControlRoutingId, 0x52ffff)));
  // A stop is handled even when no conversion was started.
  EXPECT_TRUE(client.OnMessageReceived(StopConversionMessage(runtime_base::kControlRoutingId)));
}

}  // namespace
}  // namespace app
