/*
 * Reads a response's raw header block into a status code, a reason, a status line and an ordered
 * list of names and values, then answers lookups and edits on that list. Parse clears the object,
 * hands the first line to ParseStatusLine and splits each later one at its first colon; a failure
 * clears everything again, so no half-read block is left behind. MimeType, Charset and
 * ContentLength go through GetValue on each call and so follow later edits. IsToken and
 * IsSafeHeaderText keep an added header from bringing a line of its own into ToText.
 */
#include "runtime_base/loader/response_headers.h"

#include <cstdlib>

#include "base/text/ascii_case.h"

namespace runtime_base {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The result is a view into `text`, so the caller must keep those characters alive. Text made only
// of spaces and tabs gives an empty view.
std::string_view TrimHeaderSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool ResponseHeaders::IsSafeHeaderText(std::string_view text) {
  // The explicit length 3 keeps the NUL in the searched set; a plain literal would end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool ResponseHeaders::IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127) return false;
    if (std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::string_view ResponseHeaders::ReasonPhrase(int status_code) {
  switch (status_code) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
  }
  return {};
}

void ResponseHeaders::Clear() {
  status_code_ = 0;
  status_text_.clear();
  status_line_.clear();
  headers_.clear();
}

// Checks fixed positions: in "HTTP/1.1 200 OK" the code is at 9 to 11, the space at 12 and the
// reason from 13. The size test must come first because the later ones index up to 11.
// `status_code_` is written before the last check, so "HTTP/1.1 099 Low" returns false with 99
// stored, and a caller must clear or discard the object on failure.
bool ResponseHeaders::ParseStatusLine(std::string_view line) {
  // "HTTP/" digit "." digit SP 3DIGIT [SP reason]
  if (line.size() < 12 || line.substr(0, 5) != "HTTP/") return false;
  if (!IsDigit(line[5]) || line[6] != '.' || !IsDigit(line[7]) || line[8] != ' ') return false;
  if (!IsDigit(line[9]) || !IsDigit(line[10]) || !IsDigit(line[11])) return false;
  if (line.size() > 12 && line[12] != ' ') return false;
  if (!IsSafeHeaderText(line)) return false;
  status_code_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  if (status_code_ < 100) return false;
  // A line of exactly 13 characters ends with the space after the code and has an empty reason,
  // just as one of 12 does.
  status_text_ = line.size() > 13 ? std::string(line.substr(13)) : std::string();
  status_line_ = std::string(line);
  return true;
}

bool ResponseHeaders::Parse(std::string_view text) {
  Clear();
  bool first = true;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Only one CR is taken as part of the line end, so the next check still refuses a second one
    // or a CR inside the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos) {
      Clear();
      return false;
    }
    if (first) {
      first = false;
      if (!ParseStatusLine(line)) {
        Clear();
        return false;
      }
      continue;
    }
    // Whatever follows the empty line is left unread, so a body may come after the block in
    // `text`.
    if (line.empty()) break;
    size_t colon = line.find(':');
    // A folded line begins with a space or tab, which no token may hold, so it is refused here, as
    // is a space between name and colon.
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
      Clear();
      return false;
    }
    headers_.emplace_back(std::string(line.substr(0, colon)),
                          std::string(TrimHeaderSpaces(line.substr(colon + 1))));
  }
  // Still true only when `text` was empty, since the loop then never met a status line.
  if (first) return false;
  return true;
}

ResponseHeaders ResponseHeaders::FromStatus(int status_code) {
  ResponseHeaders headers;
  headers.status_code_ = status_code;
  headers.status_text_ = std::string(ReasonPhrase(status_code));
  headers.status_line_ = "HTTP/1.1 " + std::to_string(status_code);
  if (!headers.status_text_.empty()) headers.status_line_ += " " + headers.status_text_;
  return headers;
}

// Searches in the order the headers were added, so the earliest of several equal names wins.
// `*value` is not touched when the name is absent.
bool ResponseHeaders::GetValue(std::string_view name, std::string* value) const {
  for (const auto& [key, text] : headers_) {
    if (base::EqualIgnoringAsciiCase(key, name)) {
      *value = text;
      return true;
    }
  }
  return false;
}

bool ResponseHeaders::HasHeader(std::string_view name) const {
  std::string ignored;
  return GetValue(name, &ignored);
}

bool ResponseHeaders::AddHeader(std::string_view name, std::string_view value) {
  if (!IsToken(name) || !IsSafeHeaderText(value)) return false;
  headers_.emplace_back(std::string(name), std::string(TrimHeaderSpaces(value)));
  return true;
}

void ResponseHeaders::RemoveHeader(std::string_view name) {
  std::erase_if(headers_, [name](const auto& header) {
    return base::EqualIgnoringAsciiCase(header.first, name);
  });
}

bool ResponseHeaders::ReplaceStatusLine(std::string_view line) {
  // The line is read into a separate object because ParseStatusLine can store a code before it
  // fails; the headers stay as they are either way.
  ResponseHeaders probe;
  if (!probe.ParseStatusLine(line)) return false;
  status_code_ = probe.status_code_;
  status_text_ = std::move(probe.status_text_);
  status_line_ = std::move(probe.status_line_);
  return true;
}

std::string ResponseHeaders::MimeType() const {
  std::string value;
  if (!GetValue("content-type", &value)) return {};
  std::string_view type = TrimHeaderSpaces(std::string_view(value).substr(0, value.find(';')));
  std::string lower;
  for (char c : type) lower += base::LowerAsciiUnit(c);
  return lower;
}

// Takes the first parameter named exactly "charset", so "charsets=x" is passed over, and so is a
// parameter without '='.
std::string ResponseHeaders::Charset() const {
  std::string value;
  if (!GetValue("content-type", &value)) return {};
  // Parameters follow the type, each "name=value" after a ';'.
  size_t next = value.find(';');
  while (next != std::string::npos) {
    const size_t start = next + 1;
    next = value.find(';', start);
    std::string_view parameter = TrimHeaderSpaces(std::string_view(value).substr(
        start, next == std::string::npos ? std::string::npos : next - start));
    const size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    std::string name;
    for (char c : TrimHeaderSpaces(parameter.substr(0, equals))) name += base::LowerAsciiUnit(c);
    if (name != "charset") continue;
    std::string_view charset = TrimHeaderSpaces(parameter.substr(equals + 1));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
      charset = charset.substr(1, charset.size() - 2);
    }
    std::string lower;
    for (char c : charset) lower += base::LowerAsciiUnit(c);
    return lower;
  }
  return {};
}

// Gives -1 for an absent, empty or non-digit value, a sign included, and for one longer than 18
// characters. Eighteen nines stay below the int64_t maximum of about 9.2e18, so the loop cannot
// overflow; nineteen digits could.
int64_t ResponseHeaders::ContentLength() const {
  std::string value;
  if (!GetValue("content-length", &value) || value.empty() || value.size() > 18) return -1;
  int64_t length = 0;
  for (char c : value) {
    if (!IsDigit(c)) return -1;
    length = length * 10 + (c - '0');
  }
  return length;
}

// Values were trimmed when stored, so a header read as "A:   b " is written as "A: b", and a bare
// LF line end comes back as CR LF.
std::string ResponseHeaders::ToText() const {
  std::string text = status_line_ + "\r\n";
  for (const auto& [name, value] : headers_) text += name + ": " + value + "\r\n";
  return text + "\r\n";
}

}  // namespace runtime_base
