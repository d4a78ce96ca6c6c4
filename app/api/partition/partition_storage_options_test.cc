#include "app/api/partition/partition_storage_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

TEST(StorageKindNamesTest, NamesAreLowerCasedThenExact) {
  struct Case {
    std::vector<std::string> names;
    uint32_t kinds;
  } cases[] = {
      {{}, 0},
      {{"cookies"}, 0x02},
      {{"COOKIES", "Tables"}, 0x42},
      {{"cookie", "tables ", "cookiesx", "ÄPPFILES"}, 0},
      {{"appfiles", "cookies", "filestores", "records", "keyedentries", "objectcache", "tables",
        "backgroundjobs"},
       0xFF},
      {{"records", "records"}, 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.names));
    EXPECT_EQ(ParseStorageKindNames(c.names), c.kinds);
  }
  EXPECT_EQ(ParseQuotaKindNames({"Transient", "mirrored", "cookies"}), 0x5u);
  EXPECT_EQ(ParseQuotaKindNames({"persisting"}), 0x2u);
  EXPECT_EQ(ParseQuotaKindNames({"persistent"}), 0u);
}

TEST(WallTimeFromUnixSecondsTest, ZeroAndNaNAreTheNullTime) {
  EXPECT_TRUE(WallTimeFromUnixSeconds(0).IsNull());
  EXPECT_TRUE(WallTimeFromUnixSeconds(std::nan("")).IsNull());
  EXPECT_EQ(WallTimeFromUnixSeconds(1.5).ToMicrosecondsSince1601(),
            base::WallTime::kUnixEpochOffset + 1500000);
  EXPECT_EQ(WallTimeFromUnixSeconds(1e300), base::WallTime::Max());
}

class StorageOptionsTest : public ScriptEngineTest {
 protected:
  ScriptDictionary Options(const std::string& source) {
    v8::Local<v8::Value> value = Run("(" + source + ")");
    EXPECT_TRUE(!value.IsEmpty() && value->IsObject()) << source;
    return ScriptDictionary(isolate(), value.As<v8::Object>());
  }
};

// Options that do not read leave the defaults; each present option replaces only its own.
TEST_F(StorageOptionsTest, ClearDataOptionsFallBackToTheDefaults) {
  struct Case {
    const char* source;
    bool read;
    const char* origin;
    uint32_t kinds;
    uint32_t quotas;
  } cases[] = {
      {"5", false, "", 0xFFFFFFFF, 0xFFFFFFFF},
      {"function () {}", false, "", 0xFFFFFFFF, 0xFFFFFFFF},
      {"null", false, "", 0xFFFFFFFF, 0xFFFFFFFF},
      {"({})", true, "", 0xFFFFFFFF, 0xFFFFFFFF},
      {"({kindList: ['nothing']})", true, "", 0, 0xFFFFFFFF},
      {"({kindList: ['tables', 5]})", true, "", 0xFFFFFFFF, 0xFFFFFFFF},
      {"({kindList: 'tables'})", true, "", 0xFFFFFFFF, 0xFFFFFFFF},
      {"({origin: 5, limits: ['persisting']})", true, "", 0xFFFFFFFF, 0x2},
      {"({origin: 'http://a.test/', kindList: ['Cookies']})", true, "http://a.test/", 0x2,
       0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ClearDataOptions options;
    EXPECT_EQ(ReadClearDataOptions(isolate(), Run(c.source), &options), c.read);
    EXPECT_EQ(options.origin.text(), c.origin);
    EXPECT_EQ(options.kind_mask, c.kinds);
    EXPECT_EQ(options.quota_mask, c.quotas);
  }
}

TEST_F(StorageOptionsTest, OfflineTrueIgnoresTheNumbers) {
  struct Case {
    const char* source;
    NetworkConditions record;
  } cases[] = {
      {"{offline: true, delayMs: 5, inboundBytesPerSec: 7}", {1, 0, 0, 0}},
      {"{offline: false, delayMs: 5, inboundBytesPerSec: 7, outboundByteRate: 9}", {0, 5, 7, 9}},
      {"{offline: 'yes', delayMs: '5', outboundByteRate: 2.5}", {0, 0, 0, 2.5}},
      {"{}", {0, 0, 0, 0}},
      {"{delayMs: -5, inboundBytesPerSec: NaN, outboundByteRate: -1}", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    NetworkConditions record = ReadConditionsRecord(Options(c.source));
    EXPECT_EQ(record.offline, c.record.offline);
    EXPECT_EQ(record.latency, c.record.latency);
    EXPECT_EQ(record.download_throughput, c.record.download_throughput);
    EXPECT_EQ(record.upload_throughput, c.record.upload_throughput);
  }
}

TEST_F(StorageOptionsTest, ItemRecordReadsEachOptionWhenConvertible) {
  ItemCreationRecord record = ReadItemCreationRecord(Options(
      "{path: '/tmp/a.bin\\u0000tail', urlTrail: ['http://a.test/1', 'http://a.test/2'],"
      " dataType: 'text/plain', offset: 4.9, length: 10, modifiedDate: 'yesterday', etag: 'v1',"
      " startedAt: 2}"));
  EXPECT_EQ(record.path.value(), u"/tmp/a.bin");
  ASSERT_EQ(record.urls.size(), 2u);
  EXPECT_EQ(record.urls[1].text(), "http://a.test/2");
  EXPECT_EQ(record.mime_type, "text/plain");
  EXPECT_EQ(record.offset, 4);
  EXPECT_EQ(record.length, 10);
  EXPECT_EQ(record.last_modified, "yesterday");
  EXPECT_EQ(record.etag, "v1");
  EXPECT_EQ(record.start_time.ToMicrosecondsSince1601(),
            base::WallTime::kUnixEpochOffset + 2000000);

  ItemCreationRecord defaults =
      ReadItemCreationRecord(Options("{path: 5, urlTrail: ['a', 1], offset: '3', startedAt: 0}"));
  EXPECT_TRUE(defaults.path.empty());
  EXPECT_TRUE(defaults.urls.empty());
  EXPECT_EQ(defaults.offset, 0);
  EXPECT_TRUE(defaults.start_time.IsNull());
}

}  // namespace
}  // namespace app
