/*
 * Handles paths purely as text, under the Windows or POSIX rules each path carries.
 * `DrivePrefixEnd`, `FindLastSeparator` and `TrimTrailingSeparators` are the base on which
 * `Parent` and `LastComponent` cut the text; `SplitIntoParts` applies those two until the path
 * stops changing, and `ChildRemainder` and `ReferencesParent` work on the parts. The extension
 * methods find a dot with `ExtensionPosition` and rebuild the text around it. The text never holds
 * a NUL, and the editing methods return a new path.
 */
#include "base/path/file_path.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "base/text/ascii_case.h"
#include "base/text/utf_conversion.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"
#include "base/values/message_size_counter.h"

namespace base {

namespace {

constexpr uint64_t kNone = WideStringSpan::kNone;
constexpr char16_t kCurrentDirectory[] = u".";
constexpr char16_t kParentDirectory[] = u"..";
constexpr char16_t kExtensionSeparator = u'.';

// Taken whole as an extension.
constexpr const char* kDoubleExtensionNames[] = {"d.ts"};
// After one of these, a part of one to four units before it belongs to the extension too.
constexpr const char* kCompressionSuffixNames[] = {"gz", "bz2", "xz", "zst"};
// A component made of these units that holds ".." names the parent directory: trailing dots and
// white space are dropped from names on Windows.
constexpr char16_t kParentReferenceFillerSet[] = u". \t\r\n";

// Without a NUL the position is `kNone`, and the substring is the whole text.
std::u16string CutAtNul(WideStringSpan text) {
  const uint64_t nul = text.Find(u'\0');
  return text.Substring(0, nul).ToString();
}

bool IsAsciiLetter(char16_t unit) {
  return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z');
}

}  // namespace

FilePath::FilePath(WideStringSpan text, PathRules rules) : text_(CutAtNul(text)), rules_(rules) {}

FilePath FilePath::FromUtf8Text(StringSpan text, PathRules rules) {
  return FilePath(ConvertUtf8ToWide(text), rules);
}

std::string FilePath::ToUtf8Text() const { return ConvertWideToUtf8(text_); }

// An empty result can mean either an empty path or one with non-ASCII units.
std::string FilePath::AsAsciiIfPossible() const {
  return IsWideAscii(text_) ? NarrowAscii(text_) : std::string();
}

// Paths under different rules are never equal. When both have a drive, only the drive letter
// ignores case: "C:\a" equals "c:\a" but not "C:\A".
bool operator==(const FilePath& a, const FilePath& b) {
  if (a.rules_ != b.rules_) return false;
  if (a.DrivePrefixEnd() < 0 || b.DrivePrefixEnd() < 0) return a.text_ == b.text_;
  return LowerAsciiUnit(a.text_[0]) == LowerAsciiUnit(b.text_[0]) &&
         WideStringSpan(a.text_).Substring(1) == WideStringSpan(b.text_).Substring(1);
}

bool FilePath::IsSeparatorUnit(char16_t unit, PathRules rules) {
  switch (rules) {
    case PathRules::kWindows:
      return unit == u'\\' || unit == u'/';
    case PathRules::kPosix:
      return unit == u'/';
  }
  return false;
}

char16_t FilePath::PreferredSeparator() const {
  switch (rules_) {
    case PathRules::kWindows:
      return u'\\';
    case PathRules::kPosix:
      return u'/';
  }
  return u'/';
}

// The index of the drive's colon, or -1 without a drive. Callers rely on that -1: the result plus
// 1 is the first unit after the drive, 2 for "C:\a" and 0 for "\a".
int64_t FilePath::DrivePrefixEnd() const {
  if (rules_ != PathRules::kWindows) return -1;
  if (text_.size() >= 2 && text_[1] == u':' && IsAsciiLetter(text_[0])) return 1;
  return -1;
}

uint64_t FilePath::FindLastSeparator(uint64_t before) const {
  // `before` is exclusive, and `kNone` is cut down to the size, which searches the whole text.
  for (uint64_t i = std::min<uint64_t>(before, text_.size()); i-- > 0;) {
    if (IsSeparatorUnit(text_[i])) return i;
  }
  return kNone;
}

// A lone root separator (after an optional drive) stays; exactly two leading separators stay;
// three or more shrink to one; any other trailing run goes.
void FilePath::TrimTrailingSeparators() {
  // The length of a bare root: 1 for "/", 3 for "C:\". Nothing at or below this length is trimmed.
  const uint64_t start = static_cast<uint64_t>(DrivePrefixEnd() + 2);
  if (text_.size() <= start) return;
  uint64_t last_stripped = kNone;
  for (uint64_t pos = text_.size(); pos > start && IsSeparatorUnit(text_[pos - 1]); --pos) {
    // At `start + 1` the separator may be the second of a leading pair. It goes only if a third
    // was stripped just before it or if a name precedes it: "//" stays, "///" becomes "/", and
    // "a/" becomes "a".
    if (pos != start + 1 || last_stripped == start + 2 || !IsSeparatorUnit(text_[start - 1])) {
      text_.resize(pos - 1);
      last_stripped = pos;
    }
  }
}

FilePath FilePath::Parent() const {
  FilePath parent(*this);
  parent.TrimTrailingSeparators();
  const int64_t letter = parent.DrivePrefixEnd();
  const uint64_t last = parent.FindLastSeparator(kNone);
  std::u16string& text = parent.text_;
  // The cases are, in order: no separator ("a" gives "", later "."; "C:a" gives "C:"), a root
  // separator ("/a" gives "/"), a leading pair ("//a" gives "//"), and the ordinary cut ("a/b"
  // gives "a").
  if (last == kNone) {
    text.resize(static_cast<uint64_t>(letter + 1));
  } else if (last == static_cast<uint64_t>(letter + 1)) {
    text.resize(static_cast<uint64_t>(letter + 2));
  } else if (last == static_cast<uint64_t>(letter + 2) &&
             parent.IsSeparatorUnit(text[static_cast<uint64_t>(letter + 1)])) {
    text.resize(static_cast<uint64_t>(letter + 3));
  } else {
    text.resize(last);
  }
  // Cutting at the last separator can leave others before it: "a//b" is "a/" at this point and
  // becomes "a".
  parent.TrimTrailingSeparators();
  // The parent of "." is therefore "." again, which is the end that `SplitIntoParts` needs for
  // relative paths.
  if (text.empty()) text = kCurrentDirectory;
  return parent;
}

FilePath FilePath::LastComponent() const {
  FilePath name(*this);
  name.TrimTrailingSeparators();
  if (name.DrivePrefixEnd() >= 0) name.text_.erase(0, 2);
  const uint64_t last = name.FindLastSeparator(kNone);
  // A separator in last place after trimming can only be a root, which is kept as the name: "/"
  // gives "/".
  if (last != kNone && last + 1 != name.text_.size()) name.text_.erase(0, last + 1);
  return name;
}

void FilePath::SplitIntoParts(std::vector<std::u16string>* parts) const {
  if (parts == nullptr) return;
  parts->clear();
  if (text_.empty()) return;
  std::vector<std::u16string> reversed;
  FilePath current(*this);
  // Walks upwards until a path is its own parent, collecting names from last to first. "C:\a\b"
  // yields "b" and "a", then stops at "C:\"; the root and the drive follow below, and the reversed
  // result is "C:", "\", "a", "b".
  for (FilePath parent = current.Parent(); current != parent; parent = current.Parent()) {
    const FilePath name = current.LastComponent();
    // A name of separators alone is the root, which is added after the loop. Without this check
    // "///" would list it twice.
    const bool has_name = std::any_of(name.text_.begin(), name.text_.end(),
                                      [&](char16_t unit) { return !IsSeparatorUnit(unit); });
    if (has_name) reversed.push_back(name.text_);
    current = parent;
  }
  const FilePath root = current.LastComponent();
  // A relative path ends at ".", which is not a part of it, so "a/b" gives just "a" and "b".
  if (!root.text_.empty() && root.text_ != kCurrentDirectory) reversed.push_back(root.text_);
  const FilePath top = current.Parent();
  if (top.DrivePrefixEnd() >= 0) reversed.push_back(top.text_.substr(0, 2));
  parts->assign(reversed.rbegin(), reversed.rend());
}

bool FilePath::HasAbsoluteForm() const {
  // "C:\a" is absolute, but "C:a" depends on the current directory of that drive.
  if (DrivePrefixEnd() >= 0) return text_.size() >= 3 && IsSeparatorUnit(text_[2]);
  switch (rules_) {
    case PathRules::kWindows:
      // Without a drive, Windows rules ask for two leading separators, so "\a" is not absolute.
      return text_.size() >= 2 && IsSeparatorUnit(text_[0]) && IsSeparatorUnit(text_[1]);
    case PathRules::kPosix:
      return !text_.empty() && IsSeparatorUnit(text_[0]);
  }
  return false;
}

bool FilePath::HasTrailingSeparator() const {
  return !text_.empty() && IsSeparatorUnit(text_.back());
}

FilePath FilePath::WithTrailingSeparator() const {
  // An empty path stays empty, since adding a separator would turn it into the root.
  if (text_.empty() || HasTrailingSeparator()) return *this;
  return FilePath(text_ + PreferredSeparator(), rules_, true);
}

FilePath FilePath::WithoutTrailingSeparators() const {
  FilePath copy(*this);
  copy.TrimTrailingSeparators();
  return copy;
}

FilePath FilePath::WithSeparatorsAs(char16_t separator) const {
  FilePath copy(*this);
  for (char16_t& unit : copy.text_) {
    if (IsSeparatorUnit(unit)) unit = separator;
  }
  // Replacing by 0 puts NULs into the text, which must then be cut at the first one: "a/b" becomes
  // "a".
  if (separator == 0) copy.text_ = CutAtNul(copy.text_);
  return copy;
}

// True only for a strict descendant: equal paths fail, and so does a parent without parts, such as
// "" or ".". The rest of the child is appended to what `remainder` already holds, so "a" and
// "a/b/c" turn an empty one into "b/c". On false, `remainder` is untouched.
bool FilePath::ChildRemainder(const FilePath& child, FilePath* remainder) const {
  std::vector<std::u16string> parent_parts;
  std::vector<std::u16string> child_parts;
  SplitIntoParts(&parent_parts);
  child.SplitIntoParts(&child_parts);
  if (parent_parts.empty() || parent_parts.size() >= child_parts.size()) return false;
  size_t index = 0;
  const FilePath parent_first(parent_parts[0], rules_);
  const FilePath child_first(child_parts[0], child.rules_);
  // Only the drive is compared without case; the remaining parts must match exactly.
  if (parent_first.DrivePrefixEnd() >= 0 && child_first.DrivePrefixEnd() >= 0) {
    if (!EqualIgnoringAsciiCase(WideStringSpan(parent_parts[0]), WideStringSpan(child_parts[0]))) {
      return false;
    }
    index = 1;
  }
  for (; index < parent_parts.size(); ++index) {
    if (parent_parts[index] != child_parts[index]) return false;
  }
  if (remainder != nullptr) {
    for (; index < child_parts.size(); ++index) {
      *remainder = remainder->AddComponent(child_parts[index]);
    }
  }
  return true;
}

bool FilePath::ReferencesParent() const {
  // A quick way out for most paths, which saves the splitting. A match here is not enough, because
  // "a..b" is an ordinary name.
  if (WideStringSpan(text_).Find(WideStringSpan(kParentDirectory)) == kNone) return false;
  std::vector<std::u16string> parts;
  SplitIntoParts(&parts);
  for (const std::u16string& part : parts) {
    const WideStringSpan span(part);
    // The part must consist of filler units alone: ".. " and "..." count as references to the
    // parent, "x.." does not.
    if (span.FindFirstNotOf(WideStringSpan(kParentReferenceFillerSet)) == kNone &&
        span.Find(WideStringSpan(kParentDirectory)) != kNone) {
      return true;
    }
  }
  return false;
}

FilePath FilePath::AddComponent(WideStringSpan component) const {
  std::u16string name = CutAtNul(component);
  // Adding to "." gives the component alone, so no "./" builds up in front.
  if (text_ == kCurrentDirectory) return FilePath(std::move(name), rules_, true);
  FilePath joined(*this);
  joined.TrimTrailingSeparators();
  if (name.empty()) return joined;
  std::u16string& text = joined.text_;
  // No separator follows a bare drive: "C:" plus "a" gives "C:a", because "C:\a" would change a
  // drive-relative path into an absolute one.
  if (!text.empty() && !IsSeparatorUnit(text.back()) &&
      static_cast<int64_t>(text.size()) != joined.DrivePrefixEnd() + 1) {
    text.push_back(PreferredSeparator());
  }
  text += name;
  return joined;
}

FilePath FilePath::AddAsciiComponent(StringSpan component) const {
  return AddComponent(WidenAscii(component));
}

uint64_t FilePath::LastDotPosition(WideStringSpan name) {
  if (name == WideStringSpan(kCurrentDirectory) || name == WideStringSpan(kParentDirectory)) {
    return kNone;
  }
  return name.ReverseFind(kExtensionSeparator);
}

// `name` may be a whole path, as in `WithoutExtension`, so a dot left of the last separator must
// not join the extension: in "a.b/c.gz" the result is the dot of ".gz".
uint64_t FilePath::ExtensionPosition(WideStringSpan name) const {
  const uint64_t last = LastDotPosition(name);
  // A leading dot is the answer itself, so all of ".profile" is extension; returning now also
  // keeps `last - 1` from wrapping below zero.
  if (last == kNone || last == 0) return last;
  const uint64_t penultimate = name.ReverseFind(kExtensionSeparator, last - 1);
  uint64_t separator = kNone;
  for (uint64_t i = last; i-- > 0;) {
    if (IsSeparatorUnit(name[i])) {
      separator = i;
      break;
    }
  }
  if (penultimate == kNone || (separator != kNone && penultimate < separator)) return last;
  const std::u16string double_extension = LowerAsciiLetters(name.Substring(penultimate + 1));
  for (const char* known : kDoubleExtensionNames) {
    if (WideEqualsAsciiText(double_extension, known)) return penultimate;
  }
  const std::u16string suffix = LowerAsciiLetters(name.Substring(last + 1));
  // The distance includes the first dot, so 2 to 5 means one to four units between the dots.
  // "x.tar.gz" has 4 and gives ".tar.gz"; "x.backup.gz" has 7 and gives ".gz".
  const uint64_t middle = last - penultimate;
  for (const char* known : kCompressionSuffixNames) {
    if (WideEqualsAsciiText(suffix, known) && middle >= 2 && middle <= 5) return penultimate;
  }
  return last;
}

std::u16string FilePath::ExtensionText() const {
  const std::u16string name = LastComponent().text_;
  const uint64_t at = ExtensionPosition(name);
  return at == kNone ? std::u16string() : name.substr(at);
}

std::u16string FilePath::LastExtensionText() const {
  const std::u16string name = LastComponent().text_;
  const uint64_t at = LastDotPosition(name);
  return at == kNone ? std::u16string() : name.substr(at);
}

FilePath FilePath::WithoutExtension() const {
  // Asks the last component first: in "a.b/c" the only dot belongs to the directory, and searching
  // the whole text would cut there.
  if (ExtensionText().empty()) return *this;
  const uint64_t at = ExtensionPosition(text_);
  if (at == kNone) return *this;
  return FilePath(WideStringSpan(text_).Substring(0, at), rules_);
}

// "photo.tar.gz" with "_1" becomes "photo_1.tar.gz". A path whose last component is empty, "." or
// ".." has no name to extend and gives an empty path.
FilePath FilePath::WithSuffixBeforeExtension(WideStringSpan suffix) const {
  if (suffix.empty()) return *this;
  if (IsBlankOrDotName(LastComponent().text_)) return FilePath(rules_);
  std::u16string text = WithoutExtension().text_;
  suffix.AppendInto(&text);
  text += ExtensionText();
  return FilePath(text, rules_);
}

FilePath FilePath::WithAsciiSuffixBeforeExtension(StringSpan suffix) const {
  return WithSuffixBeforeExtension(WidenAscii(suffix));
}

FilePath FilePath::WithExtensionAdded(WideStringSpan extension) const {
  if (IsBlankOrDotName(LastComponent().text_)) return FilePath(rules_);
  if (extension.empty() || extension == WideStringSpan(kCurrentDirectory)) return *this;
  std::u16string text = text_;
  // Exactly one dot is supplied when neither side has one: "a.txt" with "gz" gives "a.txt.gz", and
  // "a." with "gz" gives "a.gz".
  if (extension[0] != kExtensionSeparator && (text.empty() || text.back() != kExtensionSeparator)) {
    text.push_back(kExtensionSeparator);
  }
  extension.AppendInto(&text);
  return FilePath(text, rules_);
}

FilePath FilePath::WithExtensionReplaced(WideStringSpan extension) const {
  if (IsBlankOrDotName(LastComponent().text_)) return FilePath(rules_);
  FilePath base = WithoutExtension();
  // An empty extension or a lone "." just removes the old one.
  if (extension.empty() || extension == WideStringSpan(kCurrentDirectory)) return base;
  std::u16string text = base.text_;
  if (extension[0] != kExtensionSeparator) text.push_back(kExtensionSeparator);
  extension.AppendInto(&text);
  return FilePath(text, rules_);
}

// `extension` must include its dot, because the path's own text does: "a.TXT" matches ".txt" but
// not "txt". An empty argument matches a name without extension.
bool FilePath::HasExtension(WideStringSpan extension) const {
  const std::u16string own = ExtensionText();
  return own.size() == extension.size() && CaseFoldedOrder(own, extension) == 0;
}

bool FilePath::IsBlankOrDotName(WideStringSpan name) {
  return name.empty() || name == WideStringSpan(kCurrentDirectory) ||
         name == WideStringSpan(kParentDirectory);
}

int FilePath::CaseFoldedOrder(WideStringSpan a, WideStringSpan b) {
  // Single-unit upper-casing (simple case mapping); surrogate units map to themselves.
  const uint64_t common = std::min(a.size(), b.size());
  for (uint64_t i = 0; i < common; ++i) {
    const UChar32 x = u_toupper(a[i]);
    const UChar32 y = u_toupper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With the common part equal, the shorter text comes first.
  if (a.size() == b.size()) return 0;
  return a.size() > b.size() ? 1 : -1;
}

// Must count the same single string that `WriteToMessage` writes. The rules are not sent; the
// receiving path keeps its own.
uint64_t FilePath::MessageSize(MessageSizeCounter* counter) const {
  return counter->CountString16(static_cast<int32_t>(text_.size()));
}

void FilePath::WriteToMessage(MessageBuffer* message) const { message->WriteString16(text_); }

// A failed read leaves the path as it was. Text with a NUL also returns false, but the part before
// the NUL has then been stored.
bool FilePath::ReadFromMessage(MessageReader* reader) {
  std::u16string text;
  if (!reader->NextString16(&text)) return false;
  const bool has_nul = text.find(u'\0') != std::u16string::npos;
  text_ = CutAtNul(text);  // the path never holds a NUL, even one to be discarded
  return !has_nul;
}

}  // namespace base
