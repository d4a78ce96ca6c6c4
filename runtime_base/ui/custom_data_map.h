// The blob under which the application's custom clipboard formats are stored together: a
// MessageBuffer with a 4-byte header whose payload is an int32 entry count, then per entry, in
// ascending order of the key's UTF-16 units, the key (int32 unit count, the units) and the value
// (int32 byte count, the bytes), each item zero-padded to a multiple of 4.
//
//   std::map<std::u16string, std::string> entries = {{u"app/x-board", "..."}};
//   base::MessageBuffer blob;
//   runtime_base::WriteCustomDataMap(entries, &blob);
//   ...
//   base::MessageBuffer view(bytes.data(), size);     // a blob read back: a read-only view
//   std::string value = runtime_base::ReadCustomDataValue(u"app/x-board", view);
//
// The readers take blobs from the clipboard as outside input: a count, a key or a value that
// does not fit in what is left reads as not found, and a view over bytes that do not form a
// valid buffer (a header size that is not a multiple of 4) reads as empty. Plain functions.

#ifndef RUNTIME_BASE_UI_CUSTOM_DATA_MAP_H_
#define RUNTIME_BASE_UI_CUSTOM_DATA_MAP_H_

#include <map>
#include <string>

#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"

namespace runtime_base {

void WriteCustomDataMap(const std::map<std::u16string, std::string>& entries,
                        base::MessageBuffer* buffer);
// Moves `cursor` just behind the entry's key; false when the key is not there.
bool FindCustomDataKey(const std::u16string& key, base::MessageReader* cursor);
// The value stored for `key`, or the empty string.
std::string ReadCustomDataValue(const std::u16string& key, const base::MessageBuffer& blob);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_CUSTOM_DATA_MAP_H_
