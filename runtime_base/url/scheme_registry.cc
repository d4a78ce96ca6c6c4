/*
 * Holds the process's scheme names by kind, behind one mutex. Names pass through
 * CanonicalSchemeName both when added and when looked up, so the tables hold only valid lower-case
 * names and plain string equality is enough to find them. Standard schemes live in a vector of
 * name and flags pairs; the other kinds share an array of lists indexed by the kind's number. Add,
 * Has and List route the standard kind to that vector, and the secure and fetchable helpers are
 * thin calls into Add and Has.
 */
#include "runtime_base/url/scheme_registry.h"

#include <algorithm>

namespace runtime_base {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Takes no lock itself, so the caller must hold the one guarding `list`. True means the name is
// valid, not that it is new: a duplicate also returns true and leaves the list as it was.
bool AddTo(std::vector<std::string>* list, std::string_view scheme) {
  const std::string name = CanonicalSchemeName(scheme);
  if (name.empty()) return false;
  if (!Contains(*list, name)) list->push_back(name);
  return true;
}

}  // namespace

// Checks and lower-cases in one pass, using explicit ASCII ranges so the locale plays no part and
// bytes outside ASCII are refused. An empty input gives an empty result, the same as a refusal, so
// callers need a single empty() test.
std::string CanonicalSchemeName(std::string_view scheme) {
  std::string name;
  name.reserve(scheme.size());
  for (size_t i = 0; i < scheme.size(); ++i) {
    char c = scheme[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool letter = c >= 'a' && c <= 'z';
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    // Digits and punctuation count only after the first character: "a1" passes, while "1a" fails
    // at i == 0.
    if (!letter && (i == 0 || !other)) return std::string();
    name.push_back(c);
  }
  return name;
}

SchemeRegistry* SchemeRegistry::Get() {
  // A local static is initialised once even when several threads make the first call together. The
  // object is never deleted, so code running during process exit can still use it.
  static SchemeRegistry* const registry = new SchemeRegistry;
  return registry;
}

bool SchemeRegistry::AddStandardScheme(std::string_view scheme, int32_t flags) {
  const std::string name = CanonicalSchemeName(scheme);
  if (name.empty()) return false;
  std::lock_guard<std::mutex> hold(lock_);
  for (auto& [known, known_flags] : standard_) {
    if (known == name) {
      // Overwriting in place keeps the scheme's position, and so the order GetStandardSchemes
      // reports.
      known_flags = flags;
      return true;
    }
  }
  standard_.emplace_back(name, flags);
  return true;
}

bool SchemeRegistry::Add(SchemeKind kind, std::string_view scheme) {
  // Handled before the index is computed, so the list at the standard kind's own number stays
  // empty.
  if (kind == SchemeKind::kStandard) {
    const std::string name = CanonicalSchemeName(scheme);
    if (name.empty()) return false;
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& entry : standard_) {
      if (entry.first == name) return true;
    }
    standard_.emplace_back(name, 0);
    return true;
  }
  const int index = static_cast<int>(kind);
  // An enum can carry any integer through a cast, so the index is checked before use. With
  // kKindCount at 8 the usable slots are 1 to 7; a new kind numbered 8 would be refused until the
  // count grows.
  if (index <= 0 || index >= kKindCount) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return AddTo(&lists_[index], scheme);
}

bool SchemeRegistry::Has(SchemeKind kind, std::string_view scheme) const {
  // Delegates before locking: IsStandardScheme takes the same non-recursive mutex, and holding it
  // here would deadlock.
  if (kind == SchemeKind::kStandard) return IsStandardScheme(scheme);
  const int index = static_cast<int>(kind);
  const std::string name = CanonicalSchemeName(scheme);
  if (index <= 0 || index >= kKindCount || name.empty()) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return Contains(lists_[index], name);
}

std::vector<std::string> SchemeRegistry::List(SchemeKind kind) const {
  if (kind == SchemeKind::kStandard) return GetStandardSchemes();
  const int index = static_cast<int>(kind);
  if (index <= 0 || index >= kKindCount) return {};
  std::lock_guard<std::mutex> hold(lock_);
  // The returned copy is made before the guard releases the lock, so the caller's vector is
  // independent of later additions.
  return lists_[index];
}

bool SchemeRegistry::AddSecureScheme(std::string_view scheme) {
  return Add(SchemeKind::kSecure, scheme);
}

bool SchemeRegistry::AddFetchableScheme(std::string_view scheme) {
  return Add(SchemeKind::kFetchAllowed, scheme);
}

bool SchemeRegistry::IsStandardScheme(std::string_view scheme, int32_t* flags) const {
  const std::string name = CanonicalSchemeName(scheme);
  if (name.empty()) return false;
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& [known, known_flags] : standard_) {
    if (known != name) continue;
    // Written only on a match; after a false return the caller's variable still holds its old
    // value.
    if (flags != nullptr) *flags = known_flags;
    return true;
  }
  return false;
}

bool SchemeRegistry::IsSecureScheme(std::string_view scheme) const {
  return Has(SchemeKind::kSecure, scheme);
}

bool SchemeRegistry::IsFetchableScheme(std::string_view scheme) const {
  return Has(SchemeKind::kFetchAllowed, scheme);
}

std::vector<std::string> SchemeRegistry::GetStandardSchemes() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::string> names;
  names.reserve(standard_.size());
  for (const auto& entry : standard_) names.push_back(entry.first);
  return names;
}

// Empties every kind at once. Called on the registry from Get(), it also drops what other code in
// the process registered.
void SchemeRegistry::ClearForTesting() {
  std::lock_guard<std::mutex> hold(lock_);
  standard_.clear();
  for (auto& list : lists_) list.clear();
}

}  // namespace runtime_base
