// Golden files of the style tests: tests/engine/css/NAME.txt holds cases, each a line
// "=== INPUT" (INPUT escaped: \n \t \f \r \\ \0 \uXXXX) followed by the expected dump lines.
//
//   RunStyleGoldenFile("tokens", [](const std::u16string& input) { return DumpTokens(input); });
//
// With KILN_REBASELINE=1 in the environment the file is rewritten with the dumps made now
// (tools/rebaseline-style-goldens runs every golden test that way). Main thread.

#ifndef ENGINE_CSS_PROPERTIES_TEST_STYLE_GOLDEN_H_
#define ENGINE_CSS_PROPERTIES_TEST_STYLE_GOLDEN_H_

#include <functional>
#include <string>

#include "engine/heap/ref_string.h"

namespace engine {

// Runs every case of the file through `dump` and expects the recorded output (or rewrites it).
void RunStyleGoldenFile(const std::string& name,
                        const std::function<std::string(const RefString& input)>& dump);

// The escaped form of text for dumps (printable ASCII as is, others as \uXXXX).
std::string EscapeForDump(const RefString& text);
std::string EscapeForDump(const RefStringSpan& text);

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_TEST_STYLE_GOLDEN_H_
