#include "app/messages/page_context_record.h"

#include <utility>

namespace runtime_base {
namespace {

template <typename T>
void Put(HostMessage* message, const T& value) {
  FieldCodec<T>::Write(message, value);
}

template <typename T>
bool Get(base::MessageReader* reader, const HostMessage& message, T* out) {
  return FieldCodec<T>::Read(reader, message, out);
}

void PutUrl(HostMessage* message, const ParsedUrl& url) { message->WriteString8(url.text()); }

bool GetUrl(base::MessageReader* reader, ParsedUrl* out) {
  std::string text;
  if (!reader->NextString8(&text)) return false;
  *out = ParsedUrl(text);
  return true;
}

// Label, kind, command id, enabled, checked and the children's count.
constexpr size_t kMinimumItemSize = 24;

void PutItems(HostMessage* m, const std::vector<app::MenuItemRecord>& items) {
  m->WriteInt32(static_cast<int32_t>(items.size()));
  for (const app::MenuItemRecord& item : items) {
    Put(m, item.label);
    Put(m, item.kind);
    Put(m, item.command_id);
    Put(m, item.enabled);
    Put(m, item.checked);
    PutItems(m, item.children);
  }
}

bool GetItems(base::MessageReader* r, const HostMessage& m, int depth,
              std::vector<app::MenuItemRecord>* out) {
  int32_t count;
  if (!r->NextInt32(&count)) return false;
  if (count < 0 || !CountFitsRemaining(*r, count, kMinimumItemSize)) return false;
  if (count > 0 && depth >= app::kMaximumMenuDepth) return false;
  out->resize(static_cast<size_t>(count));
  for (app::MenuItemRecord& item : *out) {
    if (!Get(r, m, &item.label) || !Get(r, m, &item.kind) || !Get(r, m, &item.command_id) ||
        !Get(r, m, &item.enabled) || !Get(r, m, &item.checked) ||
        !GetItems(r, m, depth + 1, &item.children)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void FieldCodec<app::MenuCommandContext>::Write(HostMessage* m, const app::MenuCommandContext& v) {
  Put(m, v.present);
  Put(m, v.first);
  Put(m, v.second);
  PutUrl(m, v.url);
}

bool FieldCodec<app::MenuCommandContext>::Read(base::MessageReader* r, const HostMessage& m,
                                               app::MenuCommandContext* out) {
  return Get(r, m, &out->present) && Get(r, m, &out->first) && Get(r, m, &out->second) &&
         GetUrl(r, &out->url);
}

void FieldCodec<app::PageContextRecord>::Write(HostMessage* m, const app::PageContextRecord& v) {
  Put(m, v.kind);
  Put(m, v.x);
  Put(m, v.y);
  PutUrl(m, v.link_url);
  Put(m, v.link_text);
  PutUrl(m, v.source_url);
  Put(m, v.has_image_contents);
  PutUrl(m, v.page_url);
  PutUrl(m, v.frame_url);
  Put(m, v.media_flags);
  Put(m, v.selection_text);
  Put(m, v.title_text);
  Put(m, v.misspelled_word);
  Put(m, v.is_editable);
  Put(m, v.edit_flags);
  Put(m, v.frame_encoding);
  Put(m, v.custom_context);
  PutItems(m, v.custom_items);
  Put(m, v.source_kind);
  Put(m, v.input_field_kind);
}

bool FieldCodec<app::PageContextRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                              app::PageContextRecord* out) {
  return Get(r, m, &out->kind) && Get(r, m, &out->x) && Get(r, m, &out->y) &&
         GetUrl(r, &out->link_url) && Get(r, m, &out->link_text) && GetUrl(r, &out->source_url) &&
         Get(r, m, &out->has_image_contents) && GetUrl(r, &out->page_url) &&
         GetUrl(r, &out->frame_url) && Get(r, m, &out->media_flags) &&
         Get(r, m, &out->selection_text) && Get(r, m, &out->title_text) &&
         Get(r, m, &out->misspelled_word) && Get(r, m, &out->is_editable) &&
         Get(r, m, &out->edit_flags) && Get(r, m, &out->frame_encoding) &&
         Get(r, m, &out->custom_context) && GetItems(r, m, 0, &out->custom_items) &&
         Get(r, m, &out->source_kind) && Get(r, m, &out->input_field_kind);
}

}  // namespace runtime_base
