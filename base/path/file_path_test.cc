#include "base/path/file_path.h"

#include <gtest/gtest.h>

#include "base/text/utf_conversion.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"
#include "base/values/message_size_counter.h"

namespace base {

void PrintTo(const FilePath& path, std::ostream* out) { *out << path.ToUtf8Text(); }

namespace {

// Windows paths are written with '|' for the backslash to keep the tables readable.
FilePath Win(const char* text) {
  std::u16string wide = ConvertUtf8ToWide(text);
  for (char16_t& unit : wide) {
    if (unit == u'|') unit = u'\\';
  }
  return FilePath(wide, PathRules::kWindows);
}

FilePath Posix(const char* text) { return FilePath(ConvertUtf8ToWide(text), PathRules::kPosix); }

std::string Show(const FilePath& path) {
  std::string text = path.ToUtf8Text();
  if (path.rules() == PathRules::kWindows) {
    for (char& c : text) {
      if (c == '\\') c = '|';
    }
  }
  return text;
}

std::vector<std::string> Parts(const FilePath& path) {
  std::vector<std::u16string> parts;
  path.SplitIntoParts(&parts);
  std::vector<std::string> shown;
  for (const std::u16string& part : parts) shown.push_back(Show(FilePath(part, path.rules())));
  return shown;
}

TEST(FilePathTest, UsageExample) {
  FilePath logs = FilePath::FromUtf8Text("/var/log");
  FilePath file = logs.AddComponent(u"kiln.log");
  EXPECT_EQ(file.ToUtf8Text(), "/var/log/kiln.log");
  EXPECT_EQ(file.Parent(), logs);
  EXPECT_EQ(file.ExtensionText(), u".log");
  EXPECT_EQ(kHostPathRules, PathRules::kPosix);
}

struct StructureCase {
  FilePath path;
  const char* parent;
  const char* last_component;
  const char* without_trailing;
  bool absolute;
};

template <size_t N>
void CheckStructure(const StructureCase (&cases)[N]) {
  for (const StructureCase& c : cases) {
    SCOPED_TRACE(Show(c.path));
    EXPECT_EQ(Show(c.path.Parent()), c.parent);
    EXPECT_EQ(Show(c.path.LastComponent()), c.last_component);
    EXPECT_EQ(Show(c.path.WithoutTrailingSeparators()), c.without_trailing);
    EXPECT_EQ(c.path.HasAbsoluteForm(), c.absolute);
  }
}

TEST(FilePathTest, WindowsStructure) {
  const StructureCase cases[] = {
      {Win("C:|a|b"), "C:|a", "b", "C:|a|b", true}, {Win("C:|a"), "C:|", "a", "C:|a", true},
      {Win("C:|"), "C:|", "|", "C:|", true},        {Win("C:a"), "C:", "a", "C:a", false},
      {Win("C:"), "C:", "", "C:", false},           {Win("a"), ".", "a", "a", false},
      {Win("||a"), "||", "a", "||a", true},         {Win("//a"), "//", "a", "//a", true},
      {Win("/a"), "/", "a", "/a", false},           {Win(""), ".", "", "", false},
      {Win("||"), "||", "||", "||", true},          {Win("|||"), "|", "|", "|", true},
      {Win("C:|||"), "C:|", "|", "C:|", true},      {Win("a|b|"), "a", "b", "a|b", false},
      {Win("a/b"), "a", "b", "a/b", false},
  };
  CheckStructure(cases);
}

TEST(FilePathTest, PosixStructure) {
  const StructureCase cases[] = {
      {Posix("/a/b"), "/a", "b", "/a/b", true},
      {Posix("/a"), "/", "a", "/a", true},
      {Posix("/"), "/", "/", "/", true},
      {Posix("a"), ".", "a", "a", false},
      {Posix("a/b/"), "a", "b", "a/b", false},
      {Posix("//a"), "//", "a", "//a", true},
      {Posix("///"), "/", "/", "/", true},
      {Posix("C:a"), ".", "C:a", "C:a", false},     // no drives
      {Posix("a\\b"), ".", "a\\b", "a\\b", false},  // a backslash is a name unit
      {Posix(""), ".", "", "", false},
  };
  CheckStructure(cases);
}

TEST(FilePathTest, Components) {
  EXPECT_EQ(Parts(Win("C:|a|b")), (std::vector<std::string>{"C:", "|", "a", "b"}));
  EXPECT_EQ(Parts(Win("a|b")), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Parts(Win("||server|share")), (std::vector<std::string>{"||", "server", "share"}));
  EXPECT_EQ(Parts(Posix("/usr/lib")), (std::vector<std::string>{"/", "usr", "lib"}));
  EXPECT_EQ(Parts(Posix("a//b/")), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(Parts(Posix("")).empty());
  Posix("a").SplitIntoParts(nullptr);
}

TEST(FilePathTest, AddComponent) {
  struct Case {
    FilePath base;
    const char* component;
    const char* expected;
  } cases[] = {
      {Win("C:"), "a", "C:a"},   {Win("a|"), "b", "a|b"},   {Win("a"), "", "a"},
      {Win("."), "b", "b"},      {Win("."), "", ""},        {Win("a"), "b", "a|b"},
      {Win("C:|"), "x", "C:|x"}, {Win("a||"), "b", "a|b"},  {Posix("/"), "a", "/a"},
      {Posix("a"), "b", "a/b"},  {Posix("a/"), "b", "a/b"}, {Posix("a"), "/b", "a//b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.base) + " + " + c.component);
    std::u16string component = ConvertUtf8ToWide(c.component);
    EXPECT_EQ(Show(c.base.AddComponent(component)), c.expected);
  }
  const char16_t with_nul[] = {u'x', 0, u'y'};
  EXPECT_EQ(Posix("a").AddComponent(WideStringSpan(with_nul, 3)).ToUtf8Text(), "a/x");
  EXPECT_EQ(Posix("a").AddAsciiComponent("b.txt").ToUtf8Text(), "a/b.txt");
}

TEST(FilePathTest, Extensions) {
  struct Case {
    FilePath path;
    const char* extension;
    const char* last_extension;
    const char* without;
  } cases[] = {
      {Posix("a/name.txt"), ".txt", ".txt", "a/name"},
      {Posix("name.abcd.gz"), ".abcd.gz", ".gz", "name"},
      {Posix("name.abcde.gz"), ".gz", ".gz", "name.abcde"},
      {Posix("x.TAR.GZ"), ".TAR.GZ", ".GZ", "x"},
      {Posix("types.d.ts"), ".d.ts", ".ts", "types"},
      {Posix("dir.d/name"), "", "", "dir.d/name"},
      {Posix("dir.x/a.gz"), ".gz", ".gz", "dir.x/a"},
      {Posix("a/.."), "", "", "a/.."},
      {Posix("a/."), "", "", "a/."},
      {Posix("file."), ".", ".", "file"},
      {Win("C:|dir.tar|x.gz"), ".gz", ".gz", "C:|dir.tar|x"},
      {Win("a|b.c|d"), "", "", "a|b.c|d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.path));
    EXPECT_EQ(ConvertWideToUtf8(c.path.ExtensionText()), c.extension);
    EXPECT_EQ(ConvertWideToUtf8(c.path.LastExtensionText()), c.last_extension);
    EXPECT_EQ(Show(c.path.WithoutExtension()), c.without);
  }
}

TEST(FilePathTest, ChangingExtensions) {
  EXPECT_EQ(Posix("").WithExtensionAdded(u"txt"), Posix(""));
  EXPECT_EQ(Win("C:").WithExtensionAdded(u"txt"), Win(""));
  EXPECT_EQ(Posix("a/.").WithExtensionAdded(u"txt"), Posix(""));
  EXPECT_EQ(Posix("a/..").WithExtensionReplaced(u"txt"), Posix(""));
  EXPECT_EQ(Posix("a").WithExtensionAdded(u"."), Posix("a"));
  EXPECT_EQ(Posix("a").WithExtensionAdded(u"txt"), Posix("a.txt"));
  EXPECT_EQ(Posix("a.").WithExtensionAdded(u"txt"), Posix("a.txt"));
  EXPECT_EQ(Posix("a.b").WithExtensionAdded(u".txt"), Posix("a.b.txt"));
  EXPECT_EQ(Posix("a.b").WithExtensionReplaced(u"c"), Posix("a.c"));
  EXPECT_EQ(Posix("a.b").WithExtensionReplaced(u""), Posix("a"));
  EXPECT_EQ(Posix("a.tar.gz").WithExtensionReplaced(u".zip"), Posix("a.zip"));
  EXPECT_EQ(Posix("a/b.txt").WithSuffixBeforeExtension(u"_1"), Posix("a/b_1.txt"));
  EXPECT_EQ(Posix("a/b").WithAsciiSuffixBeforeExtension("_1"), Posix("a/b_1"));
  EXPECT_EQ(Posix("a/..").WithSuffixBeforeExtension(u"_1"), Posix(""));
  EXPECT_EQ(Posix("a.b").WithSuffixBeforeExtension(u""), Posix("a.b"));
  EXPECT_TRUE(Posix("x.TXT").HasExtension(u".txt"));
  EXPECT_TRUE(Posix("x.\u00E9").HasExtension(u".\u00C9"));
  EXPECT_FALSE(Posix("x.txt").HasExtension(u".tx"));
}

TEST(FilePathTest, CaseFoldedOrder) {
  EXPECT_EQ(FilePath::CaseFoldedOrder(u"abc", u"ABC"), 0);
  EXPECT_EQ(FilePath::CaseFoldedOrder(u"abd", u"ABC"), 1);
  EXPECT_EQ(FilePath::CaseFoldedOrder(u"ab", u"ABC"), -1);
  EXPECT_EQ(FilePath::CaseFoldedOrder(u"abc", u"AB"), 1);
  EXPECT_EQ(FilePath::CaseFoldedOrder(u"", u""), 0);
}

TEST(FilePathTest, AncestorsAndRemainders) {
  EXPECT_TRUE(Win("C:|a").IsAncestorOf(Win("c:|a|b")));
  EXPECT_FALSE(Win("C:|A").IsAncestorOf(Win("C:|a|b")));
  EXPECT_FALSE(Win("C:|a").IsAncestorOf(Win("C:|a")));
  EXPECT_FALSE(Win("a").IsAncestorOf(Win("C:|a|b")));
  EXPECT_FALSE(Win("C:|a").IsAncestorOf(Win("D:|a|b")));
  EXPECT_TRUE(Posix("/a").IsAncestorOf(Posix("/a/b/c")));
  EXPECT_FALSE(Posix("a").IsAncestorOf(Posix("/a/b")));
  FilePath remainder = Posix("base");
  EXPECT_TRUE(Posix("/a").ChildRemainder(Posix("/a/b/c"), &remainder));
  EXPECT_EQ(remainder, Posix("base/b/c"));
}

TEST(FilePathTest, ReferencesParent) {
  EXPECT_TRUE(Win("a|..|b").ReferencesParent());
  EXPECT_TRUE(Win("a|.. |b").ReferencesParent());
  EXPECT_TRUE(Win("a|...").ReferencesParent());
  EXPECT_FALSE(Win("a|b..c").ReferencesParent());
  EXPECT_FALSE(Win("a|.b").ReferencesParent());
  EXPECT_TRUE(Posix("../x").ReferencesParent());
  EXPECT_FALSE(Posix("x..y/z").ReferencesParent());
}

TEST(FilePathTest, Equality) {
  EXPECT_EQ(Win("C:|a"), Win("c:|a"));
  EXPECT_NE(Win("C:|A"), Win("C:|a"));
  EXPECT_NE(Win("a/b"), Win("a|b"));
  EXPECT_NE(Posix("a"), Win("a"));
  const char16_t with_nul[] = {u'a', 0, u'b'};
  EXPECT_EQ(FilePath(WideStringSpan(with_nul, 3), PathRules::kPosix), Posix("a"));
}

TEST(FilePathTest, SeparatorsAndAscii) {
  EXPECT_EQ(Show(Win("a/b|c").WithBackslashes()), "a|b|c");
  EXPECT_EQ(Win("a|b").WithSeparatorsAs(u'/').ToUtf8Text(), "a/b");
  EXPECT_EQ(Posix("a").WithTrailingSeparator().ToUtf8Text(), "a/");
  EXPECT_EQ(Posix("a/").WithTrailingSeparator().ToUtf8Text(), "a/");
  EXPECT_EQ(Posix("").WithTrailingSeparator().ToUtf8Text(), "");
  EXPECT_EQ(Show(Win("a").WithTrailingSeparator()), "a|");
  EXPECT_EQ(Posix("abc").AsAsciiIfPossible(), "abc");
  EXPECT_EQ(Posix("\xC3\xA9").AsAsciiIfPossible(), "");
}

TEST(FilePathTest, MessageRoundTrip) {
  MessageSizeCounter counter;
  EXPECT_EQ(Posix("abc").MessageSize(&counter), 12u);
  MessageBuffer message;
  Posix("/tmp/\xC3\xA9").WriteToMessage(&message);
  message.WriteString16(WideStringSpan(u"a\0b", 3));
  MessageReader reader(message);
  FilePath read(PathRules::kPosix);
  EXPECT_TRUE(read.ReadFromMessage(&reader));
  EXPECT_EQ(read, Posix("/tmp/\xC3\xA9"));
  EXPECT_FALSE(read.ReadFromMessage(&reader));  // holds a NUL
  EXPECT_FALSE(read.ReadFromMessage(&reader));  // nothing left
}

}  // namespace
}  // namespace base
