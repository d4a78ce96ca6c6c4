// File-system paths as UTF-16 values, under the Windows or the POSIX rules.
//
//   FilePath logs = FilePath::FromUtf8Text("/var/log");
//   FilePath file = logs.AddComponent(u"kiln.log");       // "/var/log/kiln.log"
//   file.Parent() == logs;                                 // true
//   file.ExtensionText();                                  // u".log"
//   FilePath::FromUtf16(u"C:\\a\\b", PathRules::kWindows).Parent().Text();  // u"C:\\a"
//
// Every operation is pure text logic: nothing touches the file system, and operations that alter
// a path return a new `FilePath`. The text never holds a NUL unit: text from outside is cut at
// its first NUL. Each path carries its rule set, the host's by default:
//   Windows: '\' and '/' are separators ('\' preferred), "X:" is a drive prefix, a path is
//            absolute after a drive and a separator, or with two leading separators.
//   POSIX:   '/' is the only separator, there are no drives, a leading '/' is absolute.
// Both keep a leading pair of separators as it is. Paths are plain values; any thread may use
// its own.

#ifndef BASE_PATH_FILE_PATH_H_
#define BASE_PATH_FILE_PATH_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/text/string_span.h"

namespace base {

class MessageBuffer;
class MessageReader;
class MessageSizeCounter;

enum class PathRules : uint8_t {
  kWindows,
  kPosix,
};

#if defined(_WIN32)
inline constexpr PathRules kHostPathRules = PathRules::kWindows;
#else
inline constexpr PathRules kHostPathRules = PathRules::kPosix;
#endif

class FilePath {
 public:
  // The empty path.
  explicit FilePath(PathRules rules = kHostPathRules) : rules_(rules) {}
  // The text up to its first NUL.
  explicit FilePath(WideStringSpan text, PathRules rules = kHostPathRules);
  static FilePath FromUtf16(WideStringSpan text, PathRules rules = kHostPathRules) {
    return FilePath(text, rules);
  }
  static FilePath FromUtf8Text(StringSpan text, PathRules rules = kHostPathRules);

  std::string ToUtf8Text() const;
  // One byte per unit when the text is ASCII; else empty.
  std::string AsAsciiIfPossible() const;
  std::u16string Text() const { return text_; }
  const std::u16string& value() const { return text_; }
  bool empty() const { return text_.empty(); }
  PathRules rules() const { return rules_; }

  // Texts equal unit for unit, except that drive letters compare ignoring ASCII case. No other
  // folding; paths under different rules are never equal.
  friend bool operator==(const FilePath& a, const FilePath& b);
  friend bool operator!=(const FilePath& a, const FilePath& b) { return !(a == b); }

  bool IsSeparatorUnit(char16_t unit) const { return IsSeparatorUnit(unit, rules_); }
  static bool IsSeparatorUnit(char16_t unit, PathRules rules);
  // '\' under the Windows rules, '/' under the POSIX rules.
  char16_t PreferredSeparator() const;

  // The directory part; "." when there is none.
  FilePath Parent() const;
  // The last name (a lone root separator for a root, empty for a lone drive).
  FilePath LastComponent() const;
  // Components from the root down: the drive, the root separator(s), then the names. A null
  // list does nothing.
  void SplitIntoParts(std::vector<std::u16string>* parts) const;
  bool HasAbsoluteForm() const;
  bool HasTrailingSeparator() const;
  FilePath WithTrailingSeparator() const;
  FilePath WithoutTrailingSeparators() const;
  FilePath WithSeparatorsAs(char16_t separator) const;
  FilePath WithBackslashes() const { return WithSeparatorsAs(u'\\'); }
  // A proper ancestor: drive letters ignore case, names must match exactly.
  bool IsAncestorOf(const FilePath& child) const { return ChildRemainder(child, nullptr); }
  // IsAncestorOf; then the child's remaining components are appended to *remainder when given.
  bool ChildRemainder(const FilePath& child, FilePath* remainder) const;
  // Whether a component would name a parent directory ("..", also with trailing dots or spaces).
  bool ReferencesParent() const;

  // The path with one component appended (not checked to be relative).
  FilePath AddComponent(WideStringSpan component) const;
  FilePath AddComponent(const FilePath& component) const { return AddComponent(component.text_); }
  // Each byte widened to one unit; the text must be ASCII.
  FilePath AddAsciiComponent(StringSpan component) const;

  // Extensions include their dot; a short part before a compression suffix ("tar.gz") and a few
  // fixed double extensions belong to the extension.
  std::u16string ExtensionText() const;
  // From the last dot only.
  std::u16string LastExtensionText() const;
  FilePath WithoutExtension() const;
  FilePath WithSuffixBeforeExtension(WideStringSpan suffix) const;
  FilePath WithAsciiSuffixBeforeExtension(StringSpan suffix) const;
  FilePath WithExtensionAdded(WideStringSpan extension) const;
  FilePath WithExtensionReplaced(WideStringSpan extension) const;
  // The extension equals the given one ignoring case.
  bool HasExtension(WideStringSpan extension) const;
  // Empty, "." or "..".
  static bool IsBlankOrDotName(WideStringSpan name);

  // Order after upper-casing each unit: -1, 0 or 1.
  static int CaseFoldedOrder(WideStringSpan a, WideStringSpan b);

  // Serialised as a UTF-16 string item of a message.
  uint64_t MessageSize(MessageSizeCounter* counter) const;
  void WriteToMessage(MessageBuffer* message) const;
  // False when the reader fails or the text holds a NUL (then the path is to be discarded).
  bool ReadFromMessage(MessageReader* reader);

 private:
  FilePath(std::u16string&& text, PathRules rules, bool) : text_(std::move(text)), rules_(rules) {}
  // 1 when the text begins with a drive prefix (Windows rules), else -1.
  int64_t DrivePrefixEnd() const;
  void TrimTrailingSeparators();
  uint64_t FindLastSeparator(uint64_t before) const;
  static uint64_t LastDotPosition(WideStringSpan name);
  uint64_t ExtensionPosition(WideStringSpan name) const;

  std::u16string text_;
  PathRules rules_;
};

}  // namespace base

#endif  // BASE_PATH_FILE_PATH_H_
