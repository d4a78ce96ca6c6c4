// FrontEndHost: calls a named function of the front end that a page view hosts (the inspection
// front end), with up to three Value arguments.
//
//   app::FrontEndHost host;
//   base::Value url("https://a.test/app.js");
//   host.CallFunction("frontEndApi.savedURL", &url);
//   host.TakeCalls();   // {"frontEndApi.savedURL(\"https://a.test/app.js\")"}
//
// A stand-in doing the least real thing: it keeps every call, in order, as the function's name
// with its arguments written as JSON, and hands each to the sink when one is set. The inspection
// front end's host replaces it, running the function in the front end's page. Main thread only.

#ifndef APP_API_PAGE_FRONT_END_HOST_H_
#define APP_API_PAGE_FRONT_END_HOST_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/values/value.h"

namespace app {

class FrontEndHost {
 public:
  using Sink = std::function<void(const std::string& call)>;

  // Null arguments end the list: (a, null, c) passes only a.
  void CallFunction(std::string_view name, const base::Value* first = nullptr,
                    const base::Value* second = nullptr, const base::Value* third = nullptr);

  void set_sink(Sink sink) { sink_ = std::move(sink); }
  // The calls so far, which are then forgotten.
  std::vector<std::string> TakeCalls();

 private:
  std::vector<std::string> calls_;
  Sink sink_;
};

}  // namespace app

#endif  // APP_API_PAGE_FRONT_END_HOST_H_
