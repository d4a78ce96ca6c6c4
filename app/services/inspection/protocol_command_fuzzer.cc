// Feeds arbitrary text to the inspection command path as a peer's message would reach it: read as
// JSON, then given to the application's command handler and, when it leaves the command, to the
// agent host. Every reply must be a dictionary that writes back as JSON, and an answered command
// must carry the id it was parsed with.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/services/inspection/remote_debugging_port.h"
#include "app/services/inspection/throttle_replies.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<base::Value> value =
      base::ReadJson(base::StringSpan(reinterpret_cast<const char*>(data), size));
  if (value == nullptr || !value->is_dictionary()) return 0;
  std::unique_ptr<base::ValueDictionary> command =
      base::ValueDictionary::TakeFromOwned(std::move(value));
  // An agent without a partition: the emulation is answered but applies nowhere.
  static auto* const kept = new base::RefPtr<runtime_base::InspectionAgentHost>(
      base::MakeRefCounted<runtime_base::InspectionAgentHost>(
          base::MakeRefCounted<runtime_base::InspectableAgentEntry>(runtime_base::kPageAgentKind)));
  runtime_base::InspectionAgentHost* host = kept->get();
  app::InspectionCommandHandler handler;
  std::unique_ptr<base::Value> reply = handler.HandleCommand(host, *command);
  int32_t id = -1;
  std::string method;
  const base::ValueDictionary* params = nullptr;
  const bool parsed = app::ParseInspectionCommand(*command, &id, &method, &params);
  if (reply != nullptr) {
    Check(parsed);
    const base::ValueDictionary* dictionary = nullptr;
    Check(reply->AsDictionary(&dictionary));
    int32_t reply_id = -1;
    Check(dictionary->LookupIntegerForKey("id", &reply_id) && reply_id == id);
  } else {
    reply = host->HandleCommand(*command);
    Check(reply != nullptr && reply->is_dictionary());
  }
  std::string text;
  Check(base::JsonWriter::WriteDefault(*reply, &text));
  return 0;
}
