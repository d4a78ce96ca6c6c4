/*
 * Exercises ids, lookup, collection and host shutdown with three small classes, each with its own
 * registry. The registries and their counters live as long as the process, so tests on Tray and
 * Menu compare with values read beforehand instead of fixed ones.
 */
#include "app/api/binding/registered_script_object.h"

#include <set>

#include <gtest/gtest.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class Tray final : public RegisteredScriptObject<Tray> {
 public:
  static const ScriptClassTag kScriptClass;
  Tray() : RegisteredScriptObject(&kScriptClass) {}
};
const ScriptClassTag Tray::kScriptClass = {"Tray", nullptr};

class Menu final : public RegisteredScriptObject<Menu> {
 public:
  static const ScriptClassTag kScriptClass;
  Menu() : RegisteredScriptObject(&kScriptClass) {}
};
const ScriptClassTag Menu::kScriptClass = {"Menu", nullptr};

// Used by one test only, so its counter starts there.
class Badge final : public RegisteredScriptObject<Badge> {
 public:
  static const ScriptClassTag kScriptClass;
  Badge() : RegisteredScriptObject(&kScriptClass) {}
};
const ScriptClassTag Badge::kScriptClass = {"Badge", nullptr};

// The host's shutdown list as the application host keeps it.
class ShutdownList final : public OwnerDeleteList {
 public:
  void Subscribe(OwnerDeleteSubscription* subscriber) override { live.insert(subscriber); }
  void Unsubscribe(OwnerDeleteSubscription* subscriber) override { live.erase(subscriber); }
  // Deleting an object unsubscribes it, which erases it from this set, so the first element is
  // read afresh each round. The loop ends only if this list is the installed one.
  void RunAtShutdown() {
    while (!live.empty()) (*live.begin())->DeleteForOwner();
  }
  std::set<OwnerDeleteSubscription*> live;
};

// Attach gives an object a fresh wrapper from a bare template, so no script class has to be set
// up.
class RegisteredScriptObjectTest : public ScriptEngineTest {
 protected:
  template <typename T>
  T* Attach(T* object) {
    v8::Local<v8::ObjectTemplate> tmpl = v8::ObjectTemplate::New(isolate());
    tmpl->SetInternalFieldCount(1);
    object->AttachWrapper(isolate(), tmpl->NewInstance(context()).ToLocalChecked());
    return object;
  }
};

TEST_F(RegisteredScriptObjectTest, IdsCountPerClassAndAreNeverReused) {
  Badge* badge = new Badge;
  EXPECT_EQ(badge->id(), 0);  // not attached yet
  Attach(badge);
  EXPECT_EQ(badge->id(), 1);
  EXPECT_EQ(Attach(new Badge)->id(), 2);

  // Other classes count on their own, from wherever earlier tests left them.
  Tray* first = Attach(new Tray);
  // Made between the two trays to show that a menu does not use up a tray id.
  Menu* menu = Attach(new Menu);
  Tray* second = Attach(new Tray);
  EXPECT_EQ(second->id(), first->id() + 1);
  EXPECT_GE(menu->id(), 1);
  EXPECT_EQ(FindRegisteredObject<Tray>(isolate(), first->id()), first);
  EXPECT_EQ(FindRegisteredObject<Tray>(isolate(), second->id()), second);
  // The menu is not listed, since each class has its own registry, and neither are trays of other
  // isolates.
  EXPECT_EQ(ListRegisteredWrappers<Tray>(isolate()).size(), 2u);

  int32_t gone_id = first->id();
  size_t entries = Tray::Registry().size();
  delete first;
  EXPECT_EQ(Tray::Registry().size(), entries - 1);  // no entry left behind
  EXPECT_EQ(FindRegisteredObject<Tray>(isolate(), gone_id), nullptr);
  Tray* third = Attach(new Tray);
  // If the first tray had id 5, the second has 6 and this one 7, although 5 is free by now.
  EXPECT_EQ(third->id(), second->id() + 1);  // the freed id is not handed out again
}

TEST_F(RegisteredScriptObjectTest, ACollectedWrapperTakesItsEntryAlong) {
  int32_t id = 0;
  size_t entries = Tray::Registry().size();
  {
    // The local handle to the wrapper ends with this scope; otherwise the collection below could
    // not take the wrapper.
    v8::HandleScope scope(isolate());
    id = Attach(new Tray)->id();
    EXPECT_EQ(Tray::Registry().size(), entries + 1);
  }
  CollectAllGarbageForTesting(isolate());
  // The entry is removed by the object's destructor, so the old size shows that the native object
  // was deleted along with its wrapper.
  EXPECT_EQ(Tray::Registry().size(), entries);
  EXPECT_EQ(FindRegisteredObject<Tray>(isolate(), id), nullptr);
}

TEST_F(RegisteredScriptObjectTest, TheHostsShutdownListDeletesWhatIsStillAlive) {
  ShutdownList list;
  // Objects subscribe in their constructor, so the list must be installed before they are made.
  SetOwnerDeleteList(&list);
  Tray* tray = Attach(new Tray);
  Attach(new Menu);
  int32_t id = tray->id();
  delete tray;  // unsubscribes
  // Two objects subscribed and the tray has left, so only the menu remains.
  EXPECT_EQ(list.live.size(), 1u);
  size_t menus = Menu::Registry().size();
  list.RunAtShutdown();
  EXPECT_EQ(Menu::Registry().size(), menus - 1);
  EXPECT_EQ(FindRegisteredObject<Tray>(isolate(), id), nullptr);
  // The list is a local of this test; objects made or deleted later must not reach it through the
  // global pointer.
  SetOwnerDeleteList(nullptr);
}

}  // namespace
}  // namespace app
