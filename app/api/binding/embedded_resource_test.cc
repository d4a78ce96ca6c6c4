/*
 * Checks the resource callback against the process's shared store, first without any pack and then
 * with a temporary pack holding the script resource and one other.
 */
#include "app/api/binding/embedded_resource.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "runtime_base/resources/resource_store.h"
#include "runtime_base/resources/test/resource_pack_bytes.h"

namespace app {
namespace {

TEST(EmbeddedResourceTest, OnlyTheScriptResourceIsAnswered) {
  runtime_base::ResourceStore* store = runtime_base::InitializeSharedResourceStore(
      "en-US", nullptr, runtime_base::kLoadNoLocaleResources);
  EXPECT_TRUE(LoadEmbeddedResource(kEmbeddedScriptResourceId).empty());  // not in any pack yet

  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  const base::FilePath pack = folder.path().AddAsciiComponent("embedded.pak");
  const std::string bytes =
      runtime_base::ResourcePackBytes({{7, "other"}, {24750, "(function(){})"}});
  // The write reports its byte count, so a short write stops the test here.
  ASSERT_EQ(base::WriteWholeFile(pack, bytes.data(), static_cast<int>(bytes.size())),
            static_cast<int>(bytes.size()));
  ASSERT_TRUE(store->AddResourcePack(pack, runtime_base::GetSupportedResourceScales()[0]));

  EXPECT_EQ(LoadEmbeddedResource(kEmbeddedScriptResourceId), "(function(){})");
  // Id 7 is in the pack and must still be refused; 24750 + 65536 has the same low 16 bits as the
  // script's id and would find it if narrowed before the comparison.
  for (int32_t id : {0, 7, 24749, 24751, -1, 24750 + 65536}) {
    SCOPED_TRACE(id);
    const std::string_view view = LoadEmbeddedResource(id);
    // Null data tells a refusal from a view of a resource that is present but empty.
    EXPECT_EQ(view.data(), nullptr);
    EXPECT_EQ(view.size(), 0u);
  }
  runtime_base::InitializeSharedResourceStore("en-US", nullptr,
                                              runtime_base::kLoadNoLocaleResources);
}

}  // namespace
}  // namespace app
