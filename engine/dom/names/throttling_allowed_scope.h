// ThrottlingAllowedScope: while one exists, frame views may throttle their rendering (skip the
// lifecycle updates of views that are not shown). Scopes nest; throttling stays allowed until the
// outermost one ends.
//
//   {
//     engine::ThrottlingAllowedScope allow;
//     if (engine::ThrottlingAllowedScope::IsAllowed()) ...   // true
//   }
//
// The count is one plain process-wide word: main thread only.

#ifndef ENGINE_DOM_NAMES_THROTTLING_ALLOWED_SCOPE_H_
#define ENGINE_DOM_NAMES_THROTTLING_ALLOWED_SCOPE_H_

#include <stdint.h>

namespace engine {

class ThrottlingAllowedScope {
 public:
  ThrottlingAllowedScope();
  ~ThrottlingAllowedScope();
  ThrottlingAllowedScope(const ThrottlingAllowedScope&) = delete;
  ThrottlingAllowedScope& operator=(const ThrottlingAllowedScope&) = delete;

  static bool IsAllowed();
};

// Whether a code unit is not one of the five HTML space characters (TAB, LF, FF, CR, SPACE).
inline bool IsNotHtmlSpace(char16_t c) {
  return c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ';
}

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_THROTTLING_ALLOWED_SCOPE_H_
