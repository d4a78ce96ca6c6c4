/*
 * One constant table answers lookups in both directions: extension to type takes the first match,
 * type to extensions collects every match. Sniffing is independent of that table and compares
 * leading bytes with its own signature list, so it can report types such as image/bmp that no
 * listed extension maps to. Nothing here changes shared state.
 */
#include "runtime_base/loader/mime_types.h"

#include <utility>

#include "base/text/ascii_case.h"

namespace runtime_base {
namespace {

// Keys must be lower case and without a dot, because lookups lower only the caller's text. Row
// order shows in the results: jpeg precedes jpg in the list returned for image/jpeg.
constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
    {"css", "text/css"},          {"csv", "text/csv"},        {"gif", "image/gif"},
    {"htm", "text/html"},         {"html", "text/html"},      {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},       {"jpg", "image/jpeg"},      {"js", "text/javascript"},
    {"json", "application/json"}, {"mjs", "text/javascript"}, {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},         {"pdf", "application/pdf"}, {"png", "image/png"},
    {"svg", "image/svg+xml"},     {"svgz", "image/svg+xml"},  {"txt", "text/plain"},
    {"wasm", "application/wasm"}, {"webm", "video/webm"},     {"webp", "image/webp"},
    {"woff", "font/woff"},        {"woff2", "font/woff2"},    {"xml", "text/xml"},
    {"zip", "application/zip"},
};

}  // namespace

bool GetMimeTypeFromExtension(std::string_view extension, std::string* mime_type) {
  std::string lower;
  for (char c : extension) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  for (const auto& [ext, type] : kTypes) {
    if (ext == lower) {
      *mime_type = std::string(type);
      return true;
    }
  }
  return false;
}

std::vector<std::string> GetExtensionsForMimeType(std::string_view mime_type) {
  const std::string lower = base::LowerAsciiLetters(mime_type);
  const bool family = lower.size() > 2 && lower.ends_with("/*");
  const std::string_view prefix = std::string_view(lower).substr(0, lower.size() - 1);
  std::vector<std::string> extensions;
  for (const auto& [ext, type] : kTypes) {
    if (family ? type.starts_with(prefix) : type == lower) extensions.emplace_back(ext);
  }
  return extensions;
}

std::string SniffMimeType(std::string_view bytes) {
  // Signatures containing zero bytes need an explicit length. Without it the icon entry would end
  // at its first byte, become an empty view and match every input.
  static constexpr std::pair<std::string_view, std::string_view> kSignatures[] = {
      {std::string_view("\x89PNG\r\n\x1A\n", 8), "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"BM", "image/bmp"},
      {std::string_view("\0\0\1\0", 4), "image/x-icon"},
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {"OTTO", "font/otf"},
      {"true", "font/ttf"},
      {std::string_view("\0\1\0\0", 4), "font/ttf"},
      {"ttcf", "font/collection"},
  };
  for (const auto& [signature, type] : kSignatures) {
    if (bytes.starts_with(signature)) return std::string(type);
  }
  // Bytes 4 to 7 hold the RIFF chunk size, which varies, so they are skipped. The size check comes
  // first because substr throws when its start lies past the end.
  if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  // A vector image is markup: its root element names it.
  std::string_view head = bytes.substr(0, 1024);
  if (head.find("<svg") != std::string_view::npos) return "image/svg+xml";
  return std::string();
}

}  // namespace runtime_base
