#include "app/messages/host_message_kinds.h"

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

// A field read but out of its range: the reader ends here too, and the field is not stored.
bool EndReader(base::MessageReader* reader) {
  const char* ignored;
  reader->NextRawBytes(-1, &ignored);
  return false;
}

}  // namespace

void FieldCodec<app::RequestRecord>::Write(HostMessage* m, const app::RequestRecord& v) {
  Put(m, v.id);
  Put(m, v.first_text);
  Put(m, v.second_text);
  Put(m, v.third_text);
  Put(m, v.first_number);
  Put(m, v.second_number);
  Put(m, v.third_number);
}

bool FieldCodec<app::RequestRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                          app::RequestRecord* out) {
  return Get(r, m, &out->id) && Get(r, m, &out->first_text) && Get(r, m, &out->second_text) &&
         Get(r, m, &out->third_text) && Get(r, m, &out->first_number) &&
         Get(r, m, &out->second_number) && Get(r, m, &out->third_number);
}

void FieldCodec<app::RequestOption>::Write(HostMessage* m, const app::RequestOption& v) {
  Put(m, v.first_text);
  Put(m, v.second_text);
  Put(m, v.third_text);
  Put(m, v.first_flag);
  Put(m, v.second_flag);
}

bool FieldCodec<app::RequestOption>::Read(base::MessageReader* r, const HostMessage& m,
                                          app::RequestOption* out) {
  return Get(r, m, &out->first_text) && Get(r, m, &out->second_text) &&
         Get(r, m, &out->third_text) && Get(r, m, &out->first_flag) && Get(r, m, &out->second_flag);
}

void FieldCodec<app::ConversionSettings>::Write(HostMessage* m, const app::ConversionSettings& v) {
  Put(m, v.area);
  Put(m, v.offset_x);
  Put(m, v.offset_y);
  Put(m, v.resolution);
  Put(m, v.rendering_flag);
  Put(m, v.mode);
}

bool FieldCodec<app::ConversionSettings>::Read(base::MessageReader* r, const HostMessage& m,
                                               app::ConversionSettings* out) {
  int32_t mode;
  if (!(Get(r, m, &out->area) && Get(r, m, &out->offset_x) && Get(r, m, &out->offset_y) &&
        Get(r, m, &out->resolution) && Get(r, m, &out->rendering_flag) && Get(r, m, &mode))) {
    return false;
  }
  if (mode < 0 || mode > 3) return EndReader(r);
  out->mode = mode;
  return true;
}

void FieldCodec<app::ViewRequestRecord>::Write(HostMessage* m, const app::ViewRequestRecord& v) {
  Put(m, v.cookie);
  Put(m, v.expected_page_count);
  Put(m, v.has_selection);
  Put(m, v.margin_kind);
}

bool FieldCodec<app::ViewRequestRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                              app::ViewRequestRecord* out) {
  int32_t margin_kind;
  if (!(Get(r, m, &out->cookie) && Get(r, m, &out->expected_page_count) &&
        Get(r, m, &out->has_selection) && Get(r, m, &margin_kind))) {
    return false;
  }
  if (margin_kind < 0 || margin_kind > 3) return EndReader(r);
  out->margin_kind = margin_kind;
  return true;
}

void FieldCodec<app::SharedSectionGeometryRecord>::Write(
    HostMessage* m, const app::SharedSectionGeometryRecord& v) {
  Put(m, v.region);
  Put(m, v.first_number);
  Put(m, v.second_number);
  Put(m, v.third_number);
  Put(m, v.scale);
  Put(m, v.size);
  Put(m, v.bounds);
}

bool FieldCodec<app::SharedSectionGeometryRecord>::Read(base::MessageReader* r,
                                                        const HostMessage& m,
                                                        app::SharedSectionGeometryRecord* out) {
  return Get(r, m, &out->region) && Get(r, m, &out->first_number) &&
         Get(r, m, &out->second_number) && Get(r, m, &out->third_number) &&
         Get(r, m, &out->scale) && Get(r, m, &out->size) && Get(r, m, &out->bounds);
}

void FieldCodec<app::PrintSettings>::Write(HostMessage* m, const app::PrintSettings& v) {
  Put(m, v.page_size);
  Put(m, v.content_size);
  Put(m, v.printable_area);
  Put(m, v.top_margin);
  Put(m, v.left_margin);
  Put(m, v.resolution);
  Put(m, v.scale_factor);
  Put(m, v.cookie);
  Put(m, v.selection_only);
  Put(m, v.second_flag);
  Put(m, v.first_number);
  Put(m, v.request_number);
  Put(m, v.third_flag);
  Put(m, v.scaling_option);
  Put(m, v.document_flag);
  Put(m, v.fourth_flag);
  Put(m, v.first_text);
  Put(m, v.second_text);
  Put(m, v.view_flag);
}

bool FieldCodec<app::PrintSettings>::Read(base::MessageReader* r, const HostMessage& m,
                                          app::PrintSettings* out) {
  int32_t scaling_option;
  if (!(Get(r, m, &out->page_size) && Get(r, m, &out->content_size) &&
        Get(r, m, &out->printable_area) && Get(r, m, &out->top_margin) &&
        Get(r, m, &out->left_margin) && Get(r, m, &out->resolution) &&
        Get(r, m, &out->scale_factor) && Get(r, m, &out->cookie) &&
        Get(r, m, &out->selection_only) && Get(r, m, &out->second_flag) &&
        Get(r, m, &out->first_number) && Get(r, m, &out->request_number) &&
        Get(r, m, &out->third_flag) && Get(r, m, &scaling_option))) {
    return false;
  }
  if (scaling_option < 0 || scaling_option > 2) return EndReader(r);
  out->scaling_option = scaling_option;
  return Get(r, m, &out->document_flag) && Get(r, m, &out->fourth_flag) &&
         Get(r, m, &out->first_text) && Get(r, m, &out->second_text) && Get(r, m, &out->view_flag);
}

void FieldCodec<app::PrintSettingsWithPages>::Write(HostMessage* m,
                                                    const app::PrintSettingsWithPages& v) {
  Put(m, v.settings);
  Put(m, v.pages);
}

bool FieldCodec<app::PrintSettingsWithPages>::Read(base::MessageReader* r, const HostMessage& m,
                                                   app::PrintSettingsWithPages* out) {
  return Get(r, m, &out->settings) && Get(r, m, &out->pages);
}

void FieldCodec<app::PrintedDocumentRecord>::Write(HostMessage* m,
                                                   const app::PrintedDocumentRecord& v) {
  Put(m, v.region);
  Put(m, v.data_size);
  Put(m, v.cookie);
  Put(m, v.expected_page_count);
  Put(m, v.modifiable);
  Put(m, v.request_number);
}

bool FieldCodec<app::PrintedDocumentRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                                  app::PrintedDocumentRecord* out) {
  return Get(r, m, &out->region) && Get(r, m, &out->data_size) && Get(r, m, &out->cookie) &&
         Get(r, m, &out->expected_page_count) && Get(r, m, &out->modifiable) &&
         Get(r, m, &out->request_number);
}

void FieldCodec<app::ClipboardWriteRequest>::Write(HostMessage* m,
                                                   const app::ClipboardWriteRequest& v) {
  Put(m, v.buffer);
  Put(m, v.formats);
  Put(m, v.data);
}

bool FieldCodec<app::ClipboardWriteRequest>::Read(base::MessageReader* r, const HostMessage& m,
                                                  app::ClipboardWriteRequest* out) {
  return Get(r, m, &out->buffer) && Get(r, m, &out->formats) && Get(r, m, &out->data);
}

}  // namespace runtime_base

namespace app {

std::unique_ptr<UserPrintSettingsMessage> MakeUserPrintSettingsMessage(
    int32_t routing_id, int32_t cookie, int32_t expected_page_count, bool has_selection,
    int32_t margin_kind, PrintSettingsWithPages* reply) {
  auto message = std::make_unique<UserPrintSettingsMessage>(
      routing_id, ViewRequestRecord{cookie, expected_page_count, has_selection, margin_kind},
      reply);
  message->set_flags(message->flags() | runtime_base::kPumpWhileWaitingFlag);
  return message;
}

}  // namespace app
