/*
 * Sizes strings for outside writers, copies zero-terminated texts within a bound and hands out
 * shared empty strings. The narrow and wide overloads forward to one template each, so both widths
 * behave alike.
 */
#include "base/text/string_buffers.h"

#include "base/check/check.h"
#include "base/memory/lazy_instance.h"

namespace base {

namespace {

struct SharedEmptyStrings {
  const std::string narrow;
  const std::u16string wide;
};

constinit LazyInstance<SharedEmptyStrings, LazyExit::kDestroyAtExit> g_empty_strings;

template <typename String>
typename String::value_type* SizeBuffer(String* text, size_t size) {
  KILN_CHECK(size >= 1, "a writable buffer needs room for its terminator");
  // For a size of 64 the length becomes 63, and the writer's terminator lands on the string's own
  // at index 63. The length stays 63 even when the writer stores less.
  text->reserve(size);
  text->resize(size - 1);
  return text->data();
}

template <typename Unit>
size_t Copy(Unit* destination, const Unit* source, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    destination[i] = source[i];
    if (source[i] == 0) return i;
  }
  if (size > 0) destination[size - 1] = 0;
  // The first `size` units held no zero, so counting resumes there: "hello" with size 3 leaves
  // "he" and counts from 3 to 5.
  size_t length = size;
  while (source[length] != 0) ++length;
  return length;
}

}  // namespace

char* SizeForWriting(std::string* text, size_t size) { return SizeBuffer(text, size); }
char16_t* SizeForWriting(std::u16string* text, size_t size) { return SizeBuffer(text, size); }

size_t BoundedCopy(char* destination, const char* source, size_t size) {
  return Copy(destination, source, size);
}

size_t BoundedCopy(char16_t* destination, const char16_t* source, size_t size) {
  return Copy(destination, source, size);
}

const std::string& SharedEmptyString() { return g_empty_strings.Get()->narrow; }
const std::u16string& SharedEmptyWideString() { return g_empty_strings.Get()->wide; }

}  // namespace base
