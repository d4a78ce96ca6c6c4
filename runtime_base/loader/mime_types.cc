#include "runtime_base/loader/mime_types.h"

#include <utility>

#include "base/text/ascii_case.h"

namespace runtime_base {
namespace {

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

}  // namespace runtime_base
