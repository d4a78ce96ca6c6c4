// The float lists blocks flow their content around, and the process-wide sets of out-of-flow
// boxes their containing blocks lay out.

#include "engine/layout/floating_box_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/layout/layout_block_flow.h"

namespace engine {
namespace {

constexpr SubpixelLength PxLength(int32_t pixels) { return SubpixelLength::FromInt(pixels); }

TEST(FloatSetTest, RoomClearanceAndStepsBelowFloats) {
  FloatSet list;
  list.Add({nullptr, SubpixelRect::FromInt(0, 0, 30, 20), true});
  list.Add({nullptr, SubpixelRect::FromInt(0, 0, 30, 20), true});  // the same box: kept once
  list.Add({reinterpret_cast<BoxLayoutNode*>(8), SubpixelRect::FromInt(80, 0, 20, 40), false});
  // A float of zero height counts as one pixel.
  list.Add({reinterpret_cast<BoxLayoutNode*>(16), SubpixelRect::FromInt(30, 50, 10, 0), true});
  EXPECT_EQ(list.records().size(), 3u);
  struct Case {
    int32_t top, height;
    int32_t left, right;
  } cases[] = {
      {0, 10, 30, 80},  {15, 10, 30, 80}, {20, 10, 0, 80}, {40, 10, 0, 100},
      {50, 0, 40, 100}, {51, 10, 0, 100}, {45, 5, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << " height " << c.height);
    FloatSet::Room room =
        list.RoomAt(PxLength(c.top), PxLength(c.height), PxLength(0), PxLength(100));
    EXPECT_EQ(room.left, PxLength(c.left));
    EXPECT_EQ(room.right, PxLength(c.right));
  }
  // The right side never passes the left one.
  FloatSet::Room narrow = list.RoomAt(PxLength(0), PxLength(10), PxLength(0), PxLength(20));
  EXPECT_EQ(narrow.right, narrow.left);

  EXPECT_EQ(list.LowestFloatBottom(kClearLeft), PxLength(51));
  EXPECT_EQ(list.LowestFloatBottom(kClearRight), PxLength(40));
  EXPECT_EQ(list.LowestFloatBottom(kClearBoth), PxLength(51));
  EXPECT_TRUE(FloatSet().LowestFloatBottom(kClearBoth).IsIndefinite());
  // Each step moves down, and stops where no float lies below.
  EXPECT_EQ(list.NextFloatBottomBelow(PxLength(0)), PxLength(20));
  EXPECT_EQ(list.NextFloatBottomBelow(PxLength(20)), PxLength(40));
  EXPECT_EQ(list.NextFloatBottomBelow(PxLength(50)), PxLength(51));
  EXPECT_EQ(list.NextFloatBottomBelow(PxLength(51)), PxLength(51));
}

TEST(FloatSetTest, EachSideMovesOnlyPastItsOwnFloats) {
  // A 100px left float after 10px of border and padding, and a right float 150px wide that
  // reaches past the left side of a 200px content box.
  FloatSet list;
  list.Add({nullptr, SubpixelRect::FromInt(10, 0, 100, 20), true});
  list.Add({reinterpret_cast<BoxLayoutNode*>(8), SubpixelRect::FromInt(60, 30, 150, 10), false});
  struct Case {
    int32_t top, height;
    int32_t left, right;
  } cases[] = {
      {0, 10, 110, 210},  // beside the left float only
      {19, 5, 110, 210},  // its last pixel still counts
      {20, 5, 10, 210},   // below it
      {25, 10, 10, 60},   // the right float starts partway down the line
      {30, 5, 10, 60},    // beside the right float only
      {15, 20, 110, 60},  // beside both: neither side is held back by the other
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << " height " << c.height);
    EXPECT_EQ(
        list.LogicalLeftOffsetForFloats(PxLength(10), PxLength(c.top), PxLength(c.height), false),
        PxLength(c.left));
    EXPECT_EQ(
        list.LogicalRightOffsetForFloats(PxLength(210), PxLength(c.top), PxLength(c.height), false),
        PxLength(c.right));
  }
  // A set with floats on one side only answers the fixed offset on the other.
  FloatSet left_only;
  left_only.Add({nullptr, SubpixelRect::FromInt(0, 0, 300, 20), true});
  EXPECT_EQ(left_only.LogicalRightOffsetForFloats(PxLength(200), PxLength(0), PxLength(10), false),
            PxLength(200));
  EXPECT_EQ(left_only.LogicalLeftOffsetForFloats(PxLength(0), PxLength(0), PxLength(10), false),
            PxLength(300));
}

// The answers the list keeps as floats come and go (the boxes listed, the lowest top, the lowest
// bottoms, and the room and steps for placing floats and for lines, which look only at the
// floats still below the last top) against answers worked out from every record, on lists made
// from a fixed seed: floats of both sides, of zero height, wider than the room, removed and added
// again, asked at tops that go down as placement asks and at tops that go back up.
TEST(FloatSetTest, KeptAnswersMatchAWalkOfEveryFloat) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 16) % bound);
  };
  auto box = [](int32_t i) {
    return reinterpret_cast<BoxLayoutNode*>(static_cast<intptr_t>(8 * (i + 1)));
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    FloatSet list;
    std::vector<FloatEntry> model;
    int32_t top = 0;
    for (int step = 0; step < 60; ++step) {
      const int32_t action = next(10);
      if (action < 6) {
        // A float no higher than the lowest top, as placement puts them.
        const int32_t id = next(80);
        const bool listed = std::any_of(model.begin(), model.end(),
                                        [&](const FloatEntry& r) { return r.box == box(id); });
        const int32_t y = (model.empty() ? 0 : list.LowestTop().ToInt()) + next(15);
        const FloatEntry record{
            box(id), SubpixelRect::FromInt(next(120), y, next(130), next(4) == 0 ? 0 : next(40)),
            next(2) == 0};
        list.Add(record);
        if (!listed) model.push_back(record);
      } else if (action < 7 && !model.empty()) {
        const size_t at = static_cast<size_t>(next(static_cast<uint32_t>(model.size())));
        EXPECT_TRUE(list.Remove(model[at].box));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      } else if (action < 8) {
        top = std::max(0, top - next(30));  // back up: every float is looked at again
      }
      top += next(12);
      ASSERT_EQ(list.records().size(), model.size());
      SubpixelLength lowest_top;
      SubpixelLength lowest[4] = {SubpixelLength::Indefinite(), SubpixelLength::Indefinite(),
                                  SubpixelLength::Indefinite(), SubpixelLength::Indefinite()};
      for (size_t i = 0; i < model.size(); ++i) {
        EXPECT_TRUE(list.Contains(model[i].box));
        lowest_top = i == 0 ? model[i].rect.y() : std::max(lowest_top, model[i].rect.y());
        for (uint32_t clear : {kClearLeft, kClearRight, kClearBoth}) {
          if ((clear & (model[i].left ? kClearLeft : kClearRight)) == 0) continue;
          const SubpixelLength bottom = CountedFloatBottom(model[i].rect);
          lowest[clear] = lowest[clear].IsIndefinite() ? bottom : std::max(lowest[clear], bottom);
        }
      }
      if (!model.empty()) {
        EXPECT_EQ(list.LowestTop(), lowest_top);
      }
      for (uint32_t clear : {kClearNone, kClearLeft, kClearRight, kClearBoth}) {
        EXPECT_EQ(list.LowestFloatBottom(clear).Raw(), lowest[clear].Raw()) << "clear " << clear;
      }
      // The room and the next bottom from every float, by margin boxes; the lines' questions
      // go back up now and then, apart from the placement's.
      const SubpixelLength height = PxLength(next(25));
      const int32_t line_top = std::max(0, top - next(3) * next(20));
      auto expected_at = [&](SubpixelLength at) {
        FloatSet::Room room{PxLength(0), PxLength(100)};
        SubpixelLength bottom_below = at;
        const SubpixelLength bottom = std::max(at + height, at + SubpixelLength::FromRaw(1));
        for (const FloatEntry& r : model) {
          const SubpixelLength counted = CountedFloatBottom(r.rect);
          if (counted <= at) continue;
          bottom_below = bottom_below == at ? counted : std::min(bottom_below, counted);
          if (r.rect.y() >= bottom) continue;
          if (r.left) {
            room.left = std::max(room.left, r.rect.MaxX());
          } else {
            room.right = std::min(room.right, r.rect.x());
          }
        }
        room.right = std::max(room.right, room.left);
        return std::make_pair(room, bottom_below);
      };
      for (bool placing : {true, false}) {
        const SubpixelLength at = PxLength(placing ? top : line_top);
        SCOPED_TRACE(testing::Message() << (placing ? "placing at " : "line at ") << at.ToInt());
        const auto [expected, expected_next] = expected_at(at);
        const FloatSet::Room room =
            placing ? list.PlacementRoomAt(at, height, PxLength(0), PxLength(100))
                    : list.RoomAt(at, height, PxLength(0), PxLength(100), /*around_shapes=*/true);
        EXPECT_EQ(room.left, expected.left);
        EXPECT_EQ(room.right, expected.right);
        EXPECT_EQ(placing ? list.PlacementNextFloatBottomBelow(at)
                          : list.NextFloatBottomBelow(at, /*around_shapes=*/true),
                  expected_next);
      }
    }
    EXPECT_FALSE(list.Contains(box(100)));
  }
}

BoxLayoutNode* FakeBox(uintptr_t n) { return reinterpret_cast<BoxLayoutNode*>(n * 8); }

// Pending floats count in no question of room until they are placed; placing one moves it after
// the placed ones, and the set's last entry is the last pending one while any waits.
TEST(FloatSetTest, PendingFloatsWaitOutsideTheRoomUntilPlaced) {
  FloatSet set;
  FloatSetAdd(set, {FakeBox(1), SubpixelRect::FromInt(0, 0, 30, 20), true});
  FloatEntry pending{FakeBox(2), SubpixelRect::FromInt(0, 0, 40, 10), true};
  pending.placed = false;
  FloatSetAdd(set, pending);
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(LastFloat(set)->box, FakeBox(2));
  EXPECT_EQ(set.RoomAt(PxLength(0), PxLength(10), PxLength(0), PxLength(100)).left, PxLength(30));
  EXPECT_EQ(set.left_count(), 2);
  // Adding a listed box again hands back the entry held.
  EXPECT_FALSE(FloatSetAdd(set, {FakeBox(2), SubpixelRect::FromInt(5, 5, 1, 1), true})->placed);

  EXPECT_TRUE(FloatSetAddPlaced(set, FakeBox(2), SubpixelRect::FromInt(30, 0, 40, 10)));
  EXPECT_FALSE(FloatSetAddPlaced(set, FakeBox(2), SubpixelRect::FromInt(30, 0, 40, 10)));
  EXPECT_TRUE(set.pending().empty());
  EXPECT_TRUE(set.Find(FakeBox(2))->placed);
  EXPECT_EQ(set.RoomAt(PxLength(0), PxLength(5), PxLength(0), PxLength(100)).left, PxLength(70));

  FloatEntryMap map;
  FloatSetMoveToMap(set, &map);
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(set.left_count(), 0);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at(FakeBox(2)).rect, SubpixelRect::FromInt(30, 0, 40, 10));
  EXPECT_FALSE(FloatSetRemove(set, FakeBox(2)));
}

// The edges a float is placed against at a top, and how far down each holds: to the next float
// bottom below the top, or (none below) what the caller started with.
TEST(FloatSetTest, PositioningEdgesHoldDownToTheNextFloatBottom) {
  FloatSet set;
  set.Add({FakeBox(1), SubpixelRect::FromInt(0, 0, 30, 20), true});
  set.Add({FakeBox(2), SubpixelRect::FromInt(60, 0, 40, 50), false});
  struct Case {
    int32_t top;
    int32_t left, right, remaining;
  } cases[] = {
      {0, 30, 60, 20},
      {19, 30, 60, 1},
      {20, 0, 60, 30},
      {50, 0, 100, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    SubpixelLength left_remaining = PxLength(999);
    SubpixelLength right_remaining = PxLength(999);
    EXPECT_EQ(LeftOffsetForPositioningFloat(set, PxLength(0), PxLength(c.top), &left_remaining),
              PxLength(c.left));
    EXPECT_EQ(RightOffsetForPositioningFloat(set, PxLength(100), PxLength(c.top), &right_remaining),
              PxLength(c.right));
    EXPECT_EQ(left_remaining, PxLength(c.remaining));
    EXPECT_EQ(right_remaining, PxLength(c.remaining));
  }
  // A box avoiding floats over [10, 60) ends before the right float.
  EXPECT_EQ(RightOffsetAvoidingFloats(set, PxLength(100), PxLength(10), PxLength(50)),
            PxLength(60));
  EXPECT_EQ(RightOffsetAvoidingFloats(set, PxLength(100), PxLength(50), PxLength(10)),
            PxLength(100));
}

TEST(FloatSetTest, CopiesMoveTheMarginBoxAndTakeTheirOwnFlags) {
  FloatEntry entry{FakeBox(1), SubpixelRect::FromInt(10, 20, 30, 40), false, true};
  entry.should_paint = true;
  entry.lowest_non_overhanging = true;
  const FloatEntry copy = CopyFloatEntry(entry, runtime_base::SubpixelPoint::FromInt(-5, 7),
                                         /*should_paint=*/false, /*is_descendant=*/false);
  EXPECT_EQ(copy.box, FakeBox(1));
  EXPECT_EQ(copy.rect, SubpixelRect::FromInt(5, 27, 30, 40));
  EXPECT_FALSE(copy.left);
  EXPECT_FALSE(copy.should_paint);
  EXPECT_FALSE(copy.descendant);
  EXPECT_FALSE(copy.lowest_non_overhanging);
  EXPECT_TRUE(copy.placed);
}

// A float just placed narrows a line only when it lies beside the line's top.
TEST(FloatSetTest, ANewFloatNarrowsTheLineBesideIt) {
  struct Case {
    const char* name;
    SubpixelRect rect;
    bool left;
    int32_t line_left, line_right;
  } cases[] = {
      {"left beside", SubpixelRect::FromInt(0, 0, 30, 20), true, 30, 100},
      {"right beside", SubpixelRect::FromInt(70, 5, 30, 20), false, 0, 70},
      {"below the top", SubpixelRect::FromInt(0, 11, 30, 20), true, 0, 100},
      {"above the top", SubpixelRect::FromInt(0, 0, 30, 10), true, 0, 100},
      {"wider than the line", SubpixelRect::FromInt(0, 0, 130, 20), true, 130, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloatLineWidth line{PxLength(10), PxLength(0), PxLength(100)};
    ShrinkLineWidthForNewFloat(&line, {FakeBox(1), c.rect, c.left});
    EXPECT_EQ(line.left, PxLength(c.line_left));
    EXPECT_EQ(line.right, PxLength(c.line_right));
  }
}

TEST(OutOfFlowSetsTest, ABoxSitsInAtMostOneSetAndLeavesItWithItsBlock) {
  auto* a = new BlockFlowBox(nullptr);
  auto* b = new BlockFlowBox(nullptr);
  auto* x = new BlockFlowBox(nullptr);
  auto* y = new BlockFlowBox(nullptr);
  a->AddOutOfFlowDescendant(x);
  a->AddOutOfFlowDescendant(y);
  a->AddOutOfFlowDescendant(x);  // already there: kept in its place
  ASSERT_NE(a->OutOfFlowDescendants(), nullptr);
  EXPECT_EQ(a->OutOfFlowDescendants()->ToVector(), (std::vector<BoxLayoutNode*>{x, y}));
  // Registering with another block takes the box out of the first set.
  b->AddOutOfFlowDescendant(x);
  EXPECT_EQ(a->OutOfFlowDescendants()->ToVector(), (std::vector<BoxLayoutNode*>{y}));
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(x), b);
  // A box that goes leaves its set; an empty set goes with it.
  LayoutNode::Destroy(y);
  EXPECT_EQ(a->OutOfFlowDescendants(), nullptr);
  // A block that goes lets its boxes go.
  LayoutNode::Destroy(b);
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(x), nullptr);
  LayoutNode::Destroy(x);
  LayoutNode::Destroy(a);
}

// A block taking over the boxes below a descendant gives up only those strictly below it, in
// their order; each is marked to lay out again and its block to place it again.
TEST(OutOfFlowSetsTest, RemovingTheBoxesBelowALimitKeepsTheLimitAndTheOthers) {
  auto* a = new BlockFlowBox(nullptr);
  auto* limit = new BlockFlowBox(nullptr);
  auto* inner = new BlockFlowBox(nullptr);
  auto* outside = new BlockFlowBox(nullptr);
  auto* deep = new BlockFlowBox(nullptr);
  a->AddChild(limit);
  a->AddChild(outside);
  limit->AddChild(inner);
  inner->AddChild(deep);
  for (LayoutNode* n = a; n != nullptr; n = n->NextInPreOrder(a)) n->ClearNeedsLayout();
  a->AddOutOfFlowDescendant(deep);
  a->AddOutOfFlowDescendant(limit);
  a->AddOutOfFlowDescendant(outside);
  a->AddOutOfFlowDescendant(inner);
  a->RemoveOutOfFlowDescendants(limit, BlockContainerBox::kNewContainingBlock);
  EXPECT_EQ(a->OutOfFlowDescendants()->ToVector(), (std::vector<BoxLayoutNode*>{limit, outside}));
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(deep), nullptr);
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(inner), nullptr);
  // The boxes lay out again, and the blocks they sit in (with the nodes above) place them.
  EXPECT_TRUE(deep->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_TRUE(inner->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_TRUE(limit->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_TRUE(a->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_FALSE(outside->NeedsLayout());
  EXPECT_FALSE(limit->SelfNeedsLayout());
  // Keeping their containing block, the boxes are not marked themselves.
  a->AddOutOfFlowDescendant(deep);
  deep->ClearNeedsLayout();
  a->RemoveOutOfFlowDescendants(nullptr, BlockContainerBox::kSameContainingBlock);
  EXPECT_EQ(a->OutOfFlowDescendants(), nullptr);
  EXPECT_FALSE(deep->NeedsLayout());
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(limit), nullptr);
  LayoutNode::Destroy(a);
}

}  // namespace
}  // namespace engine
