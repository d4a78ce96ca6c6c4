#include "app/api/page/item_chooser_session.h"

#include <utility>

#include <v8-container.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/callback/bind.h"

namespace app {

class ItemChooserSession::PendingChoice {
 public:
  explicit PendingChoice(runtime_base::ChooserReply reply) : reply_(std::move(reply)) {}
  PendingChoice(const PendingChoice&) = delete;
  PendingChoice& operator=(const PendingChoice&) = delete;
  // A request nobody answered (its function collected, or dropped with the session's page) gets
  // nothing chosen, so the page does not wait for good.
  ~PendingChoice() { Answer(runtime_base::kChooserNothingChosen, std::string()); }

  void Answer(int32_t code, std::string id) {
    if (answered_) return;
    answered_ = true;
    reply_.Run(code, std::move(id));
  }
  // The script's choice: a non-empty id is chosen, anything else is nothing chosen.
  void AnswerWithId(std::string id) {
    const int32_t code =
        id.empty() ? runtime_base::kChooserNothingChosen : runtime_base::kChooserItemChosen;
    Answer(code, std::move(id));
  }

 private:
  runtime_base::ChooserReply reply_;
  bool answered_ = false;
};

namespace {

v8::Local<v8::String> ScriptText(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .FromMaybe(v8::String::Empty(isolate));
}

v8::Local<v8::String> ScriptText(v8::Isolate* isolate, const std::u16string& text) {
  return v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                    v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .FromMaybe(v8::String::Empty(isolate));
}

v8::Local<v8::Array> ItemsToScript(v8::Local<v8::Context> context,
                                   const std::vector<ChooserItem>& items) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    v8::Local<v8::Object> item = v8::Object::New(isolate);
    item->Set(context, ScriptText(isolate, std::string(ItemChooserSession::kItemNameKey)),
              ScriptText(isolate, items[i].display_name))
        .Check();
    item->Set(context, ScriptText(isolate, std::string(ItemChooserSession::kItemIdKey)),
              ScriptText(isolate, items[i].id))
        .Check();
    array->Set(context, static_cast<uint32_t>(i), item).Check();
  }
  return array;
}

void ReplyFromScript(const std::shared_ptr<ItemChooserSession::PendingChoice>& pending,
                     ArgumentCursor* cursor) {
  std::string id;
  if (cursor->HasNext() && cursor->PeekNext()->IsString()) {
    ScriptValueToUtf8String(cursor->PeekNext(), &id);
    pending->AnswerWithId(std::move(id));
    return;
  }
  // Note: the function runs once, so a call without an id could never be followed by one: it
  // answers nothing chosen rather than leave the page waiting.
  pending->Answer(runtime_base::kChooserNothingChosen, std::string());
}

}  // namespace

ItemChooserSession::ItemChooserSession(ScriptExposedObject* owner, runtime_base::ChooserReply reply)
    : owner_(owner), reply_(std::move(reply)) {}

ItemChooserSession::~ItemChooserSession() {
  for (const std::weak_ptr<PendingChoice>& waiting : waiting_) {
    if (std::shared_ptr<PendingChoice> pending = waiting.lock()) {
      pending->Answer(runtime_base::kChooserNothingChosen, std::string());
    }
  }
}

void ItemChooserSession::AddItem(const std::string& id, const std::u16string& display_name) {
  items_.push_back({id, display_name});
}

void ItemChooserSession::OnDiscoveryState(int32_t state) {
  if (state == runtime_base::kChooserStateIdle || state == runtime_base::kChooserStateFailed) {
    reply_.Run(runtime_base::kChooserNothingChosen, std::string());
  }
}

void ItemChooserSession::OnDiscoveryEvent(int32_t event) {
  if (event == runtime_base::kChooserDiscoveryCancelled) {
    reply_.Run(runtime_base::kChooserNothingChosen, std::string());
    return;
  }
  if (event != runtime_base::kChooserDiscoveryFound) return;
  if (items_.empty()) {
    ++empty_answers_;
    reply_.Run(empty_answers_ <= kLookAgainLimit ? runtime_base::kChooserLookAgain
                                                 : runtime_base::kChooserNothingChosen,
               std::string());
    return;
  }
  auto pending = std::make_shared<PendingChoice>(reply_);
  if (EmitChooserEvent(pending)) {
    std::erase_if(waiting_, [](const std::weak_ptr<PendingChoice>& w) { return w.expired(); });
    waiting_.push_back(pending);
    return;
  }
  // Nobody chose: the first item is taken, and a later call of the function changes nothing.
  pending->Answer(runtime_base::kChooserItemChosen, items_.front().id);
}

bool ItemChooserSession::EmitChooserEvent(const std::shared_ptr<PendingChoice>& pending) {
  v8::Isolate* isolate = owner_->isolate();
  if (isolate == nullptr || !owner_->HasWrapper()) return false;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = owner_->GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context)) return false;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Function> reply =
      WrapCallbackAsScriptFunction(context, base::BindOnce(&ReplyFromScript, pending));
  if (reply.IsEmpty()) return false;
  return EmitEvent(owner_, kChooserEvent, ItemsToScript(context, items_),
                   v8::Local<v8::Value>(reply));
}

}  // namespace app
