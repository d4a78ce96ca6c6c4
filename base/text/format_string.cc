/*
 * Turns printf-style formats and arguments into narrow or UTF-16 text, in a caller's buffer or at
 * the end of a string. Narrow text is produced by vsnprintf after a scan for %n; wide text is
 * produced one directive at a time, with numbers sent through snprintf and widened, and strings
 * and characters placed directly. Both buffer functions keep one contract: store what fits, return
 * the length of the whole text, or return a negative value on failure. The shared append loop
 * relies on it to size its heap buffer. Each pass reads a va_copy, so the caller's list can be
 * walked again.
 */
#include "base/text/format_string.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>

#include <limits>
#include <memory>

#include "base/text/utf_conversion.h"

namespace base {

namespace {

// One conversion directive, as far as the formatters need it.
struct Spec {
  // Five flags and a terminator; ParseSpec and FormatWide both stop adding at five.
  char flags[6] = {};
  int flag_count = 0;
  bool left_align = false;
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  bool width_from_argument = false;
  bool precision_from_argument = false;
  // At most two letters are stored, so the last byte stays zero and the field is always a
  // terminated string.
  char length[3] = {};  // "", "h", "hh", "l", "ll", "j", "z", "t", "L"
  char conversion = 0;
};

// Parses the directive after a '%'. Gives the unit after it, or null for an incomplete or
// unknown one. '%' itself is conversion '%'.
template <typename Unit>
const Unit* ParseSpec(const Unit* at, Spec* spec) {
  // '0' is taken here as a flag, so "%08d" gives the flag '0' and then width 8.
  for (;; ++at) {
    const Unit c = *at;
    if (c != '-' && c != '+' && c != ' ' && c != '#' && c != '0') break;
    if (c == '-') spec->left_align = true;
    // A flag past the fifth is dropped from the list, but a '-' has already set left_align by
    // then.
    if (spec->flag_count < 5) spec->flags[spec->flag_count++] = static_cast<char>(c);
  }
  if (*at == '*') {
    spec->width_from_argument = true;
    ++at;
  } else if (*at >= '0' && *at <= '9') {
    int width = 0;
    // Growth stops once the value reaches 100000000, so the largest result is 999999999, which
    // fits an int. Further digits are consumed and ignored.
    for (; *at >= '0' && *at <= '9'; ++at)
      width = width < 100000000 ? width * 10 + (*at - '0') : width;
    spec->width = width;
  }
  if (*at == '.') {
    ++at;
    if (*at == '*') {
      spec->precision_from_argument = true;
      ++at;
    } else {
      // A '.' without digits means precision 0, not "none", as in C.
      int precision = 0;
      for (; *at >= '0' && *at <= '9'; ++at) {
        precision = precision < 100000000 ? precision * 10 + (*at - '0') : precision;
      }
      spec->precision = precision;
    }
  }
  int length = 0;
  // A third length letter is left in place, taken for the conversion below and refused: "%llld"
  // gives null.
  while (length < 2 &&
         (*at == 'h' || *at == 'l' || *at == 'j' || *at == 'z' || *at == 't' || *at == 'L')) {
    spec->length[length++] = static_cast<char>(*at++);
  }
  const Unit c = *at;
  // Must come before strchr, which would match a zero with the end of its list.
  if (c == 0) return nullptr;
  // strchr compares a char, so a wide unit would lose its high byte: 0x0164 would pass as 0x64,
  // 'd'. Units from 0x80 up are therefore replaced by 0 for the search and refused by the second
  // test.
  if (!strchr("diouxXfFeEgGaAcspn%", static_cast<int>(c < 0x80 ? c : 0)) || c >= 0x80) {
    return nullptr;
  }
  spec->conversion = static_cast<char>(c);
  return at + 1;
}

// Whether a narrow format writes back through %n (refused: no caller needs it, and it turns a
// format mistake into a memory write).
bool HasWriteBack(const char* format) {
  for (const char* at = format; *at != '\0'; ++at) {
    if (*at != '%') continue;
    Spec spec;
    const char* next = ParseSpec(at + 1, &spec);
    if (next == nullptr) return false;  // left for the runtime to judge
    if (spec.conversion == 'n') return true;
    // The loop's ++at then lands on `next`. In "%%n" the pair is consumed as one directive, so the
    // 'n' counts as plain text.
    at = next - 1;
  }
  return false;
}

// Collects wide output with the C bounded-call contract: at most capacity - 1 units are stored,
// every unit is counted.
class WideSink {
 public:
  // The buffer is borrowed. With capacity 0 it is not touched at all, and the sink just counts.
  WideSink(char16_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  void Put(char16_t unit) {
    // Keeps the last slot for the terminator: capacity 4 stores units 0 to 2. The comparison adds
    // to count_ instead of subtracting from capacity_, which would wrap at 0.
    if (count_ + 1 < capacity_) buffer_[count_] = unit;
    ++count_;
  }
  void Repeat(char16_t unit, size_t times) {
    for (size_t i = 0; i < times; ++i) Put(unit);
  }
  void PutAscii(const char* text, size_t length) {
    // The step through unsigned char stops a negative char from widening to 0xFFxx.
    for (size_t i = 0; i < length; ++i) Put(static_cast<unsigned char>(text[i]));
  }
  size_t count() const { return count_; }
  void Terminate() {
    // The zero follows the text, or takes the last slot when the text was cut: with capacity 4,
    // two units put it at index 2 and nine units at index 3.
    if (capacity_ > 0) buffer_[count_ < capacity_ ? count_ : capacity_ - 1] = 0;
  }

 private:
  char16_t* buffer_;
  size_t capacity_;
  size_t count_ = 0;
};

// Writes text padded to the width (spaces, on the side the flags ask for).
void PutPadded(WideSink* sink, const char16_t* text, size_t length, const Spec& spec) {
  // Width and length count UTF-16 units, so a surrogate pair takes two. A width of -1 or 0 adds no
  // padding.
  const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  const size_t padding = width > length ? width - length : 0;
  if (!spec.left_align) sink->Repeat(u' ', padding);
  for (size_t i = 0; i < length; ++i) sink->Put(text[i]);
  if (spec.left_align) sink->Repeat(u' ', padding);
}

// Formats one numeric conversion with the runtime, then widens the (ASCII) result.
template <typename T>
bool PutNumber(WideSink* sink, const Spec& spec, T value) {
  // The longest directive is '%', five flags, "*", ".*", two length letters, the conversion and
  // the terminator: 13 characters.
  char narrow_spec[32];
  int at = 0;
  narrow_spec[at++] = '%';
  for (int i = 0; i < spec.flag_count; ++i) narrow_spec[at++] = spec.flags[i];
  // Width and precision go in as '*' and are passed as int arguments, so the rebuilt directive
  // stays short whatever their size.
  at += snprintf(narrow_spec + at, sizeof(narrow_spec) - at, "%s%s", spec.width >= 0 ? "*" : "",
                 spec.precision >= 0 ? ".*" : "");
  // The length letters must agree with T, since snprintf trusts them to read `value`; FormatWide
  // picks T from the same letters.
  for (const char* l = spec.length; *l != '\0'; ++l) narrow_spec[at++] = *l;
  narrow_spec[at++] = spec.conversion;
  narrow_spec[at] = '\0';

  char stack_text[128];
  auto format_into = [&](char* buffer, size_t size) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (spec.width >= 0 && spec.precision >= 0) {
      return snprintf(buffer, size, narrow_spec, spec.width, spec.precision, value);
    }
    if (spec.width >= 0) return snprintf(buffer, size, narrow_spec, spec.width, value);
    if (spec.precision >= 0) return snprintf(buffer, size, narrow_spec, spec.precision, value);
    return snprintf(buffer, size, narrow_spec, value);
#pragma GCC diagnostic pop
  };
  const int needed = format_into(stack_text, sizeof(stack_text));
  if (needed < 0) return false;
  // `needed` leaves out the terminator, so 127 characters still fit the stack buffer and 128 go to
  // the heap, as "%.200f" does.
  if (static_cast<size_t>(needed) < sizeof(stack_text)) {
    sink->PutAscii(stack_text, static_cast<size_t>(needed));
    return true;
  }
  std::unique_ptr<char[]> heap_text(new char[static_cast<size_t>(needed) + 1]);
  // `value` is a plain parameter, so it can be formatted twice without drawing on the argument
  // list. A second pass of another length counts as failure.
  if (format_into(heap_text.get(), static_cast<size_t>(needed) + 1) != needed) return false;
  sink->PutAscii(heap_text.get(), static_cast<size_t>(needed));
  return true;
}

// The wide formatter. All argument reads happen here, in format order.
int FormatWide(WideSink* sink, const char16_t* format, va_list arguments) {
  for (const char16_t* at = format; *at != 0;) {
    if (*at != u'%') {
      sink->Put(*at++);
      continue;
    }
    Spec spec;
    const char16_t* next = ParseSpec(at + 1, &spec);
    // Units already put stay in the sink; the caller still terminates them.
    if (next == nullptr) return -1;
    at = next;
    // Handled before any '*' is looked at, so a "%%" takes no argument.
    if (spec.conversion == '%') {
      sink->Put(u'%');
      continue;
    }
    // Width, precision and value are read in this order, as C lays them out. Each va_arg moves the
    // list on, so a swapped or skipped read would shift all later arguments.
    if (spec.width_from_argument) {
      const int width = va_arg(arguments, int);
      if (width < 0) spec.left_align = true;
      // A negative width means left alignment with its absolute value: -8 acts as "%-8". The
      // smallest int has no positive counterpart and counts as no width.
      spec.width = width < 0 ? (width == std::numeric_limits<int>::min() ? -1 : -width) : width;
      // Recorded a second time because PutNumber passes on the flag characters, while PutPadded
      // looks at left_align.
      if (width < 0 && spec.flag_count < 5) spec.flags[spec.flag_count++] = '-';
    }
    if (spec.precision_from_argument) {
      const int precision = va_arg(arguments, int);
      // A negative precision argument counts as if none were given, as in C.
      spec.precision = precision < 0 ? -1 : precision;
    }
    const StringSpan length(spec.length);
    const bool is_long = length == StringSpan("l");
    switch (spec.conversion) {
      case 'd':
      case 'i': {
        bool ok;
        if (length == StringSpan("ll")) {
          ok = PutNumber(sink, spec, va_arg(arguments, long long));
        } else if (is_long) {
          ok = PutNumber(sink, spec, va_arg(arguments, long));
        } else if (length == StringSpan("j")) {
          ok = PutNumber(sink, spec, va_arg(arguments, intmax_t));
        } else if (length == StringSpan("z")) {
          ok = PutNumber(sink, spec, va_arg(arguments, ssize_t));
        } else if (length == StringSpan("t")) {
          ok = PutNumber(sink, spec, va_arg(arguments, ptrdiff_t));
        } else {
          // "h" and "hh" arrive here too: such arguments are promoted to int in the call, and the
          // letters passed on make snprintf narrow them again.
          ok = PutNumber(sink, spec, va_arg(arguments, int));
        }
        if (!ok) return -1;
        break;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        bool ok;
        if (length == StringSpan("ll")) {
          ok = PutNumber(sink, spec, va_arg(arguments, unsigned long long));
        } else if (is_long) {
          ok = PutNumber(sink, spec, va_arg(arguments, unsigned long));
        } else if (length == StringSpan("j")) {
          ok = PutNumber(sink, spec, va_arg(arguments, uintmax_t));
        } else if (length == StringSpan("z")) {
          ok = PutNumber(sink, spec, va_arg(arguments, size_t));
        } else if (length == StringSpan("t")) {
          ok = PutNumber(sink, spec, va_arg(arguments, ptrdiff_t));
        } else {
          ok = PutNumber(sink, spec, va_arg(arguments, unsigned int));
        }
        if (!ok) return -1;
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        // A float argument is promoted to double in the call, so "L" alone changes the type read.
        const bool ok = length == StringSpan("L")
                            ? PutNumber(sink, spec, va_arg(arguments, long double))
                            : PutNumber(sink, spec, va_arg(arguments, double));
        if (!ok) return -1;
        break;
      }
      case 'p': {
        Spec pointer_spec = spec;
        // snprintf gets a bare %p with its flags, width and precision; length letters have no
        // meaning for it.
        pointer_spec.length[0] = '\0';
        if (!PutNumber(sink, pointer_spec, va_arg(arguments, void*))) return -1;
        break;
      }
      case 'c': {
        char16_t unit;
        if (is_long) {
          // Keeps the low 16 bits, so exactly one unit comes out.
          unit = static_cast<char16_t>(va_arg(arguments, unsigned int));
        } else {
          const unsigned char byte = static_cast<unsigned char>(va_arg(arguments, int));
          // A byte from 0x80 up is not a whole UTF-8 character by itself, so the replacement
          // character stands in for it.
          unit = byte < 0x80 ? byte : static_cast<char16_t>(kReplacementCharacter);
        }
        PutPadded(sink, &unit, 1, spec);
        break;
      }
      case 's': {
        // Declared outside the branch because `text` may point into it until PutPadded has run.
        std::u16string converted;
        const char16_t* text;
        size_t text_length;
        if (is_long) {
          text = va_arg(arguments, const char16_t*);
          if (text == nullptr) text = u"(null)";
          text_length = 0;
          // The precision is tested before the unit is read, so "%.3ls" reads at most three units
          // and its text needs no terminator within them.
          while ((spec.precision < 0 || text_length < static_cast<size_t>(spec.precision)) &&
                 text[text_length] != 0) {
            ++text_length;
          }
        } else {
          const char* narrow = va_arg(arguments, const char*);
          // The whole string is converted before any cut, so it must be zero-terminated even with
          // a precision, which then counts UTF-16 units and not source bytes.
          converted = ConvertUtf8ToWide(narrow == nullptr ? "(null)" : narrow);
          text = converted.data();
          text_length = converted.size();
          if (spec.precision >= 0 && text_length > static_cast<size_t>(spec.precision)) {
            text_length = static_cast<size_t>(spec.precision);
          }
        }
        PutPadded(sink, text, text_length, spec);
        break;
      }
      default:  // %n and anything unknown: a format error
        return -1;
    }
  }
  // The result is an int, so a longer text is reported as a failure.
  return sink->count() > static_cast<size_t>(std::numeric_limits<int>::max())
             ? -1
             : static_cast<int>(sink->count());
}

// The growth loop shared by both widths: a 1024-unit stack attempt, then heap buffers sized from
// the needed length, each attempt over a fresh copy of the argument list.
template <typename String, typename Unit, typename FormatV>
void AppendFormattedV(String* out, const Unit* format, va_list arguments, FormatV format_v) {
  constexpr size_t kStackUnits = 1024;
  Unit stack_buffer[kStackUnits];
  va_list copy;
  va_copy(copy, arguments);
  int result = format_v(stack_buffer, kStackUnits, format, copy);
  va_end(copy);
  // On failure nothing is appended and *out keeps what it had.
  if (result < 0) return;
  // The result leaves out the terminator: 1023 units fit the stack buffer, while 1024 means the
  // text was cut.
  if (static_cast<size_t>(result) < kStackUnits) {
    out->append(stack_buffer, static_cast<size_t>(result));
    return;
  }
  // One pass is normally enough. If a pass reports more than was measured before, the next buffer
  // is sized from the new length.
  for (;;) {
    const size_t size = static_cast<size_t>(result) + 1;
    // The limit includes the terminator. A text above it is dropped whole, not cut.
    if (size > kMaxFormattedUnits) return;
    std::unique_ptr<Unit[]> heap_buffer(new Unit[size]());
    va_copy(copy, arguments);
    result = format_v(heap_buffer.get(), size, format, copy);
    va_end(copy);
    if (result < 0) return;
    if (static_cast<size_t>(result) < size) {
      out->append(heap_buffer.get(), static_cast<size_t>(result));
      return;
    }
  }
}

}  // namespace

int FormatIntoBufferV(char* buffer, size_t size, const char* format, va_list arguments) {
  if (HasWriteBack(format)) return -1;
  va_list copy;
  va_copy(copy, arguments);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int result = vsnprintf(buffer, size, format, copy);
  va_end(copy);
  // A result equal to `size` is already a cut text: "hello" returns 5 and needs 6 bytes.
  if (result >= 0 && static_cast<size_t>(result) < size) return result;
  // Cut or failed: count what the whole text needs.
  va_copy(copy, arguments);
  // A null buffer of size 0 just measures, so `buffer` keeps the cut text from the first pass.
  result = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
#pragma GCC diagnostic pop
  return result < 0 ? -1 : result;
}

int FormatIntoBuffer(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = FormatIntoBufferV(buffer, size, format, arguments);
  va_end(arguments);
  return result;
}

int FormatWideIntoBufferV(char16_t* buffer, size_t size, const char16_t* format,
                          va_list arguments) {
  WideSink sink(buffer, size);
  va_list copy;
  va_copy(copy, arguments);
  const int result = FormatWide(&sink, format, copy);
  va_end(copy);
  // Runs after a failure as well, so with a non-zero size the buffer is terminated after the units
  // put before the bad directive.
  sink.Terminate();
  return result;
}

// A format that fails, or a text over the limit, gives an empty string, with no other sign of the
// error.
std::string FormatString(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string out;
  AppendFormatV(&out, format, arguments);
  va_end(arguments);
  return out;
}

std::string FormatStringV(const char* format, va_list arguments) {
  std::string out;
  AppendFormatV(&out, format, arguments);
  return out;
}

std::u16string FormatWideString(const char16_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::u16string out;
  AppendWideFormatV(&out, format, arguments);
  va_end(arguments);
  return out;
}

const std::string& AssignFormat(std::string* out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Emptied before the arguments are read, so none of them may point into *out. After a failure
  // *out stays empty.
  out->clear();
  AppendFormatV(out, format, arguments);
  va_end(arguments);
  return *out;
}

void AppendFormat(std::string* out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  AppendFormatV(out, format, arguments);
  va_end(arguments);
}

void AppendFormatV(std::string* out, const char* format, va_list arguments) {
  // The text is built in a separate buffer and appended at the end, so an argument may point into
  // *out, unlike in AssignFormat.
  AppendFormattedV(out, format, arguments, FormatIntoBufferV);
}

void AppendWideFormat(std::u16string* out, const char16_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  AppendWideFormatV(out, format, arguments);
  va_end(arguments);
}

void AppendWideFormatV(std::u16string* out, const char16_t* format, va_list arguments) {
  // The same loop with char16_t units; its sizes and limits count units, not bytes.
  AppendFormattedV(out, format, arguments, FormatWideIntoBufferV);
}

}  // namespace base
