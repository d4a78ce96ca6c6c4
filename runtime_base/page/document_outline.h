// DocumentOutline: what the page stand-in reads of a document's markup: its title, its text, and
// in document order its scripts (inline or by URL) and its frame elements.
//
//   runtime_base::DocumentOutline outline = runtime_base::ReadDocumentOutline(
//       "<title>A</title><script>go()</script><iframe srcdoc='&lt;b&gt;x'></iframe>");
//   outline.title;                  // u"A"
//   outline.items[0].kind;          // DocumentItem::Kind::kScript, text "go()"
//   outline.items[1].srcdoc;        // "<b>x"
//
// A stand-in for the markup tokenizer and tree builder: it knows comments, the raw-text elements
// (script, style, title, textarea), quoted and unquoted attributes and the character references
// amp, lt, gt, quot, apos, nbsp and numeric ones; other tags are dropped from the text. The first
// title element gives the title, its white space collapsed. A script whose type is given and is
// not a script type is skipped. Any input reads (markup is never refused). Plain functions.

#ifndef RUNTIME_BASE_PAGE_DOCUMENT_OUTLINE_H_
#define RUNTIME_BASE_PAGE_DOCUMENT_OUTLINE_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime_base {

struct DocumentItem {
  enum class Kind { kScript, kFrame };
  Kind kind = Kind::kScript;
  // A script's inline source (UTF-8), and the line of the document it starts on (from 0).
  std::string text;
  int32_t line = 0;
  // The src attribute (a script's or a frame's), as written; empty when absent.
  std::string src;
  bool has_src = false;
  // A frame's srcdoc attribute, its references decoded.
  std::string srcdoc;
  bool has_srcdoc = false;
};

struct DocumentOutline {
  std::optional<std::u16string> title;
  // The document's text outside tags, references decoded (UTF-8).
  std::string text;
  std::vector<DocumentItem> items;
};

DocumentOutline ReadDocumentOutline(std::string_view markup);

// Decodes the character references of `text` (unknown ones stay as written).
std::string DecodeCharacterReferences(std::string_view text);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_DOCUMENT_OUTLINE_H_
