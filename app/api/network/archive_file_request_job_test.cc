/*
 * Loads file: URLs through a real request stack and checks error, status, body, headers and final
 * URL. The fixture builds a temporary folder of plain files and an archive, then installs
 * FileUrlProtocolHandler on the network test thread with a separate file thread behind it. Each
 * fetch therefore crosses from the network thread to the file thread and back. Most tests are
 * tables of paths, some with a Range value, run through one Fetch helper; the last one calls the
 * range parser directly, without the fixture.
 */
#include "app/api/network/archive_file_request_job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/host/archive_file_access.h"
#include "app/host/test/archive_writer.h"
#include "base/callback/bind.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/loop_thread.h"
#include "base/text/utf_conversion.h"
#include "base/windows/shortcut_link.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/test/test_compression.h"

namespace app {
namespace {

using runtime_base::FetchOptions;
using runtime_base::FetchResult;

class ArchiveFileRequestJobTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place; the pattern then holds
    // the real folder name.
    char pattern[] = "/tmp/kiln-file-job-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The file thread has to run before the handler is made, since the handler keeps its runner
    // and posts opens and reads there.
    ASSERT_TRUE(files_.Launch());
    net_.RunOn([this] {
      net_.context()->SetProtocolHandler("file",
                                         std::make_unique<FileUrlProtocolHandler>(files_.Runner()));
    });
    Write("digits.txt", "0123456789");
    Write("empty.txt", "");
    mkdir((folder_ + "/sub dir").c_str(), 0700);
    Write("sub dir/page.html", "<p>x</p>");
    test::ArchiveWriter writer;
    // Padding of 1000 bytes ahead of the page: a read that ignored the entry's offset would return
    // 'p' characters instead of markup.
    writer.AddFile("pad.bin", std::string(1000, 'p'));
    writer.AddFile("ui/index.html", "<h1>archive</h1>");
    // Only the size goes into the archive here. The 7 bytes themselves are written below to
    // app.kiln.outside/big/data.json, and {"a":1} is exactly 7 long, so both must change together.
    writer.AddUnpackedFile("big/data.json", 7);
    Write("app.kiln", writer.Bytes());
    mkdir((folder_ + "/app.kiln.outside").c_str(), 0700);
    mkdir((folder_ + "/app.kiln.outside/big").c_str(), 0700);
    Write("app.kiln.outside/big/data.json", "{\"a\":1}");
  }
  void TearDown() override {
    // Runs on the network thread, where the fetches ran, and before the folder holding the
    // archives is deleted.
    net_.RunOn([] { DropThreadArchiveCache(); });
    files_.Shutdown();
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    base::WriteWholeFile(base::FilePath::FromUtf8Text(path), bytes.data(),
                         static_cast<int>(bytes.size()));
  }
  // The path is appended to the URL as it stands, so callers percent-encode it themselves
  // ("/sub%20dir"). An empty range sends no Range header at all.
  FetchResult Fetch(const std::string& path, const std::string& range = "") {
    FetchOptions options;
    // Small reads force bodies to arrive in pieces: the ten digits need at least four reads, so
    // the job's position and remaining count are exercised between them.
    options.read_size = 3;
    if (!range.empty()) {
      options.setup = [range](runtime_base::UrlRequest* r) { r->SetExtraHeader("Range", range); };
    }
    return net_.Fetch("file://" + folder_ + path, options);
  }

  std::string folder_;
  // Declared before net_ and so destroyed after it, as the handler installed in net_ holds this
  // thread's runner.
  base::LoopThread files_{"KilnFileTest"};
  runtime_base::NetworkTestThread net_;
};

TEST_F(ArchiveFileRequestJobTest, ServesFilesAndArchiveEntriesWithRanges) {
  struct Case {
    const char* path;
    const char* range;
    int error;
    int status;
    const char* body;
    const char* mime;
  } cases[] = {
      {"/digits.txt", "", 0, 200, "0123456789", "text/plain"},
      {"/digits.txt?ignored=1", "", 0, 200, "0123456789", "text/plain"},
      {"/digits.txt", "bytes=0-0", 0, 206, "0", "text/plain"},
      {"/digits.txt", "bytes=2-4", 0, 206, "234", "text/plain"},
      {"/digits.txt", "bytes=7-", 0, 206, "789", "text/plain"},
      {"/digits.txt", "bytes=-2", 0, 206, "89", "text/plain"},
      {"/digits.txt", "bytes=5-100", 0, 206, "56789", "text/plain"},
      {"/empty.txt", "", 0, 200, "", "text/plain"},
      {"/sub%20dir/page.html", "", 0, 200, "<p>x</p>", "text/html"},
      // Entries sit past other data, so every read starts at the entry's offset in the archive.
      {"/app.kiln/ui/index.html", "", 0, 200, "<h1>archive</h1>", "text/html"},
      {"/app.kiln/ui/index.html", "bytes=4-10", 0, 206, "archive", "text/html"},
      {"/app.kiln/big/data.json", "", 0, 200, "{\"a\":1}", "application/json"},
  };
  // For digits.txt, 10 bytes long, "5-100" is cut to positions 5 to 9, and "-2" means the last
  // two, 8 and 9. In the 16-byte page, 4 to 10 skips the "<h1>" and takes the seven letters of
  // "archive".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.range);
    FetchResult result = Fetch(c.path, c.range);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.headers.status_code(), c.status);
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.headers.MimeType(), c.mime);
    // The length announced is that of the part served, not of the file: "bytes=2-4" must give 3,
    // not 10.
    EXPECT_EQ(result.headers.ContentLength(), static_cast<int64_t>(std::strlen(c.body)));
  }
}

TEST_F(ArchiveFileRequestJobTest, FailuresTable) {
  struct Case {
    const char* path;
    const char* range;
    int error;
  } cases[] = {
      {"/missing.txt", "", runtime_base::kNetFileNotFound},
      {"/sub%20dir", "", runtime_base::kNetFileNotFound},
      {"/app.kiln/ui/missing.html", "", runtime_base::kNetFileNotFound},
      {"/nothere.kiln/a.txt", "", runtime_base::kNetFileNotFound},
      {"/digits.txt%00.png", "", runtime_base::kNetFileNotFound},
      {"/digits.txt", "bytes=0-1,4-5", runtime_base::kNetRangeNotSatisfiable},
      {"/digits.txt", "bytes=10-", runtime_base::kNetRangeNotSatisfiable},
      {"/app.kiln/ui/index.html", "bytes=16-", runtime_base::kNetRangeNotSatisfiable},
  };
  // The range rows sit on the boundary: the last valid position is 9 in digits.txt and 15 in the
  // page, so 10 and 16 are the first ones outside. The "%00" row makes sure that a decoded NUL
  // does not cut the path down to digits.txt, which exists.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.range);
    EXPECT_EQ(Fetch(c.path, c.range).error, c.error);
  }
}

// A named pipe is refused at once, whether loaded itself or as an archive, and the file thread
// is free for the next load: one pipe without a writer once held every later file load.
TEST_F(ArchiveFileRequestJobTest, NamedPipesAreRefusedAndLaterLoadsAnswer) {
  // Nobody ever opens these pipes for writing, so an ordinary blocking open for reading would wait
  // forever.
  ASSERT_EQ(mkfifo((folder_ + "/pipe.html").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((folder_ + "/piped.kiln").c_str(), 0600), 0);
  for (const char* path : {"/pipe.html", "/piped.kiln/ui/index.html"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Fetch(path).error, runtime_base::kNetFileNotFound);
    // Uses the same file thread as the refused load, so it can finish only if that thread was not
    // left waiting.
    FetchResult after = Fetch("/digits.txt");
    EXPECT_EQ(after.error, 0);
    EXPECT_EQ(after.body, "0123456789");
  }
  std::string text;
  // The direct file helper is held to the same rule; here it runs on the test's own thread, which
  // a blocking open would hang.
  EXPECT_FALSE(ReadFileAllowingArchive(base::ConvertUtf8ToWide(folder_ + "/pipe.html"), &text));
  EXPECT_FALSE(ReadFileAllowingArchive(
      base::ConvertUtf8ToWide(folder_ + "/piped.kiln/ui/index.html"), &text));
}

TEST_F(ArchiveFileRequestJobTest, ShortcutsRedirectToTheirTargets) {
  // A failed ASSERT inside the lambda leaves only the lambda; the test goes on and the matching
  // row below fails too.
  auto link = [this](const std::string& name, const std::string& target) {
    base::ShortcutProperties properties;
    properties.SetTarget(base::ConvertUtf8ToWide(target));
    ASSERT_TRUE(base::WriteShortcutLink(base::FilePath::FromUtf8Text(folder_ + "/" + name),
                                        properties, base::kShortcutCreateAlways));
  };
  link("digits.lnk", folder_ + "/digits.txt");
  link("PAGE.LNK", folder_ + "/sub dir/page.html");
  link("entry.lnk", folder_ + "/app.kiln/ui/index.html");
  // Points at itself, so each redirect leads to another until the request's redirect limit ends
  // it.
  link("self.lnk", folder_ + "/self.lnk");
  link("relative.lnk", "digits.txt");
  Write("text.lnk", "not a shortcut");
  Write("digits.xlnk", "longer extension");
  struct Case {
    const char* path;
    int error;
    const char* body;  // null: the file's own bytes
    std::string final_url;
  } cases[] = {
      {"/digits.lnk", 0, "0123456789", "file://" + folder_ + "/digits.txt"},
      {"/PAGE.LNK", 0, "<p>x</p>", "file://" + folder_ + "/sub%20dir/page.html"},
      {"/entry.lnk", 0, "<h1>archive</h1>", "file://" + folder_ + "/app.kiln/ui/index.html"},
      {"/self.lnk", runtime_base::kNetTooManyRedirects, nullptr, ""},
      // Without an absolute target, or without being a shortcut, the file itself is served.
      {"/relative.lnk", 0, nullptr, "file://" + folder_ + "/relative.lnk"},
      {"/text.lnk", 0, "not a shortcut", "file://" + folder_ + "/text.lnk"},
      {"/digits.xlnk", 0, "longer extension", "file://" + folder_ + "/digits.xlnk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FetchResult result = Fetch(c.path);
    EXPECT_EQ(result.error, c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(result.headers.status_code(), 200);
    ASSERT_FALSE(result.url_chain.empty());
    EXPECT_EQ(result.url_chain.back(), c.final_url);
    // For a null body the expectation is read from disk, since the bytes of a written shortcut are
    // not known in advance.
    std::string own;
    if (c.body == nullptr) {
      ASSERT_TRUE(base::ReadWholeFile(base::FilePath::FromUtf8Text(folder_ + c.path), &own));
    }
    EXPECT_EQ(result.body, c.body != nullptr ? std::string(c.body) : own);
  }
}

TEST_F(ArchiveFileRequestJobTest, CompressedFilesAreServedDecoded) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
  const std::string gzip = runtime_base::CompressForTest(svg, runtime_base::TestCoding::kGzip);
  Write("pic.svgz", gzip);
  Write("PIC2.SVGZ", gzip);
  Write("pic.svgzz", gzip);
  // Has the extension but no gzip data, so the load must fail in decoding rather than fall back to
  // the raw bytes.
  Write("bad.svgz", "plain text");
  test::ArchiveWriter writer;
  writer.AddFile("art/pic.svgz", gzip);
  Write("art.kiln", writer.Bytes());
  struct Case {
    const char* path;
    int error;
    std::string body;
  } cases[] = {
      {"/pic.svgz", 0, svg},
      {"/PIC2.SVGZ", 0, svg},
      {"/art.kiln/art/pic.svgz", 0, svg},
      {"/pic.svgzz", 0, gzip},
      {"/bad.svgz", runtime_base::kNetContentDecodingFailed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FetchResult result = Fetch(c.path);
    EXPECT_EQ(result.error, c.error);
    if (c.error != 0) continue;
    // Compared inside EXPECT_TRUE so that a mismatch does not print compressed bytes into the log.
    EXPECT_TRUE(result.body == c.body);
  }
  EXPECT_EQ(Fetch("/pic.svgz").headers.MimeType(), "image/svg+xml");
}

TEST_F(ArchiveFileRequestJobTest, CancelDuringAPendingReadDropsItsCompletion) {
  FetchOptions options;
  options.read_size = 2;
  // Cancels once the first read, of two bytes, has been delivered, with eight digits still unread.
  // A later completion that got through would make the body longer than "01".
  options.cancel_after_first_read = [](runtime_base::UrlRequest*) { return true; };
  FetchResult result = net_.Fetch("file://" + folder_ + "/digits.txt", options);
  EXPECT_EQ(result.error, runtime_base::kNetAborted);
  EXPECT_EQ(result.body, "01");
}

TEST(ByteRangeHeaderTest, ParsesOneOrMoreRanges) {
  std::vector<ByteRange> ranges;
  EXPECT_TRUE(ParseByteRangeHeader("bytes=1-2, 5-", &ranges));
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[1].first, 5);
  // An open end stays -1 after parsing; it gets a real position only when ComputeBounds is given
  // the file size.
  EXPECT_EQ(ranges[1].last, -1);
  // Among these, "bytes=5-1" is well formed but reversed, and "bytes=1" lacks the dash; both are
  // parse failures, not empty ranges.
  for (const char* bad : {"", "bytes=", "bytes=x-1", "items=1-2", "bytes=5-1", "bytes=1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseByteRangeHeader(bad, &ranges));
  }
}

}  // namespace
}  // namespace app
