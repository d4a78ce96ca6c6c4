// WriteWideStringList: appends a list of UTF-16 texts to a message: a 32-bit count, then each text
// as MessageBuffer::WriteString16 writes it (a 32-bit unit count and the units, padded to 4 bytes).
//
//   std::vector<std::u16string> names = {u"a", u"bc"};
//   if (!app::WriteWideStringList(&reply, names)) return false;
//   // read back: reader.NextInt32(&count), then count x reader.NextString16(&text)
//
// All or nothing: a text too long for a message (2 x its length beyond 31 bits), or more texts
// than a 32-bit count holds, answers false and writes nothing, so a reader never finds a count
// that promises more texts than follow. The buffer belongs to the caller; one thread at a time.

#ifndef APP_API_BINDING_WIDE_STRING_LIST_MESSAGE_H_
#define APP_API_BINDING_WIDE_STRING_LIST_MESSAGE_H_

#include <string>
#include <vector>

#include "base/values/message_buffer.h"

namespace app {

bool WriteWideStringList(base::MessageBuffer* buffer, const std::vector<std::u16string>& list);

}  // namespace app

#endif  // APP_API_BINDING_WIDE_STRING_LIST_MESSAGE_H_
