// The page view's commands, text searches, messages to the page, page requests, storage queries
// and grants: the members that pass a script's request on to the page's contents.

#include <v8-exception.h>
#include <v8-primitive.h>

#include <utility>
#include <vector>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/page/page_request_attachment.h"
#include "app/api/page/page_view_object.h"
#include "app/messages/host_message_kinds.h"
#include "base/process/logging.h"
#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/url/url_unescape.h"

namespace app {
namespace {

// Throws a kind-A error with `message`.
void ThrowErrorKindA(v8::Isolate* isolate, std::string_view message) {
  isolate->ThrowException(MakeErrorKindA(isolate, message));
}

}  // namespace

bool ReadTextQueryOptions(const ScriptDictionary& options, runtime_base::TextQueryOptions* out) {
  if (options.IsEmpty()) return false;
  options.GetBoolean(PageViewObject::kQueryOnwardsKey, &out->onwards);
  options.GetBoolean(PageViewObject::kQueryExactCaseKey, &out->exact_case);
  options.GetBoolean(PageViewObject::kQueryRepeatedKey, &out->repeated);
  options.GetBoolean(PageViewObject::kQueryWordHeadsKey, &out->word_heads);
  options.GetBoolean(PageViewObject::kQueryInnerCapitalsKey, &out->capitals_inside_start_words);
  return true;
}

void PageViewObject::SetBlockKeysForwarding(bool block) {
  if (host_ != nullptr) host_->set_stops_keyboard_records(block);
}

void PageViewObject::SetFlagD(bool muted) {
  if (contents_ != nullptr) contents_->commands()->SetFlagD(muted);
}

bool PageViewObject::GetFlagE() {
  return contents_ != nullptr && contents_->commands()->GetFlagE();
}

void PageViewObject::RunEditCommand(runtime_base::PageEditCommand command) {
  if (contents_ == nullptr) return;
  // The commands the page's frames run go to the page process; the rest stay in the log.
  if (!runtime_base::IsPageEditCommandRunInPage(command)) {
    contents_->commands()->RunEditCommand(command);
    return;
  }
  contents_->Send(std::make_unique<PageEditCommandMessage>(contents_->routing_id(),
                                                           static_cast<int32_t>(command)));
}

void PageViewObject::TextCommandA(const std::u16string& text) {
  if (contents_ == nullptr) return;
  // The request stays in the log; the page's focused frame types the text.
  contents_->commands()->TextCommandA(text);
  contents_->Send(std::make_unique<PageTextCommandMessage>(
      contents_->routing_id(), static_cast<int32_t>(runtime_base::PageTextCommand::kPutText),
      text));
}

void PageViewObject::TextCommandB(const std::u16string& text) {
  if (contents_ == nullptr) return;
  contents_->commands()->TextCommandB(text);
  contents_->Send(std::make_unique<PageTextCommandMessage>(
      contents_->routing_id(),
      static_cast<int32_t>(runtime_base::PageTextCommand::kReplaceCurrentWord), text));
}

double PageViewObject::StartTextQuery(ArgumentCursor* cursor) {
  // The number is used up whether or not the search starts.
  const int32_t request_number = ++query_counter_;
  v8::Isolate* isolate = cursor->isolate();
  std::u16string text;
  if (!cursor->HasNext() || !ScriptValueToWideString(cursor->PeekNext(), &text) || text.empty()) {
    ThrowErrorKindB(isolate, kEmptyQueryMessage);
    return 0;
  }
  cursor->Advance();
  runtime_base::TextQueryOptions options;
  if (cursor->HasNext()) {
    v8::Local<v8::Value> value = cursor->PeekNext();
    cursor->Advance();
    if (value->IsObject() && !value->IsFunction()) {
      ReadTextQueryOptions(ScriptDictionary(isolate, value.As<v8::Object>()), &options);
    }
  } else {
    cursor->SetInsufficient();
  }
  if (contents_ != nullptr) {
    contents_->Send(std::make_unique<TextQueryMessage>(
        contents_->routing_id(), request_number, text, options.onwards, options.exact_case,
        options.repeated, options.word_heads, options.capitals_inside_start_words));
  }
  return static_cast<uint32_t>(request_number);
}

void PageViewObject::StopTextQuery(v8::Isolate* isolate, const std::string& keyword) {
  static constexpr std::pair<const char*, runtime_base::TextQueryEnd> kEnds[] = {
      {"clearSelection", runtime_base::TextQueryEnd::kClearSelection},
      {"keepSelection", runtime_base::TextQueryEnd::kKeepSelection},
      {"activateSelection", runtime_base::TextQueryEnd::kActivateSelection},
  };
  for (const auto& [name, end] : kEnds) {
    if (keyword != name) continue;
    if (contents_ != nullptr) contents_->commands()->StopTextQuery(end);
    return;
  }
  ThrowErrorKindA(isolate,
                  "The search's end is clearSelection, keepSelection or activateSelection.");
}

void PageViewObject::CommandF() {
  if (contents_ != nullptr) contents_->commands()->CommandF();
}

bool PageViewObject::CheckViewCapability() {
  if (contents_ == nullptr) return false;
  // Note: pages of this system have no native window of their own yet (the handle is 0), so the
  // window's own test, which every mode but the background page's would ask first, finds
  // nothing to refuse; the view's test decides.
  return contents_->commands()->focused();
}

void PageViewObject::SetFlagG(bool inactive) {
  if (contents_ != nullptr) contents_->commands()->SetFlagG(inactive);
}

bool PageViewObject::SendToPage(v8::Isolate* isolate, bool all_frames,
                                const std::u16string& channel, v8::Local<v8::Value> arguments) {
  base::ValueList values;
  if (!ToValueList(isolate, arguments, &values)) {
    ThrowErrorKindA(isolate, "The message's values must be a list of plain values.");
    return false;
  }
  if (contents_ == nullptr) return false;
  return contents_->Send(std::make_unique<ChannelDeliverMessage>(
      contents_->routing_id(), all_frames, channel, std::move(values)));
}

void PageViewObject::QueryStorage(const base::RefPtr<ScriptFunctionHolder>& callback) {
  // No partition of this system keeps a storage service yet, so there is nothing to ask. The
  // completion still runs, once, later, with false and the error: a script waiting for it is
  // never left waiting.
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                 base::BindOnce(
                                     [](base::RefPtr<ScriptFunctionHolder> callback) {
                                       v8::Isolate* isolate = callback->isolate();
                                       v8::HandleScope scope(isolate);
                                       if (callback->Get().IsEmpty()) return;
                                       v8::Local<v8::Value> arguments[] = {
                                           v8::False(isolate),
                                           MakeErrorKindB(isolate, kNoStorageServiceMessage)};
                                       CallHeldFunction(isolate, *callback, 2, arguments);
                                     },
                                     callback));
}

void PageViewObject::CallStorage(const base::RefPtr<ScriptFunctionHolder>& callback) {
  // Without a storage service (none exists yet) the call does nothing.
}

void PageViewObject::SendPageRequest(v8::Isolate* isolate, v8::Local<v8::Value> request,
                                     const base::RefPtr<ScriptFunctionHolder>& callback) {
  base::ValueDictionary dictionary;
  if (!ToValueDictionary(isolate, request, &dictionary)) {
    ThrowErrorKindA(isolate, "The page request must be an object of plain values.");
    return;
  }
  // Note: a request without a number could never be answered (its answer names no callback),
  // so it is refused instead of being kept under a made-up number.
  int32_t number = 0;
  if (!dictionary.LookupIntegerAtPath(kPageRequestNumberKey, &number)) {
    ThrowErrorKindA(isolate, kUnnumberedRequestMessage);
    return;
  }
  if (contents_ == nullptr) return;
  PageRequestAttachment::Ensure(contents_)->Store(number, callback);
  contents_->Send(
      std::make_unique<RenderDocumentMessage>(contents_->routing_id(), std::move(dictionary)));
}

void PageViewObject::ForwardHolderText(v8::Isolate* isolate, v8::Local<v8::Value> text,
                                       bool request_a) {
  std::u16string units;
  if (!text->IsNull() && !ScriptValueToWideString(text, &units)) {
    ThrowErrorKindA(isolate, "The text must be a string or null.");
    return;
  }
  if (units.empty()) {
    ThrowErrorKindB(isolate, kEmptyHolderTextMessage);
    return;
  }
  if (host_ == nullptr || host_->holder() == nullptr) return;
  if (request_a) {
    host_->holder()->HolderRequestA(units);
  } else {
    host_->holder()->HolderRequestB(units);
  }
}

void PageViewObject::FrameCommand(int32_t first, int32_t second) {
  if (contents_ != nullptr) {
    contents_->commands()->FrameCommand(static_cast<uint32_t>(first),
                                        static_cast<uint32_t>(second));
  }
}

bool PageViewObject::OnTextQueryAnswer(const runtime_base::HostMessage& message) {
  TextQueryResultMessage::Params fields;
  if (!TextQueryResultMessage::Read(message, &fields)) return false;
  const auto& [request_number, count, area, ordinal, final] = fields;
  // Only the numbers this view handed out are answers; a count or ordinal below 0 reads as none.
  if (request_number <= 0 || request_number > query_counter_ || count < 0 || ordinal < 0) {
    return false;
  }
  OnTextQueryResult(contents_, request_number, count, area, ordinal, final);
  return true;
}

bool PageViewObject::OnPageRequestAnswer(const runtime_base::HostMessage& message) {
  if (contents_ == nullptr) return true;
  return PageRequestAttachment::Ensure(contents_)->Answer(isolate(), message);
}

}  // namespace app
