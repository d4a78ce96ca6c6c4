// FrontEndHost: calls a named function of the front end that a page view hosts (the inspection
// front end), with up to three Value arguments.
//
//   app::FrontEndHost host;
//   base::Value url("https://a.test/app.js");
//   host.CallFunction("frontEndApi.savedURL", &url);
//   host.TakeCalls();   // {"frontEndApi.savedURL(\"https://a.test/app.js\")"}
//
// Each call is written as the function's name with its arguments as JSON and handed to the sink
// when one is set. With a caller set (a page's holder sets its own CallClientFunction,
// page_contents_holder.h) the call runs in the front end's page; without one the calls are kept,
// in order, for TakeCalls. Main thread only.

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
  using Caller = std::function<void(std::string_view name, const base::Value* first,
                                    const base::Value* second, const base::Value* third)>;

  // Null arguments end the list: (a, null, c) passes only a.
  void CallFunction(std::string_view name, const base::Value* first = nullptr,
                    const base::Value* second = nullptr, const base::Value* third = nullptr);

  void set_sink(Sink sink) { sink_ = std::move(sink); }
  void set_caller(Caller caller) { caller_ = std::move(caller); }
  // The calls so far, which are then forgotten.
  std::vector<std::string> TakeCalls();

 private:
  std::vector<std::string> calls_;
  Sink sink_;
  Caller caller_;
};

}  // namespace app

#endif  // APP_API_PAGE_FRONT_END_HOST_H_
