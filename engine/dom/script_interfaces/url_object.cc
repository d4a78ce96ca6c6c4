/*
 * Changes a URL's host, query or fragment by composing the whole text with the new part in place
 * and parsing it again; a result the parser rejects leaves the old URL standing. The script URL
 * object and its parameter list keep each other in step: a change to the pairs is serialised into
 * the owner's query, while a new href or search refills an existing list in place. The list holds
 * its owner strongly and the owner holds the list weakly. The object URL hooks are one pointer for
 * the whole process, and minting a "blob:" URL only builds its text.
 */
#include "engine/dom/script_interfaces/url_object.h"

#include <stdio.h>

#include <algorithm>

#include "base/process/random_bytes.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

using runtime_base::ParsedUrl;

RefString FromUtf8(std::string_view text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

// The text of `url` with its parts as given; parsing it again gives the changed URL.
std::string ComposeUrlText(const ParsedUrl& url, std::string_view host, bool has_query,
                           std::string_view query, bool has_fragment, std::string_view fragment) {
  std::string text = url.scheme() + ":";
  if (url.has_authority()) {
    text += "//";
    // A password without a user name still needs the '@': an empty name and the password "p" give
    // ":p@" before the host.
    if (!url.username().empty() || !url.password().empty()) {
      text += url.username();
      if (!url.password().empty()) text += ":" + url.password();
      text += "@";
    }
    text += host;
    if (!url.port().empty()) text += ":" + url.port();
  }
  text += url.path();
  if (has_query) {
    text += "?";
    // A '#' inside the query would start the fragment when the text is read again.
    for (char c : query) {
      if (c == '#') {
        text += "%23";
      } else {
        text += c;
      }
    }
  }
  // The fragment comes last, so a '#' or '?' inside it cannot start another part and needs no
  // escape.
  if (has_fragment) {
    text += "#";
    text += fragment;
  }
  return text;
}

// Handing back `url` for a rejected text is what spares the With* functions and the setters built
// on them an error path. The caller cannot tell from the result that nothing changed.
ParsedUrl ReparseOrKeep(const ParsedUrl& url, const std::string& text) {
  ParsedUrl changed(text);
  return changed.is_valid() ? changed : url;
}

// Gives -1 for a character that is no hex digit, which DecodeFormText tests for before it combines
// two digits; 'b' and 'B' both give 11.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Works on bytes and leaves reading them as UTF-8 to the caller, so a character spread over
// several escapes comes out whole: "%C3%A9+x" gives the bytes C3 A9, a space and x. A '%' without
// two hex digits after it stays as it is, so "5%" decodes to "5%".
std::string DecodeFormText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      // Steps over the two digits, and the loop's own increment passes the '%': for "%41" at 0, i
      // becomes 2 and then 3.
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Escapes each UTF-8 byte outside the kept set, so "é&" becomes "%C3%A9%26". Because '&', '=', '+'
// and '%' inside a name or value are escaped, ParseUrlEncodedPairs can split the text again. The
// loop variable is unsigned so that c >> 4 stays within 0 to 15 for bytes of 0x80 and above.
void EncodeFormText(const std::string& text, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_') {
      *out += static_cast<char>(c);
    } else if (c == ' ') {
      *out += '+';
    } else {
      *out += '%';
      *out += kHex[c >> 4];
      *out += kHex[c & 0xf];
    }
  }
}

}  // namespace

namespace UrlComponents {

RefString Host(const ParsedUrl& url) {
  // The parsed URL drops a port equal to its scheme's default, so a port left is another one.
  if (url.port().empty() ||
      url.EffectivePort() == runtime_base::DefaultPortForScheme(url.scheme())) {
    return FromUtf8(url.host());
  }
  return FromUtf8(url.host() + ":" + url.port());
}

RefString Search(const ParsedUrl& url) {
  if (url.query().empty()) return FromUtf8("");
  return FromUtf8("?" + url.query());
}

RefString Hash(const ParsedUrl& url) {
  if (url.fragment().empty()) return FromUtf8("");
  return FromUtf8("#" + url.fragment());
}

// `host` must carry no port: the port of `url` is appended after it, so "h:81" on a URL with port
// 8080 would compose "h:81:8080".
ParsedUrl WithHost(const ParsedUrl& url, std::string_view host) {
  return ReparseOrKeep(url, ComposeUrlText(url, host, url.has_query(), url.query(),
                                           url.has_fragment(), url.fragment()));
}

ParsedUrl WithQuery(const ParsedUrl& url, bool has_query, std::string_view query) {
  return ReparseOrKeep(
      url, ComposeUrlText(url, url.host(), has_query, query, url.has_fragment(), url.fragment()));
}

ParsedUrl WithFragment(const ParsedUrl& url, bool has_fragment, std::string_view fragment) {
  return ReparseOrKeep(
      url, ComposeUrlText(url, url.host(), url.has_query(), url.query(), has_fragment, fragment));
}

void SetHostname(UrlHolder* holder, const RefString& value) {
  ParsedUrl url = holder->Url();
  // Only a URL with an authority, or a special one, has a host to set.
  if (!url.is_valid() || url.has_opaque_path() || (!url.has_authority() && !url.IsSpecial())) {
    return;
  }
  std::string text = RefStringToUtf8(value);
  // "//example.com" is read as "example.com", and a value of slashes alone changes nothing.
  size_t start = text.find_first_not_of('/');
  if (start == std::string::npos) return;
  std::string_view rest = std::string_view(text).substr(start);
  // The host ends where a port, path, query or fragment would start (an address in brackets
  // keeps its colons).
  size_t end;
  if (rest.front() == '[') {
    // For "[::1]:80" the bracket closes at 4, so end is 5 and "[::1]" is kept. Without a closing
    // bracket the whole rest goes to the parser to judge.
    size_t close = rest.find(']');
    end = close == std::string_view::npos ? rest.size() : close + 1;
  } else {
    // "example.com:81/x" ends at 11, so the port and path given with the host are dropped.
    end = rest.find_first_of(":/?#\\");
    if (end == std::string_view::npos) end = rest.size();
  }
  rest = rest.substr(0, end);
  if (rest.empty()) return;
  holder->SetUrl(WithHost(url, rest));
}

void SetSearch(UrlHolder* holder, const RefString& value) {
  ParsedUrl url = holder->Url();
  if (!url.is_valid()) return;
  std::string text = value.IsNull() ? std::string() : RefStringToUtf8(value);
  if (text.empty() || text == "?") {
    holder->SetUrl(WithQuery(url, false, {}));
    return;
  }
  std::string_view query = text;
  if (query.front() == '?') query.remove_prefix(1);
  holder->SetUrl(WithQuery(url, true, query));
}

// The new URL is built from `url`, not from what the holder has now, so an outdated copy would
// write its other parts back too.
void SetHash(UrlHolder* holder, const RefString& value, const ParsedUrl& url) {
  std::string text = value.IsNull() ? std::string() : RefStringToUtf8(value);
  if (!text.empty() && text.front() == '#') text.erase(0, 1);
  if (text.empty()) {
    holder->SetUrl(WithFragment(url, false, {}));
    return;
  }
  holder->SetUrl(WithFragment(url, true, text));
}

}  // namespace UrlComponents

// Order and repeated names are kept, and empty pieces are skipped: "a=1&&b" gives ("a", "1") and
// ("b", ""), while "=x" gives an empty name with the value "x".
std::vector<std::pair<RefString, RefString>> ParseUrlEncodedPairs(std::string_view text) {
  std::vector<std::pair<RefString, RefString>> pairs;
  size_t start = 0;
  // After a trailing '&' start equals the size, and substr still yields an empty piece there. The
  // last piece sets start to size + 1, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      size_t equals = piece.find('=');
      // The piece splits at its first '=', so "a=b=c" gives "a" and "b=c". Without one, equals is
      // npos and the whole piece is the name.
      std::string_view name = piece.substr(0, equals);
      std::string_view value =
          equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
      pairs.emplace_back(FromUtf8(DecodeFormText(name)), FromUtf8(DecodeFormText(value)));
    }
    start = end + 1;
  }
  return pairs;
}

std::string SerializeUrlEncodedPairs(const std::vector<std::pair<RefString, RefString>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // The '=' is written even for an empty name and value, so the text is not empty after the
    // first pair and each later pair gets its separator.
    if (!out.empty()) out += '&';
    EncodeFormText(RefStringToUtf8(name), &out);
    out += '=';
    EncodeFormText(RefStringToUtf8(value), &out);
  }
  return out;
}

// --- UrlObject ---

UrlObject* UrlObject::Create() { return MakeGarbageCollected<UrlObject>(); }

// The fields are cleared before any check, so a failed call leaves an empty URL rather than an
// earlier one.
void UrlObject::Construct(const RefString& text, const ParsedUrl& base, BindingErrorState* errors) {
  in_update_ = false;
  input_ = RefString();
  search_params_ = nullptr;
  url_ = ParsedUrl();
  if (!base.is_valid()) {
    errors->ThrowTypeError(kInvalidBaseMessage);
    return;
  }
  ParsedUrl parsed = base.Resolve(RefStringToUtf8(text));
  if (!parsed.is_valid()) {
    errors->ThrowTypeError(kInvalidUrlMessage);
    return;
  }
  url_ = parsed;
}

void UrlObject::SetHref(const RefString& text) {
  ParsedUrl parsed(RefStringToUtf8(text));
  if (parsed.is_valid()) {
    url_ = parsed;
    input_ = RefString();
  } else {
    url_ = ParsedUrl();
    input_ = text;
  }
  // Runs after url_ is stored, since it reads the query from there. With a rejected text the URL
  // is empty, and an existing list is refilled from that empty URL.
  UpdateSearchParams();
}

// A valid URL wins over a kept input, which matters because SetUrl does not clear the input.
RefString UrlObject::Href() const {
  if (!url_.is_valid() && !input_.IsNull()) return input_;
  return FromUtf8(url_.text());
}

// An existing list is refilled from the given text in place, so a script that already holds it
// sees the new pairs.
void UrlObject::SetSearch(const RefString& value) {
  UrlComponents::SetSearch(this, value);
  if (search_params_ == nullptr) return;
  std::string text = value.IsNull() ? std::string() : RefStringToUtf8(value);
  std::string_view query = text;
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  // Update returns early while this is set, so pairs being read from a query are not written back
  // over it.
  in_update_ = true;
  search_params_->SetFromQuery(query);
  in_update_ = false;
}

UrlSearchParams* UrlObject::SearchParams() {
  if (search_params_ == nullptr) {
    // If the weakly held list has died, the next call builds a new one from the query as it is
    // then.
    search_params_ = UrlSearchParams::Create(url_.query(), this);
    HeapWriteBarrier(this, search_params_);
  }
  return search_params_;
}

void UrlObject::UpdateSearchParams() {
  if (search_params_ == nullptr) return;
  in_update_ = true;
  search_params_->SetFromQuery(url_.query());
  in_update_ = false;
}

void UrlObject::Trace(GcTracer* tracer) const {
  // Weak, so the URL alone does not keep its list alive; the list traces its owner strongly, so a
  // script holding just the list can still write to the URL.
  tracer->TraceWeakMember(&search_params_);
  WrappableObject::Trace(tracer);
}

// --- UrlSearchParams ---

UrlSearchParams* UrlSearchParams::Create(const SearchParamsInit& init,
                                         BindingErrorState* errors) {
  switch (init.kind) {
    case 1: {
      UrlSearchParams* params = Construct(std::string_view(), nullptr);
      // The pairs are copied and no owner is set, so later changes to either list do not reach the
      // other or the other's URL.
      if (init.params != nullptr) params->pairs_ = init.params->pairs_;
      return params;
    }
    case 2: {
      std::string query = RefStringToUtf8(init.text);
      std::string_view rest = query;
      if (!rest.empty() && rest.front() == '?') rest.remove_prefix(1);
      return Construct(rest, nullptr);
    }
    case 3: {
      // Every sequence is checked before the object is made, so a bad one leaves nothing.
      for (const std::vector<RefString>& pair : init.sequences) {
        if (pair.size() != 2) {
          errors->ThrowTypeError(kPairLengthMessage);
          return nullptr;
        }
      }
      UrlSearchParams* params = Construct(std::string_view(), nullptr);
      params->pairs_.reserve(init.sequences.size());
      for (const std::vector<RefString>& pair : init.sequences) {
        params->pairs_.emplace_back(pair[0], pair[1]);
      }
      params->Update();
      return params;
    }
    default:
      return Construct(std::string_view(), nullptr);
  }
}

// Pairs read here are not written back: the owner's query stays as it was until the list is
// changed.
UrlSearchParams* UrlSearchParams::Construct(std::string_view query, UrlObject* owner) {
  auto* params = MakeGarbageCollected<UrlSearchParams>();
  params->owner_ = owner;
  HeapWriteBarrier(params, owner);
  if (!query.empty()) params->pairs_ = ParseUrlEncodedPairs(query);
  return params;
}

void UrlSearchParams::SetFromQuery(std::string_view query) { pairs_ = ParseUrlEncodedPairs(query); }

void UrlSearchParams::ParseQuery(std::string_view query) {
  pairs_ = ParseUrlEncodedPairs(query);
  Update();
}

SearchParamsIterator* UrlSearchParams::CreateIterator() const {
  // The constructor takes the pairs by value, so this copies the whole list.
  return MakeGarbageCollected<SearchParamsIterator>(pairs_);
}

bool SearchParamsIterator::Next(RefString* name, RefString* value) {
  // At the end `name` and `value` are left untouched.
  if (position_ >= pairs_.size()) return false;
  *name = pairs_[position_].first;
  *value = pairs_[position_].second;
  ++position_;
  return true;
}

void UrlSearchParams::Update() {
  if (owner_ == nullptr || owner_->in_update()) return;
  std::string text = ToString();
  // An empty list leaves no query behind.
  RefString value;
  if (!text.empty()) value = FromUtf8(text);
  // Goes to the shared setter and not to UrlObject::SetSearch, which would parse the text back
  // into these same pairs.
  UrlComponents::SetSearch(owner_, value);
}

void UrlSearchParams::Append(const RefString& name, const RefString& value) {
  pairs_.emplace_back(name, value);
  Update();
}

// The owner's query is rewritten even when no pair matches, and so takes the form encoding:
// "a=%20" becomes "a=+".
void UrlSearchParams::Delete(const RefString& name) {
  std::erase_if(pairs_, [&](const auto& pair) { return pair.first == name; });
  Update();
}

RefString UrlSearchParams::Get(const RefString& name) const {
  for (const auto& pair : pairs_) {
    if (pair.first == name) return pair.second;
  }
  return RefString();
}

std::vector<RefString> UrlSearchParams::GetAll(const RefString& name) const {
  std::vector<RefString> values;
  for (const auto& pair : pairs_) {
    if (pair.first == name) values.push_back(pair.second);
  }
  return values;
}

bool UrlSearchParams::Has(const RefString& name) const {
  return std::any_of(pairs_.begin(), pairs_.end(),
                     [&](const auto& pair) { return pair.first == name; });
}

// With a=1, b=2, a=3, setting a to 9 leaves a=9, b=2: the first match keeps its place.
void UrlSearchParams::Set(const RefString& name, const RefString& value) {
  bool found = false;
  std::erase_if(pairs_, [&](auto& pair) {
    if (!(pair.first == name)) return false;
    if (found) return true;
    found = true;
    pair.second = value;
    return false;
  });
  if (!found) pairs_.emplace_back(name, value);
  Update();
}

// Pairs of one name keep their order, so b=1, a=2, b=0 becomes a=2, b=1, b=0.
void UrlSearchParams::Sort() {
  std::stable_sort(pairs_.begin(), pairs_.end(), [](const auto& a, const auto& b) {
    return RefStringToUtf8(a.first) < RefStringToUtf8(b.first);
  });
  Update();
}

void UrlSearchParams::Trace(GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  WrappableObject::Trace(tracer);
}

namespace {
const ObjectUrlHooks* g_object_url_hooks = nullptr;
}  // namespace

// Just the pointer is kept, so the table must outlive its use.
void SetObjectUrlHooks(const ObjectUrlHooks* hooks) { g_object_url_hooks = hooks; }
const ObjectUrlHooks* GetObjectUrlHooks() { return g_object_url_hooks; }

// Without a context, or with one that is no document, the origin part is the text "null".
RefString MintPublicUrl(const ExecutionContext* context) {
  uint8_t bytes[16];
  base::FillRandomBytes(bytes, sizeof(bytes));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;  // a random identifier, version 4
  // Sets the top two bits to 10, so 0xff becomes 0xbf and the fourth group starts with 8, 9, a or
  // b.
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  // Sixteen bytes make 32 hex digits; four hyphens and the closing zero bring it to 37.
  char id[37];
  snprintf(id, sizeof(id), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
           bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
           bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  std::string origin = "null";
  if (context != nullptr && context->IsDocument()) {
    origin = static_cast<const Document*>(context)->origin().ToString();
  }
  return FromUtf8("blob:" + origin + "/" + id);
}

}  // namespace engine
