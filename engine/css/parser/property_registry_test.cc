/*
 * Checks replacement, lookup, parsing under a registered syntax, table growth and lifetime under
 * collection. Registrations are made from short syntax texts and, where needed, a token sequence
 * whose reference passes to the registry.
 */
#include "engine/css/parser/property_registry.h"

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

PropertySyntax Syntax(const char* text) { return PropertySyntax::Parse(StyleText(text)); }

// Gives the caller one reference. The tests hand it straight to Set, whose registration releases
// it, so they never call Release themselves.
TokenSequenceData* Tokens(const char* text) {
  StyleTokenizer tokenizer(StyleText(text));
  return TokenSequenceData::Create(tokenizer.Range());
}

TEST(PropertyRegistryTest, ASecondRegistrationReplacesTheFirst) {
  PropertyRegistry* registry = PropertyRegistry::Create();
  InternedString name("--size");
  RegisteredCustomProperty* first =
      registry->Set(name, Syntax("<length>"), false, nullptr, nullptr);
  RegisteredCustomProperty* second =
      registry->Set(name, Syntax("<integer>"), true, nullptr, Tokens("3"));
  EXPECT_EQ(registry->size(), 1u);
  EXPECT_EQ(registry->Find(name), second);
  // The second Set makes a new record instead of rewriting the first, which is why the first can
  // still report its own syntax and flag below.
  EXPECT_NE(first, second);
  // The old registration stays usable for whoever holds it.
  EXPECT_EQ(first->syntax().components().size(), 1u);
  EXPECT_FALSE(first->inherits());
  EXPECT_TRUE(second->inherits());
  EXPECT_EQ(EscapeForDumpText(second->initial_tokens()->Serialize()), "3");
  EXPECT_EQ(registry->Find(InternedString("--other")), nullptr);
  EXPECT_EQ(registry->Find(InternedString()), nullptr);
}

TEST(PropertyRegistryTest, ValuesParseUnderTheRegisteredSyntax) {
  PropertyRegistry* registry = PropertyRegistry::Create();
  registry->Set(InternedString("--gap"), Syntax("<length>+ | auto"), false, nullptr, nullptr);
  const RegisteredCustomProperty* gap = registry->Find(InternedString("--gap"));
  ASSERT_NE(gap, nullptr);
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  StyleTokenizer good(StyleText("1px 2em"));
  const StyleValue* value = gap->ParseValue(good.Range(), *context, 0);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(EscapeForDumpText(value->ToText()), "1px 2em");
  // The alternatives do not mix: a value is either a list of lengths or the single keyword, so a
  // length followed by auto matches neither.
  StyleTokenizer bad(StyleText("1px auto"));
  EXPECT_EQ(gap->ParseValue(bad.Range(), *context, 0), nullptr);
}

TEST(PropertyRegistryTest, TheTableGrowsAtHalfFull) {
  PropertyRegistry* registry = PropertyRegistry::Create();
  // Index i holds the table size after i + 1 insertions. The fourth entry fills half of 8 and
  // doubles it to 16; the eighth fills half of 16 and doubles it to 32.
  const uint32_t sizes_after[10] = {8, 8, 8, 16, 16, 16, 16, 32, 32, 32};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    registry->Set(InternedString(("--p" + std::to_string(i)).c_str()), Syntax("*"), false, nullptr,
                  nullptr);
    EXPECT_EQ(registry->table_size(), sizes_after[i]);
  }
  EXPECT_EQ(registry->size(), 10u);
}

TEST(PropertyRegistryTest, RegistrationsLiveWithTheRegistry) {
  GcRootHandle<PropertyRegistry> registry(PropertyRegistry::Create());
  registry->Set(InternedString("--kept"), Syntax("<color>"), true, nullptr, Tokens("red"));
  // Only the registry is rooted, so the registration survives this collection through the
  // registry's Trace alone.
  ASSERT_TRUE(CollectGarbageNow());
  const RegisteredCustomProperty* kept = registry->Find(InternedString("--kept"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(EscapeForDumpText(kept->initial_tokens()->Serialize()), "red");
  // Drops the only root. The pointer in kept must not be used after the next collection.
  registry = nullptr;
  // The registry and its registration are swept; the registration drops its tokens.
  EXPECT_TRUE(CollectGarbageNow());
}

}  // namespace
}  // namespace engine
