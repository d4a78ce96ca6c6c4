// HostStringHandle: the engine's string handle towards the application layer, and its services.
//
//   runtime_base::HostStringHandle name;                        // null
//   runtime_base::MakeHostStringFromUtf8(&name, "title", 5);
//   runtime_base::AssignHostString(&copy, name);                // shares the text
//   std::string_view text = runtime_base::HostStringUtf8(name); // "title"
//   runtime_base::ReleaseHostString(&name);                     // null again
//
// A handle is one pointer to an immutable, counted UTF-8 text, or null for the null string. The
// count is atomic, because the application layer hands its strings between threads; the text
// never changes after it is made. Any thread may use these services on handles it owns.

#ifndef RUNTIME_BASE_STRINGS_HOST_STRING_H_
#define RUNTIME_BASE_STRINGS_HOST_STRING_H_

#include <stddef.h>

#include <string_view>

namespace runtime_base {

struct HostStringRecord;

struct HostStringHandle {
  HostStringRecord* record = nullptr;
};

// Makes `*out` (which must be null) a new text holding a copy of `size` UTF-8 bytes.
void MakeHostStringFromUtf8(HostStringHandle* out, const char* bytes, size_t size);

// Makes `*destination` share `source`'s text (null when `source` is null), releasing its old
// text; self-assignment keeps the count.
void AssignHostString(HostStringHandle* destination, const HostStringHandle& source);

// Releases the handle's text (freed with its last handle) and makes the handle null.
void ReleaseHostString(HostStringHandle* handle);

// The handle's bytes; empty for the null string. Valid while the handle holds the text.
std::string_view HostStringUtf8(const HostStringHandle& handle);

// The number of handles sharing the text, 0 for null (for tests).
int HostStringShareCount(const HostStringHandle& handle);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STRINGS_HOST_STRING_H_
