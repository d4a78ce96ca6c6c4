#include "app/api/printing/output_targets.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "app/api/printing/print_parameters_record.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"

namespace app {
namespace {

// What a reader of the file finds by following its trailer: the cross-reference table at the
// offset startxref names, each listed object at its offset, and the page tree's count.
struct ReadBack {
  bool ok = false;
  std::string failure;
  int pages_in_tree = -1;  // the /Count of the page tree
  int page_objects = 0;    // objects of type /Page
  int trailer_size = -1;
};

ReadBack ReadPdf(const std::string& pdf) {
  ReadBack read;
  auto fail = [&](std::string why) {
    read.failure = std::move(why);
    return read;
  };
  if (pdf.rfind("%PDF-1.", 0) != 0) return fail("no header");
  const std::string kEnd = "%%EOF\n";
  if (pdf.size() < kEnd.size() || pdf.compare(pdf.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    return fail("no end marker");
  }
  const size_t startxref = pdf.rfind("startxref\n");
  if (startxref == std::string::npos) return fail("no startxref");
  const size_t table = strtoul(pdf.c_str() + startxref + 10, nullptr, 10);
  if (pdf.compare(table, 5, "xref\n") != 0) return fail("startxref does not point at the table");
  int first = -1, count = -1, consumed = 0;
  if (sscanf(pdf.c_str() + table + 5, "%d %d\n%n", &first, &count, &consumed) != 2 || first != 0) {
    return fail("no subsection header");
  }
  size_t entry = table + 5 + consumed;
  if (pdf.compare(entry, 20, "0000000000 65535 f \n") != 0) return fail("no free head entry");
  for (int object = 1; object < count; ++object) {
    entry += 20;
    if (entry + 20 > pdf.size() || pdf.compare(entry + 10, 10, " 00000 n \n") != 0) {
      return fail("entry " + std::to_string(object) + " is not 20 bytes in use");
    }
    const size_t offset = strtoul(pdf.substr(entry, 10).c_str(), nullptr, 10);
    const std::string header = std::to_string(object) + " 0 obj\n";
    if (pdf.compare(offset, header.size(), header) != 0) {
      return fail("object " + std::to_string(object) + " is not at its offset");
    }
    const size_t end = pdf.find("endobj", offset);
    const std::string body = pdf.substr(offset, end - offset);
    if (body.find("/Type /Page ") != std::string::npos) ++read.page_objects;
    const size_t tree = body.find("/Type /Pages");
    if (tree != std::string::npos) {
      read.pages_in_tree = atoi(body.c_str() + body.find("/Count ") + 7);
    }
  }
  const size_t trailer = pdf.find("trailer\n<< /Size ", entry + 20);
  if (trailer != entry + 20) return fail("the trailer does not follow the table");
  read.trailer_size = atoi(pdf.c_str() + trailer + 17);
  if (read.trailer_size != count) return fail("the trailer's size is not the table's");
  if (pdf.find("/Root 1 0 R", trailer) == std::string::npos) return fail("no root");
  read.ok = true;
  return read;
}

TEST(BlankPagePdfTest, ReadsBackWithItsPagesAndOffsets) {
  struct Case {
    int32_t asked;
    int pages;
  };
  const Case kCases[] = {{1, 1}, {3, 3}, {0, 1}, {-7, 1}, {kMaxBlankPages + 5, kMaxBlankPages}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.asked);
    const std::string pdf = MakeBlankPagePdf(c.asked, 595, 842);
    const ReadBack read = ReadPdf(pdf);
    ASSERT_TRUE(read.ok) << read.failure;
    EXPECT_EQ(read.pages_in_tree, c.pages);
    EXPECT_EQ(read.page_objects, c.pages);
    EXPECT_EQ(read.trailer_size, c.pages + 3);  // the free head, the catalog, the tree, the pages
    EXPECT_NE(pdf.find("/MediaBox [0 0 595 842]"), std::string::npos);
    // Blank: no page has contents.
    EXPECT_EQ(pdf.find("/Contents"), std::string::npos);
  }
}

TEST(BlankPagePdfTest, TheFileIsWrittenOrTheFailureExplained) {
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  const base::FilePath path = folder.path().AddAsciiComponent("out.pdf");
  std::string error;
  ASSERT_TRUE(WriteBlankPagePdf(path, 2, &error)) << error;
  std::string written;
  ASSERT_TRUE(base::ReadWholeFile(path, &written));
  const ReadBack read = ReadPdf(written);
  ASSERT_TRUE(read.ok) << read.failure;
  EXPECT_EQ(read.pages_in_tree, 2);
  const PrintWorkerSettings settings = DefaultPrintSettings();
  EXPECT_NE(written.find("/MediaBox [0 0 " + std::to_string(settings.parameters.page_size.width) +
                         " " + std::to_string(settings.parameters.page_size.height) + "]"),
            std::string::npos);

  const base::FilePath missing = folder.path().AddAsciiComponent("no-such-folder/out.pdf");
  EXPECT_FALSE(WriteBlankPagePdf(missing, 1, &error));
  EXPECT_EQ(error, "The output could not be written to " + missing.ToUtf8Text() + ".");
}

TEST(OutputTargetsTest, TheOneTargetIsTheDefaultPrinterWritingPdf) {
  const std::vector<OutputTarget> targets = ListOutputTargets();
  ASSERT_EQ(targets.size(), 1u);
  const OutputTarget& target = targets[0];
  EXPECT_EQ(target.name, "Headless Printer");
  EXPECT_EQ(target.display_text, target.name);
  EXPECT_EQ(target.status, 0u);
  EXPECT_TRUE(target.is_primary);
  EXPECT_EQ(target.details, (std::map<std::string, std::string>{
                                {kOutputFormatDetail, "pdf"}, {kOutputPageSizeDetail, "595x842"}}));
}

}  // namespace
}  // namespace app
