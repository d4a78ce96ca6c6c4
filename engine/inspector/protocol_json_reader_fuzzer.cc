// Feeds arbitrary bytes to the protocol's JSON reader as 8-bit text and, pairwise, as 16-bit
// text. Both widths must agree; whatever reads must write back as text that reads again and
// writes the same, so the writer's escapes and numbers stay inside the reader's grammar.

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "base/check/check.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  engine::RefString narrow =
      engine::RefString::Adopt(runtime_base::MakeStringRecord8(data, static_cast<uint32_t>(size)));
  std::unique_ptr<engine::ProtocolValue> value = engine::ParseJsonValueFromText(narrow);

  // Each pair of bytes as one 16-bit unit.
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  engine::RefString wide =
      engine::MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
  std::unique_ptr<engine::ProtocolValue> wide_value = engine::ParseJsonValueFromText(wide);
  if (wide_value != nullptr) {
    engine::RefString text = wide_value->ToJsonText();
    std::unique_ptr<engine::ProtocolValue> again = engine::ParseJsonValueFromText(text);
    KILN_CHECK(again != nullptr, "written 16-bit text reads back");
    KILN_CHECK(again->ToJsonText() == text, "written 16-bit text writes the same");
  }

  if (value == nullptr) return 0;
  engine::RefString text = value->ToJsonText();
  std::unique_ptr<engine::ProtocolValue> again = engine::ParseJsonValueFromText(text);
  KILN_CHECK(again != nullptr, "written text reads back");
  KILN_CHECK(again->ToJsonText() == text, "written text writes the same");
  // The same bytes widened unit for unit read the same.
  std::u16string widened(data, data + size);
  engine::RefString widened_text =
      engine::MakeRefString16(widened.data(), static_cast<uint32_t>(widened.size()));
  std::unique_ptr<engine::ProtocolValue> widened_value =
      engine::ParseJsonValueFromText(widened_text);
  KILN_CHECK(widened_value != nullptr && widened_value->ToJsonText() == text,
             "both widths read the same");
  return 0;
}
