/*
 * Feeds literal script arrays to the menu parser and checks the resulting items, then the inputs
 * that must fail and the largest ones that must still pass. Silent error states are used, so a
 * failure is read from its code and leaves nothing pending for the next case.
 */
#include "engine/bindings/conversions/context_menu_items.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

using ContextMenuTest = BindingTest;

TEST_F(ContextMenuTest, ItemsIdsAndOrder) {
  SilentBindingErrorState errors(isolate());
  BufferVector<ContextMenuItem> items;
  ASSERT_TRUE(ParseContextMenuItems(
      isolate(),
      Run("[{type: 'item', id: 7, label: 'Copy', enabled: true},"
          " {type: 'separator'},"
          " 5, {type: 3},"
          " {type: 'checkbox', id: 998, label: 'Wrap', checked: true, enabled: 'yes'},"
          " {type: 'subMenu', label: 'More', subItems: [{type: 'item', id: 1, label: 'A'}]},"
          " {type: 'subMenu', id: 2, label: 'Flat', subItems: 'none'}]")
          .As<v8::Array>(),
      &items, errors));
  // Seven elements give five items: the number 5 and the object whose type is 3 have no string
  // type and are skipped.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].action_id, 5007);
  EXPECT_TRUE(items[0].enabled);
  EXPECT_EQ(TextOf(items[0].title), "Copy");
  EXPECT_EQ(items[1].type, ContextMenuItem::kSeparator);
  EXPECT_EQ(items[1].action_id, 5998);
  EXPECT_EQ(items[2].type, ContextMenuItem::kCheckableAction);
  // 998 plus 5000 is 5998, the same id that separators and submenus take, so the item type and not
  // the id tells them apart.
  EXPECT_EQ(items[2].action_id, 5998);
  EXPECT_TRUE(items[2].ticked);
  EXPECT_FALSE(items[2].enabled);  // not a boolean
  EXPECT_EQ(items[3].type, ContextMenuItem::kSubmenu);
  ASSERT_EQ(items[3].sub_items.size(), 1u);
  EXPECT_EQ(items[3].sub_items[0].action_id, 5001);
  EXPECT_EQ(items[4].type, ContextMenuItem::kAction);  // sub-items not an array
  EXPECT_EQ(items[4].action_id, 5002);

  BufferVector<ContextMenuItem> none;
  EXPECT_TRUE(ParseContextMenuItems(isolate(), Run("[]").As<v8::Array>(), &none, errors));
  EXPECT_TRUE(none.empty());
}

TEST_F(ContextMenuTest, Failures) {
  // Wraps one action in n submenus, which makes n + 1 levels of arrays.
  Run("function nest(n) { let list = [{type: 'item', id: 1, label: 'x'}];"
      "  for (let i = 0; i < n; ++i) list = [{type: 'subMenu', label: 's', subItems: list}];"
      "  return list; }");
  struct Case {
    const char* script;
    int32_t code;
  };
  // The id row comes to 2147478648, and adding 5000 passes the 32-bit limit by one. nest(32) has
  // 33 levels, one more than allowed.
  const Case kCases[] = {
      {"[{get type() { throw new Error('getter'); }}]", kRethrowCode},
      {"[{type: 'item', id: {valueOf() { throw 1; }}}]", kRethrowCode},
      {"[{type: 'item', id: 1, label: {toString() { throw 1; }}}]", kRethrowCode},
      {"[{type: 'item', id: 2147483647 - 4999}]", kSecondNativeErrorCode},
      {"nest(32)", kSecondNativeErrorCode},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    // A new state for each row keeps one row's code from satisfying the next.
    SilentBindingErrorState errors(isolate());
    BufferVector<ContextMenuItem> items;
    EXPECT_FALSE(ParseContextMenuItems(isolate(), Run(c.script).As<v8::Array>(), &items, errors));
    EXPECT_EQ(errors.code(), c.code);
  }
  SilentBindingErrorState errors(isolate());
  BufferVector<ContextMenuItem> deep;
  // 31 submenus make 32 levels, exactly the limit.
  EXPECT_TRUE(ParseContextMenuItems(isolate(), Run("nest(31)").As<v8::Array>(), &deep, errors));
  BufferVector<ContextMenuItem> largest;
  EXPECT_TRUE(ParseContextMenuItems(
      isolate(), Run("[{type: 'item', id: 2147483647 - 5000}]").As<v8::Array>(), &largest, errors));
  // 2147478647 plus 5000 lands on the largest 32-bit value without overflowing.
  EXPECT_EQ(largest[0].action_id, 2147483647);
}

}  // namespace
}  // namespace engine
