/*
 * Drives font faces through creation from source text, binary data and rules, then through
 * descriptor changes and load states, and checks what they store and whom they tell. The fixture
 * supplies a task loop, a document, roots for the faces it keeps and one shared log. Callbacks and
 * settlements write to that log, so comparing it before and after RunUntilIdle separates what
 * happens synchronously from what is posted. SetUp installs context hooks before it makes the
 * document, and TearDown undoes them together with the display switch.
 */
#include "engine/css/cssom/font_face.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "win/desktop/font_service.h"

namespace engine {
namespace {

// Logs each load notification and each settlement of the loaded promise, in order.
class Log {
 public:
  // One list for callbacks and settlements together, so comparing it checks their order relative
  // to each other and not only that each one happened.
  std::vector<std::string> entries;
};

// The name tells several callbacks on one face apart; the face passed in is ignored.
class LoggingCallback final : public FontLoadCallback {
 public:
  LoggingCallback(Log* log, const char* name) : log_(log), name_(name) {}
  void NotifyLoaded(FontFace*) override { log_->entries.push_back(name_ + " loaded"); }
  void NotifyError(FontFace*) override { log_->entries.push_back(name_ + " error"); }

 private:
  Log* log_;
  std::string name_;
};

// Stands in for a script promise: pending until the first Resolve or Reject, and not again
// afterwards.
class LoggingSettlement final : public FontFaceLoadedSettlement {
 public:
  explicit LoggingSettlement(Log* log) : log_(log) {}
  bool IsPending() const override { return pending_; }
  void Resolve(FontFace*) override {
    pending_ = false;
    log_->entries.push_back("resolved");
  }
  void Reject(DomException* error) override {
    pending_ = false;
    // Logs the error's name, so a test can tell a network error from a syntax error. The error
    // must not be null here; when a test passes null to SetError, the face supplies one of its
    // own.
    log_->entries.push_back("rejected " + RefStringToUtf8(error->name()));
  }

 private:
  Log* log_;
  bool pending_ = true;
};

class FontFaceTest : public testing::Test {
 protected:
  FontFaceTest() : loop_(base::TaskLoop::kTypeDefault) {}
  void SetUp() override {
    InstallExecutionContextLifecycleHooks();
    document_ = Document::Create(DocumentInit::Create("https://a.example/", nullptr));
  }
  // Both settings outlive the fixture, so a test that turned the display descriptor on would
  // otherwise change the tests that run after it.
  void TearDown() override {
    SetFontDisplayDescriptorEnabled(false);
    SetContextLifecycleHooks(nullptr);
  }
  // Runs posted tasks until none are left. A check made before this call sees synchronous effects
  // only.
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  FontFace* FromSource(const char* source, const FontFaceDescriptors& descriptors = {}) {
    FontFace* face = FontFace::CreateFromSourceText(document_.Get(), StyleText("Body"),
                                                    StyleText(source), descriptors);
    // Rooted even when creation ended in an error, so the raw pointer returned stays valid through
    // later allocations and until the fixture goes away.
    kept_.emplace_back(face);
    return face;
  }
  // Turns a value into text that can be compared: "none" for null, the keyword's number for an
  // identifier, "other" for the rest. A failed expectation then shows which of these it was, and
  // null needs no separate check.
  static std::string Keyword(const StyleValue* value) {
    if (value == nullptr) return "none";
    return value->IsA(StyleValueClass::kIdentifier)
               ? std::to_string(static_cast<const IdentifierStyleValue*>(value)->keyword())
               : "other";
  }
  // The declarations of a font-face rule with `declarations`.
  static const PropertySet* FontFaceDeclarations(const std::string& declarations) {
    const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
    StyleRule* rule = ParseSingleRule(StyleText("@font-face { " + declarations + " }"), *context,
                                      nullptr, kAllowRegularRules);
    EXPECT_NE(rule, nullptr);
    return static_cast<StyleRuleDeclarations*>(rule)->properties();
  }
  // A file that cannot be opened gives an empty vector rather than an error, so the caller has to
  // check for that.
  static std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // Declared first, so it is constructed before the document and the faces and destroyed after
  // them.
  base::TaskLoop loop_;
  GcRootHandle<Document> document_;
  std::vector<GcRootHandle<FontFace>> kept_;
  Log log_;
};

TEST_F(FontFaceTest, ValidDescriptorsAreKeptBesideTheFirstRefusedOne) {
  FontFaceDescriptors descriptors;
  descriptors.style = StyleText("sideways");  // refused first
  descriptors.weight = StyleText("bold");
  descriptors.stretch = StyleText("not-a-stretch");  // refused second
  descriptors.unicode_range = StyleText("U+0-7F, U+100-17F");
  FontFace* face = FromSource("local(Body Text)", descriptors);

  EXPECT_EQ(face->status(), kError);
  EXPECT_EQ(face->style(), nullptr);
  EXPECT_EQ(Keyword(face->weight()), std::to_string(kKeywordBold));
  ASSERT_NE(face->error(), nullptr);
  EXPECT_EQ(face->error()->legacy_code(), 12);  // a syntax error
  // The message quotes the refused text. Finding "sideways" rather than "not-a-stretch" shows that
  // the first refusal is the one kept.
  EXPECT_NE(RefStringToUtf8(face->error()->message()).find("sideways"), std::string::npos);
  // With an error stored the core is made (its ranges too) but gets no sources.
  ASSERT_NE(face->core(), nullptr);
  // The two comma-separated ranges do not touch, U+0-7F and U+100-17F, and are stored as two
  // entries.
  EXPECT_EQ(face->core()->ranges().size(), 2u);
  EXPECT_TRUE(face->core()->sources().empty());

  // The loaded promise asked for afterwards rejects at once with that error.
  face->AddLoadedSettlement(MakeGarbageCollected<LoggingSettlement>(&log_));
  EXPECT_EQ(log_.entries, std::vector<std::string>({"rejected SyntaxError"}));
}

TEST_F(FontFaceTest, SourcesAndTheirFailures) {
  FontFace* face = FromSource("local(Body Text), local(\"Other\")");
  EXPECT_EQ(face->status(), kUnloaded);
  EXPECT_EQ(face->error(), nullptr);
  ASSERT_EQ(face->core()->sources().size(), 2u);
  // Checks the order of the sources and that the quotes are not part of the name; the first source
  // shows that an unquoted name of several words is accepted too.
  EXPECT_EQ(RefStringToUtf8(face->core()->sources()[1].name), "Other");

  // An empty string, an unclosed function and a well-formed value of the wrong kind all end in the
  // same syntax error with no sources.
  for (const char* bad : {"", "nonsense(", "12px"}) {
    SCOPED_TRACE(bad);
    FontFace* refused = FromSource(bad);
    EXPECT_EQ(refused->status(), kError);
    ASSERT_NE(refused->error(), nullptr);
    EXPECT_EQ(refused->error()->legacy_code(), 12);
    EXPECT_TRUE(refused->core()->sources().empty());
  }
}

TEST_F(FontFaceTest, TheDisplayDescriptorIsReadOnlyWhileEnabled) {
  FontFaceDescriptors descriptors;
  descriptors.display = StyleText("swap");
  // While the switch is off the descriptor is passed over: the value stays null although "swap" is
  // valid.
  EXPECT_EQ(FromSource("local(A)", descriptors)->display(), nullptr);
  SetFontDisplayDescriptorEnabled(true);
  FontFace* face = FromSource("local(A)", descriptors);
  EXPECT_EQ(FontDisplayCode(face->display()), 2);
  descriptors.display = StyleText("sometimes");
  // With the switch on, a bad value is an error like any other descriptor's. TearDown turns the
  // switch off again.
  EXPECT_EQ(FromSource("local(A)", descriptors)->status(), kError);
}

TEST_F(FontFaceTest, StoredValuesAreChecked) {
  FontFace* face = FromSource("local(A)");
  StyleValuePool& pool = StyleValuePool::Instance();
  // Serves as a value of the wrong type for unicode-range, and further down as a keyword that is
  // no generic family.
  const StyleValue* single = pool.GetIdentifierStyleValue(kKeywordAuto);
  EXPECT_FALSE(face->SetDescriptorValue(single, kPropertyUnicodeRange));
  // Null is accepted for a descriptor the face has. Color is not one, so even null is refused for
  // it.
  EXPECT_TRUE(face->SetDescriptorValue(nullptr, kPropertyUnicodeRange));
  EXPECT_FALSE(face->SetDescriptorValue(nullptr, kPropertyColor));
  // A family keyword must be one of the generic families.
  EXPECT_FALSE(face->SetFamilyFromValue(single));
  // The refused keyword left the earlier family in place; an accepted one is stored under its CSS
  // name.
  EXPECT_EQ(RefStringToUtf8(face->family()), "Body");
  EXPECT_TRUE(face->SetFamilyFromValue(pool.GetIdentifierStyleValue(kKeywordMonospace)));
  EXPECT_EQ(RefStringToUtf8(face->family()), "monospace");
}

TEST_F(FontFaceTest, TraitsTable) {
  struct Case {
    const char* style;
    const char* weight;
    const char* stretch;
    uint32_t traits;
  };
  // The traits pack style from bit 0 (normal 0, oblique 1, italic 2), weight from bit 2 (100 is 0,
  // 900 is 8) and stretch from bit 6 (1 to 9, normal 5). So normal, 400, normal gives 0 + 12 + 320
  // = 332, and bold with semi-condensed gives 24 + 256 = 280. A null leaves the descriptor out,
  // which counts as normal.
  const Case kCases[] = {
      {nullptr, nullptr, nullptr, 3u << 2 | 5u << 6},
      {"italic", "100", "ultra-condensed", 2u | 0u << 2 | 1u << 6},
      {"oblique", "900", "ultra-expanded", 1u | 8u << 2 | 9u << 6},
      {"normal", "400", "normal", 0u | 3u << 2 | 5u << 6},
      {nullptr, "bold", "semi-condensed", 6u << 2 | 4u << 6},
      {nullptr, "700", "semi-expanded", 6u << 2 | 6u << 6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.style ? c.style : "-") + " " + (c.weight ? c.weight : "-") + " " +
                 (c.stretch ? c.stretch : "-"));
    FontFaceDescriptors descriptors;
    if (c.style) descriptors.style = StyleText(c.style);
    if (c.weight) descriptors.weight = StyleText(c.weight);
    if (c.stretch) descriptors.stretch = StyleText(c.stretch);
    EXPECT_EQ(FromSource("local(A)", descriptors)->Traits(), c.traits);
  }
  // A weight (or style, or stretch) that is not a keyword makes the traits invalid.
  FontFace* face = FromSource("local(A)");
  // The setter accepts a value of this type for the weight, so the refusal shows only when the
  // traits are computed.
  ASSERT_TRUE(
      face->SetDescriptorValue(MakeStyleValue<UnicodeRangeValue>(0u, 1u), kPropertyFontWeight));
  // Zero cannot be confused with a valid result: the stretch part starts at 1, so valid traits are
  // at least 64.
  EXPECT_EQ(face->Traits(), 0u);
}

TEST_F(FontFaceTest, RejectionIsSynchronousWhileResolutionAndCallbacksArePosted) {
  FontFace* failing = FromSource("local(A)");
  failing->AddLoadedSettlement(MakeGarbageCollected<LoggingSettlement>(&log_));
  failing->AddLoadCallback(MakeGarbageCollected<LoggingCallback>(&log_, "first"));
  failing->AddLoadCallback(MakeGarbageCollected<LoggingCallback>(&log_, "second"));
  // A null error makes the face supply a network error, legacy code 19. The second call, with code
  // 10, must not replace it.
  failing->SetError(nullptr);
  failing->SetError(CreateErrorFromCode(10, StyleText("later"), RefString()));
  EXPECT_EQ(failing->error()->legacy_code(), 19);  // the first (network) error stays
  // Read before the loop has run: the rejection is already logged, the two callbacks are not. They
  // follow in the order they were added.
  EXPECT_EQ(log_.entries, std::vector<std::string>({"rejected NetworkError"}));
  RunUntilIdle();
  EXPECT_EQ(log_.entries,
            std::vector<std::string>({"rejected NetworkError", "first error", "second error"}));
  EXPECT_EQ(failing->pending_callback_count(), 0u);

  log_.entries.clear();
  FontFace* loading = FromSource("local(B)");
  loading->AddLoadedSettlement(MakeGarbageCollected<LoggingSettlement>(&log_));
  loading->AddLoadCallback(MakeGarbageCollected<LoggingCallback>(&log_, "waiting"));
  loading->SetLoadStatus(kLoading);
  EXPECT_TRUE(loading->HasPendingActivity());
  loading->SetLoadStatus(kLoaded);
  // Unlike the rejection above, resolving waits for a posted task, so the log is still empty.
  // Pending activity ends with the status change itself, before that task has run.
  EXPECT_TRUE(log_.entries.empty());
  EXPECT_FALSE(loading->HasPendingActivity());
  RunUntilIdle();
  // The promise settles before the callback is told.
  EXPECT_EQ(log_.entries, std::vector<std::string>({"resolved", "waiting loaded"}));
}

TEST_F(FontFaceTest, BinaryDataLoadsSynchronously) {
  std::vector<uint8_t> font = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  // Stops here when the font is not installed, so that a missing file is not mistaken for a
  // decoding failure.
  ASSERT_FALSE(font.empty());
  FontFace* face = FontFace::CreateFromBinaryData(document_.Get(), StyleText("Data"), font.data(),
                                                  font.size(), {});
  kept_.emplace_back(face);
  EXPECT_EQ(face->status(), kLoaded);
  ASSERT_EQ(face->core()->sources().size(), 1u);
  ASSERT_NE(face->core()->sources()[0].decoded, nullptr);
  // The decoded font keeps the family name from its own data; "Data" is only the name the face was
  // given.
  EXPECT_EQ(face->core()->sources()[0].decoded->family(), "DejaVu Sans");
  // Asked for after the load, the loaded promise resolves at once.
  face->AddLoadedSettlement(MakeGarbageCollected<LoggingSettlement>(&log_));
  // No loop run is needed: a settlement added after the load resolves inside the call, while one
  // added before it waits for a task.
  EXPECT_EQ(log_.entries, std::vector<std::string>({"resolved"}));

  const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  FontFace* refused = FontFace::CreateFromBinaryData(document_.Get(), StyleText("Data"), garbage,
                                                     sizeof(garbage), {});
  kept_.emplace_back(refused);
  EXPECT_EQ(refused->status(), kError);
  EXPECT_EQ(refused->error()->legacy_code(), 12);
  EXPECT_FALSE(refused->decode_message().IsEmpty());
  EXPECT_EQ(refused->core()->sources().size(), 1u);  // kept, with nothing decoded
  RunUntilIdle();
}

TEST_F(FontFaceTest, FacesFromRules) {
  struct Case {
    const char* declarations;
    bool made;
  };
  // A rule makes a face only when it has both a family and a source; leaving out either one gives
  // null, not a face in the error state.
  const Case kCases[] = {
      {"src: local(A)", false},
      {"font-family: Body", false},
      {"font-family: Body; src: local(A)", true},
      {"font-family: Body; src: local(A); font-display: optional", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.declarations);
    const PropertySet* set = FontFaceDeclarations(c.declarations);
    FontFace* face = FontFace::CreateFromRule(document_.Get(), *set);
    EXPECT_EQ(face != nullptr, c.made);
    if (face != nullptr) kept_.emplace_back(face);
  }
  // Only faces that were made are kept, so the last entry belongs to the last case, the one with
  // "optional".
  EXPECT_EQ(RefStringToUtf8(kept_.back()->family()), "Body");
  // The script switch is off in this test, and yet the descriptor from the rule is stored.
  EXPECT_EQ(FontDisplayCode(kept_.back()->display()), 4);  // whatever the script switch says
}

}  // namespace
}  // namespace engine
