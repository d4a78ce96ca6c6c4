/*
 * Calls ResolveApplicationEntry on real folders, files and named pipes built under a temporary
 * directory. The table rows describe small applications; the Folder helper writes their files to
 * disk before the resolver sees the folder. Rows that succeed compare the resolved paths, while
 * rows that fail look for the path at fault and a fragment of the message in the error text.
 * Script bodies do not matter, because the resolver reads the manifest only and merely checks that
 * a script opens as a regular file.
 */
#include "app/host/application_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/files/file_operations.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

class ApplicationEntryTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works with an unset root
  // path.
  void SetUp() override { ASSERT_TRUE(root_.CreateUnique()); }

  // Makes folder `name` holding `files` (relative path, contents).
  base::FilePath Folder(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& files) {
    // Cases that share `root_` need different names, or their files would end up in one folder.
    // The checks below are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    base::FilePath folder = root_.path().AddAsciiComponent(name);
    EXPECT_TRUE(base::CreateDirectoryTree(folder, nullptr));
    for (const auto& [path, contents] : files) {
      base::FilePath file = folder.AddComponent(base::ConvertUtf8ToWide(path));
      // Makes "lib" for "lib/run.js". For a file directly in the folder the parent is the folder
      // just made, so the call must also succeed on a directory that exists.
      EXPECT_TRUE(base::CreateDirectoryTree(file.Parent(), nullptr));
      // The write answers the number of bytes written, so an empty script is expected to give 0.
      EXPECT_EQ(base::WriteWholeFile(file, contents.data(), static_cast<int>(contents.size())),
                static_cast<int>(contents.size()));
    }
    return folder;
  }

  base::TemporaryDirectory root_;
};

TEST_F(ApplicationEntryTest, FindsTheMainScriptAsTheRuntimeFindsAPackagesEntry) {
  // The rows walk through the candidates in FindMainScript. "start.js" is found as named;
  // "lib/run" is no file, so "lib/run.js" is taken; "app" is a directory and "app.js" is absent,
  // which leaves "app/index.js". Without "main" the default "index.js" is itself the first
  // candidate.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* script;
  } kCases[] = {
      {"named",
       {{"package.json", R"({"name": "named", "main": "start.js"})"}, {"start.js", ""}},
       "start.js"},
      {"without extension",
       {{"package.json", R"({"main": "lib/run"})"}, {"lib/run.js", ""}},
       "lib/run.js"},
      {"folder entry",
       {{"package.json", R"({"main": "app"})"}, {"app/index.js", ""}},
       "app/index.js"},
      {"no main", {{"package.json", R"({"name": "plain"})"}, {"index.js", ""}}, "index.js"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    base::FilePath folder = Folder(test.name, test.files);
    ApplicationEntry entry;
    std::string error;
    ASSERT_TRUE(ResolveApplicationEntry(folder, &entry, &error)) << error;
    // Holds because the temporary path is expected to be absolute already, so making it absolute
    // changes nothing.
    EXPECT_EQ(entry.folder.value(), folder.value());
    EXPECT_EQ(entry.main_script.value(),
              folder.AddComponent(base::ConvertUtf8ToWide(test.script)).value());
    EXPECT_EQ(entry.manifest.value(), folder.AddAsciiComponent("package.json").value());
  }
}

// Every bad application is an error that names the path at fault.
TEST_F(ApplicationEntryTest, EachBadApplicationNamesItsPath) {
  base::FilePath file_instead = root_.path().AddAsciiComponent("plain-file");
  ASSERT_EQ(base::WriteWholeFile(file_instead, "x", 1), 1);
  // Scripts beside the folders, which a main entry must not reach.
  const base::FilePath outside = root_.path().AddAsciiComponent("outside.js");
  ASSERT_EQ(base::WriteWholeFile(outside, "x", 1), 1);
  // The path is pasted into the JSON without escaping, so it must hold no quote or backslash. The
  // file it names exists, which keeps this case apart from a missing script.
  const std::string absolute_main =
      R"({"main": ")" + base::ConvertWideToUtf8(outside.value()) + R"("})";
  // A folder whose name is not UTF-8 reaches us with U+FFFD for the bad byte.
  const std::string bad_name = root_.path().ToUtf8Text() + "/bad\xFF";
  // Made from raw bytes, since a FilePath holds UTF-16 and could not carry the byte 0xFF. The
  // folder must really exist: HoldsNonUtf8Name lists the parent directory to find it.
  ASSERT_EQ(mkdir(bad_name.c_str(), 0700), 0);
  // In the "step up" row "lib/../index.js" would lead back to an existing script inside the
  // folder. It is still refused, because StaysInsideFolder rejects a ".." part wherever it stands.
  const struct {
    const char* name;
    base::FilePath folder;
    const char* named;  // the file the error must name, relative to the folder ("" = folder)
    const char* says;
  } kCases[] = {
      {"missing folder", root_.path().AddAsciiComponent("missing"), "", "no such application"},
      {"a file", file_instead, "", "not an application folder"},
      {"no manifest", Folder("no-manifest", {{"index.js", ""}}), "package.json", "no manifest"},
      {"not JSON", Folder("not-json", {{"package.json", "{\"main\": "}}), "package.json",
       "is not JSON: Line: 1"},
      {"not an object", Folder("list", {{"package.json", "[1, 2]"}}), "package.json",
       "not a JSON object"},
      {"main not a text", Folder("number", {{"package.json", R"({"main": 3})"}}), "package.json",
       "\"main\" entry is not a file name"},
      {"main missing", Folder("missing-main", {{"package.json", R"({"main": "gone.js"})"}}),
       "package.json", "the main entry \"gone.js\" is missing"},
      {"no index", Folder("no-index", {{"package.json", "{}"}}), "package.json",
       "the main entry \"index.js\" is missing"},
      {"main above the folder", Folder("above", {{"package.json", R"({"main": "../outside.js"})"}}),
       "package.json", "the main entry \"../outside.js\" lies outside the application folder"},
      {"main through a step up",
       Folder("step-up", {{"package.json", R"({"main": "lib/../index.js"})"}, {"index.js", ""}}),
       "package.json", "lies outside the application folder"},
      {"absolute main", Folder("absolute", {{"package.json", absolute_main}}), "package.json",
       "lies outside the application folder"},
      {"folder name not UTF-8", base::FilePath::FromUtf8Text(bad_name), "",
       "the folder's name is not valid UTF-8"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    ApplicationEntry entry;
    std::string error;
    EXPECT_FALSE(ResolveApplicationEntry(test.folder, &entry, &error));
    base::FilePath named =
        test.named[0] == 0 ? test.folder : test.folder.AddAsciiComponent(test.named);
    // Position 0 means the message starts with the path. Finding it anywhere would be too weak, as
    // the message for a missing script also ends with the folder.
    EXPECT_EQ(error.find(base::ConvertWideToUtf8(named.value())), 0u) << error;
    EXPECT_NE(error.find(test.says), std::string::npos) << error;
  }
}

// A named pipe where the manifest or the main script should be is refused at once: reading it
// would wait for a writer for ever, and the application would never start nor end.
TEST_F(ApplicationEntryTest, NamedPipesInPlaceOfFilesAreRefusedWithoutBlocking) {
  // The valid "index.js" leaves the pipe as the only obstacle in this folder.
  const base::FilePath piped_manifest = Folder("piped-manifest", {{"index.js", ""}});
  const base::FilePath piped_main = Folder("piped-main", {{"package.json", R"({"main": "run"})"}});
  ASSERT_EQ(mkfifo(piped_manifest.AddAsciiComponent("package.json").ToUtf8Text().c_str(), 0600), 0);
  // The pipe is the first candidate and is passed over as not regular. Neither "run.js" nor
  // "run/index.js" exists, so the result is the ordinary "is missing" error.
  ASSERT_EQ(mkfifo(piped_main.AddAsciiComponent("run").ToUtf8Text().c_str(), 0600), 0);
  const struct {
    base::FilePath folder;
    const char* says;
  } kCases[] = {
      {piped_manifest, "package.json: the manifest is not a regular file"},
      {piped_main, "the main entry \"run\" is missing"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.says);
    ApplicationEntry entry;
    std::string error;
    // A blocking open or read would show here as a test that hangs, not as a failed expectation.
    EXPECT_FALSE(ResolveApplicationEntry(test.folder, &entry, &error));
    EXPECT_NE(error.find(test.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace app
