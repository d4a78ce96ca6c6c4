// Painted images: the painter made once for the client's document, arguments parsed against the
// painter's syntaxes once it is ready (a mismatch invalidates the value for good), the argument
// switches, text and equality.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/parser/property_syntax.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/style_painter.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// Image returns null in every test here, because this Paint does, so `calls` and not the image
// tells whether painting was reached and with how many typed values.
class TestPainter final : public StylePainter {
 public:
  base::RefPtr<gfx2d::Image> Paint(const GeneratedImageClient&, gfx2d::ISize, int32_t,
                                   const std::vector<TypedStyleValue*>* arguments) override {
    // A null list and an empty one stay apart: null reads "no arguments", while a parsed but empty
    // list reads "0 arguments".
    calls.push_back(arguments == nullptr ? "no arguments"
                                         : std::to_string(arguments->size()) + " arguments");
    return nullptr;
  }
  std::vector<const PropertySyntax*> InputArgumentSyntaxes() const override {
    std::vector<const PropertySyntax*> out;
    // The pointers lead into `syntaxes` itself, so they hold only until that vector is next
    // changed. ParseArguments asks for a new list on each parse and drops it before returning.
    for (const PropertySyntax& syntax : syntaxes) out.push_back(&syntax);
    return out;
  }
  bool IsReady() const override { return ready; }
  bool KnownToBeOpaque() const override { return opaque; }

  // Public so that a test can change a painter after the value has already made and kept it.
  bool ready = true;
  bool opaque = false;
  std::vector<PropertySyntax> syntaxes;
  std::vector<std::string> calls;
};

// The painters the factory made, with what the next one declares.
struct Painters {
  std::vector<TestPainter*> made;
  // Read when a painter is made, which is at a value's first Image call and not when its text is
  // parsed.
  std::vector<std::string> next_syntaxes;
  bool next_ready = true;
  std::vector<Document*> documents;
};
// The factory is a plain function with no parameter for test state, so it reaches the running
// fixture's record through this pointer. It must be set whenever MakePainter can run.
Painters* g_painters = nullptr;

// Runs inside a value's first Image call and copies the settings of that moment, so later changes
// to `next_syntaxes` or `next_ready` leave painters already made as they are.
StylePainter* MakePainter(const RefString& name, Document& document, PaintImageObserver*) {
  auto* painter = MakeGarbageCollected<TestPainter>();
  for (const std::string& text : g_painters->next_syntaxes) {
    painter->syntaxes.push_back(PropertySyntax::Parse(StyleText(text)));
  }
  painter->ready = g_painters->next_ready;
  g_painters->made.push_back(painter);
  g_painters->documents.push_back(&document);
  return painter;
}

// Supplies the document that Image passes to the factory, and counts change notices in `changes`.
class Client final : public GeneratedImageClient {
 public:
  explicit Client(Document* document) : document_(document) {}
  Document& ClientDocument() const override { return *document_; }
  runtime_base::ComputedStyle* ClientStyle() const override { return nullptr; }
  void GeneratedImageChanged(const StyleValue&) override { ++changes; }
  bool WillRenderGeneratedImage() override { return true; }
  int changes = 0;

 private:
  Document* document_;
};

class PaintImageValueTest : public testing::Test {
 protected:
  void SetUp() override {
    g_painters = &painters_;
    SetStylePainterFactory(&MakePainter);
    document_ = Document::Create(DocumentInit::Create("https://a.example/", nullptr));
  }
  void TearDown() override {
    // The factory goes first, so none is installed while `g_painters` is null.
    SetStylePainterFactory(nullptr);
    g_painters = nullptr;
  }
  // Parses `text` as a background-image and returns its first layer. The casts are unchecked, so
  // the text has to be a paint() value.
  static GcRootHandle<PaintImageValue> Paint(const std::string& text) {
    const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
    const StyleValue* value = StylePropertyParser::ParseValueForProperty(kPropertyBackgroundImage,
                                                                         StyleText(text), *context);
    EXPECT_NE(value, nullptr) << text;
    // EXPECT_NE records a failure but does not stop the function, hence the null test before the
    // value is asked for its class.
    if (value != nullptr && value->IsA(StyleValueClass::kList)) {
      value = static_cast<const StyleValueList*>(value)->item(0);
    }
    return GcRootHandle<PaintImageValue>(
        const_cast<PaintImageValue*>(static_cast<const PaintImageValue*>(value)));
  }
  // Answers the calls of the newest painter, whichever value made it. The result speaks for
  // `value` only if no other value has made a painter since.
  std::vector<std::string> Draw(const PaintImageValue& value, Client& client) {
    value.Image(client, {10, 10}, 1);
    return painters_.made.empty() ? std::vector<std::string>{} : painters_.made.back()->calls;
  }

  // ParseArguments skips parsing unless both switches are on. As members they stay on for the
  // whole test, and a test can override one with a narrower scope.
  ScopedStyleSwitch images_{StyleSwitch::kPaintImages, true};
  ScopedStyleSwitch arguments_{StyleSwitch::kPaintArguments, true};
  Painters painters_;
  GcRootHandle<Document> document_;
};

// The steps share one `painters_`, so the count of painters made grows from step to step, and each
// step sets what its own painter declares.
TEST_F(PaintImageValueTest, ArgumentsParseOnceThePainterIsReadyAndAMismatchIsFinal) {
  Client client(document_.Get());
  // No arguments against no syntaxes: valid, with an empty argument list.
  GcRootHandle<PaintImageValue> bare = Paint("paint(ring)");
  // Zero syntaxes equal zero arguments, so the count check passes, the loop has no turns, and an
  // empty list is stored as parsed.
  EXPECT_EQ(Draw(*bare.Get(), client), std::vector<std::string>{"0 arguments"});
  EXPECT_EQ(painters_.documents.back(), document_.Get());

  painters_.next_syntaxes = {"<length>", "<color>"};
  GcRootHandle<PaintImageValue> two = Paint("paint(ring, 10px, red)");
  two.Get()->Image(client, {10, 10}, 1);
  TestPainter* painter = painters_.made.back();
  EXPECT_EQ(painter->calls, std::vector<std::string>{"2 arguments"});
  // The painter gets the arguments' typed values: a length, and a named colour as a keyword.
  ASSERT_NE(two.Get()->parsed_arguments(), nullptr);
  const std::vector<TypedStyleValue*>& typed = *two.Get()->parsed_arguments();
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0]->Kind(), TypedValueKind::kSimpleLength);
  EXPECT_EQ(EscapeForDumpText(typed[0]->ToText()), "10px");
  EXPECT_EQ(typed[1]->Kind(), TypedValueKind::kKeyword);
  EXPECT_EQ(EscapeForDumpText(typed[1]->ToText()), "red");
  // Opacity is the painter's answer.
  EXPECT_FALSE(two.Get()->KnownToBeOpaque(&client));
  // Changed after the first answer, so a value that remembered "not opaque" would fail the next
  // check.
  painter->opaque = true;
  EXPECT_TRUE(two.Get()->KnownToBeOpaque(&client));
  // The painter is kept: a second request makes none.
  two.Get()->Image(client, {20, 20}, 1);
  // One painter for `bare` and one for `two`. The second size leads to another Paint on the same
  // painter, giving two calls, but the arguments are not parsed again.
  EXPECT_EQ(painters_.made.size(), 2u);
  EXPECT_EQ(painter->calls.size(), 2u);

  // An argument whose value is a list gives the painter one typed value per item.
  painters_.next_syntaxes = {"<length>+", "<number>"};
  // The count check compares arguments, not typed values: two against two syntaxes. The first then
  // yields three lengths and the second one number, 3 + 1 = 4, so index 2 is the last length.
  GcRootHandle<PaintImageValue> list = Paint("paint(ring, 1px 2px 3px, 4)");
  EXPECT_EQ(Draw(*list.Get(), client), std::vector<std::string>{"4 arguments"});
  EXPECT_EQ(EscapeForDumpText((*list.Get()->parsed_arguments())[2]->ToText()), "3px");

  // A painter that is not ready gives no image and is asked again at the next request.
  painters_.next_syntaxes = {"<length>"};
  painters_.next_ready = false;
  GcRootHandle<PaintImageValue> later = Paint("paint(ring, 2px)");
  // The painter exists by now, but ParseArguments returns false before looking at the syntaxes, so
  // Paint is not called and nothing is marked as parsed or invalid.
  EXPECT_EQ(Draw(*later.Get(), client), std::vector<std::string>{});
  EXPECT_FALSE(later.Get()->invalid_arguments());
  painters_.made.back()->ready = true;
  EXPECT_EQ(Draw(*later.Get(), client), std::vector<std::string>{"1 arguments"});
  // Put back because the painters made in the loop below must be ready; otherwise the mismatch
  // would not be reached.
  painters_.next_ready = true;

  // Two arguments against one syntax, or an argument that does not fit, invalidate for good.
  for (const char* text : {"paint(ring, 1px, 2px)", "paint(ring, red)"}) {
    // The first text fails on the count, two arguments against one syntax. The second passes it,
    // one against one, and fails because a colour is no length.
    SCOPED_TRACE(text);
    painters_.next_syntaxes = {"<length>"};
    GcRootHandle<PaintImageValue> bad = Paint(text);
    EXPECT_EQ(bad.Get()->Image(client, {10, 10}, 1), nullptr);
    EXPECT_TRUE(bad.Get()->invalid_arguments());
    EXPECT_EQ(bad.Get()->parsed_arguments(), nullptr);
    // The universal syntax would accept the single argument of "paint(ring, red)", so there only
    // the remembered invalid state can stop the second request.
    painters_.made.back()->syntaxes.clear();
    painters_.made.back()->syntaxes.push_back(PropertySyntax::Parse(StyleText("*")));
    bad.Get()->Image(client, {10, 10}, 1);
    EXPECT_TRUE(painters_.made.back()->calls.empty());
  }
}

TEST_F(PaintImageValueTest, WithArgumentsSwitchedOffThePainterGetsNone) {
  Client client(document_.Get());
  // 10px is no colour, so parsing would invalidate the value. Getting a Paint call and no invalid
  // state shows that parsing was skipped, not that it succeeded.
  painters_.next_syntaxes = {"<color>"};
  GcRootHandle<PaintImageValue> value = Paint("paint(ring, 10px)");
  // The switch is read when the image is requested, so turning it off after the text was parsed
  // still counts.
  ScopedStyleSwitch off(StyleSwitch::kPaintArguments, false);
  EXPECT_EQ(Draw(*value.Get(), client), std::vector<std::string>{"no arguments"});
  EXPECT_FALSE(value.Get()->invalid_arguments());

  // Without a factory there is no painter and no image.
  SetStylePainterFactory(nullptr);
  // A new value is needed, since `value` already keeps a painter and would not ask for the factory
  // again.
  GcRootHandle<PaintImageValue> orphan = Paint("paint(ring)");
  EXPECT_EQ(orphan.Get()->Image(client, {10, 10}, 1), nullptr);
  EXPECT_EQ(orphan.Get()->painter(), nullptr);

  // The observer tells the value's clients.
  value.Get()->AddClient(&client, {10, 10});
  value.Get()->observer()->NotifyClients();
  EXPECT_EQ(client.changes, 1);
  // The client is a local of this test, so it is taken off the value before it goes out of scope.
  value.Get()->RemoveClient(&client);
}

// No image is requested here, so the values have no painter, and text and equality rest on the
// name and arguments alone.
TEST_F(PaintImageValueTest, TextAndEquality) {
  // Differs from `b` only in its spacing. With no comma between them, 10px and red form a single
  // argument.
  GcRootHandle<PaintImageValue> a = Paint("paint(ring,  10px  red)");
  GcRootHandle<PaintImageValue> b = Paint("paint(ring, 10px red)");
  GcRootHandle<PaintImageValue> c = Paint("paint(ring, 10px blue)");
  GcRootHandle<PaintImageValue> d = Paint("paint(other, 10px red)");
  EXPECT_EQ(EscapeForDumpText(Paint("paint(ring)").Get()->ToText()), "paint(ring)");
  EXPECT_EQ(EscapeForDumpText(a.Get()->ToText()), EscapeForDumpText(b.Get()->ToText()));
  EXPECT_TRUE(StyleValue::Equals(*a.Get(), *b.Get()));
  // `c` differs from `a` only in the argument and `d` only in the name, so each part is shown to
  // count by itself.
  EXPECT_FALSE(StyleValue::Equals(*a.Get(), *c.Get()));
  EXPECT_FALSE(StyleValue::Equals(*a.Get(), *d.Get()));
}

}  // namespace
}  // namespace engine
