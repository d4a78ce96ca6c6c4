/*
 * Turns text from the front end's page into command calls, and answers and agent messages into
 * script text for that page. An incoming message is parsed, then dispatched through the command
 * table together with a response callback bound to its id; when a command runs that callback, the
 * acknowledgement leaves through the same script runner as everything else. Callbacks can outlive
 * the router, so they reach it through a shared cell that the destructor clears.
 */
#include "app/services/inspection/front_end_channel.h"

#include <utility>

#include "base/process/logging.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"

namespace app {
namespace {

std::string Json(const base::Value& value) {
  std::string json;
  base::JsonWriter::WriteDefault(value, &json);
  return json;
}

}  // namespace

// Builds the result aside and moves it to `out` only at the end, so a refused message leaves `out`
// as it was.
bool ParseFrontEndMessage(std::string_view text, FrontEndMessage* out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error != nullptr) *error = why;
    return false;
  };
  // The reader skips a byte-order mark. One stray character after the value (a page's channel
  // may add a terminating NUL) is forgiven; more are not.
  int32_t code = 0;
  std::unique_ptr<base::Value> root = base::ReadJsonReportingErrors(
      base::StringSpan(text.data(), text.size()), 0, &code, nullptr, nullptr, nullptr);
  // A second read is tried only when a complete value was followed by something else; other syntax
  // errors are final.
  if (root == nullptr && code == base::kJsonUnexpectedDataAfterRoot && !text.empty()) {
    // Finds the start of the last character, not just the last byte: after an object followed by
    // C3 A9 it steps from A9 back to C3, so both bytes go. With "xy" after the object only "y"
    // goes, and the second read fails on "x".
    size_t last = text.size() - 1;
    while (last > 0 && (static_cast<uint8_t>(text[last]) & 0xC0) == 0x80) --last;
    root = base::ReadJson(base::StringSpan(text.data(), last));
  }
  if (root == nullptr) return fail("not one JSON value");
  std::unique_ptr<base::ValueDictionary> message =
      base::ValueDictionary::TakeFromOwned(std::move(root));
  if (message == nullptr) return fail("not an object");
  const base::Value* method = nullptr;
  if (!message->LookupForKey("method", &method) || method->type() != base::Value::kString) {
    return fail("no method");
  }
  FrontEndMessage result;
  method->AsString(&result.method);
  // Not const, because the list is moved out of the message instead of copied.
  base::Value* params = nullptr;
  if (message->LookupForKey("params", &params)) {
    base::ValueList* list = nullptr;
    if (!params->AsList(&list)) return fail("params is not a list");
    result.params = std::move(*list);
  }
  const base::Value* id = nullptr;
  // A missing id is accepted and stays 0, so its acknowledgement carries 0; an id of another type
  // refuses the message.
  if (message->LookupForKey("id", &id) && !id->AsInteger(&result.id)) {
    return fail("id is not an integer");
  }
  *out = std::move(result);
  return true;
}

// `start` must not be past the end of `text`, because the subtraction is unsigned and would wrap.
size_t FrontEndChunkEnd(std::string_view text, size_t start, size_t limit) {
  if (text.size() - start <= limit) return text.size();
  size_t end = start + limit;
  // Back over continuation bytes (10xxxxxx): the cut goes before the sequence's lead byte.
  size_t back = end;
  // For "ab€d" with limit 4, `back` starts at 4 on byte AC, passes 82 and stops at 2 on the lead
  // byte E2, so the chunk is "ab". The distance check ends the search after four steps, as no
  // UTF-8 character is longer.
  while (back > start && (static_cast<uint8_t>(text[back]) & 0xC0) == 0x80 && end - back < 4) {
    --back;
  }
  // Returning `start` would give an empty chunk, and the loop in DispatchProtocolMessage would
  // never advance.
  if (back == start || (static_cast<uint8_t>(text[back]) & 0xC0) == 0x80) return end;
  return back;
}

FrontEndMessageRouter::FrontEndMessageRouter(FrontEndCommandTable* table, ScriptRunner run_script)
    : table_(table),
      run_script_(std::move(run_script)),
      self_(std::make_shared<FrontEndMessageRouter*>(this)) {}

FrontEndMessageRouter::~FrontEndMessageRouter() { *self_ = nullptr; }

FrontEndResponseCallback FrontEndMessageRouter::MakeResponse(int32_t id) {
  // Weak, so a stored callback does not keep the cell alive; the null check inside covers a cell
  // that outlasts the router because another holder has it locked.
  std::weak_ptr<FrontEndMessageRouter*> weak = self_;
  return [weak, id](const base::Value* value) {
    std::shared_ptr<FrontEndMessageRouter*> router = weak.lock();
    if (router != nullptr && *router != nullptr) (*router)->SendMessageAck(id, value);
  };
}

bool FrontEndMessageRouter::HandleFrontEndMessage(std::string_view text) {
  FrontEndMessage message;
  std::string error;
  if (!ParseFrontEndMessage(text, &message, &error)) {
    // Only the start of the text: a page may send anything, of any size.
    KILN_LOG_ALWAYS(base::kLogError)
        << "inspection front end message dropped (" << error << "): " << text.substr(0, 200);
    return false;
  }
  return table_->Dispatch(MakeResponse(message.id), message.method, message.params);
}

void FrontEndMessageRouter::RunScript(const std::string& script) {
  if (run_script_) run_script_(script);
}

void FrontEndMessageRouter::CallClientFunction(std::string_view name, const base::Value* first,
                                               const base::Value* second,
                                               const base::Value* third) {
  // Checked before any JSON is written, so no text is built when there is no page to run it.
  if (!run_script_) return;
  std::string script(name);
  script += '(';
  if (first != nullptr) {
    script += Json(*first);
    if (second != nullptr) {
      script += ", ";
      script += Json(*second);
      if (third != nullptr) {
        script += ", ";
        script += Json(*third);
      }
    }
  }
  script += ");";
  RunScript(script);
}

void FrontEndMessageRouter::SendMessageAck(int32_t id, const base::Value* value) {
  base::Value id_value(id);
  CallClientFunction(kAckFunction, &id_value, value);
}

// Messages that arrive before the load are dropped, not queued.
void FrontEndMessageRouter::DispatchProtocolMessage(std::string_view text) {
  if (!loaded_) return;
  if (text.size() < kProtocolChunkSize) {
    // The agent's messages are JSON themselves: they go in as the argument unchanged.
    std::string script(kProtocolFunction);
    script += '(';
    script.append(text);
    script += ");";
    RunScript(script);
    return;
  }
  // The size is capped to fit a 32-bit integer value. It goes out with the first chunk only, so
  // the page learns the total in bytes up front.
  base::Value total(static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));
  for (size_t start = 0; start < text.size();) {
    const size_t end = FrontEndChunkEnd(text, start, kProtocolChunkSize);
    // A piece of a message is not valid JSON by itself, so it travels as a string literal, unlike
    // the short message above.
    base::Value chunk(base::StringSpan(text.data() + start, end - start));
    CallClientFunction(kProtocolChunkFunction, &chunk, start == 0 ? &total : nullptr);
    start = end;
  }
}

void FrontEndMessageRouter::SendDockState(std::string_view dock_state) {
  base::Value side(base::StringSpan(dock_state.data(), dock_state.size()));
  CallClientFunction(kDockSideFunction, &side);
}

}  // namespace app
