// Feeds arbitrary bytes, read as UTF-8, to the tokenizer and the tree builder: as a document and
// as a fragment under a context element the first byte picks, whole and cut into chunks whose
// size the second byte picks. Markup is never refused, so every input must parse, and the tree
// must not depend on where the input was cut.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "base/text/utf_conversion.h"
#include "runtime_base/markup/markup_text_tree.h"

namespace {

constexpr const char* kContexts[] = {"",
                                     "",
                                     "div",
                                     "textarea",
                                     "style",
                                     "table",
                                     "tr",
                                     "template",
                                     "select",
                                     "title",
                                     "svg",
                                     "math",
                                     "noscript",
                                     "plaintext",
                                     "svg foreignObject",
                                     "svg desc",
                                     "svg title",
                                     "svg g",
                                     "math annotation-xml",
                                     "math mi"};

std::string Parse(const runtime_base::MarkupParseRequest& request) {
  runtime_base::MarkupTextTree tree(!request.fragment_context.empty());
  runtime_base::MarkupParseErrors errors;
  runtime_base::ParseMarkup(request, &tree, &errors);
  return tree.Dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  runtime_base::MarkupParseRequest request;
  request.fragment_context = kContexts[data[0] % std::size(kContexts)];
  request.options.scripting_enabled = (data[0] & 0x80) != 0;
  size_t chunk = 1 + data[1] % 17;
  request.text =
      base::ConvertUtf8ToWide(base::StringSpan(reinterpret_cast<const char*>(data + 2), size - 2));
  std::string whole = Parse(request);
  request.chunk_size = chunk;
  if (Parse(request) != whole) std::abort();
  return 0;
}
