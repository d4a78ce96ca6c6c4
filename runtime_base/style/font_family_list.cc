#include "runtime_base/style/font_family_list.h"

#include <utility>

namespace runtime_base {

FontFamilyList FontFamilyList::FromNames(const std::vector<std::string>& names) {
  FontFamilyList list;
  if (names.empty()) return list;
  list.family_ = names[0];
  // Built from the back, so each new link takes over the chain made so far.
  FontFamilyLink* rest = nullptr;
  for (size_t i = names.size(); i-- > 1;) {
    auto* link = new FontFamilyLink();
    link->list.family_ = names[i];
    link->list.next_ = rest;
    rest = link;
  }
  list.next_ = rest;
  return list;
}

FontFamilyList::FontFamilyList(const FontFamilyList& other)
    : family_(other.family_), next_(other.next_) {
  FontFamilyLink::AddReference(next_);
}

FontFamilyList& FontFamilyList::operator=(const FontFamilyList& other) {
  // References to the source first, so assigning a list to itself (or to a list it shares a
  // chain with) never frees what it is about to take.
  FontFamilyLink* next = other.next_;
  FontFamilyLink::AddReference(next);
  std::string family = other.family_;
  FontFamilyLink* former = next_;
  next_ = next;
  family_ = std::move(family);
  FontFamilyLink::Release(former);
  return *this;
}

FontFamilyList::FontFamilyList(FontFamilyList&& other) noexcept
    : family_(std::move(other.family_)), next_(other.next_) {
  other.next_ = nullptr;
  other.family_.clear();
}

FontFamilyList& FontFamilyList::operator=(FontFamilyList&& other) noexcept {
  if (this == &other) return *this;
  ReleaseChain();
  family_ = std::move(other.family_);
  next_ = other.next_;
  other.next_ = nullptr;
  other.family_.clear();
  return *this;
}

void FontFamilyList::ReleaseChain() {
  FontFamilyLink* link = next_;
  next_ = nullptr;
  // Uniquely owned links go one by one: each is emptied of its chain before it is deleted, so
  // its own release has nothing to walk.
  while (link != nullptr && link->count == 1) {
    FontFamilyLink* rest = link->list.next_;
    link->list.next_ = nullptr;
    delete link;
    link = rest;
  }
  // The rest of the chain stays with its other owners.
  if (link != nullptr) --link->count;
  family_.clear();
}

void FontFamilyLink::Release(FontFamilyLink* link) {
  if (link == nullptr) return;
  if (link->count > 1) {
    --link->count;
    return;
  }
  // The last reference: the link's list releases the rest of the chain in its loop.
  delete link;
}

std::vector<std::string> FontFamilyList::Names() const {
  std::vector<std::string> names;
  if (family_.empty() && next_ == nullptr) return names;
  names.push_back(family_);
  for (const FontFamilyLink* link = next_; link != nullptr; link = link->list.next_) {
    names.push_back(link->list.family_);
  }
  return names;
}

bool FontFamilyList::operator==(const FontFamilyList& other) const {
  if (family_ != other.family_) return false;
  const FontFamilyLink* a = next_;
  const FontFamilyLink* b = other.next_;
  while (a != b) {
    if (a == nullptr || b == nullptr || a->list.family_ != b->list.family_) return false;
    a = a->list.next_;
    b = b->list.next_;
  }
  return true;
}

}  // namespace runtime_base
