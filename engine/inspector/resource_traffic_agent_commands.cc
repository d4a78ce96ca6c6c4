/*
 * Refuses identity texts and header members that cannot stand on one header line, and maps a
 * connection kind's text to its position in the fixed list. Both validators build the refusal
 * status themselves and change nothing.
 */
#include "engine/inspector/resource_traffic_agent_commands.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/memory/ref_counted_object.h"
#include "base/text/base64.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_readers.h"
#include "engine/inspector/protocol_router.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

bool HasLineBreakOrNul(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t c = text[i];
    if (c == '\r' || c == '\n' || c == 0) return true;
  }
  return false;
}

// The token characters a header name is made of.
bool IsTokenCharacter(char16_t c) {
  if (c >= '0' && c <= '9') return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // The scan stops at the literal's terminator without comparing it, so a NUL character matches
  // nothing and is refused.
  for (const char* p = "!#$%&'*+-.^_`|~"; *p != 0; ++p) {
    if (c == static_cast<char16_t>(*p)) return true;
  }
  return false;
}

}  // namespace

ResponseStatus ValidateIdentityOverride(const RefString& identity) {
  if (HasLineBreakOrNul(identity)) {
    return ResponseStatus::ServerError(MakeProtocolText(kForbiddenIdentityMessage));
  }
  return ResponseStatus::Success();
}

ResponseStatus ValidateExtraHeaders(const ResourceTrafficHeaders& headers) {
  for (uint32_t i = 0; i < headers.size(); ++i) {
    const ProtocolObject::Entry& entry = headers.EntryAt(i);
    // The empty name has to fail here, since the loop below would accept it without looking at a
    // character.
    bool name_ok = !entry.key.IsEmpty();
    for (uint32_t c = 0; name_ok && c < entry.key.Length(); ++c) {
      name_ok = IsTokenCharacter(entry.key[c]);
    }
    if (!name_ok) return ResponseStatus::ServerError(MakeProtocolText(kBadHeaderNameMessage));
    RefString value;
    // AsString must run first because it fills the text that is then scanned; a number such as 7
    // is refused, not converted.
    if (entry.value == nullptr || !entry.value->AsString(&value) || HasLineBreakOrNul(value)) {
      return ResponseStatus::ServerError(MakeProtocolText(kBadHeaderValueMessage));
    }
  }
  return ResponseStatus::Success();
}

// The index counts along with the list: "wifi" is the seventh text and gives 6.
int32_t ConnectionKindFromText(const RefString& text) {
  int32_t index = 0;
  for (const char* kind : kConnectionKindTexts) {
    if (text.EqualsCString(kind)) return index;
    ++index;
  }
  return -1;
}

}  // namespace engine
