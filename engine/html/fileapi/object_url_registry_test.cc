/*
 * Tests the registry against recording tables and against the real blob table. The fake tables
 * note each call, so the tests can compare three views: the URLs a table still holds, the calls it
 * received and the registry's own count. The fixture installs the lifecycle hooks that carry a
 * context's destruction to its registry, which the last two tests depend on.
 */
#include "engine/html/fileapi/object_url_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/fileapi/blob.h"

namespace engine {
namespace {

// A table that records what it was told, for objects of a kind of its own.
class RecordingUrlTable final : public BlobUrlTable {
 public:
  void RegisterUrl(const std::string& origin, const std::string& url,
                   ObjectUrlRegistrable* object) override {
    urls[url] = object;
    origins.push_back(origin);
  }
  // Logs the call even for a URL it does not hold, so a needless unregistration shows in the list
  // although the map stays the same.
  void UnregisterUrl(const std::string& url) override {
    unregistered.push_back(url);
    urls.erase(url);
  }
  std::map<std::string, ObjectUrlRegistrable*> urls;
  std::vector<std::string> origins;
  std::vector<std::string> unregistered;
};

// Stands in for a blob: its one trait is the table it names, so a test can place objects in either
// table at will.
class TableObject final : public ObjectUrlRegistrable {
 public:
  explicit TableObject(BlobUrlTable* table) : table_(table) {}
  BlobUrlTable* UrlTable() const override { return table_; }

 private:
  BlobUrlTable* table_;
};

class ObjectUrlRegistryTest : public DomTest {
 protected:
  // Registries hear of their context's destruction through the lifecycle hooks.
  void SetUp() override {
    DomTest::SetUp();
    InstallExecutionContextLifecycleHooks();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the hooks go first, so they are no longer installed while the
    // base fixture takes its own state down.
    SetContextLifecycleHooks(nullptr);
    DomTest::TearDown();
  }
};

TEST_F(ObjectUrlRegistryTest, RevokingByIdReachesEveryTableAndKeepsOtherObjects) {
  RecordingUrlTable first_table;
  RecordingUrlTable second_table;
  TableObject in_first(&first_table);
  TableObject in_second(&second_table);
  TableObject other(&first_table);
  ObjectUrlRegistry* registry = ObjectUrlRegistry::From(document());
  EXPECT_EQ(ObjectUrlRegistry::From(document()), registry);

  // One object id with URLs in two tables, and another object's URL beside them.
  const std::string a = RefStringToUtf8(registry->Register(document(), &in_first, Str("id-1")));
  const std::string b = RefStringToUtf8(registry->Register(document(), &in_second, Str("id-1")));
  const std::string c = RefStringToUtf8(registry->Register(document(), &other, Str("id-2")));
  EXPECT_EQ(a.rfind("blob:", 0), 0u);
  // Two registrations under one id still get separate URLs, which is what lets them be revoked one
  // at a time.
  EXPECT_NE(a, b);
  EXPECT_EQ(first_table.origins.front(), document()->origin().ToString());
  EXPECT_EQ(first_table.urls.size(), 2u);
  EXPECT_EQ(second_table.urls.size(), 1u);
  EXPECT_EQ(registry->UrlCount(), 3u);

  registry->RevokeUniqueId(Str("id-1"));
  // Each table hears only of its own URL: a went to the first and b to the second, though both
  // carry "id-1". Of the three recorded URLs, c alone remains.
  EXPECT_EQ(first_table.unregistered, std::vector<std::string>{a});
  EXPECT_EQ(second_table.unregistered, std::vector<std::string>{b});
  EXPECT_EQ(first_table.urls.count(c), 1u);
  EXPECT_EQ(registry->UrlCount(), 1u);

  // Revoking a URL never made, or one already revoked, does nothing; a recorded one goes.
  registry->RevokeUrl(Str("blob:null/unknown"));
  registry->RevokeUrl(Str(a.c_str()));
  // Still the single call for a from the revocation by id: neither the unknown URL nor the
  // repeated a got as far as the table.
  EXPECT_EQ(first_table.unregistered.size(), 1u);
  registry->RevokeUrl(Str(c.c_str()));
  EXPECT_EQ(first_table.unregistered.back(), c);
  EXPECT_TRUE(first_table.urls.empty());
  EXPECT_EQ(registry->UrlCount(), 0u);
}

TEST_F(ObjectUrlRegistryTest, ContextDestructionUnregistersAllAndLaterUrlsGoUnrecorded) {
  RecordingUrlTable table;
  TableObject object(&table);
  ObjectUrlRegistry* registry = ObjectUrlRegistry::From(document());
  const std::string before = RefStringToUtf8(registry->Register(document(), &object, Str("id")));

  document()->SignalContextDestroyed();
  EXPECT_TRUE(registry->stopped());
  // Exactly one call, for the one URL made before the destruction.
  EXPECT_EQ(table.unregistered, std::vector<std::string>{before});
  EXPECT_EQ(registry->UrlCount(), 0u);

  // Still minted, but neither recorded nor registered.
  RefString after = registry->Register(document(), &object, Str("id"));
  EXPECT_EQ(RefStringToUtf8(after).rfind("blob:", 0), 0u);
  EXPECT_TRUE(table.urls.empty());
  EXPECT_EQ(registry->UrlCount(), 0u);
}

TEST_F(ObjectUrlRegistryTest, BlobUrlsLeaveTheProcessTableWithTheirContext) {
  // The root handle keeps the blob alive to the end of the test, so the failed lookup at the end
  // is due to the context's destruction and not to a collected blob.
  GcRootHandle<Blob> blob(Blob::CreateFromBytes("abc", 3, "text/plain"));
  BindingErrorState errors;
  const std::string url = RefStringToUtf8(CreateObjectUrl(document(), blob.Get(), &errors));
  // Asserted before the destruction, since the final check would also pass for a URL that had
  // never been registered.
  ASSERT_TRUE(BlobUrlRegistry::Get().Lookup(url));
  document()->SignalContextDestroyed();
  EXPECT_FALSE(BlobUrlRegistry::Get().Lookup(url));
}

}  // namespace
}  // namespace engine
