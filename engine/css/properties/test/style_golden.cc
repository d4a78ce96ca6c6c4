/*
 * Runs golden cases: finds the file in the source tree, splits it into inputs and expected dumps,
 * decodes each input, passes it to the caller's dump function and compares the result, or collects
 * the dumps and rewrites the file. EscapeForDump serves the dumping side, and Unescape can read
 * back what it writes.
 */
#include "engine/css/properties/test/style_golden.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "gtest/gtest.h"

namespace engine {

namespace {

// The source tree: __FILE__ is absolute, or relative to the build folder, which holds the test
// executable.
std::string GoldenPath(const std::string& name) {
  std::string here = __FILE__;
  std::string suffix = "engine/css/properties/test/style_golden.cc";
  // Cutting the suffix leaves the root with its trailing slash: "/src/engine/css/..." gives
  // "/src/". The suffix must change with this file's path.
  std::string root = here.substr(0, here.size() - suffix.size());
  if (root.empty() || root[0] != '/') {
    char executable[4096];
    // readlink writes no terminating NUL, hence the explicit length. If it fails, "." holds no
    // slash, npos + 1 wraps to 0, and the root stays relative to the working directory.
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    std::string folder = length > 0 ? std::string(executable, length) : std::string(".");
    folder = folder.substr(0, folder.rfind('/') + 1);
    root = folder + root;
  }
  return root + "tests/engine/css/" + name + ".txt";
}

RefString Unescape(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out.push_back(static_cast<unsigned char>(c));
      continue;
    }
    char next = text[++i];
    switch (next) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '0':
        out.push_back(0);
        break;
      case 'u':
        out.push_back(static_cast<char16_t>(strtoul(text.substr(i + 1, 4).c_str(), nullptr, 16)));
        i += 4;
        break;
      default:
        out.push_back(static_cast<unsigned char>(next));
        break;
    }
  }
  bool wide = false;
  for (char16_t unit : out) wide |= unit > 0xFF;
  if (wide) return MakeRefString16(out.data(), static_cast<uint32_t>(out.size()));
  std::string narrow(out.begin(), out.end());
  return RefString::Adopt(runtime_base::MakeStringRecord8(
      reinterpret_cast<const uint8_t*>(narrow.data()), static_cast<uint32_t>(narrow.size())));
}

// The input stays escaped here, so a rebaseline writes its line back unchanged.
struct GoldenCase {
  std::string input_line;
  std::string expected;
};

}  // namespace

std::string EscapeForDump(const RefStringSpan& text) {
  std::string out;
  for (uint32_t i = 0; i < text.length; ++i) {
    uint32_t c = text.Is8Bit() ? text.Characters8()[i] : text.Characters16()[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      // Holds six characters and the NUL, as a unit is at most 0xFFFF. A surrogate pair becomes
      // two escapes.
      char buffer[8];
      snprintf(buffer, sizeof(buffer), "\\u%04X", c);
      out += buffer;
    }
  }
  return out;
}

std::string EscapeForDump(const RefString& text) {
  return EscapeForDump(RefStringSpan::FromRefString(text));
}

void RunStyleGoldenFile(const std::string& name,
                        const std::function<std::string(const RefString& input)>& dump) {
  std::string path = GoldenPath(name);
  std::ifstream file(path);
  ASSERT_TRUE(file.good()) << path;
  std::vector<GoldenCase> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("=== ", 0) == 0) {
      cases.push_back(GoldenCase{line.substr(4), ""});
    } else if (!cases.empty()) {
      // getline drops the newline, so a dump must end every line with one to match.
      cases.back().expected += line + "\n";
    }
  }
  ASSERT_FALSE(cases.empty()) << path;
  bool rebaseline = getenv("KILN_REBASELINE") != nullptr;
  std::ostringstream rewritten;
  for (const GoldenCase& golden : cases) {
    std::string actual = dump(Unescape(golden.input_line));
    if (rebaseline) {
      rewritten << "=== " << golden.input_line << "\n" << actual;
    } else {
      EXPECT_EQ(actual, golden.expected) << "case: " << golden.input_line << "\nin " << path;
    }
  }
  if (rebaseline) {
    // Opening truncates the file, so this waits until every case has been dumped.
    std::ofstream out(path);
    out << rewritten.str();
  }
}

}  // namespace engine
