// The tree-construction golden cases: every tests/engine/parser/<case>.html is parsed into a
// text tree whose dump must equal <case>.txt beside it. The markup is parsed whole and again one
// character at a time, and both must give the same dump (the tokenizer resumes at any point).
// A first line "#fragment <tag>" parses the rest as a fragment under that context element; a
// first line "#scripting" parses with scripting enabled.
//
// Rebaseline (rewrite every .txt from what the parser now builds): tools/rebaseline-tree-dumps.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/text/utf_conversion.h"
#include "runtime_base/markup/markup_text_tree.h"

namespace runtime_base {
namespace {

// __FILE__ is absolute, or relative to the build folder, which holds the test executable: the
// cases are found wherever the test runs from.
std::filesystem::path CasesFolder() {
  std::filesystem::path here(__FILE__);
  if (here.is_relative()) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) here = executable.parent_path() / here;
  }
  return here.parent_path().parent_path().parent_path() / "tests" / "engine" / "parser";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string DumpOf(const std::string& source, size_t chunk_size) {
  MarkupParseRequest request;
  std::string markup = source;
  // Directives on the first lines.
  while (markup.rfind("#", 0) == 0) {
    size_t end = markup.find('\n');
    std::string line = markup.substr(0, end);
    markup = end == std::string::npos ? "" : markup.substr(end + 1);
    if (line.rfind("#fragment ", 0) == 0) request.fragment_context = line.substr(10);
    if (line == "#scripting") request.options.scripting_enabled = true;
  }
  request.text = base::ConvertUtf8ToWide(markup);
  request.chunk_size = chunk_size;
  MarkupTextTree tree(!request.fragment_context.empty());
  MarkupParseErrors errors;
  ParseMarkup(request, &tree, &errors);
  return tree.Dump();
}

TEST(MarkupTreeGoldenTest, EveryCaseMatchesItsDump) {
  bool rebaseline = getenv("KILN_REBASELINE_TREE_DUMPS") != nullptr;
  size_t cases = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CasesFolder())) {
    if (entry.path().extension() != ".html") continue;
    ++cases;
    SCOPED_TRACE(entry.path().filename().string());
    std::string source = ReadFile(entry.path());
    std::string dump = DumpOf(source, 0);
    EXPECT_EQ(DumpOf(source, 1), dump) << "parsing one character at a time differs";
    std::filesystem::path expected_path = entry.path();
    expected_path.replace_extension(".txt");
    if (rebaseline) {
      std::ofstream(expected_path, std::ios::binary) << dump;
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(expected_path)) << "no expected dump";
    EXPECT_EQ(dump, ReadFile(expected_path));
  }
  EXPECT_GT(cases, 0u) << "no cases in " << CasesFolder();
}

}  // namespace
}  // namespace runtime_base
