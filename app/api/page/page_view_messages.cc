// The page's own messages to its view: channel messages become events named by their channel;
// zoom and context-menu requests, the pointer indicator and the frames' suggestions.

#include <v8-primitive.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/reply_event.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/page/context_menu_records.h"
#include "app/api/page/page_event_payloads.h"
#include "app/api/page/page_host.h"
#include "app/api/page/page_view_object.h"
#include "app/host/window_base.h"
#include "app/messages/host_message_kinds.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "gfx2d/bitmap.h"

namespace app {

bool PageViewObject::IsViewEventName(std::string_view name) {
  static constexpr const char* kOwnEvents[] = {
      kLoadStartEvent,   kLoadCommitEvent,  kLoadFinishEvent, kLoadFailEvent,
      kTitleEvent,       kProcessGoneEvent, kClosingEvent,    kDestroyedEvent,
      kMenuRequestEvent, kIndicatorEvent,   kFrameShownEvent,
  };
  return std::ranges::find(kOwnEvents, name) != std::end(kOwnEvents) || IsNoticeEventName(name) ||
         IsRequestEventName(name);
}

bool PageViewObject::OnHostMessage(const runtime_base::HostMessage& message) {
  if (contents_ == nullptr) return false;
  if (message.type() == FrameTextListsMessage::kType ||
      message.type() == FrameSignalMessage::kType) {
    // From any frame of the page; the contents refused the frames it does not own.
    runtime_base::HostedFrame* frame = contents_->GetFrameHost(message.routing_id());
    return frame != nullptr && OnFrameMessageReceived(message, frame);
  }
  if (message.routing_id() != contents_->routing_id()) return false;
  switch (message.type()) {
    case PageIndicatorMessage::kType:
      OnPageIndicator(message);
      return false;
    case SetZoomLevelRequest::kType:
    case GetZoomLevelRequest::kType:
      return OnZoomRequest(message);
    case ContextMenuRequestMessage::kType:
      return OnContextMenuRequest(message);
    case ChannelMessage::kType: {
      ChannelMessage::Params fields;
      // A payload that does not read is dropped: the view is left as it was.
      if (!ChannelMessage::Read(message, &fields)) {
        KILN_LOG(base::kLogError) << "a page sent an unreadable channel message";
        return true;
      }
      EmitChannelMessage(std::get<0>(fields), std::get<1>(fields), nullptr);
      return true;
    }
    case ChannelSyncMessage::kType: {
      ChannelSyncMessage::Params fields;
      // Not handled: the contents answers the waiting page with the error reply.
      if (!ChannelSyncMessage::Read(message, &fields)) {
        KILN_LOG(base::kLogError) << "a page sent an unreadable synchronous channel message";
        return false;
      }
      if (!EmitChannelMessage(std::get<0>(fields), std::get<1>(fields),
                              runtime_base::MakeReply(message))) {
        reply_target_.Send(runtime_base::MakeErrorReply(message));
      }
      return true;
    }
    case TextQueryResultMessage::kType:
      if (!OnTextQueryAnswer(message)) {
        KILN_LOG(base::kLogError) << "a page sent an unreadable answer to a text search, or one to "
                                     "a search the view did not start; ignored";
      }
      return true;
    case DocumentReadyMessage::kType:
    case DocumentFailedMessage::kType:
      if (!OnPageRequestAnswer(message)) {
        KILN_LOG(base::kLogError) << "a page sent an unreadable answer to a page request";
      }
      return true;
  }
  return false;
}

bool PageViewObject::OnFrameMessageReceived(const runtime_base::HostMessage& message,
                                            runtime_base::HostedFrame* frame) {
  HostWindowAttachment* attachment = HostWindowAttachment::Find(contents_);
  if (attachment == nullptr) return false;
  if (message.type() == FrameSignalMessage::kType) {
    if (WindowBase* window = attachment->window()) window->HandleFrameSignal(frame);
    return true;
  }
  FrameTextListsMessage::Params fields;
  if (!FrameTextListsMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << "a page sent unreadable suggestions";
    return false;
  }
  if (WindowBase* window = attachment->window()) {
    const runtime_base::HostRect& bounds = std::get<0>(fields);
    window->HandleFrameTextLists(frame, contents_,
                                 WindowRect{bounds.x, bounds.y, bounds.width, bounds.height},
                                 std::get<1>(fields), std::get<2>(fields));
  }
  return false;
}

void PageViewObject::OnPageIndicator(const runtime_base::HostMessage& message) {
  PageIndicatorMessage::Params fields;
  if (!PageIndicatorMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << "a page sent an unreadable pointer indicator";
    return;
  }
  const PageIndicatorRecord& record = std::get<0>(fields);
  const std::string_view kind = IndicatorKindToText(record.kind);
  EmitWithPayload(this, kIndicatorEvent, [&](v8::Isolate* isolate, v8::Local<v8::Context>) {
    EventPayload payload{EventPayloadToScript(isolate, std::string(kind))};
    if (record.kind != kIndicatorOwnImage) return payload;
    gfx2d::Bitmap bitmap;
    if (bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(record.width, record.height))) {
      for (int32_t y = 0; y < record.height; ++y) {
        std::copy_n(record.pixels.begin() + static_cast<ptrdiff_t>(y) * record.width, record.width,
                    bitmap.GetRow32(y));
      }
    }
    payload.push_back(AppImage::Wrap(isolate, runtime_base::ImageValue::FromBitmap(bitmap)).first);
    payload.push_back(v8::Number::New(isolate, record.scale));
    payload.push_back(
        SizeToScriptObject(isolate, {std::max(record.width, 0), std::max(record.height, 0)}));
    payload.push_back(PointToScriptObject(isolate, {record.x, record.y}));
    return payload;
  });
}

bool PageViewObject::EmitChannelMessage(const std::u16string& channel,
                                        const base::ValueList& arguments,
                                        std::unique_ptr<runtime_base::HostMessage> reply) {
  const std::string name = base::ConvertWideToUtf8(channel);
  // Note: a channel named like one of the view's own events would let a page fake that event
  // (a finish it never had); such a message is refused.
  if (IsViewEventName(name)) {
    KILN_LOG(base::kLogWarning) << "a page's channel message named the view event \"" << name
                                << "\" and was refused";
    return false;
  }
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr || !HasWrapper()) return true;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (wrapper.IsEmpty()) return true;
  runtime_base::ReplyTarget* target = reply != nullptr ? &reply_target_ : nullptr;
  v8::Local<v8::Object> event = CreateEventObject(isolate, wrapper, target, std::move(reply));
  if (event.IsEmpty()) return true;
  std::vector<v8::Local<v8::Value>> values;
  for (const base::Value& argument : arguments) values.push_back(ToScriptValue(isolate, argument));
  values.push_back(v8::Local<v8::Value>());
  EmitToWrapper(isolate, wrapper, name, event, static_cast<int>(values.size() - 1), values.data());
  return true;
}

bool PageViewObject::OnContextMenuRequest(const runtime_base::HostMessage& message) {
  ContextMenuRequestMessage::Params fields;
  if (!ContextMenuRequestMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << "a page sent an unreadable context-menu request";
    return true;
  }
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr || !HasWrapper()) return true;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!GetWrapper()->GetCreationContext().ToLocal(&context)) return true;
  v8::Context::Scope context_scope(context);
  // A click reaches the page only while this view still shows it.
  MenuCommandRunner runner = [view = weak_links_.GetWeakLink()](
                                 uint32_t command_id, const MenuCommandContext& menu_context) {
    if (!view || view->contents_ == nullptr) return;
    view->contents_->Send(std::make_unique<ContextMenuCommandMessage>(view->contents_->routing_id(),
                                                                      command_id, menu_context));
  };
  EmitEvent(this, kMenuRequestEvent,
            v8::Local<v8::Value>(ConvertPageContextRecord(isolate, std::get<0>(fields), runner)));
  return true;
}

bool PageViewObject::OnZoomRequest(const runtime_base::HostMessage& message) {
  PageZoomRecord* zoom = zoom_record();
  if (!message.is_sync() || zoom == nullptr) return false;
  double requested = 0;
  const bool setting = message.type() == SetZoomLevelRequest::kType;
  if (setting) {
    SetZoomLevelRequest::Params fields;
    if (!SetZoomLevelRequest::Read(message, &fields) || !std::isfinite(std::get<0>(fields))) {
      KILN_LOG(base::kLogError) << "a page asked for a zoom level that does not read";
      return false;
    }
    requested = std::get<0>(fields);
  }
  const double level = AnswerZoomRequest(zoom, setting ? &requested : nullptr);
  std::unique_ptr<runtime_base::HostMessage> reply = runtime_base::MakeReply(message);
  SetZoomLevelRequest::WriteReply(reply.get(), level);
  reply_target_.Send(std::move(reply));
  return true;
}

}  // namespace app
