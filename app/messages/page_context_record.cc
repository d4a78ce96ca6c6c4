#include "app/messages/page_context_record.h"

#include <utility>

namespace runtime_base {
namespace {

// A URL member: its text as a narrow string.
template <auto Member>
struct UrlField;
template <typename Record, ParsedUrl Record::*Member>
struct UrlField<Member> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, const Record& v) { m->WriteString8((v.*Member).text()); }
  static bool Read(base::MessageReader* r, const HostMessage&, Record* out) {
    std::string text;
    if (!r->NextString8(&text)) return false;
    out->*Member = ParsedUrl(text);
    return true;
  }
};

using MenuItemFields = RecordCodec<
    app::MenuItemRecord, RecordField<&app::MenuItemRecord::label>,
    RecordField<&app::MenuItemRecord::kind>, RecordField<&app::MenuItemRecord::command_id>,
    RecordField<&app::MenuItemRecord::enabled>, RecordField<&app::MenuItemRecord::checked>>;

// Label, kind, command id, enabled, checked and the children's count.
constexpr size_t kMinimumItemSize = MenuItemFields::kMinimumWireSize + 4;
static_assert(kMinimumItemSize == 24);

void PutItems(HostMessage* m, const std::vector<app::MenuItemRecord>& items) {
  m->WriteInt32(static_cast<int32_t>(items.size()));
  for (const app::MenuItemRecord& item : items) {
    MenuItemFields::Write(m, item);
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
    if (!MenuItemFields::Read(r, m, &item) || !GetItems(r, m, depth + 1, &item.children)) {
      return false;
    }
  }
  return true;
}

// The custom menu of a page context: items nested at most app::kMaximumMenuDepth deep.
struct CustomItemsField {
  [[maybe_unused]] static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, const app::PageContextRecord& v) {
    PutItems(m, v.custom_items);
  }
  static bool Read(base::MessageReader* r, const HostMessage& m, app::PageContextRecord* out) {
    return GetItems(r, m, 0, &out->custom_items);
  }
};

using MenuCommandContextFields =
    RecordCodec<app::MenuCommandContext, RecordField<&app::MenuCommandContext::present>,
                RecordField<&app::MenuCommandContext::first>,
                RecordField<&app::MenuCommandContext::second>,
                UrlField<&app::MenuCommandContext::url>>;

using C = app::PageContextRecord;
using PageContextFields = RecordCodec<
    C, RecordField<&C::kind>, RecordField<&C::x>, RecordField<&C::y>, UrlField<&C::link_url>,
    RecordField<&C::link_text>, UrlField<&C::source_url>, RecordField<&C::has_image_contents>,
    UrlField<&C::page_url>, UrlField<&C::frame_url>, RecordField<&C::media_flags>,
    RecordField<&C::selection_text>, RecordField<&C::title_text>, RecordField<&C::misspelled_word>,
    RecordField<&C::is_editable>, RecordField<&C::edit_flags>, RecordField<&C::frame_encoding>,
    RecordField<&C::custom_context>, CustomItemsField, RecordField<&C::source_kind>,
    RecordField<&C::input_field_kind>>;

}  // namespace

static_assert(MenuCommandContextFields::kMinimumWireSize ==
              FieldCodec<app::MenuCommandContext>::kMinimumWireSize);
static_assert(PageContextFields::kMinimumWireSize ==
              FieldCodec<app::PageContextRecord>::kMinimumWireSize);

void FieldCodec<app::MenuCommandContext>::Write(HostMessage* m, const app::MenuCommandContext& v) {
  MenuCommandContextFields::Write(m, v);
}

bool FieldCodec<app::MenuCommandContext>::Read(base::MessageReader* r, const HostMessage& m,
                                               app::MenuCommandContext* out) {
  return MenuCommandContextFields::Read(r, m, out);
}

void FieldCodec<app::PageContextRecord>::Write(HostMessage* m, const app::PageContextRecord& v) {
  PageContextFields::Write(m, v);
}

bool FieldCodec<app::PageContextRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                              app::PageContextRecord* out) {
  return PageContextFields::Read(r, m, out);
}

}  // namespace runtime_base
