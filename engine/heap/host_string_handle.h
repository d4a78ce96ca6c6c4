// The engine's inline operations on HostStringHandle, the string handle it shares with the
// application layer, and HostRecordWithString, the record that opens with one.
//
//   runtime_base::HostStringHandle title;
//   engine::MakeHostStringFromStdString(&title, std::string("Kiln"));
//   runtime_base::HostStringHandle copy;
//   engine::InitStringHandleFrom(&copy, title);     // copy construction: shares the text
//
// The handle's inside belongs to the application layer's services (runtime_base/strings/
// host_string.h); nothing here touches it. Handles may cross threads; each handle has one owner.

#ifndef ENGINE_HEAP_HOST_STRING_HANDLE_H_
#define ENGINE_HEAP_HOST_STRING_HANDLE_H_

#include <new>
#include <string>

#include "runtime_base/strings/host_string.h"

namespace engine {

using runtime_base::HostStringHandle;

// Makes `*out` (null on entry) hold the string's UTF-8 bytes.
inline void MakeHostStringFromStdString(HostStringHandle* out, const std::string& text) {
  runtime_base::MakeHostStringFromUtf8(out, text.data(), text.size());
}

// Copy construction: `*out` starts null and is then assigned `source`.
inline void InitStringHandleFrom(HostStringHandle* out, const HostStringHandle& source) {
  out->record = nullptr;
  runtime_base::AssignHostString(out, source);
}

// A host string, the application-layer member that follows it, and a flag byte.
template <typename Member>
struct HostRecordWithString {
  HostStringHandle string;
  Member member;
  bool flag;
};

// Initialises raw storage of a HostRecordWithString: a null string, the member built by its own
// default constructor, a clear flag.
template <typename Member>
void InitHostRecordWithString(HostRecordWithString<Member>* record) {
  record->string.record = nullptr;
  new (&record->member) Member();
  record->flag = false;
}

}  // namespace engine

#endif  // ENGINE_HEAP_HOST_STRING_HANDLE_H_
