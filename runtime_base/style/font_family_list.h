// FontFamilyList: the ordered family names a font description asks for. The first family is held
// inline; the others hang off it as a chain of counted links that every copy of the list shares,
// so copying a description (which styles do constantly) copies one name and takes one reference.
//
//   FontFamilyList families = FontFamilyList::FromNames({"Body Text", "serif"});
//   FontFamilyList copy = families;            // shares the link of "serif"
//   copy.Names();                              // {"Body Text", "serif"}
//
// Links are never changed once made: a list is changed only by building a new one. Releasing a
// chain walks it in a loop, so a long uniquely owned chain does not deepen the stack; a link still
// shared with another list only loses a reference. Counts are plain: a list and its copies belong
// to one thread (the document's).

#ifndef RUNTIME_BASE_STYLE_FONT_FAMILY_LIST_H_
#define RUNTIME_BASE_STYLE_FONT_FAMILY_LIST_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace runtime_base {

struct FontFamilyLink;

class FontFamilyList {
 public:
  FontFamilyList() = default;
  // A list of `names` in order (empty: a list with one empty family name and no links).
  static FontFamilyList FromNames(const std::vector<std::string>& names);

  // Copies share the source's chain.
  FontFamilyList(const FontFamilyList& other);
  FontFamilyList& operator=(const FontFamilyList& other);
  FontFamilyList(FontFamilyList&& other) noexcept;
  FontFamilyList& operator=(FontFamilyList&& other) noexcept;
  ~FontFamilyList() { ReleaseChain(); }

  const std::string& family() const { return family_; }
  const FontFamilyLink* next() const { return next_; }
  // Every family name in order (none for a list whose only family is empty).
  std::vector<std::string> Names() const;
  // The same names in the same order.
  bool operator==(const FontFamilyList& other) const;

 private:
  friend struct FontFamilyLink;
  // Gives up the chain after the inline family (see the top of the file) and clears the name.
  void ReleaseChain();

  std::string family_;
  FontFamilyLink* next_ = nullptr;
};

// A shared node of a family chain: a family, the rest of the chain, and the number of lists and
// links that point at it.
struct FontFamilyLink {
  FontFamilyList list;
  int32_t count = 1;

  // Drops one reference; the last one releases the link (and so on down its chain).
  static void Release(FontFamilyLink* link);
  static void AddReference(FontFamilyLink* link) {
    if (link != nullptr) ++link->count;
  }
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_FONT_FAMILY_LIST_H_
