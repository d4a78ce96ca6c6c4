/*
 * Exercises the expressions on the fixture's isolate: a table of matches, compile errors,
 * isolation from page script, the backtracking limit, the cache and a null isolate. Cache hits and
 * evictions are told apart by pointer identity and by differences in the thread's compile count.
 */
#include "engine/bindings/core/script_regexp.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

using ScriptRegExpTest = BindingTest;

TEST_F(ScriptRegExpTest, FindsTheFirstMatchFromAnIndex) {
  struct Case {
    const char* pattern;
    uint32_t flags;
    const char* subject;
    int32_t start;
    // Counted from the beginning of the subject, not from `start`: searching "ab12c34" from 4
    // skips "12" and answers 5.
    int32_t index;
    int32_t length;
  } cases[] = {
      {"[0-9]+", ScriptRegExp::kNone, "ab12c", 0, 2, 2},
      {"[0-9]+", ScriptRegExp::kNone, "ab12c34", 4, 5, 2},
      {"[0-9]+", ScriptRegExp::kNone, "abc", 0, -1, 0},
      {"b", ScriptRegExp::kNone, "ABC", 0, -1, 0},
      {"b", ScriptRegExp::kIgnoreCase, "ABC", 0, 1, 1},
      {"^c", ScriptRegExp::kNone, "ab\ncd", 0, -1, 0},
      {"^c", ScriptRegExp::kMultiline, "ab\ncd", 0, 3, 1},
      // Without the unicode flag '.' is one UTF-16 unit; with it, one code point (two units).
      {"^.$", ScriptRegExp::kNone, "\xF0\x9F\x98\x80", 0, -1, 0},
      {"^.$", ScriptRegExp::kUnicode, "\xF0\x9F\x98\x80", 0, 0, 2},
      // An empty match at the end is a match; a start past the end is none.
      {"$", ScriptRegExp::kNone, "ab", 2, 2, 0},
      {"a", ScriptRegExp::kNone, "ab", 3, -1, 0},
      {"a", ScriptRegExp::kNone, "ab", -1, -1, 0},
      {"", ScriptRegExp::kNone, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.subject);
    ScriptRegExp regexp(isolate(), FromUtf8(c.pattern), c.flags);
    ASSERT_TRUE(regexp.IsValid());
    // A value no match can produce, so the rows expecting 0 prove that Match writes the length
    // even when it finds nothing.
    int32_t length = -7;
    EXPECT_EQ(regexp.Match(FromUtf8(c.subject), c.start, &length), c.index);
    EXPECT_EQ(length, c.length);
  }
}

TEST_F(ScriptRegExpTest, APatternThatDoesNotCompileIsInvalidWithTheEngineMessage) {
  // The last pattern is an error only under kUnicode; without that flag, \p is just the letter p.
  for (const char* pattern : {"(", "a)", "[b-a]", "\\p{Nope}"}) {
    SCOPED_TRACE(pattern);
    ScriptRegExp regexp(isolate(), FromUtf8(pattern), ScriptRegExp::kUnicode);
    EXPECT_FALSE(regexp.IsValid());
    // rfind with position 0 can succeed only at the beginning, making this a prefix test that
    // leaves the rest of V8's wording open.
    EXPECT_EQ(regexp.error().rfind("SyntaxError: Invalid regular expression", 0), 0u)
        << regexp.error();
    int32_t length = -7;
    EXPECT_EQ(regexp.Match(FromUtf8("a"), 0, &length), -1);
    EXPECT_EQ(length, 0);
  }
  // The failure throws nothing into the caller's context.
  EXPECT_FALSE(try_catch().HasCaught());
}

TEST_F(ScriptRegExpTest, PageScriptsNeitherChangeNorSeeTheMatching) {
  // These changes land in the page's context, whose RegExp.prototype is not the one the private
  // context uses.
  ASSERT_TRUE(RunBool(
      "RegExp.prototype.exec = function() { return null; };"
      "Object.defineProperty(RegExp.prototype, 'lastIndex', {get() { return 99; }}); true"));
  ScriptRegExp regexp(isolate(), FromUtf8("secret"), ScriptRegExp::kNone);
  EXPECT_EQ(regexp.Match(FromUtf8("a secret")), 2);
  // V8 keeps lastMatch per context; had the match run in the page's context, this would read
  // "secret".
  EXPECT_EQ(RunString("String(RegExp.lastMatch)"), "");
}

TEST_F(ScriptRegExpTest, CatastrophicBacktrackingGivesUpAsNoMatch) {
  // Without the limit this match takes about 2^40 steps.
  ScriptRegExp regexp(isolate(), FromUtf8("^(a+)+$"), ScriptRegExp::kNone);
  ASSERT_TRUE(regexp.IsValid());
  // The "!" makes $ fail after every way of splitting the 40 letters into groups, so the search
  // runs into the 1000000-step limit.
  EXPECT_EQ(regexp.Match(FromUtf8(std::string(40, 'a') + "!")), -1);
  // Without the "!" the first greedy attempt succeeds, which also shows that the expression still
  // works after giving up.
  EXPECT_EQ(regexp.Match(FromUtf8(std::string(40, 'a'))), 0);
}

TEST_F(ScriptRegExpTest, TheInstanceKeepsCompiledExpressionsByTextAndFlags) {
  // The count runs on across the tests of a thread, so only differences from this value mean
  // anything.
  const uint64_t before = ScriptRegExp::CompileCountForTesting();
  const ScriptRegExp* digits =
      CachedScriptRegExp(isolate(), FromUtf8("[0-9]+"), ScriptRegExp::kNone);
  ASSERT_NE(digits, nullptr);
  EXPECT_EQ(digits->Match(FromUtf8("ab12")), 2);
  EXPECT_EQ(CachedScriptRegExp(isolate(), FromUtf8("[0-9]+"), ScriptRegExp::kNone), digits);
  EXPECT_EQ(ScriptRegExp::CompileCountForTesting() - before, 1u);
  // Other flags or other text are other expressions; an invalid one is kept invalid.
  EXPECT_NE(CachedScriptRegExp(isolate(), FromUtf8("[0-9]+"), ScriptRegExp::kUnicode), digits);
  const ScriptRegExp* broken = CachedScriptRegExp(isolate(), FromUtf8("("), ScriptRegExp::kNone);
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->IsValid());
  EXPECT_EQ(CachedScriptRegExp(isolate(), FromUtf8("("), ScriptRegExp::kNone), broken);
  // Three compiles: the plain digits, the unicode digits and "(", whose failed attempt counts too.
  // The repeated requests added none.
  EXPECT_EQ(ScriptRegExp::CompileCountForTesting() - before, 3u);
  // Past the limit the one used longest ago goes: "[0-9]+" was used just now, so it stays.
  EXPECT_EQ(CachedScriptRegExp(isolate(), FromUtf8("[0-9]+"), ScriptRegExp::kNone), digits);
  // Three entries are present, with the plain digits in front. Fifteen more would make 18, so the
  // last two additions push out the unicode digits and then "(", leaving the plain digits last in
  // the list.
  for (size_t i = 0; i < kCachedScriptRegExpLimit - 1; ++i) {
    ASSERT_NE(CachedScriptRegExp(isolate(), FromUtf8("x" + std::to_string(i)), ScriptRegExp::kNone),
              nullptr);
  }
  const uint64_t filled = ScriptRegExp::CompileCountForTesting();
  // A hit on the last entry moves it to the front, so the next insertion evicts "x0" instead.
  EXPECT_EQ(CachedScriptRegExp(isolate(), FromUtf8("[0-9]+"), ScriptRegExp::kNone), digits);
  EXPECT_EQ(ScriptRegExp::CompileCountForTesting(), filled);
  // Evicted above, so it compiles again and raises the count by one, though it still fails.
  CachedScriptRegExp(isolate(), FromUtf8("("), ScriptRegExp::kNone);
  EXPECT_EQ(ScriptRegExp::CompileCountForTesting(), filled + 1);
  EXPECT_EQ(CachedScriptRegExp(nullptr, FromUtf8("a"), ScriptRegExp::kNone), nullptr);
}

TEST_F(ScriptRegExpTest, NothingCompilesWithoutAnEngineInstance) {
  ScriptRegExp regexp(nullptr, FromUtf8("a"), ScriptRegExp::kNone);
  EXPECT_FALSE(regexp.IsValid());
  // Match tests for a missing expression before it enters the isolate, which is null here.
  EXPECT_EQ(regexp.Match(FromUtf8("a")), -1);
}

}  // namespace
}  // namespace engine
