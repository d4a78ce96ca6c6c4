#include "runtime_base/text/meta_charset_prescan.h"

#include <string>

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

MetaCharsetPrescanner::Result Scan(MetaCharsetPrescanner* prescanner, const std::string& bytes,
                                   bool end_of_data) {
  return prescanner->Scan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                          end_of_data);
}

TEST(MetaCharsetPrescanTest, AnAttributeCutOffByTheEndOfTheDataIsNotTaken) {
  // Every case is all of the document's bytes, or reaches past the prescan's 1024.
  const std::string padding(MetaCharsetPrescanner::kPrescanLimit - 18, ' ');
  struct Case {
    const char* name;
    std::string bytes;
    const char* encoding;  // null: not found
  };
  const Case cases[] = {
      {"unquoted value", "<meta charset=euc-jp", nullptr},
      {"unquoted value and space", "<meta charset= euc-jp", nullptr},
      {"quoted value", "<meta charset=\"euc-jp", nullptr},
      {"name only", "<meta charset", nullptr},
      {"name and equals sign", "<meta charset=", nullptr},
      {"content value", "<meta http-equiv=content-type content=\"text/html; charset=euc-jp",
       nullptr},
      // The limit cuts "koi8-u" after "koi8", itself a label of another encoding.
      {"value cut by the limit", padding + "<meta charset=koi8-u>", nullptr},
      // An attribute that ends before the data does is taken, the tag's '>' or not.
      {"closed by its tag", "<meta charset=euc-jp>", "EUC-JP"},
      {"closed by a space", "<meta charset=euc-jp ", "EUC-JP"},
      {"closed by its quote", "<meta charset='euc-jp'", "EUC-JP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MetaCharsetPrescanner prescanner;
    MetaCharsetPrescanner::Result result = Scan(&prescanner, c.bytes, true);
    if (c.encoding == nullptr) {
      EXPECT_EQ(result, MetaCharsetPrescanner::kNotFound);
    } else {
      ASSERT_EQ(result, MetaCharsetPrescanner::kFound);
      EXPECT_STREQ(prescanner.encoding().name(), c.encoding);
    }
  }
}

TEST(MetaCharsetPrescanTest, AnAttributeCutOffBeforeMoreDataArrivesWaitsForIt) {
  MetaCharsetPrescanner prescanner;
  EXPECT_EQ(Scan(&prescanner, "<meta charset=koi8", false), MetaCharsetPrescanner::kNeedMoreBytes);
  EXPECT_EQ(Scan(&prescanner, "<meta charset=koi8-u>", false), MetaCharsetPrescanner::kFound);
  EXPECT_STREQ(prescanner.encoding().name(), "KOI8-U");
}

}  // namespace
}  // namespace runtime_base
