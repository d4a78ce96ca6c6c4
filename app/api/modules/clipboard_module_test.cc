#include "app/api/modules/clipboard_module.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test/script_engine_fixture.h"
#include "runtime_base/ui/clipboard.h"
#include "win/desktop/clipboard.h"

namespace app {
namespace {

// The module over contents that the test puts on the desktop's clipboard itself.
class ClipboardModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallClipboardModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("clipboard", exports);
    Fill({});
  }
  void Fill(const std::map<uint32_t, std::string>& data) {
    win::OpenClipboard();
    win::EmptyClipboard();
    for (const auto& [format, bytes] : data) win::SetClipboardData(format, bytes);
    win::CloseClipboard();
  }
  std::string Text(const char* source) {
    v8::Local<v8::Value> value = Run(source);
    EXPECT_FALSE(value.IsEmpty()) << LastErrorMessage();
    if (value.IsEmpty()) return "<threw>";
    v8::String::Utf8Value utf8(isolate(), value);
    return *utf8;
  }
};

TEST_F(ClipboardModuleTest, NarrowOnlyTextIsReadAsText) {
  Fill({{win::kClipboardText, "narrow only"}});
  EXPECT_EQ(Text("clipboard.readText()"), "narrow only");
  EXPECT_EQ(Text("clipboard.readText('selection')"), "");
  EXPECT_EQ(Text("clipboard.has('text/plain')"), "false");  // the name is the UTF-16 text's
  EXPECT_EQ(Text("JSON.stringify(clipboard.availableFormats())"), "[\"text/plain\"]");
  Fill({{win::kClipboardText, "narrow"}, {win::kClipboardUnicodeText, std::string("w\0i\0", 4)}});
  EXPECT_EQ(Text("clipboard.readText()"), "wi");  // the UTF-16 text wins
}

TEST_F(ClipboardModuleTest, FragmentBetweenTheOffsets) {
  const std::u16string markup = u"<p>abc</p>";
  struct Case {
    uint32_t start;
    uint32_t end;
    const char* fragment;
  } cases[] = {
      {3, 6, "abc"},
      {0, 10, "<p>abc</p>"},
      {3, 1000, "abc</p>"},     // an end past the markup stops at its end
      {8, 2, ""},               // an end before the start is the start
      {500, 600, ""},           // a start past the markup is its end
      {0xffffffff, 4, "<p>a"},  // stored as -1: a start before the markup is its start
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.start << ".." << test.end);
    Fill({{runtime_base::Clipboard::HtmlFormat(),
           runtime_base::EncodeClipboardHtml(markup, "https://source.test/", test.start,
                                             test.end)}});
    EXPECT_EQ(Text("clipboard.readHTML()"), test.fragment);
    EXPECT_EQ(Text("clipboard.readHtml()"), test.fragment);
  }
}

TEST_F(ClipboardModuleTest, InitialContentsOfEveryKind) {
  {
    runtime_base::ClipboardWriteBatch writer(runtime_base::kClipboardBufferStandard);
    writer.WriteBookmark(u"Title", "https://example.test/");
    writer.WriteRtf("{\\rtf1 r}");
    writer.WriteData(runtime_base::Clipboard::FormatFromName("application/x-made"), "made");
  }
  EXPECT_EQ(Text("JSON.stringify(clipboard.readBookmark())"),
            "{\"title\":\"Title\",\"url\":\"https://example.test/\"}");
  EXPECT_EQ(Text("clipboard.readRTF()"), "{\\rtf1 r}");
  EXPECT_EQ(Text("clipboard.read('application/x-made')"), "made");
  EXPECT_EQ(Text("clipboard.has('application/x-made')"), "true");
  EXPECT_EQ(Text("clipboard.has('application/x-made', 'selection')"), "false");
  Run("clipboard.clear('selection')");
  EXPECT_EQ(Text("clipboard.read('application/x-made')"), "made");  // the standard one stays
  Run("clipboard.clear()");
  EXPECT_EQ(Text("clipboard.read('application/x-made')"), "");
}

}  // namespace
}  // namespace app
