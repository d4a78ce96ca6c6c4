#include "app/messages/page_indicator_record.h"

#include <cmath>
#include <cstring>

namespace app {

std::string_view IndicatorKindToText(int32_t kind) {
  static constexpr std::string_view kTexts[kIndicatorKindCount] = {
      "default",  "crosshair",  "pointer",    "move",        "text",
      "wait",     "help",       "progress",   "not-allowed", "grab",
      "grabbing", "col-resize", "row-resize", "none",        "own-image"};
  if (kind < 0 || kind >= kIndicatorKindCount) return {};
  return kTexts[kind];
}

}  // namespace app

namespace runtime_base {

void FieldCodec<app::PageIndicatorRecord>::Write(HostMessage* m,
                                                 const app::PageIndicatorRecord& v) {
  m->WriteInt32(v.kind);
  if (v.kind != app::kIndicatorOwnImage) return;
  m->WriteInt32(v.width);
  m->WriteInt32(v.height);
  m->WriteBlock(v.pixels.data(), static_cast<int32_t>(v.pixels.size() * sizeof(uint32_t)));
  m->WriteInt32(v.x);
  m->WriteInt32(v.y);
  FieldCodec<float>::Write(m, v.scale);
}

bool FieldCodec<app::PageIndicatorRecord>::Read(base::MessageReader* r, const HostMessage& m,
                                                app::PageIndicatorRecord* out) {
  app::PageIndicatorRecord record;
  if (!r->NextInt32(&record.kind) || app::IndicatorKindToText(record.kind).empty()) return false;
  if (record.kind == app::kIndicatorOwnImage) {
    const char* data = nullptr;
    int32_t length = 0;
    if (!r->NextInt32(&record.width) || !r->NextInt32(&record.height) || record.width < 0 ||
        record.height < 0 || record.width > app::kMaximumIndicatorSide ||
        record.height > app::kMaximumIndicatorSide || !r->NextBlock(&data, &length) ||
        static_cast<int64_t>(length) !=
            int64_t{record.width} * record.height * int64_t{sizeof(uint32_t)} ||
        !r->NextInt32(&record.x) || !r->NextInt32(&record.y) ||
        !FieldCodec<float>::Read(r, m, &record.scale) || !std::isfinite(record.scale) ||
        !(record.scale > 0)) {
      return false;
    }
    record.pixels.resize(static_cast<size_t>(length) / sizeof(uint32_t));
    if (length > 0) std::memcpy(record.pixels.data(), data, static_cast<size_t>(length));
  }
  *out = std::move(record);
  return true;
}

}  // namespace runtime_base
