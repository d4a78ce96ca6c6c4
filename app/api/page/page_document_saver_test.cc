/*
 * Checks the save formats, the path rules and the files that a save really leaves on disk. The
 * PageSaveFormatTest cases are pure text and path checks and touch no files. The
 * PageDocumentSaverTest cases write into a temporary folder made for each test, then read the
 * results back through ReadAll and compare whole contents. Failures are provoked with a missing
 * folder and with a file placed where a directory is needed.
 */
#include "app/api/page/page_document_saver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/files/file_operations.h"

namespace app {
namespace {

// A file that cannot be opened puts `in` in a failed state and gives "<missing>". An empty file
// still gives "", because inserting nothing sets the fail bit on `text` and not on `in`.
std::string ReadAll(const base::FilePath& path) {
  std::ifstream in(path.ToUtf8Text(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return in ? text.str() : "<missing>";
}

base::FilePath Path(const char* text) { return base::FilePath::FromUtf8Text(text); }

class PageDocumentSaverTest : public testing::Test {
 protected:
  // The assertion ends the test before its body when there is no folder to write into.
  void SetUp() override { ASSERT_TRUE(base::MakeTempDirectory(u"saver", &folder_)); }
  void TearDown() override { base::DeletePath(folder_, /*recursive=*/true); }
  base::FilePath In(const char* name) const { return folder_.AddAsciiComponent(name); }

  // The first two share the last segment "app.js", one of them with a query. The third hides
  // slashes behind percent codes, and the fourth has an empty last segment.
  const std::vector<runtime_base::LoadedResource> resources_ = {
      {runtime_base::ParsedUrl("http://127.0.0.1/lib/app.js"), "script one"},
      {runtime_base::ParsedUrl("http://127.0.0.1/other/app.js?x=1"), "script two"},
      {runtime_base::ParsedUrl("http://127.0.0.1/..%2F..%2Fescape"), "encoded"},
      {runtime_base::ParsedUrl("http://127.0.0.1/"), "root"},
  };
  base::FilePath folder_;
};

TEST(PageSaveFormatTest, FormatTextsMatchInAsciiCaseOnly) {
  EXPECT_EQ(ParseSaveFormat("document"), kSaveDocumentOnly);
  EXPECT_EQ(ParseSaveFormat("WithResource"), kSaveComplete);
  EXPECT_EQ(ParseSaveFormat("WHOLE"), kSaveSingleFile);
  // Nothing is trimmed, so a trailing space fails, and so does a longer word that begins with a
  // format's text. The accented letter is not folded to a plain one.
  for (const char* other : {"", "whole ", "documents", "wholé", "html"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(ParseSaveFormat(other), std::nullopt);
  }
}

TEST(PageSaveFormatTest, ResourceDirectoryDropsOnlyTheExtension) {
  struct Case {
    const char* path;
    const char* directory;
  };
  const Case kCases[] = {
      {"/a/page.html", "/a/page_parts"},
      {"/a/page", "/a/page_parts"},         // no extension: the whole last component
      {"/a/page.tar.gz", "/a/page_parts"},  // a double extension goes whole
      {"/a/v1.2/page.html", "/a/v1.2/page_parts"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(SaveResourceDirectory(Path(c.path)).ToUtf8Text(), c.directory);
  }
}

// Parent references count as whole components: "a..b" is an ordinary name, while a final ".." is
// refused just like one in the middle.
TEST(PageSaveFormatTest, SavePathsMustBeAbsoluteWithoutParentComponents) {
  struct Case {
    const char* path;
    bool safe;
  };
  const Case kCases[] = {
      {"/tmp/page.html", true}, {"/tmp/a..b/page.html", true}, {"", false},
      {"page.html", false},     {"./page.html", false},        {"/tmp/../etc/page", false},
      {"/tmp/x/..", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsSafeSavePath(Path(c.path)), c.safe);
  }
}

TEST_F(PageDocumentSaverTest, EachFormatWritesTheDocumentAndWhereItsResourcesGo) {
  std::string error;
  ASSERT_TRUE(SavePageDocument(In("only.html"), In("only_parts"), kSaveDocumentOnly, "<doc>",
                               resources_, &error));
  EXPECT_EQ(ReadAll(In("only.html")), "<doc>");
  struct stat info;
  // stat failing shows that the directory was not made, although resources were passed in.
  EXPECT_NE(stat(In("only_parts").ToUtf8Text().c_str(), &info), 0);

  // "full" has no extension, so the suffix alone keeps the directory "full_parts" from colliding
  // with the saved file.
  ASSERT_TRUE(SavePageDocument(In("full"), SaveResourceDirectory(In("full")), kSaveComplete,
                               "<doc>", resources_, &error))
      << error;
  EXPECT_EQ(ReadAll(In("full")), "<doc>");
  const base::FilePath parts = In("full_parts");
  // Repeated names are numbered; encoded separators stay inside the directory.
  EXPECT_EQ(ReadAll(parts.AddAsciiComponent("app.js")), "script one");
  // The second URL's "?x=1" is no part of its path, so both names start out as "app.js" and the
  // later one gets the number.
  EXPECT_EQ(ReadAll(parts.AddAsciiComponent("app-1.js")), "script two");
  EXPECT_EQ(ReadAll(parts.AddAsciiComponent(".._2F.._2Fescape")), "encoded");
  // The URL path "/" has nothing after its slash and falls back to this name.
  EXPECT_EQ(ReadAll(parts.AddAsciiComponent("resource")), "root");

  // One resource is enough to pin down the separator line exactly, including the line breaks
  // around it.
  ASSERT_TRUE(SavePageDocument(In("one.txt"), In("one_parts"), kSaveSingleFile, "<doc>",
                               {resources_[0]}, &error));
  EXPECT_EQ(ReadAll(In("one.txt")), "<doc>\n--- http://127.0.0.1/lib/app.js ---\nscript one");
}

TEST_F(PageDocumentSaverTest, AFailedWriteIsReportedNotSaved) {
  std::string error;
  // The folder "missing" does not exist, and writing the document does not create it.
  EXPECT_FALSE(SavePageDocument(In("missing/page.html"), In("missing/page_parts"),
                                kSaveDocumentOnly, "<doc>", {}, &error));
  EXPECT_NE(error.find("missing/page.html"), std::string::npos);
  // A file where the resource directory should be.
  ASSERT_TRUE(SavePageDocument(In("blocker"), In("x"), kSaveDocumentOnly, "", {}, &error));
  // Emptied so that the text found below can come from the failing save alone.
  error.clear();
  EXPECT_FALSE(
      SavePageDocument(In("page"), In("blocker"), kSaveComplete, "<doc>", resources_, &error));
  // The document "page" is written before the directory is tried, so the error names the directory
  // and not the page.
  EXPECT_NE(error.find("blocker"), std::string::npos);
}

}  // namespace
}  // namespace app
