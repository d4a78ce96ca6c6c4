#include "engine/html/csp/csp_directive_type.h"

#include <string>

#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Indexed by type; entry 0 stands for every number that names no directive.
constexpr const char* kDirectiveNames[] = {
    "unknown",
    "base-uri",
    "block-all-mixed-content",
    "child-src",
    "connect-src",
    "default-src",
    "frame-ancestors",
    "frame-src",
    "font-src",
    "form-action",
    "img-src",
    "manifest-src",
    "media-src",
    "object-src",
    "plugin-types",
    "report-uri",
    "require-sri-for",
    "sandbox",
    "script-src",
    "style-src",
    "treat-as-public-address",
    "upgrade-insecure-requests",
    "worker-src",
};
constexpr int32_t kLastType = kCspWorkerSrc;
static_assert(sizeof(kDirectiveNames) / sizeof(kDirectiveNames[0]) == kLastType + 1);

}  // namespace

int32_t GetDirectiveType(std::string_view name) {
  for (int32_t type = 1; type <= kLastType; ++type) {
    if (name == kDirectiveNames[type]) return type;
  }
  return kCspNoDirective;
}

int32_t GetDirectiveType(const RefString& name) {
  // Directive names are ASCII; a text with other characters names none (its UTF-8 form cannot
  // equal one either).
  if (name.IsEmpty()) return kCspNoDirective;
  return GetDirectiveType(RefStringToUtf8(name));
}

const char* DirectiveTypeName(int32_t type) {
  if (type < 1 || type > kLastType) return kDirectiveNames[0];
  return kDirectiveNames[type];
}

}  // namespace engine
