// ReflectedScriptFilter: finds markup tokens that repeat script the request itself carried, the
// sign of a page echoing a crafted address back as markup. It is set up with the request's text
// (the address that loaded the document); each token is then checked against it.
//
//   engine::ReflectedScriptFilter filter;
//   filter.Init(u"https://host/find?q=%3Cscript%3Ealert(1)%3C/script%3E");
//   auto finding = filter.Filter(token, u"<script>", /*in_script_data=*/false);  // flagged
//
// What counts as repeated: a script start tag whose own text appears in the request; an
// event-handler attribute (a name starting with "on") or an attribute whose value is a
// javascript: address, when its value appears in the request; and the text of a script element
// when it appears in the request. Comparisons ignore ASCII case and white space, and the request
// is read with its percent escapes (and '+' as space) decoded. Snippets shorter than four
// characters are never flagged. Main thread; one parser's.

#ifndef ENGINE_DOM_PARSER_REFLECTED_SCRIPT_FILTER_H_
#define ENGINE_DOM_PARSER_REFLECTED_SCRIPT_FILTER_H_

#include <optional>
#include <string>
#include <string_view>

#include "runtime_base/markup/markup_token.h"

namespace engine {

struct ReflectedScriptFinding {
  enum class Kind { kScriptTag, kEventHandler, kScriptAddress, kScriptText };
  Kind kind;
  // The part of the token found in the request, as compared (folded).
  std::u16string snippet;
};

class ReflectedScriptFilter {
 public:
  static constexpr size_t kMinimumSnippet = 4;

  // Sets the request text the tokens are compared with; an empty one flags nothing.
  void Init(std::u16string_view request);
  bool enabled() const { return !request_.empty(); }

  // A finding when `token` (read from `source`) repeats script from the request. `in_script_data`
  // tells that a character token is the text of a script element.
  std::optional<ReflectedScriptFinding> Filter(const runtime_base::MarkupToken& token,
                                               std::u16string_view source,
                                               bool in_script_data) const;

  // Lower-cased (ASCII) with white space removed: the form both sides are compared in.
  static std::u16string Fold(std::u16string_view text);
  // `text` with %XX escapes decoded (each byte as one unit) and '+' read as a space.
  static std::u16string DecodeRequest(std::u16string_view text);

 private:
  bool Repeats(const std::u16string& folded) const;

  std::u16string request_;
};

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_REFLECTED_SCRIPT_FILTER_H_
