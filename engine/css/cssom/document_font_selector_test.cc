#include "engine/css/cssom/document_font_selector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "base/tasks/task_loop.h"
#include "engine/css/cssom/font_face.h"
#include "engine/css/cssom/font_traits_matcher.h"
#include "engine/css/cssom/segmented_font_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "gfx2d/typeface.h"
#include "runtime_base/fonts/test/test_font_configuration.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

using runtime_base::FontDescription;
using runtime_base::kTestFontFamily;

RefString Text(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

std::vector<uint8_t> ReadFont(const char* name) {
  std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int32_t LocalLookups(int32_t found) {
  base::HistogramRoot* histogram =
      base::HistogramRegistry::FindHistogram(FontFaceSource::kLocalFontHistogram);
  return histogram == nullptr ? 0 : histogram->CopySamples()->GetCount(found);
}

class CountingClient final : public FontSelectorClient {
 public:
  void FontsNeedUpdate(DocumentFontSelector*) override { ++calls; }
  int calls = 0;
};

class DocumentFontSelectorTest : public testing::Test {
 protected:
  DocumentFontSelectorTest() : loop_(base::TaskLoop::kTypeDefault) {}
  void SetUp() override {
    ASSERT_TRUE(fonts_.Install());
    InstallExecutionContextLifecycleHooks();
    document_ = Document::Create(DocumentInit::Create("https://a.example/", nullptr));
    selector_ = GcRootHandle<DocumentFontSelector>(
        MakeGarbageCollected<DocumentFontSelector>(document_.Get()));
  }
  void TearDown() override {
    SetContextLifecycleHooks(nullptr);
    fonts_.Restore();
  }
  // A face of `family` over the DejaVu file `file`, loaded at once.
  FontFace* DataFace(const std::string& family, const char* file,
                     const FontFaceDescriptors& descriptors = {}) {
    std::vector<uint8_t> bytes = ReadFont(file);
    EXPECT_FALSE(bytes.empty()) << "fonts-dejavu-core is installed by tools/bootstrap";
    FontFace* face = FontFace::CreateFromBinaryData(document_.Get(), Text(family), bytes.data(),
                                                    bytes.size(), descriptors);
    kept_.emplace_back(face);
    return face;
  }
  std::string FamilyOf(const std::shared_ptr<const runtime_base::Font>& font) {
    return font ? font->family() : "none";
  }

  runtime_base::TestFontFamilies fonts_;
  base::TaskLoop loop_;
  GcRootHandle<Document> document_;
  GcRootHandle<DocumentFontSelector> selector_;
  std::vector<GcRootHandle<FontFace>> kept_;
};

TEST_F(DocumentFontSelectorTest, DocumentFacesWinAndGenericNamesMapThroughTheSettings) {
  FontFaceRegistry& registry = selector_->registry();
  registry.AddFontFace(DataFace(kTestFontFamily, "DejaVuSans.ttf"), false);
  FontFaceDescriptors bold;
  bold.weight = Text("bold");
  registry.AddFontFace(DataFace(kTestFontFamily, "DejaVuSans-Bold.ttf", bold), true);
  const FontDescription normal{{}, 10};
  FontDescription heavy{{}, 10, 700};
  // The installed family of the same name never answers while the document has a face.
  EXPECT_EQ(FamilyOf(selector_->GetFontData(normal, kTestFontFamily)), "DejaVu Sans");
  EXPECT_EQ(FamilyOf(selector_->GetFontData(normal, "kiln test SQUARES")), "DejaVu Sans");
  EXPECT_EQ(selector_->GetFontData(heavy, kTestFontFamily)->face().weight(), 700);
  // The style sheet face goes before the script face added earlier.
  EXPECT_TRUE(registry.IsCssConnected(registry.Get(kTestFontFamily)->faces()[0]));
  // Generic names through the settings copied at construction; other names find nothing.
  EXPECT_EQ(FamilyOf(selector_->GetFontData(normal, "serif")), kTestFontFamily);
  EXPECT_EQ(FamilyOf(selector_->GetFontData(normal, "No Such Family")), "none");
  EXPECT_EQ(
      selector_->FamilyNameFromSettings(runtime_base::kGenericFamilyStandardKind, "monospace"),
      kTestFontFamily);
  EXPECT_TRUE(selector_->IsPlatformFamilyMatchAvailable(normal, "fantasy"));
  EXPECT_FALSE(selector_->IsPlatformFamilyMatchAvailable(normal, "No Such Family"));

  // A generic family with no family set gives no name, so no font.
  const std::string before =
      runtime_base::SetGenericFontFamily(runtime_base::kGenericFamilyMonospaceKind, "");
  auto* other = MakeGarbageCollected<DocumentFontSelector>(document_.Get());
  runtime_base::SetGenericFontFamily(runtime_base::kGenericFamilyMonospaceKind, before);
  EXPECT_EQ(other->FamilyNameFromSettings(0, "monospace"), "");
  EXPECT_EQ(FamilyOf(other->GetFontData(normal, "monospace")), "none");
}

TEST_F(DocumentFontSelectorTest, LayoutStartsAFaceLoadingAndTakesItOnceLoaded) {
  FontFace* local = FontFace::CreateFromSourceText(document_.Get(), Text("Body"),
                                                   Text("local(\"DejaVu Sans\")"), {});
  FontFace* missing = FontFace::CreateFromSourceText(document_.Get(), Text("Gone"),
                                                     Text("local(No Such Family)"), {});
  kept_.emplace_back(local);
  kept_.emplace_back(missing);
  const int32_t found_before = LocalLookups(1);
  const int32_t missing_before = LocalLookups(0);
  selector_->registry().AddFontFace(local, false);
  selector_->registry().AddFontFace(missing, false);
  EXPECT_TRUE(selector_->HasFaces());
  EXPECT_EQ(local->status(), kUnloaded);
  // Local sources load at once; one that names no installed family fails the face.
  EXPECT_EQ(FamilyOf(selector_->FontForFamily({{}, 12}, "Body")), "DejaVu Sans");
  EXPECT_EQ(local->status(), kLoaded);
  EXPECT_EQ(FamilyOf(selector_->FontForFamily({{}, 12}, "Gone")), "none");
  EXPECT_EQ(missing->status(), kError);
  // Each local lookup is recorded once, however often layout asks again.
  selector_->FontForFamily({{}, 12}, "Body");
  selector_->FontForFamily({{}, 12}, "Gone");
  EXPECT_EQ(LocalLookups(1) - found_before, 1);
  EXPECT_EQ(LocalLookups(0) - missing_before, 1);
  // Families the document has no face for are layout's own business.
  EXPECT_EQ(FamilyOf(selector_->FontForFamily({{}, 12}, "serif")), "none");
}

TEST_F(DocumentFontSelectorTest, DrawingCountsTheFamilysCharactersAndLoadsOnlyCoveringFaces) {
  FontFaceDescriptors digits;
  digits.unicode_range = Text("U+30-39");
  FontFace* face = FontFace::CreateFromSourceText(document_.Get(), Text("Body"),
                                                  Text("local(\"DejaVu Sans\")"), digits);
  kept_.emplace_back(face);
  selector_->registry().AddFontFace(face, false);
  CompositeFontFace* family = selector_->registry().Get("Body");
  // Text outside the face's ranges is counted but loads nothing.
  selector_->WillUseFontData({{}, 12}, "Body", u"abc");
  EXPECT_EQ(family->approximate_character_count(), 3u);
  EXPECT_EQ(face->status(), kUnloaded);
  selector_->WillUseFontData({{}, 12}, "Body", u"");
  selector_->WillUseFontData({{}, 12}, "Body", u"a1");
  EXPECT_EQ(family->approximate_character_count(), 5u);
  EXPECT_EQ(face->status(), kLoaded);
  // A family without faces keeps no count.
  selector_->WillUseFontData({{}, 12}, "Other", u"abc");
  EXPECT_EQ(selector_->registry().Get("Other"), nullptr);
}

TEST_F(DocumentFontSelectorTest, DrawingLoadsOnlyTheLastFaceEachCharacterTakesItsFontFrom) {
  auto face = [&](const char* source, const char* range) {
    FontFaceDescriptors descriptors;
    if (range != nullptr) descriptors.unicode_range = Text(range);
    FontFace* made =
        FontFace::CreateFromSourceText(document_.Get(), Text("Body"), Text(source), descriptors);
    kept_.emplace_back(made);
    selector_->registry().AddFontFace(made, false);
    return made;
  };
  // The last face covers every character: the first one is never needed.
  FontFace* first = face("local(\"DejaVu Sans\")", nullptr);
  FontFace* last = face("local(\"DejaVu Sans\")", nullptr);
  selector_->WillUseFontData({{}, 12}, "Body", u"ab");
  EXPECT_EQ(last->status(), kLoaded);
  EXPECT_EQ(first->status(), kUnloaded);
  // A face that covers only some characters loads for those; the others keep the last face.
  FontFace* digits = face("local(\"DejaVu Sans\")", "U+30-39");
  selector_->WillUseFontData({{}, 12}, "Body", u"a");
  EXPECT_EQ(digits->status(), kUnloaded);
  selector_->WillUseFontData({{}, 12}, "Body", u"a1");
  EXPECT_EQ(digits->status(), kLoaded);
  EXPECT_EQ(first->status(), kUnloaded);
  // A face that fails hands its characters on to the face before it.
  FontFace* broken = face("local(No Such Family)", "U+41-5A");
  FontFace* upper = face("local(\"DejaVu Sans\")", "U+41-5A");
  FontFace* broken_again = face("local(No Such Family)", "U+41-5A");
  selector_->WillUseFontData({{}, 12}, "Body", u"A");
  EXPECT_EQ(broken_again->status(), kError);
  EXPECT_EQ(upper->status(), kLoaded);
  EXPECT_EQ(broken->status(), kUnloaded);
  EXPECT_EQ(first->status(), kUnloaded);
}

TEST_F(DocumentFontSelectorTest, FontsOfAFaceLackingTheStyleMarkTheSynthesisedBoldAndItalic) {
  selector_->registry().AddFontFace(DataFace("Body", "DejaVuSans.ttf"), false);
  struct Case {
    int weight;
    bool italic;
    bool bold_made, italic_made;
  } cases[] = {
      {400, false, false, false},
      {700, false, true, false},
      {500, true, false, true},  // 500 is not yet bold
      {600, true, true, true},
  };
  std::set<const runtime_base::Font*> fonts;
  for (const Case& c : cases) {
    std::shared_ptr<const runtime_base::Font> font =
        selector_->GetFontData({{}, 12, c.weight, c.italic}, "Body");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->description().synthetic_bold, c.bold_made) << c.weight;
    EXPECT_EQ(font->description().synthetic_italic, c.italic_made) << c.weight;
    fonts.insert(font.get());
  }
  // The made-up bold and italic reach the drawing of the glyphs, and a face given as data in
  // memory (it has no file) is drawn too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    std::shared_ptr<const runtime_base::Font> font =
        selector_->GetFontData({{}, 12, c.weight, c.italic}, "Body");
    base::RefPtr<gfx2d::Typeface> typeface = gfx2d::Typeface::MakeFromFace(font->shared_face());
    ASSERT_NE(typeface, nullptr);
    gfx2d::Font drawn = runtime_base::GlyphRunFont(*font, typeface);
    EXPECT_EQ(drawn.typeface, typeface);
    EXPECT_EQ(drawn.size, 12);
    EXPECT_EQ(drawn.embolden, c.bold_made);
    EXPECT_EQ(drawn.skew_x, c.italic_made ? runtime_base::kSyntheticItalicSkew : 0);
  }
  // One font per synthesised style; the plain one is shared by every request needing none.
  EXPECT_EQ(fonts.size(), 4u);
  EXPECT_EQ(selector_->GetFontData({{}, 12, 300}, "Body").get(),
            selector_->GetFontData({{}, 12, 400}, "Body").get());
}

TEST_F(DocumentFontSelectorTest, ClientsHearOfChangesUntilTheyGo) {
  const uint32_t before = selector_->registry().version();
  // With no client the version still advances.
  selector_->FontFacesInvalidated();
  EXPECT_NE(selector_->registry().version(), before);
  EXPECT_EQ(selector_->registry().version(), FontInvalidationCounter());

  CountingClient first, second;
  auto first_link = std::make_shared<FontSelectorClientLink>(FontSelectorClientLink{&first});
  auto second_link = std::make_shared<FontSelectorClientLink>(FontSelectorClientLink{&second});
  selector_->RegisterClient(first_link);
  selector_->RegisterClient(first_link);
  selector_->RegisterClient(second_link);
  selector_->FontFacesInvalidated();
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  // A client that went away without unregistering is not called, and its link is dropped.
  second_link->client = nullptr;
  selector_->UnregisterClient(nullptr);
  selector_->FontFacesInvalidated();
  EXPECT_EQ(first.calls, 2);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(selector_->client_count(), 1u);
  selector_->UnregisterClient(first_link.get());
  selector_->FontFacesInvalidated();
  EXPECT_EQ(first.calls, 2);
}

TEST_F(DocumentFontSelectorTest, TheFamilyChoosesItsBestTraitsAndKeepsSheetFacesFirst) {
  auto face = [&](const char* weight, const char* style, const char* range) {
    FontFaceDescriptors descriptors;
    descriptors.weight = Text(weight);
    descriptors.style = Text(style);
    if (range != nullptr) descriptors.unicode_range = Text(range);
    FontFace* made = FontFace::CreateFromSourceText(document_.Get(), Text("Body"),
                                                    Text("local(\"DejaVu Sans\")"), descriptors);
    kept_.emplace_back(made);
    return made;
  };
  FontFaceRegistry& registry = selector_->registry();
  FontFace* script_light = face("300", "normal", nullptr);
  FontFace* sheet_bold = face("600", "normal", nullptr);
  FontFace* sheet_italic = face("400", "italic", "U+0041-005A");
  registry.AddFontFace(script_light, false);
  registry.AddFontFace(sheet_bold, true);
  registry.AddFontFace(sheet_italic, true);
  CompositeFontFace* family = registry.Get("body");
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(family->faces(), (std::vector<FontFace*>{sheet_bold, sheet_italic, script_light}));

  std::vector<FontFace*> matched;
  family->Match({{}, 12, 700}, u"x", &matched);
  EXPECT_EQ(matched, std::vector<FontFace*>{sheet_bold});
  matched.clear();
  family->Match({{}, 12, 400}, u"x", &matched);
  EXPECT_EQ(matched, std::vector<FontFace*>{script_light});
  matched.clear();
  family->Match({{}, 12, 400, true}, u"A", &matched);
  EXPECT_EQ(matched, std::vector<FontFace*>{sheet_italic});
  // A light face standing for bold, and a normal one for italic, are synthesised.
  EXPECT_EQ(family->SyntheticFlagsFor({{}, 12, 400, true}), 0u);
  registry.RemoveFontFace(sheet_bold);
  EXPECT_EQ(family->SyntheticFlagsFor({{}, 12, 700}), kSyntheticBoldFlag);

  // Only faces whose ranges meet the text are checked, and only loaded faces pass.
  EXPECT_TRUE(family->CheckFont({{}, 12, 400, true}, u"xyz"));
  EXPECT_FALSE(family->CheckFont({{}, 12, 400, true}, u"xAz"));
  sheet_italic->Load();
  EXPECT_EQ(sheet_italic->status(), kLoaded);
  EXPECT_TRUE(family->CheckFont({{}, 12, 400, true}, u"xAz"));

  // A face added by a script after the sheet faces still follows them; removing the last face
  // of the family removes the family.
  FontFace* sheet_again = face("600", "normal", nullptr);
  registry.AddFontFace(sheet_again, true);
  EXPECT_EQ(family->faces(), (std::vector<FontFace*>{sheet_italic, sheet_again, script_light}));
  for (FontFace* gone : {sheet_italic, sheet_again, script_light}) registry.RemoveFontFace(gone);
  EXPECT_EQ(registry.Get("body"), nullptr);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(DocumentFontSelectorTest, TheFamilysFontDataHoldEachFaceWithItsRangesLastFaceFirst) {
  FontFaceDescriptors digits;
  digits.unicode_range = Text("U+30-39");
  FontFaceDescriptors letters;
  letters.unicode_range = Text("U+41-5A, U+61-7A");
  FontFaceRegistry& registry = selector_->registry();
  FontFace* digit_face = DataFace("Body", "DejaVuSansMono.ttf", digits);
  registry.AddFontFace(digit_face, false);
  registry.AddFontFace(DataFace("Body", "DejaVuSans.ttf", letters), false);
  CompositeFontFace* family = registry.Get("Body");

  std::shared_ptr<const SegmentedFontData> data = family->GetFontData({{}, 12});
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->ranges().size(), 2u);
  EXPECT_EQ(data->ranges()[0].ranges().size(), 2u);
  EXPECT_EQ(FamilyOf(data->ranges()[0].font()), "DejaVu Sans");
  struct Case {
    char16_t character;
    const char* family;
  } cases[] = {{u'7', "DejaVu Sans Mono"}, {u'q', "DejaVu Sans"}, {u'!', nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.character));
    const runtime_base::Font* font = data->FontForCharacter(c.character);
    if (c.family == nullptr) {
      EXPECT_EQ(font, nullptr);
    } else {
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->family(), c.family);
    }
  }
  // The first face with a font is what layout takes for the family.
  EXPECT_EQ(FamilyOf(family->FontFor({{}, 12})), "DejaVu Sans Mono");

  // Kept per description, and made again once the faces change.
  EXPECT_EQ(family->GetFontData({{}, 12}), data);
  EXPECT_NE(family->GetFontData({{}, 14}), data);
  EXPECT_EQ(family->font_data_count(), 2u);
  registry.RemoveFontFace(digit_face);
  EXPECT_EQ(family->font_data_count(), 0u);
  EXPECT_EQ(family->GetFontData({{}, 12})->ranges().size(), 1u);
  // A family whose faces give no font yet keeps nothing, so a face that loads later is found.
  FontFace* pending = FontFace::CreateFromSourceText(document_.Get(), Text("Later"),
                                                     Text("local(\"DejaVu Sans\")"), {});
  kept_.emplace_back(pending);
  registry.AddFontFace(pending, false);
  EXPECT_EQ(registry.Get("Later")->GetFontData({{}, 12}), nullptr);
  pending->Load();
  ASSERT_NE(registry.Get("Later")->GetFontData({{}, 12}), nullptr);
}

TEST(FontCacheKeyTest, DescriptionsKeyByEveryFieldAndHashTheirRecord) {
  const FontDescription base{{"A", "B"}, 16, 400};
  FontDescription other_family = base;
  other_family.families = {"AB"};
  FontDescription bigger = base;
  bigger.size = 17;
  FontDescription bold = base;
  bold.weight = 700;
  FontDescription made_italic = base;
  made_italic.synthetic_italic = true;
  for (const FontDescription& changed : {other_family, bigger, bold, made_italic}) {
    EXPECT_FALSE(FontCacheKey::ForDescription(changed) == FontCacheKey::ForDescription(base));
  }
  EXPECT_TRUE(FontCacheKey::ForDescription(FontDescription(base)) ==
              FontCacheKey::ForDescription(base));

  // The record's bytes, then word B and word A little-endian, hashed to all 32 bits: even and
  // odd record lengths.
  EXPECT_EQ(FontCacheKey::ForDescription({{"A"}, 16, 400}).Hash(), 0x80db9aa8u);
  FontDescription italic{{"AB"}, 16, 400, true};
  EXPECT_EQ(FontCacheKey::ForDescription(italic).Hash(), 0x893be5ebu);
  // Other kinds hash their name with the 24-bit text hash.
  FontCacheKey named;
  named.name = "abc";
  EXPECT_EQ(named.Hash(),
            runtime_base::ComputeStringHash8(reinterpret_cast<const uint8_t*>("abc"), 3));
}

}  // namespace
}  // namespace engine
