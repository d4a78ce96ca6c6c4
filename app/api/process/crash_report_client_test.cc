/*
 * Exercises the crash report client directly from C++, with no script engine: reading a report
 * list, parsing report numbers, cutting long texts, building the entries a dump carries, and
 * starting with various collectors. Tests that need the disk work in a temporary folder of their
 * own. Clients are locals, so the parameters, flags and dump client of one test do not reach the
 * next.
 */
#include "app/api/process/crash_report_client.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

TEST(CrashReportClientTest, ReportListKeepsWellFormedLines) {
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  CrashReportClient client;
  EXPECT_TRUE(client.ListReports(folder.path()).empty());  // no list yet

  // Only three lines survive. "9" has no comma, 2147483648 is one above INT32_MAX and "12a" is not
  // a number. Padding around " 7 , x " is dropped, -2147483648 is the lowest number accepted, and
  // a third field such as "extra" is ignored.
  const std::string list = "42,abc\n 7 , x \n9\n2147483648,y\n12a,z\n-2147483648,low,extra\n\n";
  ASSERT_EQ(base::WriteWholeFile(folder.path().AddComponent(kReportListFileName), list.data(),
                                 static_cast<int>(list.size())),
            static_cast<int>(list.size()));
  EXPECT_EQ(client.ListReports(folder.path()),
            (std::vector<CrashReportRecord>{{42, "abc"}, {7, "x"}, {INT32_MIN, "low"}}));
}

TEST(CrashReportClientTest, ReportNumbers) {
  struct Case {
    const char* field;
    bool parses;
    // Compared only for rows that parse; the 0 in a refused row is a filler.
    int32_t number;
  } cases[] = {
      {"0", true, 0},           {"+17", true, 17},
      {"-5", true, -5},         {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0}, {"-2147483649", false, 0},
      {"", false, 0},           {"+", false, 0},
      {"12a", false, 0},        {" 1", false, 0},
      {"1.0", false, 0},        {"99999999999999999999", false, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.field);
    int32_t number = 0;
    ASSERT_EQ(ParseReportNumber(test.field, &number), test.parses);
    if (test.parses) {
      EXPECT_EQ(number, test.number);
    }
  }
}

TEST(CrashReportClientTest, CutsNeverSplitAPair) {
  // The emoji lies above U+FFFF and takes two UTF-16 units. 62 letters plus the pair make 64
  // units, so a plain cut at 63 would leave half a pair, and the result drops back to 62. With 61
  // letters the pair ends exactly at 63 and is kept.
  const std::u16string a62(62, u'a');
  const std::u16string pair = u"\U0001F600";
  struct Case {
    std::u16string text;
    std::u16string cut;
  } cases[] = {
      {std::u16string(63, u'b'), std::u16string(63, u'b')},  // exactly 63 stays whole
      {std::u16string(64, u'b'), std::u16string(63, u'b')},  // 64 loses one
      {a62 + pair, a62},                                     // the pair would be split
      {std::u16string(61, u'a') + pair + u"z", std::u16string(61, u'a') + pair},  // fits whole
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(test.text));
    EXPECT_EQ(CutWithoutSplittingPair(test.text, 63), test.cut);
  }
}

TEST(CrashReportClientTest, CustomInformationOrderAndCuts) {
  CrashReportClient client;
  const std::string long_value(70, 'v');
  client.ReplaceParameters({{"b", long_value}, {"a", "1"}});
  // Reads the client's entries at the moment of the call, so it shows whichever BuildCustomInfo
  // ran last.
  auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& entry : client.custom_entries()) {
      out.push_back(base::ConvertWideToUtf8(crashlib::EntryFieldText(entry.name)) + "=" +
                    base::ConvertWideToUtf8(crashlib::EntryFieldText(entry.value)));
    }
    return out;
  };
  // Three fixed entries come first, then the parameters in key order: a, b, and the platform and
  // process_type that the client adds itself, 3 + 4 = 7. The 70-character value is cut to 63.
  const crashlib::CustomInfo* info = client.BuildCustomInfo("1.2.3", /*skip_third_entry=*/false);
  EXPECT_EQ(info->count, 7u);
  EXPECT_EQ(texts(), (std::vector<std::string>{"prod=Kiln", "ver=1.2.3", "channel=stable", "a=1",
                                               "b=" + std::string(63, 'v'), "platform=linux",
                                               "process_type=main"}));
  // Without the channel entry 6 remain, and the first parameter moves up to index 2.
  info = client.BuildCustomInfo("1.2.3", /*skip_third_entry=*/true);
  EXPECT_EQ(info->count, 6u);
  EXPECT_EQ(texts()[2], "a=1");
}

TEST(CrashReportClientTest, SecondStartKeepsOneDumpClient) {
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  CrashReportClient client;
  const base::FilePath dump_path = folder.path().AddComponent(u"dumps");
  std::string error;
  ASSERT_TRUE(client.Start("crash-client-test", "0.1.0", "", "", dump_path, true, false, &error))
      << error;
  const crashlib::CrashDumpClient* first = client.dump_client();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(client.code_range_registered());
  // Differs from the first start only in the last flag, so treat_as_handled() below must come from
  // this second call.
  ASSERT_TRUE(client.Start("crash-client-test", "0.1.0", "", "", dump_path, true, true, &error));
  EXPECT_NE(client.dump_client(), nullptr);
  EXPECT_TRUE(client.treat_as_handled());
}

TEST(CrashReportClientTest, CollectorAddresses) {
  // Plain http passes only for the loopback hosts; the same path on another host needs https. An
  // empty address starts too, with nothing to upload to.
  struct Case {
    const char* address;
    bool starts;
  } cases[] = {
      {"", true},
      {"https://collector.example/upload", true},
      {"http://127.0.0.1:9/upload", true},
      {"http://localhost/upload", true},
      {"http://collector.example/upload", false},
      {"ftp://collector.example/", false},
  };
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.address);
    // A new client for each row, or has_dump_client() could still be true from an earlier row's
    // start.
    CrashReportClient client;
    std::string error;
    EXPECT_EQ(client.Start("crash-address-test", "0.1.0", "", test.address,
                           folder.path().AddComponent(u"x"), true, false, &error),
              test.starts);
    EXPECT_EQ(client.has_dump_client(), test.starts);
    if (!test.starts) {
      EXPECT_NE(error.find("crash reporting not started"), std::string::npos);
    }
  }
}

TEST(CrashReportClientTest, DumpDoneAnswer) {
  CrashReportClient client;
  EXPECT_FALSE(ReportDumpDone(u"p", u"i", &client, nullptr, true));  // not treated as handled
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  std::string error;
  ASSERT_TRUE(client.Start("crash-done-test", "0.1.0", "", "", folder.path().AddComponent(u"x"),
                           true, true, &error));
  EXPECT_TRUE(ReportDumpDone(u"p", u"i", &client, nullptr, true));
  // The last argument alone turns the answer to false here; the client still treats dumps as
  // handled.
  EXPECT_FALSE(ReportDumpDone(u"p", u"i", &client, nullptr, false));
}

TEST(CrashReportClientTest, CodeRangeRecordBytes) {
  // The bytes within each argument differ, so a wrong byte order would show: 0x123456 must appear
  // as 56 34 12 and the 64-bit value must begin with 0x88.
  const std::array<uint8_t, 32> record = BuildCodeRangeHandlerRecord(0x123456, 0x1122334455667788);
  const std::array<uint8_t, 32> expected = {
      0,  0, 0, 0, 0x56, 0x34, 0x12, 0,    12,   0,    0,    0,    9,    0,    0,    0,
      20, 0, 0, 0, 0x48, 0xb8, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0xff, 0xe0};
  EXPECT_EQ(record, expected);
  // 2^32 is the first value that no longer fits in four bytes. The call must end the process,
  // which gtest checks in a child process so that this one goes on.
  EXPECT_DEATH(BuildCodeRangeHandlerRecord(uint64_t{1} << 32, 0), "4 GiB");
}

}  // namespace
}  // namespace app
