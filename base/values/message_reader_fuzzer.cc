// Feeds arbitrary bytes to the message reader: the first eight bytes choose the reads, the rest
// is a received buffer. Every read must stay inside the bytes, and an owned copy of the view must
// read exactly like the view.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/check/check.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"

namespace {

// One read of the kind chosen by op; gives its result and appends what it read to trace.
bool ReadOne(base::MessageReader* reader, uint8_t op, std::string* trace) {
  switch (op % 11) {
    case 0: {
      bool value;
      if (!reader->NextBool(&value)) return false;
      trace->push_back(value ? '1' : '0');
      return true;
    }
    case 1: {
      int16_t value;
      if (!reader->NextInt16(&value)) return false;
      trace->append(reinterpret_cast<const char*>(&value), sizeof(value));
      return true;
    }
    case 2: {
      int32_t value;
      if (!reader->NextInt32(&value)) return false;
      trace->append(reinterpret_cast<const char*>(&value), sizeof(value));
      return true;
    }
    case 3: {
      int64_t value;
      if (!reader->NextInt64(&value)) return false;
      trace->append(reinterpret_cast<const char*>(&value), sizeof(value));
      return true;
    }
    case 4: {
      int32_t value;
      if (!reader->NextNarrowedInt64(&value)) return false;
      trace->append(reinterpret_cast<const char*>(&value), sizeof(value));
      return true;
    }
    case 5: {
      std::string value;
      if (!reader->NextString8(&value)) return false;
      trace->append(value);
      return true;
    }
    case 6: {
      std::u16string value;
      if (!reader->NextString16(&value)) return false;
      trace->append(reinterpret_cast<const char*>(value.data()), 2 * value.size());
      return true;
    }
    case 7: {
      const char* data;
      int32_t length;
      if (!reader->NextBlock(&data, &length)) return false;
      trace->append(data, static_cast<size_t>(length));
      return true;
    }
    case 8: {
      const char* data;
      const int32_t length = op >> 4;
      if (!reader->NextRawBytes(length, &data)) return false;
      trace->append(data, static_cast<size_t>(length));
      return true;
    }
    case 9: {
      const char16_t* units;
      const int32_t count = op >> 4;
      if (!reader->NextUnits16(count, &units)) return false;
      trace->append(reinterpret_cast<const char*>(units), 2 * static_cast<size_t>(count));
      return true;
    }
    default: {
      double value;
      if (!reader->NextFloat64(&value)) return false;
      trace->append(reinterpret_cast<const char*>(&value), sizeof(value));
      return true;
    }
  }
}

std::string ReadAll(const base::MessageBuffer& buffer, const uint8_t* ops, size_t op_count) {
  base::MessageReader reader(buffer);
  std::string trace;
  bool failed = false;
  for (size_t round = 0; round < 4; ++round) {
    for (size_t i = 0; i < op_count; ++i) {
      const bool ok = ReadOne(&reader, ops[i], &trace);
      // Once a read failed, every later read that needs a byte fails too.
      const bool needs_no_bytes = (ops[i] % 11 == 8 || ops[i] % 11 == 9) && (ops[i] >> 4) == 0;
      KILN_CHECK(!(failed && ok) || needs_no_bytes, "a read succeeded after a failure");
      KILN_CHECK(reader.read_offset() <= reader.end_offset(), "reader beyond its end");
      if (!ok) failed = true;
      trace.push_back(ok ? '+' : '-');
    }
  }
  return trace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t op_count = size < 8 ? size : 8;
  const uint8_t* ops = data;
  // A copy of exactly the message bytes, so that the sanitizer sees any read past them.
  std::vector<char> message(data + op_count, data + size);
  const int32_t length = static_cast<int32_t>(message.size());
  base::MessageBuffer view(message.empty() ? nullptr : message.data(), length);
  const std::string from_view = ReadAll(view, ops, op_count);
  const base::MessageBuffer copy(view);
  KILN_CHECK(copy.payload_size() == view.payload_size(), "copy changed the payload size");
  KILN_CHECK(ReadAll(copy, ops, op_count) == from_view, "copy reads differently from the view");
  return 0;
}
