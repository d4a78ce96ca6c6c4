/*
 * Judges values that pages and the main process send each other, builds the request fields of link
 * pings, and turns input event records into message fields and back. The acceptance checks depend
 * on their arguments alone and change nothing. In the codecs the order and types of the Write
 * calls are the wire format, so Write, Read and the minimum size in the header must change
 * together. The wheel codec contains the mouse codec, so a new mouse field alters both formats.
 * Each Read fills a local record and copies it to the caller only when everything was read and
 * accepted.
 */
#include "runtime_base/page/page_messages.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/page/page_contents_requests.h"

namespace runtime_base {

bool IsAcceptableHostWindowRect(const HostRect& rect) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // The sums are made in 64 bits because they can overflow 32: x = 2147483647 with width 1 gives
  // 2147483648, which is refused here instead of wrapping to a negative edge. A negative x is
  // fine: -100 with width 50 ends at -50.
  return rect.width >= 0 && rect.height >= 0 && int64_t{rect.x} + rect.width <= kMax &&
         int64_t{rect.y} + rect.height <= kMax;
}

bool MayPageCommitUrl(const ParsedUrl& url, bool fetched_for_page) {
  if (!url.is_valid()) return false;
  // These two need no fetch, so the flag is not consulted. The blank page must match as a whole
  // text; about:blank with anything after it depends on fetched_for_page.
  if (url.SchemeIs("data") || url.text() == "about:blank") return true;
  return fetched_for_page;
}

bool IsAcceptableNewWindowRequest(const std::string& url, const std::u16string& name,
                                  int32_t disposition) {
  // Dispositions are listed one by one, so an unknown number from a page, or a disposition added
  // later, is refused until it is named here.
  if (disposition != kOpenInNewActivePage && disposition != kOpenInNewBackgroundPage &&
      disposition != kOpenInPopup && disposition != kOpenInNewWindow) {
    return false;
  }
  // The lengths are tested before the URL is parsed, so an overlong one costs no parse.
  if (name.size() > kMaxNewWindowName || url.size() > kMaxNewWindowUrl) return false;
  // An empty URL asks for an empty page and is accepted without being parsed.
  if (url.empty()) return true;
  const ParsedUrl parsed(url);
  return parsed.is_valid() && !parsed.SchemeIs("javascript");
}

bool IsAcceptableScreenRecord(double scale, const HostRect& screen, const HostRect& available,
                              int32_t depth, int32_t angle) {
  // The limits are inclusive: a scale of 16, a depth of 48 and a rectangle of zero size pass,
  // while a scale of 0 or an angle of 45 fails.
  return std::isfinite(scale) && scale > 0 && scale <= kMaxScreenScale &&
         IsAcceptableHostWindowRect(screen) && IsAcceptableHostWindowRect(available) &&
         depth >= 1 && depth <= 48 && (angle == 0 || angle == 90 || angle == 180 || angle == 270);
}

bool IsAcceptablePageDownload(const ParsedUrl& url, const std::u16string& name) {
  if (!url.is_valid() || url.text().size() > kMaxPageRequestUrl) return false;
  if (!url.SchemeIs("http") && !url.SchemeIs("https") && !url.SchemeIs("data")) return false;
  // A u16string can hold a NUL in its middle, so the whole name is searched. An empty name passes,
  // since it means the page suggests none.
  return name.size() <= kMaxDownloadName && name.find(u'\0') == std::u16string::npos;
}

bool IsAcceptableHyperlinkPing(const ParsedUrl& ping_url, const ParsedUrl& destination) {
  // The ping URL alone must be http or https, because it is the one that gets a request; the
  // destination is merely reported and may have another scheme.
  return ping_url.is_valid() && (ping_url.SchemeIs("http") || ping_url.SchemeIs("https")) &&
         ping_url.text().size() <= kMaxPageRequestUrl && destination.is_valid() &&
         destination.text().size() <= kMaxPageRequestUrl;
}

namespace {

// The document's URL as a ping names it: an http or https URL without its fragment and its user
// name and password; empty for a document of any other scheme, which is named nowhere.
std::string PingDocumentName(const ParsedUrl& document) {
  // The empty result is how HyperlinkPingFields learns that the document must not be named.
  if (!document.is_valid() || (!document.SchemeIs("http") && !document.SchemeIs("https"))) {
    return std::string();
  }
  std::string name = document.TextWithoutCredentials();
  // The extra 1 is the # sign. For a URL ending in "/p#top" the fragment has 3 characters, so 4
  // are cut and "/p" remains.
  if (document.has_fragment()) name.resize(name.size() - document.fragment().size() - 1);
  return name;
}

}  // namespace

bool IsAcceptablePolicyReport(const ParsedUrl& report_url, const std::string& body) {
  // The body limit counts bytes, not characters, and is inclusive: 65536 bytes pass and 65537 do
  // not.
  return report_url.is_valid() && (report_url.SchemeIs("http") || report_url.SchemeIs("https")) &&
         report_url.text().size() <= kMaxPageRequestUrl && body.size() <= kMaxPolicyReportBody;
}

std::string HyperlinkPingFields(const ParsedUrl& document, const ParsedUrl& ping_url,
                                const ParsedUrl& destination, std::string* referrer) {
  // Cleared first because two of the three outcomes below set no referrer, and a string the caller
  // used before must not remain in it.
  referrer->clear();
  std::string fields = "Content-Type: text/ping";
  const std::string from = PingDocumentName(document);
  // An https document pinging another origin matches neither branch, so its request has just the
  // content type and Ping-To.
  if (!from.empty() && IsSameOriginFetch(document, ping_url)) {
    fields += "\r\nPing-From: " + from;
  } else if (!from.empty() && !document.SchemeIs("https")) {
    *referrer = from;
    fields += "\r\nPing-From: " + from;
  }
  // The text ends without a CR LF, as the separators stand between lines.
  return fields + "\r\nPing-To: " + destination.text();
}

// Eleven 32-bit fields and one double make 52 bytes, the minimum size the header declares.
void FieldCodec<MouseEventRecord>::Write(HostMessage* message, const MouseEventRecord& value) {
  FieldCodec<int32_t>::Write(message, value.header.kind);
  FieldCodec<int32_t>::Write(message, value.header.modifiers);
  FieldCodec<double>::Write(message, value.header.time_stamp);
  FieldCodec<int32_t>::Write(message, value.button);
  FieldCodec<int32_t>::Write(message, value.click_count);
  FieldCodec<int32_t>::Write(message, value.movement_x);
  FieldCodec<int32_t>::Write(message, value.movement_y);
  FieldCodec<float>::Write(message, value.x);
  FieldCodec<float>::Write(message, value.y);
  FieldCodec<float>::Write(message, value.screen_x);
  FieldCodec<float>::Write(message, value.screen_y);
  FieldCodec<int32_t>::Write(message, value.pointer_kind);
}

bool FieldCodec<MouseEventRecord>::Read(base::MessageReader* reader, const HostMessage& message,
                                        MouseEventRecord* value) {
  // Starting from a new record gives the fields that do not travel their defaults.
  MouseEventRecord record = MakeMouseEventRecord();
  bool ok = FieldCodec<int32_t>::Read(reader, message, &record.header.kind) &&
            FieldCodec<int32_t>::Read(reader, message, &record.header.modifiers) &&
            FieldCodec<double>::Read(reader, message, &record.header.time_stamp) &&
            FieldCodec<int32_t>::Read(reader, message, &record.button) &&
            FieldCodec<int32_t>::Read(reader, message, &record.click_count) &&
            FieldCodec<int32_t>::Read(reader, message, &record.movement_x) &&
            FieldCodec<int32_t>::Read(reader, message, &record.movement_y) &&
            FieldCodec<float>::Read(reader, message, &record.x) &&
            FieldCodec<float>::Read(reader, message, &record.y) &&
            FieldCodec<float>::Read(reader, message, &record.screen_x) &&
            FieldCodec<float>::Read(reader, message, &record.screen_y) &&
            FieldCodec<int32_t>::Read(reader, message, &record.pointer_kind);
  // The chain above stops at the first field that fails, and the caller's record is still as it
  // was.
  if (!ok) return false;
  *value = record;
  return true;
}

// Eight 32-bit fields, eight text units and the double make 72 bytes.
void FieldCodec<KeyEventRecord>::Write(HostMessage* message, const KeyEventRecord& value) {
  FieldCodec<int32_t>::Write(message, value.header.kind);
  FieldCodec<int32_t>::Write(message, value.header.modifiers);
  FieldCodec<double>::Write(message, value.header.time_stamp);
  FieldCodec<int32_t>::Write(message, value.key_code);
  FieldCodec<int32_t>::Write(message, value.native_key_code);
  FieldCodec<uint32_t>::Write(message, value.physical_key);
  FieldCodec<int32_t>::Write(message, value.key_value);
  FieldCodec<bool>::Write(message, value.system_key);
  FieldCodec<bool>::Write(message, value.shortcut);
  // All four units are written, used or not, so the record has a fixed length and needs no count.
  for (char16_t unit : value.text) FieldCodec<int32_t>::Write(message, unit);
  for (char16_t unit : value.unmodified_text) FieldCodec<int32_t>::Write(message, unit);
}

bool FieldCodec<KeyEventRecord>::Read(base::MessageReader* reader, const HostMessage& message,
                                      KeyEventRecord* value) {
  KeyEventRecord record = MakeKeyEventRecord();
  bool ok = FieldCodec<int32_t>::Read(reader, message, &record.header.kind) &&
            FieldCodec<int32_t>::Read(reader, message, &record.header.modifiers) &&
            FieldCodec<double>::Read(reader, message, &record.header.time_stamp) &&
            FieldCodec<int32_t>::Read(reader, message, &record.key_code) &&
            FieldCodec<int32_t>::Read(reader, message, &record.native_key_code) &&
            FieldCodec<uint32_t>::Read(reader, message, &record.physical_key) &&
            FieldCodec<int32_t>::Read(reader, message, &record.key_value) &&
            FieldCodec<bool>::Read(reader, message, &record.system_key) &&
            FieldCodec<bool>::Read(reader, message, &record.shortcut);
  // Each text unit must be one UTF-16 unit; a wider value is a record that does not read.
  for (char16_t* units : {record.text, record.unmodified_text}) {
    // The bound must equal the number of units Write sends from each array; otherwise the second
    // text would start at the wrong field.
    for (size_t i = 0; ok && i < 4; ++i) {
      int32_t unit = 0;
      // The field is signed and wider than a unit, so both ends are tested: 65536 would otherwise
      // be cut to 0 by the cast below.
      ok = FieldCodec<int32_t>::Read(reader, message, &unit) && unit >= 0 && unit <= 0xFFFF;
      units[i] = static_cast<char16_t>(unit);
    }
  }
  if (!ok) return false;
  *value = record;
  return true;
}

namespace {

// The number is stored before it is tested, so after a false return the target may hold an
// infinity or NaN; callers must then drop the record.
bool ReadFiniteFloat(base::MessageReader* reader, const HostMessage& message, float* value) {
  return FieldCodec<float>::Read(reader, message, value) && std::isfinite(*value);
}

}  // namespace

// The header counts 27 fields after the mouse part: six floats, the phase, the flag and 19 state
// bytes. With the 52 bytes of the mouse part that is 160.
void FieldCodec<WheelEventRecord>::Write(HostMessage* message, const WheelEventRecord& value) {
  FieldCodec<MouseEventRecord>::Write(message, value.mouse);
  for (float number : {value.delta_x, value.delta_y, value.ticks_x, value.ticks_y,
                       value.acceleration_x, value.acceleration_y}) {
    FieldCodec<float>::Write(message, number);
  }
  FieldCodec<int32_t>::Write(message, value.scroll_phase);
  FieldCodec<bool>::Write(message, value.precise_deltas);
  for (uint8_t byte : value.scroll_state) FieldCodec<int32_t>::Write(message, byte);
}

bool FieldCodec<WheelEventRecord>::Read(base::MessageReader* reader, const HostMessage& message,
                                        WheelEventRecord* value) {
  WheelEventRecord record = MakeWheelEventRecord();
  bool ok = FieldCodec<MouseEventRecord>::Read(reader, message, &record.mouse);
  // Reading the mouse part replaced its whole header, size included, with that of a plain mouse
  // record, so the wheel record's size is put back afterwards.
  record.mouse.header.size = sizeof(WheelEventRecord);
  for (float* number : {&record.delta_x, &record.delta_y, &record.ticks_x, &record.ticks_y,
                        &record.acceleration_x, &record.acceleration_y}) {
    // Testing ok first means that after a failure the loop still runs to its end but reads nothing
    // more.
    ok = ok && ReadFiniteFloat(reader, message, number);
  }
  ok = ok && FieldCodec<int32_t>::Read(reader, message, &record.scroll_phase) &&
       FieldCodec<bool>::Read(reader, message, &record.precise_deltas);
  for (uint8_t& byte : record.scroll_state) {
    int32_t field = 0;
    // A value such as 256 is refused here; the cast alone would turn it into 0.
    ok = ok && FieldCodec<int32_t>::Read(reader, message, &field) && field >= 0 && field <= 255;
    byte = static_cast<uint8_t>(field);
  }
  if (!ok) return false;
  *value = record;
  return true;
}

void FieldCodec<TouchEventRecord>::Write(HostMessage* message, const TouchEventRecord& value) {
  FieldCodec<int32_t>::Write(message, value.header.kind);
  FieldCodec<int32_t>::Write(message, value.header.modifiers);
  FieldCodec<double>::Write(message, value.header.time_stamp);
  FieldCodec<int32_t>::Write(message, value.dispatch_type);
  FieldCodec<uint32_t>::Write(message, value.unique_touch_event_id);
  // The clamp keeps the loop inside the array, and the same clamped number is sent, so the count
  // always matches the points that follow.
  const uint32_t count = std::min(value.touch_point_count, kMaxTouchPoints);
  FieldCodec<uint32_t>::Write(message, count);
  for (uint32_t i = 0; i < count; ++i) {
    const TouchPointRecord& point = value.touch_points[i];
    FieldCodec<int32_t>::Write(message, point.id);
    FieldCodec<int32_t>::Write(message, point.state);
    for (float number : {point.x, point.y, point.screen_x, point.screen_y, point.radius_x,
                         point.radius_y, point.force}) {
      FieldCodec<float>::Write(message, number);
    }
  }
}

bool FieldCodec<TouchEventRecord>::Read(base::MessageReader* reader, const HostMessage& message,
                                        TouchEventRecord* value) {
  TouchEventRecord record = MakeTouchEventRecord();
  // The kind is tested as soon as it is read, so a record of another kind fails before its other
  // fields are touched. The range test needs the touch kinds to have consecutive values.
  bool ok = FieldCodec<int32_t>::Read(reader, message, &record.header.kind) &&
            record.header.kind >= kInputTouchBegin && record.header.kind <= kInputTouchAbort &&
            FieldCodec<int32_t>::Read(reader, message, &record.header.modifiers) &&
            FieldCodec<double>::Read(reader, message, &record.header.time_stamp) &&
            FieldCodec<int32_t>::Read(reader, message, &record.dispatch_type) &&
            FieldCodec<uint32_t>::Read(reader, message, &record.unique_touch_event_id) &&
            FieldCodec<uint32_t>::Read(reader, message, &record.touch_point_count) &&
            record.touch_point_count <= kMaxTouchPoints;
  // The count was checked against kMaxTouchPoints above, before it is used to index the array.
  for (uint32_t i = 0; ok && i < record.touch_point_count; ++i) {
    TouchPointRecord& point = record.touch_points[i];
    // Each point must be read in the order Write sent it: id, state, then seven floats. The state
    // test relies on released being the lowest state and cancelled the highest.
    ok = FieldCodec<int32_t>::Read(reader, message, &point.id) &&
         FieldCodec<int32_t>::Read(reader, message, &point.state) &&
         point.state >= kTouchPointReleased && point.state <= kTouchPointCancelled;
    for (float* number : {&point.x, &point.y, &point.screen_x, &point.screen_y, &point.radius_x,
                          &point.radius_y, &point.force}) {
      ok = ok && ReadFiniteFloat(reader, message, number);
    }
  }
  // One bad point refuses the whole touch record; the points read before it are not passed on.
  if (!ok) return false;
  *value = record;
  return true;
}

}  // namespace runtime_base
