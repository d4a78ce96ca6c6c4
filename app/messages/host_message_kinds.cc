/*
 * Defines how the records inside host messages are turned into bytes and back. For most records a
 * RecordCodec alias lists the fields, and the FieldCodec Write and Read forward to it, so both
 * directions follow one order. PrintedPageRecord departs from this with an optional region handled
 * by hand ahead of its list. A separate factory at the end builds the user print settings request
 * with an extra flag.
 */
#include "app/messages/host_message_kinds.h"

namespace runtime_base {

// Each record's fields in wire order, listed once for the writer and the reader; the least wire
// sizes the header states are the sums of the fields'.

using RequestRecordFields = RecordCodec<
    app::RequestRecord, RecordField<&app::RequestRecord::id>,
    RecordField<&app::RequestRecord::first_text>, RecordField<&app::RequestRecord::second_text>,
    RecordField<&app::RequestRecord::third_text>, RecordField<&app::RequestRecord::first_number>,
    RecordField<&app::RequestRecord::second_number>,
    RecordField<&app::RequestRecord::third_number>>;
// Fails the build when a field is added or dropped here without the header's constant following.
// It compares a sum, so exchanging two fields of equal size passes unnoticed although it changes
// the wire order.
static_assert(RequestRecordFields::kMinimumWireSize ==
              FieldCodec<app::RequestRecord>::kMinimumWireSize);

void FieldCodec<app::RequestRecord>::Write(HostMessage* m, const app::RequestRecord& v) {
  RequestRecordFields::Write(m, v);
}

// Returns what the field list returns; callers must check it before using out.
bool FieldCodec<app::RequestRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                          app::RequestRecord* out) {
  return RequestRecordFields::Read(r, m, out);
}

using RequestOptionFields = RecordCodec<
    app::RequestOption, RecordField<&app::RequestOption::first_text>,
    RecordField<&app::RequestOption::second_text>, RecordField<&app::RequestOption::third_text>,
    RecordField<&app::RequestOption::first_flag>, RecordField<&app::RequestOption::second_flag>>;
static_assert(RequestOptionFields::kMinimumWireSize ==
              FieldCodec<app::RequestOption>::kMinimumWireSize);

void FieldCodec<app::RequestOption>::Write(HostMessage* m, const app::RequestOption& v) {
  RequestOptionFields::Write(m, v);
}

bool FieldCodec<app::RequestOption>::Read(base::MessageReader* r, const HostMessage& m,
                                          app::RequestOption* out) {
  return RequestOptionFields::Read(r, m, out);
}

using ConversionSettingsFields =
    RecordCodec<app::ConversionSettings, RecordField<&app::ConversionSettings::area>,
                RecordField<&app::ConversionSettings::offset_x>,
                RecordField<&app::ConversionSettings::offset_y>,
                RecordField<&app::ConversionSettings::resolution>,
                RecordField<&app::ConversionSettings::rendering_flag>,
                RangedRecordField<&app::ConversionSettings::mode, 0, 3>>;
// mode is listed with the bounds 0 and 3, unlike the plain fields before it. A new mode outside
// them needs the bounds changed as well as the record.
static_assert(ConversionSettingsFields::kMinimumWireSize ==
              FieldCodec<app::ConversionSettings>::kMinimumWireSize);

void FieldCodec<app::ConversionSettings>::Write(HostMessage* m, const app::ConversionSettings& v) {
  ConversionSettingsFields::Write(m, v);
}

bool FieldCodec<app::ConversionSettings>::Read(base::MessageReader* r, const HostMessage& m,
                                               app::ConversionSettings* out) {
  return ConversionSettingsFields::Read(r, m, out);
}

using ViewRequestRecordFields =
    RecordCodec<app::ViewRequestRecord, RecordField<&app::ViewRequestRecord::cookie>,
                RecordField<&app::ViewRequestRecord::expected_page_count>,
                RecordField<&app::ViewRequestRecord::has_selection>,
                RangedRecordField<&app::ViewRequestRecord::margin_kind, 0, 3>>;
// margin_kind carries its own bounds of 0 and 3. This is the record that
// MakeUserPrintSettingsMessage fills for its request.
static_assert(ViewRequestRecordFields::kMinimumWireSize ==
              FieldCodec<app::ViewRequestRecord>::kMinimumWireSize);

void FieldCodec<app::ViewRequestRecord>::Write(HostMessage* m, const app::ViewRequestRecord& v) {
  ViewRequestRecordFields::Write(m, v);
}

bool FieldCodec<app::ViewRequestRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                              app::ViewRequestRecord* out) {
  return ViewRequestRecordFields::Read(r, m, out);
}

using PrintedPageRecordFields = RecordCodec<
    app::PrintedPageRecord, RecordField<&app::PrintedPageRecord::data_size>,
    RecordField<&app::PrintedPageRecord::cookie>, RecordField<&app::PrintedPageRecord::page_number>,
    RecordField<&app::PrintedPageRecord::scale>, RecordField<&app::PrintedPageRecord::page_size>,
    RecordField<&app::PrintedPageRecord::content_area>>;
// The 4 is the leading flag, a bool that Write puts in front by hand and the field list does not
// know about. The region is not counted, because the smallest valid record has none.
static_assert(PrintedPageRecordFields::kMinimumWireSize + 4 ==
              FieldCodec<app::PrintedPageRecord>::kMinimumWireSize);

// Writes a flag, then the region if there is one, then the listed fields. An invalid region is
// never written: the flag is false and data_size follows it at once.
void FieldCodec<app::PrintedPageRecord>::Write(HostMessage* m, const app::PrintedPageRecord& v) {
  bool has_region = v.region.is_valid();
  FieldCodec<bool>::Write(m, has_region);
  if (has_region) FieldCodec<SharedMemoryRegion>::Write(m, v.region);
  PrintedPageRecordFields::Write(m, v);
}

// Must consume exactly what Write produces, in the same order; a step added to one has to be added
// to the other, since this part is not covered by the shared list.
bool FieldCodec<app::PrintedPageRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                              app::PrintedPageRecord* out) {
  // Starts as false and is trusted only once the read has succeeded.
  bool has_region = false;
  if (!FieldCodec<bool>::Read(r, m, &has_region)) return false;
  // When the flag is false, out->region is left as the caller passed it, so out should be a fresh
  // record. When a later field fails, the region may already have been stored in out even though
  // the result is false.
  if (has_region && !FieldCodec<SharedMemoryRegion>::Read(r, m, &out->region)) return false;
  return PrintedPageRecordFields::Read(r, m, out);
}

using PrintSettingsFields = RecordCodec<
    app::PrintSettings, RecordField<&app::PrintSettings::page_size>,
    RecordField<&app::PrintSettings::content_size>,
    RecordField<&app::PrintSettings::printable_area>, RecordField<&app::PrintSettings::top_margin>,
    RecordField<&app::PrintSettings::left_margin>, RecordField<&app::PrintSettings::resolution>,
    RecordField<&app::PrintSettings::scale_factor>, RecordField<&app::PrintSettings::cookie>,
    RecordField<&app::PrintSettings::selection_only>, RecordField<&app::PrintSettings::second_flag>,
    RecordField<&app::PrintSettings::first_number>,
    RecordField<&app::PrintSettings::request_number>, RecordField<&app::PrintSettings::third_flag>,
    RangedRecordField<&app::PrintSettings::scaling_option, 0, 2>,
    RecordField<&app::PrintSettings::document_flag>, RecordField<&app::PrintSettings::fourth_flag>,
    RecordField<&app::PrintSettings::first_text>, RecordField<&app::PrintSettings::second_text>,
    RecordField<&app::PrintSettings::view_flag>>;
// The texts and nested sizes count with their own least sizes, so a real record is usually longer
// than this sum. scaling_option is the one field here with bounds, 0 and 2.
static_assert(PrintSettingsFields::kMinimumWireSize ==
              FieldCodec<app::PrintSettings>::kMinimumWireSize);

void FieldCodec<app::PrintSettings>::Write(HostMessage* m, const app::PrintSettings& v) {
  PrintSettingsFields::Write(m, v);
}

bool FieldCodec<app::PrintSettings>::Read(base::MessageReader* r, const HostMessage& m,
                                          app::PrintSettings* out) {
  return PrintSettingsFields::Read(r, m, out);
}

using PrintSettingsWithPagesFields =
    RecordCodec<app::PrintSettingsWithPages, RecordField<&app::PrintSettingsWithPages::settings>,
                RecordField<&app::PrintSettingsWithPages::pages>>;
// The nested settings come first, followed by the pages. A field added to PrintSettings therefore
// raises the minimum of this record too, and this check catches a header constant that has not
// kept up.
static_assert(PrintSettingsWithPagesFields::kMinimumWireSize ==
              FieldCodec<app::PrintSettingsWithPages>::kMinimumWireSize);

void FieldCodec<app::PrintSettingsWithPages>::Write(HostMessage* m,
                                                    const app::PrintSettingsWithPages& v) {
  PrintSettingsWithPagesFields::Write(m, v);
}

bool FieldCodec<app::PrintSettingsWithPages>::Read(base::MessageReader* r, const HostMessage& m,
                                                   app::PrintSettingsWithPages* out) {
  return PrintSettingsWithPagesFields::Read(r, m, out);
}

using PrintedDocumentRecordFields =
    RecordCodec<app::PrintedDocumentRecord, RecordField<&app::PrintedDocumentRecord::region>,
                RecordField<&app::PrintedDocumentRecord::data_size>,
                RecordField<&app::PrintedDocumentRecord::cookie>,
                RecordField<&app::PrintedDocumentRecord::expected_page_count>,
                RecordField<&app::PrintedDocumentRecord::modifiable>,
                RecordField<&app::PrintedDocumentRecord::request_number>>;
// Here the region is an ordinary listed field with no flag in front, in contrast to
// PrintedPageRecord. It is part of every record on the wire, so its size belongs to the minimum
// and no correction is needed.
static_assert(PrintedDocumentRecordFields::kMinimumWireSize ==
              FieldCodec<app::PrintedDocumentRecord>::kMinimumWireSize);

void FieldCodec<app::PrintedDocumentRecord>::Write(HostMessage* m,
                                                   const app::PrintedDocumentRecord& v) {
  PrintedDocumentRecordFields::Write(m, v);
}

bool FieldCodec<app::PrintedDocumentRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                                  app::PrintedDocumentRecord* out) {
  return PrintedDocumentRecordFields::Read(r, m, out);
}

using ClipboardWriteRequestFields =
    RecordCodec<app::ClipboardWriteRequest, RecordField<&app::ClipboardWriteRequest::buffer>,
                RecordField<&app::ClipboardWriteRequest::formats>,
                RecordField<&app::ClipboardWriteRequest::data>>;
// The list order is buffer, formats, data; Write and Read below both depend on it.
static_assert(ClipboardWriteRequestFields::kMinimumWireSize ==
              FieldCodec<app::ClipboardWriteRequest>::kMinimumWireSize);

void FieldCodec<app::ClipboardWriteRequest>::Write(HostMessage* m,
                                                   const app::ClipboardWriteRequest& v) {
  ClipboardWriteRequestFields::Write(m, v);
}

bool FieldCodec<app::ClipboardWriteRequest>::Read(base::MessageReader* r, const HostMessage& m,
                                                  app::ClipboardWriteRequest* out) {
  return ClipboardWriteRequestFields::Read(r, m, out);
}

}  // namespace runtime_base

namespace app {

// Builds the request and gives the message the pointer where the answer goes. The caller keeps
// ownership of reply and must keep it alive for as long as the message may be answered. The record
// is filled by position, and cookie and expected_page_count are both 32-bit integers, so
// exchanging them would compile without complaint.
std::unique_ptr<UserPrintSettingsMessage> MakeUserPrintSettingsMessage(
    int32_t routing_id, int32_t cookie, int32_t expected_page_count, bool has_selection,
    int32_t margin_kind, PrintSettingsWithPages* reply) {
  auto message = std::make_unique<UserPrintSettingsMessage>(
      routing_id, ViewRequestRecord{cookie, expected_page_count, has_selection, margin_kind},
      reply);
  // The flag is added to those the constructor set; a plain assignment would drop them. It has to
  // be set before the message is sent, which is why it happens here and not at the call sites.
  message->set_flags(message->flags() | runtime_base::kPumpWhileWaitingFlag);
  return message;
}

}  // namespace app
