/*
 * Builds form bodies by appending to strings the caller owns. URL-encoded and plain-text bodies
 * grow by one AppendFormPair call per pair. A multipart part header is put together in steps:
 * BeginMultipartPart, then the optional file name, then the optional content type, then
 * FinishMultipartHeader. The bytes of the part are left to the caller, who closes the body with a
 * last boundary line.
 */
#include "runtime_base/loader/form_body_writers.h"

#include <stdint.h>

#include "base/process/random_bytes.h"

namespace runtime_base {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreservedFormByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

void AppendUrlEncoded(std::string_view bytes, std::string* body) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Unsigned, so that a byte from 0x80 up gives table indexes of 0 to 15: 0xE9 becomes "%E9".
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == ' ') {
      *body += '+';
    } else if (c == '\r' || c == '\n') {
      // Every line break (CR LF, or a lone CR or LF) is sent as CR LF.
      *body += "%0D%0A";
      // Skips the LF of a CR LF pair, which would otherwise be written as a second line break.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (IsUnreservedFormByte(c)) {
      *body += static_cast<char>(c);
    } else {
      *body += '%';
      *body += kHexDigits[c >> 4];
      *body += kHexDigits[c & 0xF];
    }
  }
}

// A quoted header value: '"', CR and LF escaped so that a name cannot end the header.
void AppendQuoted(std::string_view bytes, std::string* header) {
  *header += '"';
  for (char c : bytes) {
    switch (c) {
      case '"':
        *header += "%22";
        break;
      case '\r':
        *header += "%0D";
        break;
      case '\n':
        *header += "%0A";
        break;
      default:
        *header += c;
    }
  }
  *header += '"';
}

}  // namespace

void AppendFormPair(FormEncodingType type, std::string_view name, std::string_view value,
                    std::string* body) {
  switch (type) {
    case FormEncodingType::kUrlEncoded:
      // A non-empty body is taken to hold earlier pairs, so the string must start out empty.
      if (!body->empty()) *body += '&';
      AppendUrlEncoded(name, body);
      *body += '=';
      AppendUrlEncoded(value, body);
      return;
    case FormEncodingType::kPlainText:
      // Nothing is escaped in this type: a line break or '=' in a value goes out as it is.
      body->append(name);
      *body += '=';
      body->append(value);
      *body += "\r\n";
      return;
    case FormEncodingType::kMultipart:
      return;
  }
}

std::string MakeMultipartBoundary() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t random[16];
  base::FillRandomBytes(random, sizeof(random));
  std::string boundary = "----FormBoundary";
  // The minus 1 leaves out the terminating NUL, so the index runs from 0 to 61.
  for (uint8_t byte : random) boundary += kAlphabet[byte % (sizeof(kAlphabet) - 1)];
  return boundary;
}

void BeginMultipartPart(std::string_view boundary, std::string_view name, std::string* header) {
  AppendMultipartBoundaryLine(boundary, /*is_last=*/false, header);
  *header += "Content-Disposition: form-data; name=";
  AppendQuoted(name, header);
}

void AddMultipartFileName(std::string_view file_name, std::string* header) {
  *header += "; filename=";
  AppendQuoted(file_name, header);
}

void AddMultipartContentType(std::string_view content_type, std::string* header) {
  *header += "\r\nContent-Type: ";
  header->append(content_type);
}

void FinishMultipartHeader(std::string* header) { *header += "\r\n\r\n"; }

// Puts no line break in front, so the caller must end the previous part's bytes with CR LF first.
void AppendMultipartBoundaryLine(std::string_view boundary, bool is_last, std::string* body) {
  *body += "--";
  body->append(boundary);
  if (is_last) *body += "--";
  *body += "\r\n";
}

}  // namespace runtime_base
