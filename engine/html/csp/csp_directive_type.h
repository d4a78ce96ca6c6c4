// CspDirectiveType: the numbers of a content security policy's directive names, and the look-ups
// between a name and its number.
//
//   int32_t type = engine::GetDirectiveType(name);          // kCspScriptSrc for "script-src"
//   const char* text = engine::DirectiveTypeName(type);     // "script-src"
//
// Names match exactly, character for character: a directive written in another letter case is
// no directive (type 0). Pure functions; any thread.

#ifndef ENGINE_HTML_CSP_CSP_DIRECTIVE_TYPE_H_
#define ENGINE_HTML_CSP_CSP_DIRECTIVE_TYPE_H_

#include <stdint.h>

#include <string_view>

#include "engine/heap/ref_string.h"

namespace engine {

inline constexpr int32_t kCspNoDirective = 0;
inline constexpr int32_t kCspBaseUri = 1;
inline constexpr int32_t kCspBlockAllMixedContent = 2;
inline constexpr int32_t kCspChildSrc = 3;
inline constexpr int32_t kCspConnectSrc = 4;
inline constexpr int32_t kCspDefaultSrc = 5;
inline constexpr int32_t kCspFrameAncestors = 6;
inline constexpr int32_t kCspFrameSrc = 7;
inline constexpr int32_t kCspFontSrc = 8;
inline constexpr int32_t kCspFormAction = 9;
inline constexpr int32_t kCspImgSrc = 10;
inline constexpr int32_t kCspManifestSrc = 11;
inline constexpr int32_t kCspMediaSrc = 12;
inline constexpr int32_t kCspObjectSrc = 13;
inline constexpr int32_t kCspPluginTypes = 14;
inline constexpr int32_t kCspReportUri = 15;
inline constexpr int32_t kCspRequireSriFor = 16;
inline constexpr int32_t kCspSandbox = 17;
inline constexpr int32_t kCspScriptSrc = 18;
inline constexpr int32_t kCspStyleSrc = 19;
inline constexpr int32_t kCspTreatAsPublicAddress = 20;
inline constexpr int32_t kCspUpgradeInsecureRequests = 21;
inline constexpr int32_t kCspWorkerSrc = 22;

// The type of a directive name, 0 when the text names no directive.
int32_t GetDirectiveType(std::string_view name);
int32_t GetDirectiveType(const RefString& name);

// The name of types 1 to 22; "unknown" for any other number.
const char* DirectiveTypeName(int32_t type);

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CSP_DIRECTIVE_TYPE_H_
