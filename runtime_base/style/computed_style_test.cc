/*
 * Checks the sharing and lifetime rules of styles and their counted groups: a copied style shares
 * its groups until a Mutable call on one side splits off a private copy. Sharing is judged by
 * comparing group addresses and counts. Ownership is judged by counters such as
 * LiveStyleCalculationCount, read before the work and expected to return to that value once the
 * styles are released. One test records freed slots through the partition hooks to see the order
 * of destruction, and others cover packed bit fields, edge widths, image roots, long layer chains
 * and colours.
 */
#include "runtime_base/style/computed_style.h"

#include <pthread.h>

#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/style/style_length.h"

namespace runtime_base {
namespace {

// Holds a style reference for the length of a test.
struct StyleHolder {
  ComputedStyle* style;
  // Takes over the one reference that Create or CreateCopy returns, so a held style must not also
  // be released by the test.
  explicit StyleHolder(ComputedStyle* s) : style(s) {}
  ~StyleHolder() { ComputedStyle::Release(style); }
  ComputedStyle* operator->() const { return style; }
};

TEST(ComputedStyleTest, UsageExample) {
  // The later checks are relative to this baseline, so calculations already alive do not disturb
  // them.
  uint32_t calculations = LiveStyleCalculationCount();
  ComputedStyle* style = ComputedStyle::Create();
  EXPECT_EQ(style->count(), 1);
  ComputedStyle* child = ComputedStyle::CreateCopy(*style);
  EXPECT_EQ(child->box_ref().get(), style->box_ref().get());
  child->MutableBox()->margins[kLeftSide] = Length::Calculated(4, 50, false);
  EXPECT_NE(child->box_ref().get(), style->box_ref().get());
  EXPECT_FLOAT_EQ(child->FontSize(), kDefaultFontSize);
  // The temporary length is gone by now; the one extra calculation is held by the child's margin
  // alone.
  EXPECT_EQ(LiveStyleCalculationCount(), calculations + 1);
  ComputedStyle::Release(child);
  ComputedStyle::Release(style);
  EXPECT_EQ(LiveStyleCalculationCount(), calculations);
}

// A group held once is written in place; a shared one is copied once, the other style keeps the
// group it had, and right after the copy both hold equal contents.
TEST(ComputedStyleTest, GroupOfCountOneIsWrittenInPlaceSharedOneCopiedOnce) {
  StyleHolder first(ComputedStyle::Create());
  // A plain pointer takes no reference, so the counts checked below come from the styles alone.
  const BoxData* original = first->box_ref().get();
  EXPECT_EQ(first->MutableBox(), original);  // count 1: in place

  StyleHolder second(ComputedStyle::CreateCopy(*first.style));
  EXPECT_EQ(original->count(), 2);
  BoxData* copy = second->MutableBox();
  EXPECT_NE(copy, original);
  EXPECT_EQ(first->box_ref().get(), original);  // the first style keeps its group
  EXPECT_EQ(original->count(), 1);
  EXPECT_EQ(copy->count(), 1);
  EXPECT_TRUE(*copy == *original);
  EXPECT_TRUE(first->box_ref() == second->box_ref());  // equal contents, two groups
  EXPECT_EQ(second->MutableBox(), copy);               // copied once, not again

  // Writing straight through the pointer is allowed because the second style is the only holder of
  // this group.
  copy->paddings[kTopSide] = Length::Fixed(3);
  EXPECT_FALSE(first->box_ref() == second->box_ref());
  EXPECT_TRUE(first->box().paddings[kTopSide] == Length::Fixed(0));
  // The second style gave up its reference when it copied, which brought this group back to a
  // count of 1.
  EXPECT_EQ(first->MutableBox(), original);  // alone again: in place
}

// Every writable group follows the same rule, and its copy shares the sub-records it holds.
TEST(ComputedStyleTest, EveryGroupCopiesOnWrite) {
  StyleHolder first(ComputedStyle::Create());
  StyleHolder second(ComputedStyle::CreateCopy(*first.style));
  // Reading yields a group's address and writing asks for a writable group; untyped pointers let
  // groups of different types share one table.
  struct Case {
    const char* name;
    const void* (*read)(const ComputedStyle*);
    void* (*write)(ComputedStyle*);
  };
  const Case cases[] = {
      {"size", [](const ComputedStyle* s) -> const void* { return &s->size(); },
       [](ComputedStyle* s) -> void* { return s->MutableSize(); }},
      {"rect", [](const ComputedStyle* s) -> const void* { return &s->rect(); },
       [](ComputedStyle* s) -> void* { return s->MutableRect(); }},
      {"layers", [](const ComputedStyle* s) -> const void* { return &s->layers(); },
       [](ComputedStyle* s) -> void* { return s->MutableLayers(); }},
      {"extra", [](const ComputedStyle* s) -> const void* { return &s->extra(); },
       [](ComputedStyle* s) -> void* { return s->MutableExtra(); }},
      {"inherited extra",
       [](const ComputedStyle* s) -> const void* { return &s->inherited_extra(); },
       [](ComputedStyle* s) -> void* { return s->MutableInheritedExtra(); }},
      {"font", [](const ComputedStyle* s) -> const void* { return &s->font(); },
       [](ComputedStyle* s) -> void* { return s->MutableFont(); }},
      {"paint", [](const ComputedStyle* s) -> const void* { return &s->paint(); },
       [](ComputedStyle* s) -> void* { return s->MutablePaint(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const void* shared = c.read(first.style);
    EXPECT_EQ(c.read(second.style), shared);
    // The second style must write first: it gets the copy and leaves the first as sole holder,
    // which is why the first's own write further down stays in place.
    void* copy = c.write(second.style);
    EXPECT_NE(copy, shared);
    EXPECT_EQ(c.read(first.style), shared);
    EXPECT_EQ(c.write(second.style), copy);
    EXPECT_EQ(c.write(first.style), shared);
  }
  // The copied extra group shares its sub-records until they are written.
  EXPECT_EQ(first->extra().flex.get(), second->extra().flex.get());
  EXPECT_EQ(first->extra().flex->count(), 2);
  // Two levels are split in turn: MutableExtra makes the outer group private, then MutableAccess
  // copies the flex record that both extra groups still hold. Changing the reference inside a
  // shared extra group would alter the first style too.
  FlexData* flex = FlexData::MutableAccess(&second->MutableExtra()->flex);
  flex->grow = 2;
  EXPECT_NE(first->extra().flex.get(), second->extra().flex.get());
  EXPECT_FALSE(first->extra() == second->extra());
}

// A calculated length in any released group releases its calculation exactly once, however
// often copies retained it.
TEST(ComputedStyleTest, CalculatedLengthsReleasedOnceInEveryGroup) {
  struct Case {
    const char* name;
    // Puts the given length somewhere in the style, going through the Mutable calls so that a
    // shared group is copied first.
    void (*store)(ComputedStyle*, const Length&);
  };
  const Case cases[] = {
      {"size", [](ComputedStyle* s, const Length& l) { s->MutableSize()->vertical_align = l; }},
      {"rect", [](ComputedStyle* s, const Length& l) { s->MutableRect()->clip[3] = l; }},
      {"box inset", [](ComputedStyle* s, const Length& l) { s->MutableBox()->insets[0] = l; }},
      {"box corner",
       [](ComputedStyle* s, const Length& l) { s->MutableBox()->edges.corners[3].second = l; }},
      {"edge image",
       [](ComputedStyle* s, const Length& l) {
         // The new record has a single holder, so it is written in place; the edge then takes its
         // own reference and the local one ends with the lambda.
         StyleGroupRef<EdgeImageData> image = StyleGroupRef<EdgeImageData>::Create();
         EdgeImageData::MutableAccess(&image)->outsets[2].length = l;
         s->MutableBox()->edges.image = image;
       }},
      {"layer chain",
       [](ComputedStyle* s, const Length& l) {
         // AppendLayer returns the layer it added, so two calls from the embedded first layer
         // reach the third. The length sits deep in the chain to show that copying and freeing get
         // that far.
         LayerRecord* third = s->MutableLayers()->first.AppendLayer()->AppendLayer();
         third->height = l;
       }},
      {"extra", [](ComputedStyle* s, const Length& l) { s->MutableExtra()->shape_margin = l; }},
      {"extra sub-record",
       [](ComputedStyle* s, const Length& l) {
         FlexData::MutableAccess(&s->MutableExtra()->flex)->basis = l;
       }},
      {"inherited extra",
       [](ComputedStyle* s, const Length& l) { s->MutableInheritedExtra()->text_indent = l; }},
      {"font", [](ComputedStyle* s, const Length& l) { s->MutableFont()->line_height = l; }},
      {"paint",
       [](ComputedStyle* s, const Length& l) {
         GeometryData::MutableAccess(&s->MutablePaint()->geometry)->ry = l;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t live = LiveStyleCalculationCount();
    ComputedStyle* first = ComputedStyle::Create();
    ComputedStyle* second;
    ComputedStyle* third;
    {
      // This local holds a reference of its own, so its scope has to close before the releases
      // below are counted.
      Length calculated = Length::Calculated(1, 10, true);
      c.store(first, calculated);
      second = ComputedStyle::CreateCopy(*first);
      c.store(second, calculated);  // copies the group (retaining), then stores the same one
      third = ComputedStyle::CreateCopy(*second);
      // Only the size group is split here. In the size case the calculation gains another holder;
      // in the other cases the third style goes on sharing the second's group.
      third->MutableSize()->z_index = 4;
      EXPECT_EQ(LiveStyleCalculationCount(), live + 1);
    }
    ComputedStyle::Release(first);
    EXPECT_EQ(LiveStyleCalculationCount(), live + 1);  // still held by the second's group
    ComputedStyle::Release(third);
    ComputedStyle::Release(second);
    EXPECT_EQ(LiveStyleCalculationCount(), live);
  }
}

// Releasing a style releases the styles its derived list holds, the last reference of one
// included (recursively through the list).
TEST(ComputedStyleTest, DerivedStylesReleasedWithTheirOwner) {
  uint32_t live = LiveStyleCalculationCount();
  ComputedStyle* owner = ComputedStyle::Create();
  ComputedStyle* pseudo = ComputedStyle::Create();
  pseudo->MutableSize()->width = Length::Calculated(0, 100, false);
  ComputedStyle* nested = ComputedStyle::Create();
  nested->MutableSize()->height = Length::Calculated(2, 0, false);
  pseudo->EnsureDerivedStyles()->Append(nested);
  // Append took a reference of its own, so dropping the test's leaves the list as the only holder.
  ComputedStyle::Release(nested);
  owner->EnsureDerivedStyles()->Append(pseudo);
  ComputedStyle::Release(pseudo);
  ComputedStyle* kept = ComputedStyle::Create();
  // Six appends, one of them null, bring the list to 1 + 6 = 7 entries, while the kept style gains
  // five references: 1 + 5 = 6. Null entries take a place but no reference.
  for (int i = 0; i < 6; ++i) owner->EnsureDerivedStyles()->Append(i == 3 ? nullptr : kept);
  EXPECT_EQ(owner->derived_styles()->size(), 7u);
  EXPECT_EQ(kept->count(), 6);
  EXPECT_EQ(pseudo->count(), 1);
  // One calculation is the pseudo's width, the other the nested style's height.
  EXPECT_EQ(LiveStyleCalculationCount(), live + 2);

  ComputedStyle::Release(owner);
  EXPECT_EQ(LiveStyleCalculationCount(), live);  // the pseudo and its nested style are gone
  // The owner's list gave back its five references, leaving the test's own.
  EXPECT_EQ(kept->count(), 1);
  ComputedStyle::Release(kept);
}

// The groups of a style are freed in reverse field order.
std::vector<const void*>* g_freed = nullptr;
// Frees made on other threads are ignored, so that they cannot disturb the recorded order.
pthread_t g_recording_thread;

// Partition free hook that notes each slot in the order it is given back, as long as a list is
// set.
void RecordFree(void* slot) {
  if (g_freed != nullptr && pthread_equal(pthread_self(), g_recording_thread)) {
    g_freed->push_back(slot);
  }
}

TEST(ComputedStyleTest, ReleaseDataGroupsInReverseFieldOrder) {
  ComputedStyle* style = ComputedStyle::Create();
  // Creates the derived list so that its place in the order is tested as well.
  style->EnsureDerivedStyles();
  const void* derived = style->derived_styles();
  // Listed in the expected order of release. The addresses are taken while the style is alive and
  // are only compared afterwards, not followed.
  const void* groups[] = {&style->paint(),           derived,         &style->font(),
                          &style->inherited_extra(), &style->extra(), &style->box(),
                          &style->layers(),          &style->rect(),  &style->size()};
  std::vector<const void*> freed;
  g_freed = &freed;
  g_recording_thread = pthread_self();
  // Installed after the list and the thread are set, and removed before the list pointer is
  // cleared, so the hook sees complete state.
  SetPartitionHooks(nullptr, &RecordFree);
  ComputedStyle::Release(style);
  SetPartitionHooks(nullptr, nullptr);
  g_freed = nullptr;

  std::vector<const void*> order;
  // Walking the freed slots on the outside keeps the order of release; slots that are not groups,
  // such as sub-records, drop out. A group missing or freed twice would also make the lists
  // differ.
  for (const void* slot : freed) {
    for (const void* group : groups) {
      if (slot == group) order.push_back(slot);
    }
  }
  EXPECT_EQ(order, std::vector<const void*>(std::begin(groups), std::end(groups)));
  EXPECT_EQ(freed.back(), style);  // the record itself last
}

TEST(ComputedStyleTest, BitFieldsKeepTheirNeighbours) {
  StyleHolder style(ComputedStyle::Create());
  style->SetWritingMode(kVerticalLeftToRightWritingMode);
  style->SetLinkState(kLinkStateVisited);
  style->SetRightToLeft(true);
  style->SetUsesRootFontUnits();
  // The arguments are word, first bit, width and value, so this fills bits 25 and 26 of word 2.
  style->SetBits(2, 25, 2, 3);
  style->SetBits(2, 29, 3, 0xFF);  // wider than the field: cut to it
  EXPECT_EQ(style->GetWritingMode(), kVerticalLeftToRightWritingMode);
  EXPECT_TRUE(style->UsesVisitedColors());
  EXPECT_TRUE(style->IsRightToLeft());
  EXPECT_TRUE(style->UsesRootFontUnits());
  EXPECT_FALSE(style->UsesViewportUnits());
  // Whole words are compared, so a setter that spilled over would show: 3 << 25 fills bits 25 and
  // 26, 2 << 27 sets bit 28, and 0xFF cut to three bits is 7, filling bits 29 to 31.
  EXPECT_EQ(style->word(2), (2u << 27) | (2u << 17) | (3u << 25) | (7u << 29));
  EXPECT_EQ(style->word(3), (1u << 5) | (1u << 10));
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style.style);
  EXPECT_EQ(copy->word(2), style->word(2));
  ComputedStyle::Release(copy);
}

TEST(ComputedStyleDeathTest, WordOutOfRangeTraps) {
  StyleHolder style(ComputedStyle::Create());
  // Valid words are 0 to 3, so 4 is the first index past the end. The statement runs in a child
  // process, and its error output must contain the message.
  EXPECT_DEATH(style->Bits(4, 0, 1), "four bit-field words");
}

// The stored width survives whatever line style is set; only the used width drops to 0 for none
// and hidden. Widths are kept in 64ths: 160 / 64 = 2.5.
TEST(EdgeRecordTest, UsedWidthNeedsADrawingLineStyle) {
  struct Case {
    uint32_t style;
    float used;
  };
  const Case cases[] = {
      {kEdgeStyleNone, 0}, {kEdgeStyleHidden, 0}, {2, 2.5f}, {kEdgeStyleSolid, 2.5f}, {15, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    EdgeRecord edge;
    edge.SetWidthUnits(160);
    edge.SetLineStyle(c.style);
    EXPECT_TRUE(edge.IsCurrentColor());
    EXPECT_EQ(edge.WidthUnits(), 160u);
    EXPECT_EQ(edge.LineStyle(), c.style);
    EXPECT_FLOAT_EQ(edge.UsedWidth(), c.used);
  }
  EdgeRecord wide;
  // Cut to the 26 bits of the width field, giving 0x3FFFFFF; the line style staying 0 shows that
  // nothing ran into its bits.
  wide.SetWidthUnits(0xFFFFFFFF);
  EXPECT_EQ(wide.WidthUnits(), 0x3FFFFFFu);
  EXPECT_EQ(wide.LineStyle(), 0u);
}

// An edge image holds its image through one root node per record, copies included.
TEST(EdgeImageDataTest, ImageRootedWhileHeld) {
  GcRootNodePool roots;
  int image_object = 0;
  // The address of a plain int serves as the image, since the test only compares the pointer and
  // the trace callback does nothing.
  auto* image = reinterpret_cast<StyleImage*>(&image_object);
  auto trace = [](GcTracer*, void*) {};
  {
    StyleGroupRef<EdgeImageData> first = StyleGroupRef<EdgeImageData>::Create();
    EdgeImageData::MutableAccess(&first)->SetImage(image, trace, &roots);
    EXPECT_EQ(roots.CountInUse(), 1u);
    StyleGroupRef<EdgeImageData> second = first;
    EXPECT_EQ(roots.CountInUse(), 1u);  // shared, not copied
    EdgeImageData* copy = EdgeImageData::MutableAccess(&second);
    EXPECT_EQ(copy->image(), image);
    // Splitting the record gave the copy a root node of its own. The two still compare equal, so
    // the node is not part of the comparison.
    EXPECT_EQ(roots.CountInUse(), 2u);
    EXPECT_TRUE(*first == *copy);
    // Setting null gives the copy's root node back at once, without waiting for the record to be
    // freed.
    copy->SetImage(nullptr, trace, &roots);
    EXPECT_EQ(roots.CountInUse(), 1u);
    EXPECT_FALSE(*first == *copy);
  }
  EXPECT_EQ(roots.CountInUse(), 0u);
  // The blocks go last, once both records have returned their nodes.
  roots.ReleaseBlocks();
}

// Layer chains are copied and freed in a loop, and compare layer by layer.
TEST(LayerRecordTest, LongChainsCopyCompareAndFreeWithoutRecursion) {
  uint32_t live = LiveStyleCalculationCount();
  {
    StyleGroupRef<LayerData> layers = StyleGroupRef<LayerData>::Create();
    LayerRecord* tail = &LayerData::MutableAccess(&layers)->first;
    // Following the tail makes each append start at the last layer. With the embedded first layer
    // this gives 100001 layers, deep enough for one call per layer to risk the stack.
    for (int i = 0; i < 100000; ++i) tail = tail->AppendLayer();
    // Only the last layer holds a calculation, so the count shows whether copying and freeing
    // reach the end of the chain.
    tail->width = Length::Calculated(1, 1, false);
    StyleGroupRef<LayerData> shared = layers;
    LayerData* copy = LayerData::MutableAccess(&shared);
    EXPECT_EQ(copy->first.LayerCount(), 100001u);
    EXPECT_TRUE(*copy == *layers);
    // The copied chain retains the same calculation and does not make a second one.
    EXPECT_EQ(LiveStyleCalculationCount(), live + 1);

    StyleGroupRef<LayerData> shorter = StyleGroupRef<LayerData>::Create();
    LayerData::MutableAccess(&shorter)->first.AppendLayer();
    StyleGroupRef<LayerData> longer = StyleGroupRef<LayerData>::Create();
    LayerData::MutableAccess(&longer)->first.AppendLayer()->AppendLayer();
    // Two layers against three, alike as far as both go: comparing in both directions covers the
    // chain on either side ending first.
    EXPECT_FALSE(*shorter == *longer);
    EXPECT_FALSE(*longer == *shorter);
  }
  EXPECT_EQ(LiveStyleCalculationCount(), live);
}

TEST(StyleColorTest, CurrentColorAndComparison) {
  StyleColor red = StyleColor::FromArgb(0xFFFF0000);
  StyleColor current = StyleColor::CurrentColor();
  // The argument is the colour to use for current colour, so an explicit colour ignores it.
  EXPECT_EQ(red.Resolve(0xFF00FF00), 0xFFFF0000u);
  EXPECT_EQ(current.Resolve(0xFF00FF00), 0xFF00FF00u);
  StyleColor stray = red;
  stray.unused[1] = 7;  // outside the low 40 bits
  EXPECT_TRUE(stray == red);
  // Current colour is a state of its own and differs from the explicit ARGB value 0.
  EXPECT_FALSE(current == StyleColor::FromArgb(0));
}

}  // namespace
}  // namespace runtime_base
