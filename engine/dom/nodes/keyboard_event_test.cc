/*
 * Checks how a native key record turns into a keyboard event, and what a progress event reports.
 * The keyboard tests build a record with KeyRecord, pass it to KeyboardEvent::CreateFromNative and
 * read the event back. They vary the record's kind, which decides the type and Which(), and its
 * modifiers, which decide the location. The progress test makes its event directly, without a
 * record.
 */
#include "engine/dom/events/keyboard_event.h"

#include <gtest/gtest.h>

#include "engine/dom/events/progress_event.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/ui/key_codes.h"

namespace engine {
namespace {

using KeyboardEventTest = DomTest;

// Describes one press of the A key. The physical key comes from the key code and the key value
// from the physical key, so the three agree; the caller varies the kind and modifiers.
runtime_base::KeyEventRecord KeyRecord(int32_t kind, int32_t modifiers) {
  runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
  record.header.kind = kind;
  record.header.modifiers = modifiers;
  // Two and a half seconds ago on the wall clock.
  record.header.time_stamp = runtime_base::CurrentInputTimeStamp() - 2.5;
  record.key_code = 0x41;
  record.physical_key = runtime_base::PhysicalKeyFromKeyCode(0x41);
  int32_t value = 0;
  EXPECT_TRUE(runtime_base::KeyValueFromPhysicalKey(record.physical_key, 0, &value));
  record.key_value = value;
  record.text[0] = u'a';
  return record;
}

TEST_F(KeyboardEventTest, TheNativeKindGivesTheTypeAndWhich) {
  struct Case {
    int32_t kind;
    const char* type;
    int32_t which;
  };
  // Which() is the key code 0x41 (65) for the down and up kinds, but the character 'a' (97) for a
  // keypress.
  for (const Case& c : {Case{runtime_base::kInputRawKeyDown, "keydown", 0x41},
                        Case{runtime_base::kInputKeyDownWithText, "keydown", 0x41},
                        Case{runtime_base::kInputKeyRelease, "keyup", 0x41},
                        Case{runtime_base::kInputCharacter, "keypress", 'a'}}) {
    SCOPED_TRACE(c.type);
    // The record is 2.5 seconds old when made, which is 2,500,000 on the event clock; the
    // tolerance of 250,000 leaves room for the time the test itself takes.
    KeyboardEvent* event = KeyboardEvent::CreateFromNative(nullptr, KeyRecord(c.kind, 0));
    EXPECT_TRUE(event->type().EqualsCString(c.type));
    EXPECT_EQ(event->Which(), c.which);
    EXPECT_TRUE(event->bubbles());
    EXPECT_TRUE(event->cancelable());
    EXPECT_TRUE(event->composed());
    // The record's age on the event clock.
    EXPECT_NEAR(static_cast<double>(EventTimeNow() - event->time_stamp()), 2500000.0, 250000.0);
    EXPECT_EQ(event->code(), "KeyA");
    EXPECT_EQ(event->key(), "a");
  }
  // One made by script has no native record.
  EXPECT_EQ(MakeGarbageCollected<KeyboardEvent>()->Which(), 0);
}

TEST_F(KeyboardEventTest, TheLocationComesFromTheModifiersKeypadFirst) {
  struct Case {
    int32_t modifiers;
    int32_t location;
  };
  // With both the keypad and left bits set, the keypad wins.
  for (const Case& c : {Case{0, kKeyLocationStandard}, Case{kModifierLeft, kKeyLocationLeft},
                        Case{kModifierRight, kKeyLocationRight},
                        Case{kModifierKeypad | kModifierLeft, kKeyLocationNumpad}}) {
    SCOPED_TRACE(c.modifiers);
    KeyboardEvent* event = KeyboardEvent::CreateFromNative(
        nullptr, KeyRecord(runtime_base::kInputRawKeyDown, c.modifiers | kModifierShift));
    EXPECT_EQ(event->location(), c.location);
    EXPECT_TRUE(event->GetModifierState("Shift"));
    // Shift was added to every record above, so it is masked out before comparing with the case's
    // own bits.
    EXPECT_EQ(event->modifiers() & ~kModifierShift, static_cast<uint32_t>(c.modifiers));
  }
}

TEST_F(KeyboardEventTest, ProgressEventsNeitherBubbleNorCancel) {
  auto* event = MakeGarbageCollected<ResourceProgressEvent>(InternedString("progress").string(),
                                                            true, 50, 100, "https://a.example/x");
  EXPECT_FALSE(event->bubbles());
  EXPECT_FALSE(event->cancelable());
  EXPECT_FALSE(event->composed());
  EXPECT_TRUE(event->length_computable());
  EXPECT_EQ(event->loaded(), 50u);
  EXPECT_EQ(event->total(), 100u);
  EXPECT_EQ(event->url(), "https://a.example/x");
  EXPECT_STREQ(event->InterfaceName(), "ResourceProgressEvent");
}

}  // namespace
}  // namespace engine
