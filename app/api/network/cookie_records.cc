/*
 * Converts stored cookies and change causes into script values, and decides which cookies a filter
 * lets through. An expiry of 0 marks a session cookie both in the script object and in the filter,
 * and the two must stay in step. Filtering touches only plain values and needs no isolate.
 */
#include "app/api/network/cookie_records.h"

#include <v8-context.h>
#include <v8-primitive.h>

#include "app/api/binding/script_dictionary.h"
#include "base/time/time_values.h"
#include "base/values/value.h"

namespace app {
namespace {

void SetPlain(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* key,
              v8::Local<v8::Value> value) {
  // A failed store is left alone: the object simply lacks that property.
  object->Set(isolate->GetCurrentContext(), MakeScriptString(isolate, key), value).IsJust();
}

}  // namespace

v8::Local<v8::Object> CookieRecordToScriptObject(v8::Isolate* isolate,
                                                 const runtime_base::CookieRecord& cookie) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  // Wraps the same object that SetPlain writes to, so strings and other values land side by side
  // in the order written here.
  ScriptDictionary dictionary(isolate, object);
  dictionary.SetString(kCookieNameKey, cookie.name);
  dictionary.SetString(kCookieValueKey, cookie.value);
  dictionary.SetString(kCookieDomainKey, cookie.domain);
  SetPlain(isolate, object, kCookieHostOnlyKey,
           v8::Boolean::New(isolate, runtime_base::DomainIsHostOnly(cookie.domain)));
  dictionary.SetString(kCookiePathKey, cookie.path);
  SetPlain(isolate, object, kCookieSecureKey, v8::Boolean::New(isolate, cookie.secure));
  SetPlain(isolate, object, kCookieHttpOnlyKey, v8::Boolean::New(isolate, cookie.http_only));
  SetPlain(isolate, object, kCookieSessionKey, v8::Boolean::New(isolate, cookie.expiry == 0));
  if (cookie.expiry != 0) {
    // The epoch offset is subtracted while both numbers are integers. Microseconds counted from
    // 1601 exceed 2^53 for present-day dates, so converting first would lose precision. An expiry
    // of the offset plus 1500000 becomes 1.5.
    double seconds =
        static_cast<double>(cookie.expiry - base::WallTime::kUnixEpochOffset) / 1000000.0;
    SetPlain(isolate, object, kCookieExpirationKey, v8::Number::New(isolate, seconds));
  }
  return object;
}

const char* CookieChangeCauseName(int32_t cause) {
  if (cause >= 0 && cause <= 5) return "explicit";
  // 6 lies between the two known ranges and gets "unknown", as do negative values.
  switch (cause) {
    case 7:
      return "overwrite";
    case 8:
      return "expired";
    case 9:
      return "evicted";
    case 10:
      return "expired-overwrite";
    default:
      return "unknown";
  }
}

v8::Local<v8::String> CookieChangeCauseText(v8::Isolate* isolate, int32_t cause) {
  return v8::String::NewFromUtf8(isolate, CookieChangeCauseName(cause), v8::NewStringType::kNormal)
      .ToLocalChecked();
}

// Puts both domains in leading-dot form, then drops labels from the left of the cookie's domain
// until it equals the filter or is shorter. Filter "d.e" becomes ".d.e"; cookie "c.d.e" becomes
// ".c.d.e", then ".d.e", and matches. Cookie "cd.e" goes from ".cd.e" to ".e" and fails, because
// the dot keeps the comparison on label boundaries.
bool DomainMatchesFilter(std::string filter_domain, const std::string& cookie_domain) {
  if (runtime_base::DomainIsHostOnly(filter_domain)) filter_domain.insert(0, 1, '.');
  std::string working = cookie_domain;
  if (!runtime_base::DomainIsHostOnly(working)) working.erase(0, 1);
  working.insert(0, 1, '.');
  while (true) {
    if (working.size() < filter_domain.size()) return false;
    if (working == filter_domain) return true;
    // The search starts at 1 to skip the leading dot. From 0 it would find that dot, erase nothing
    // and loop without end.
    size_t dot = working.size() >= 2 ? working.find('.', 1) : std::string::npos;
    if (dot == std::string::npos) {
      working.clear();
    } else {
      working.erase(0, dot);
    }
  }
}

bool CookieMatchesFilter(const base::ValueDictionary& filter,
                         const runtime_base::CookieRecord& cookie) {
  // The three variables are shared by the tests below. && makes sure each comparison runs only
  // after the lookup and the type conversion before it have succeeded.
  const base::Value* entry = nullptr;
  std::string text;
  bool flag = false;
  if (filter.LookupPath(kCookieNameKey, &entry) && entry->AsString(&text) && text != cookie.name) {
    return false;
  }
  if (filter.LookupPath(kCookiePathKey, &entry) && entry->AsString(&text) && text != cookie.path) {
    return false;
  }
  if (filter.LookupPath(kCookieDomainKey, &entry) && entry->AsString(&text) &&
      !DomainMatchesFilter(text, cookie.domain)) {
    return false;
  }
  if (filter.LookupPath(kCookieSecureKey, &entry) && entry->AsBoolean(&flag) &&
      flag != cookie.secure) {
    return false;
  }
  if (filter.LookupPath(kCookieSessionKey, &entry) && entry->AsBoolean(&flag) &&
      flag != (cookie.expiry == 0)) {
    return false;
  }
  return true;
}

}  // namespace app
