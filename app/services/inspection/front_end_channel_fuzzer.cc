// Feeds arbitrary text to the front end's message path as its page would send it: read, then
// dispatched through the whole command table. Every script the answers produce must start with
// the acknowledgement function and end its call.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/services/inspection/front_end_channel.h"
#include "app/services/inspection/front_end_method_dispatch.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Answers every request that takes a response, so acknowledgements are made too.
class AnsweringDelegate : public app::FrontEndMessageDelegate {
 public:
  void SetIsDocked(const app::FrontEndResponseCallback& respond, bool) override {
    respond(nullptr);
  }
  void LoadNetworkResource(const app::FrontEndResponseCallback& respond, const std::string& url,
                           const std::string&, int32_t) override {
    base::Value text(base::StringSpan(url.data(), url.size()));
    respond(&text);
  }
  void GetPreferences(const app::FrontEndResponseCallback& respond) override { respond(nullptr); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnsweringDelegate delegate;
  std::unique_ptr<app::FrontEndCommandTable> table = app::FrontEndCommandTable::Create(&delegate);
  app::FrontEndMessageRouter router(table.get(), [](const std::string& script) {
    Check(script.rfind(app::FrontEndMessageRouter::kAckFunction, 0) == 0);
    Check(script.size() >= 2 && script.compare(script.size() - 2, 2, ");") == 0);
  });
  router.HandleFrontEndMessage(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
