// Navigator: the navigator object of a window: the user agent its frame's documents are
// requested with and the user's preferred languages.
//
//   engine::Navigator* navigator = window->navigator();      // made on first use, one per window
//   std::vector<engine::RefString> languages = navigator->Languages();   // {"en-US", "fr"}
//
// Without a frame on a page the agent is the null string and the languages are the default one.
// Collected; main thread only.

#ifndef ENGINE_HTML_NAVIGATOR_H_
#define ENGINE_HTML_NAVIGATOR_H_

#include <string_view>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class WindowObject;

// The language the navigator reports when its page names none.
inline constexpr char kDefaultNavigatorLanguage[] = "en-US";

class Navigator final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  explicit Navigator(WindowObject* window) : window_(window) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // The frame's user agent text; the null string without a frame on a page.
  RefString UserAgent() const;
  // The page's accept-languages text split at ',' (empty pieces dropped, each stripped of white
  // space, a '_' third character written '-'); the default language alone without a page or
  // when the page names no languages.
  std::vector<RefString> Languages() const;

 private:
  WindowObject* window_;
};

// The pieces of an accept-languages text, as Navigator::Languages makes them.
std::vector<RefString> SplitAcceptLanguages(std::string_view text);

}  // namespace engine

#endif  // ENGINE_HTML_NAVIGATOR_H_
