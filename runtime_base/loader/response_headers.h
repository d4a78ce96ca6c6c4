// ResponseHeaders: the status line and header lines of a response, read from the raw text a
// server sent (or a job composed), and the names and values a caller asks for.
//
//   runtime_base::ResponseHeaders headers;
//   if (!headers.Parse("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n")) ...fail;
//   headers.status_code();                  // 200
//   headers.GetValue("content-type", &v);   // names compare without ASCII case
//
// The text is outside input: Parse accepts only a status line "HTTP/<major>.<minor> <3 digits>
// [reason]" and "name: value" lines whose name is a token, refuses NUL anywhere and bare CR,
// folds no continuation lines (an obsolete line fold is refused) and keeps the headers in the
// order given. A plain value type; one thread at a time.

#ifndef RUNTIME_BASE_LOADER_RESPONSE_HEADERS_H_
#define RUNTIME_BASE_LOADER_RESPONSE_HEADERS_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime_base {

// `text` without the spaces and tabs around it (the optional white space of header fields).
std::string_view TrimHeaderSpaces(std::string_view text);

class ResponseHeaders {
 public:
  ResponseHeaders() = default;

  // Reads `text`: a status line, then header lines, each ended by "\r\n" or "\n"; an empty line
  // (or the end of the text) ends the block. False, leaving the object empty, on anything else.
  bool Parse(std::string_view text);

  // Builds a block from a status code with its standard reason phrase.
  static ResponseHeaders FromStatus(int status_code);

  int status_code() const { return status_code_; }
  const std::string& status_text() const { return status_text_; }
  // "HTTP/1.1 200 OK": the status line without its terminator.
  const std::string& status_line() const { return status_line_; }
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

  // The first value of `name` (ASCII case ignored); false when absent.
  bool GetValue(std::string_view name, std::string* value) const;
  bool HasHeader(std::string_view name) const;
  // Appends a header; false (nothing added) when the name is not a token or either text holds
  // CR, LF or NUL.
  bool AddHeader(std::string_view name, std::string_view value);
  // Removes every header of `name`.
  void RemoveHeader(std::string_view name);
  // Replaces the status line; false (nothing changed) when it does not read as one.
  bool ReplaceStatusLine(std::string_view line);

  // The MIME type of the content-type header, lower-cased and without parameters; empty when
  // absent.
  std::string MimeType() const;
  // The charset parameter of the content-type header, lower-cased and unquoted; empty when
  // absent.
  std::string Charset() const;
  // The declared content length, or -1.
  int64_t ContentLength() const;

  // The block as text: status line and header lines ended by "\r\n", then an empty line.
  std::string ToText() const;

  // True when `text` holds no CR, LF or NUL: the test every line from outside passes before it
  // joins a header block.
  static bool IsSafeHeaderText(std::string_view text);
  // True for a non-empty token (the characters allowed in header names and methods).
  static bool IsToken(std::string_view text);
  // The reason phrase of a status code ("OK", "Not Found"); empty for an unknown code.
  static std::string_view ReasonPhrase(int status_code);

 private:
  bool ParseStatusLine(std::string_view line);
  void Clear();

  int status_code_ = 0;
  std::string status_text_;
  std::string status_line_;
  std::vector<std::pair<std::string, std::string>> headers_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_RESPONSE_HEADERS_H_
