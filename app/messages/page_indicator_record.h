// The record of a page's pointer indicator (what the pointer shows over the page: one of the
// standard kinds, or the page's own image with its hot spot and scale) and its wire form, so the
// page side and the main side write and read it through one codec. The main side reads it from
// outside input: a kind outside the table, an image side outside 0..kMaximumIndicatorSide, pixels
// that are not width x height words, or a scale that is not a finite positive number do not read.
//
//   sender->Send(std::make_unique<app::PageIndicatorMessage>(routing_id, record));
//   app::IndicatorKindToText(record.kind);   // "pointer"
//
// Plain records; any thread.

#ifndef APP_MESSAGES_PAGE_INDICATOR_RECORD_H_
#define APP_MESSAGES_PAGE_INDICATOR_RECORD_H_

#include <stdint.h>

#include <string_view>
#include <vector>

#include "runtime_base/ipc/message_codecs.h"

namespace app {

// The kinds; kIndicatorOwnImage is the one that carries an image.
enum IndicatorKind : int32_t {
  kIndicatorDefault = 0,
  kIndicatorCrosshair = 1,
  kIndicatorPointer = 2,
  kIndicatorMove = 3,
  kIndicatorText = 4,
  kIndicatorWait = 5,
  kIndicatorHelp = 6,
  kIndicatorProgress = 7,
  kIndicatorNotAllowed = 8,
  kIndicatorGrab = 9,
  kIndicatorGrabbing = 10,
  kIndicatorResizeColumn = 11,
  kIndicatorResizeRow = 12,
  kIndicatorNone = 13,
  kIndicatorOwnImage = 14,
};
inline constexpr int32_t kIndicatorKindCount = 15;

// An own image's width and height are at most this many pixels.
inline constexpr int32_t kMaximumIndicatorSide = 1024;

struct PageIndicatorRecord {
  int32_t kind = kIndicatorDefault;
  // kIndicatorOwnImage only: the image (premultiplied 32-bit pixels in the native order, rows
  // top to bottom), its hot spot and the scale it was drawn for.
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  int32_t x = 0;
  int32_t y = 0;
  float scale = 1;

  friend bool operator==(const PageIndicatorRecord&, const PageIndicatorRecord&) = default;
};

// The kind's text ("default", "crosshair", "pointer", ..., "own-image"); empty outside the table.
std::string_view IndicatorKindToText(int32_t kind);

}  // namespace app

namespace runtime_base {

template <>
struct FieldCodec<app::PageIndicatorRecord> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, const app::PageIndicatorRecord& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::PageIndicatorRecord* out);
};

}  // namespace runtime_base

#endif  // APP_MESSAGES_PAGE_INDICATOR_RECORD_H_
