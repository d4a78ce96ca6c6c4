// Stand-in until the page's protocol connection and its agents are built: every command is
// answered "method not found" with its id, and anything that is not a command object is answered
// as a parse error. The protocol connection replaces this file's Open.
#include "engine/inspector/page_inspection_session.h"

#include <stdint.h>

#include <utility>

#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"

namespace engine {
namespace {

class MethodNotFoundSession final : public PageInspectionSession {
 public:
  explicit MethodNotFoundSession(SendCallback send) : send_(std::move(send)) {}

  void DispatchMessage(std::string_view text) override {
    std::unique_ptr<base::Value> command =
        base::ReadJson(base::StringSpan(text.data(), text.size()));
    const base::ValueDictionary* dictionary = nullptr;
    int32_t id = 0;
    base::ValueDictionary reply;
    auto error = std::make_unique<base::ValueDictionary>();
    if (!command || !command->AsDictionary(&dictionary) ||
        !dictionary->LookupIntegerForKey("id", &id)) {
      error->StoreIntegerForKey("code", -32700);
      error->StoreStringForKey("message", "Message must be a valid JSON");
    } else {
      reply.StoreIntegerForKey("id", id);
      std::string method;
      dictionary->LookupStringForKey("method", &method);
      error->StoreIntegerForKey("code", -32601);
      error->StoreStringForKey("message", "'" + method + "' wasn't found");
    }
    reply.StoreForKey("error", std::move(error));
    std::string out;
    base::JsonWriter::WriteDefault(reply, &out);
    send_(std::move(out));
  }

 private:
  SendCallback send_;
};

}  // namespace

std::unique_ptr<PageInspectionSession> PageInspectionSession::Open(LocalFrame* frame,
                                                                   SendCallback send) {
  (void)frame;
  return std::make_unique<MethodNotFoundSession>(std::move(send));
}

}  // namespace engine
