#include "engine/css/values/url_image_object.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/values/image_style_values.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

std::string Utf8(const InternedString& text) { return RefStringToUtf8(text.string()); }

// The value names the object's URL as both its written and its resolved address, fetches with
// no referrer and the default initiator, and has fetched nothing; a URL that was interned
// already and one that was not give the same value.
TEST(UrlImageObjectTest, TheImageValueNamesTheUrlAsWrittenAndResolved) {
  InternedString kept("https://a.test/kept.png");
  RefString fresh;
  MakeRefString(&fresh, "https://a.test/fresh image.png");
  RefString empty;
  MakeRefString(&empty, "");
  const RefString cases[] = {kept.string(), fresh, empty};
  for (const RefString& url : cases) {
    UrlImageObject object(url);
    GcRootHandle<ImageStyleValue> value(object.ToStyleValue());
    SCOPED_TRACE(RefStringToUtf8(url));
    EXPECT_EQ(Utf8(value.Get()->relative()), RefStringToUtf8(url));
    EXPECT_EQ(value.Get()->relative(), value.Get()->absolute());
    EXPECT_EQ(value.Get()->relative(), InternedString(url));
    EXPECT_EQ(Utf8(value.Get()->referrer()), "");
    EXPECT_EQ(value.Get()->referrer_policy(), 1);
    EXPECT_EQ(Utf8(value.Get()->initiator_name()), "");
    EXPECT_EQ(value.Get()->cached_image(), nullptr);
  }
}

}  // namespace
}  // namespace engine
