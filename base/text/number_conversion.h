// Integers and doubles to decimal text and back; hexadecimal text to integers and bytes.
//
//   std::string text = IntToDecimalString(-42);      // "-42"
//   int32_t value;
//   bool ok = ParseInt(StringSpan("+12"), &value);   // true, 12
//   ok = ParseInt(StringSpan("12a"), &value);        // false, 12 (the value read so far)
//
// The parsers are strict: they answer true only when the whole text is one well-formed number in
// range. They always leave their best value in the output: 0 for an empty text (or a '-' given to
// an unsigned parser), the value read up to the first bad character, or the type's maximum or
// minimum on overflow. Leading white space is read past but makes the result false; a '+' is
// accepted. The hexadecimal parsers also read past a "0x" or "0X" in front of the digits when more
// than two characters follow the sign. Pure functions: any thread may call them.

#ifndef BASE_TEXT_NUMBER_CONVERSION_H_
#define BASE_TEXT_NUMBER_CONVERSION_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/text/string_span.h"

namespace base {

// Decimal text: no leading zeros, no '+', zero gives "0", the most negative values print fully.
std::string IntToDecimalString(int32_t value);
std::u16string IntToDecimalWideString(int32_t value);
std::string UintToDecimalString(uint32_t value);
std::u16string UintToDecimalWideString(uint32_t value);
std::string Int64ToDecimalString(int64_t value);
std::u16string Int64ToDecimalWideString(int64_t value);
std::string Uint64ToDecimalString(uint64_t value);

// The shortest text that reads back as the same double (see FormatDoubleShortest).
std::string DoubleToDecimalString(double value);

// Two upper-case hexadecimal digits per byte, the high nibble first.
std::string BytesToHexText(const void* bytes, size_t length);

bool ParseInt(StringSpan text, int32_t* out);
bool ParseInt(WideStringSpan text, int32_t* out);
bool ParseUint(StringSpan text, uint32_t* out);
bool ParseInt64(StringSpan text, int64_t* out);
bool ParseInt64(WideStringSpan text, int64_t* out);
bool ParseUint64(StringSpan text, uint64_t* out);
bool ParseUint64(WideStringSpan text, uint64_t* out);

bool ParseHexInt(StringSpan text, int32_t* out);
bool ParseHexUint(StringSpan text, uint32_t* out);
bool ParseHexInt64(StringSpan text, int64_t* out);
bool ParseHexUint64(StringSpan text, uint64_t* out);

// Appends one byte per pair of hexadecimal digits (either case) to `bytes`, which is not cleared.
// An empty text or one of odd length fails at once; a character that is not a hexadecimal digit
// stops with false, the bytes already appended staying.
bool ParseHexBytes(StringSpan text, std::vector<uint8_t>* bytes);

// Reads the whole text as a decimal double (StringToDouble). True when the text is not empty,
// does not start with white space, is read completely and the value is in range. The output holds
// the converted value in every case: on a range error an infinity for an overflow, else the
// nearest double (a subnormal, or a zero of the number's sign). A range error stays visible in
// errno; otherwise errno is left as the caller had it.
bool ParseDouble(StringSpan text, double* out);

}  // namespace base

#endif  // BASE_TEXT_NUMBER_CONVERSION_H_
