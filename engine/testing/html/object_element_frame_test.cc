#include "engine/frame/page/object_element.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/form_element.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/markup/html_element_factory.h"
#include "runtime_base/markup/markup_text.h"

namespace engine {
namespace {

constexpr char kTestPluginType[] = "application/x-test-plugin";

class CountingView final : public PluginView {
 public:
  static int made;
};
int CountingView::made = 0;

base::RefPtr<PluginView> MakeCountingView(PluginElement&, const PluginParameters&) {
  ++CountingView::made;
  return base::MakeRefCounted<CountingView>();
}

// A loader client that records what it was asked and makes nothing.
class RecordingClient final : public PluginLoaderClient {
 public:
  int32_t ObjectContentType(const runtime_base::ParsedUrl& url, const std::string& mime_type,
                            bool prefer_plugins) override {
    asked.push_back(url.text());
    return PluginLoaderClient::ObjectContentType(url, mime_type, prefer_plugins);
  }
  base::RefPtr<PluginView> CreatePlugin(PluginElement&, const PluginParameters& p) override {
    asked.push_back("create " + p.url.text());
    return nullptr;
  }
  std::vector<std::string> asked;
};

void RegisterTag(const char16_t* tag, uint32_t length, runtime_base::HtmlElementFactoryFunction f) {
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName(tag, length), f);
}

class ObjectElementTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    RegisterTag(u"object", 6, &MakeObjectElement);
    RegisterTag(u"embed", 5, &MakeEmbedElement);
    RegisterPluginViewFactory(kTestPluginType, &MakeCountingView);
    CountingView::made = 0;
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    SetPluginLoaderClient(nullptr);
    RegisterPluginViewFactory(kTestPluginType, nullptr);
    RegisterTag(u"object", 6, nullptr);
    RegisterTag(u"embed", 5, nullptr);
    LaidOutPageTest::TearDown();
  }
  ObjectElement* Object(const std::string& id) { return ToObjectElement(ById(id)); }
  // Lays out, runs the plug-in updates the layout scheduled, and lays out again.
  void Settle() {
    Relayout();
    runner_->RunUntilIdle();
    Relayout();
  }
};

TEST_F(ObjectElementTest, PlugInViewsLiveAcrossReattachmentAndDieWithTheirScope) {
  ShowTextPage(std::string("<object id=o type='") + kTestPluginType + "'>fallback</object>");
  Settle();
  ObjectElement* object = Object("o");
  ASSERT_NE(object, nullptr);
  base::RefPtr<PluginView> view = object->plugin_view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(CountingView::made, 1);
  EXPECT_EQ(Rect("o"), "0,0 300x150");

  // A style change that re-attaches the layout node keeps the very same view.
  Run("document.getElementById('o').style.display = 'block'");
  Settle();
  EXPECT_EQ(object->plugin_view(), view.get());
  EXPECT_FALSE(view->disposed());
  EXPECT_EQ(CountingView::made, 1);

  // A new resource is a new plug-in: the old view goes once the element re-attaches.
  Run("document.getElementById('o').setAttribute('data', 'b.bin')");
  Settle();
  EXPECT_TRUE(view->disposed());
  EXPECT_EQ(CountingView::made, 2);
  ASSERT_NE(object->plugin_view(), nullptr);
  EXPECT_NE(object->plugin_view(), view.get());
  view = object->plugin_view();

  // Views dropped inside nested suspensions are disposed when the outermost one ends.
  {
    ViewUpdateSuspendScope outer;
    {
      ViewUpdateSuspendScope inner;
      object->SetPluginView(nullptr);
    }
    EXPECT_FALSE(view->disposed());
  }
  EXPECT_TRUE(view->disposed());

  // A persisted view goes when the element leaves the tree.
  auto persisted = base::MakeRefCounted<CountingView>();
  object->SetPersistedPluginView(persisted);
  Run("document.getElementById('o').remove()");
  EXPECT_TRUE(persisted->disposed());
  EXPECT_TRUE(persisted->hidden());
}

TEST_F(ObjectElementTest, JavascriptUrlsAreNeverRequested) {
  RecordingClient client;
  SetPluginLoaderClient(&client);
  ShowTextPage("<object id=o data='javascript:alert(1)<b>'></object>");
  ObjectElement* object = Object("o");
  ASSERT_NE(object, nullptr);
  // Laying out classified the URL; a request does not even do that.
  client.asked.clear();
  struct Case {
    const char* url;
    const char* type;
  } cases[] = {{"javascript:alert(1)", ""},
               {"  JavaScript:void(0)", kTestPluginType},
               {"jAvAsCrIpT:1", "image/png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    RefString url;
    MakeRefString(&url, c.url);
    EXPECT_FALSE(object->RequestObject(url, c.type, {}, {}));
  }
  EXPECT_TRUE(client.asked.empty());
  // The update counts the javascript: URL (with markup) and requests nothing.
  Settle();
  EXPECT_GT(frame_->document()->FeatureUseCount(kPluginJavascriptUrlFeature), 0);
  EXPECT_GT(frame_->document()->FeatureUseCount(kPluginJavascriptUrlWithMarkupFeature), 0);
  for (const std::string& asked : client.asked) EXPECT_EQ(asked.find("create"), std::string::npos);
  EXPECT_EQ(object->plugin_view(), nullptr);
}

TEST_F(ObjectElementTest, ParametersTakeParamsThenAttributesAndDataBecomesTheSource) {
  struct Case {
    const char* markup;
    const char* parameters;
    const char* url;
    const char* type;
  } cases[] = {
      // The data attribute is handed again as the source parameter.
      {"<object id=o data=a.bin type=x/y></object>", "id=o data=a.bin type=x/y src=a.bin", "",
       "x/y"},
      // A source parameter of the author's wins: nothing is added.
      {"<object id=o data=a.bin type=application/x-test-plugin><param name=SRC value=' b.bin'>"
       "</object>",
       "SRC= b.bin id=o data=a.bin type=application/x-test-plugin", " b.bin", kTestPluginType},
      // A URL parameter that would load as a frame is no URL for the plug-in.
      {"<object id=o><param name=movie value=b.html></object>", "movie=b.html id=o", "", ""},
      // A param gives the type the element lacks (cut at ';', lower-cased).
      {"<object id=o><param name=type value='Text/X; q=1'></object>", "type=Text/X; q=1 id=o", "",
       "text/x"},
      // Params without a name are skipped.
      {"<object id=o><param value=1><param name='' value=2></object>", "id=o", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ShowTextPage(c.markup);
    ObjectElement* object = Object("o");
    ASSERT_NE(object, nullptr);
    std::vector<std::string> names;
    std::vector<std::string> values;
    RefString url;
    std::string type = object->service_type();
    object->ParametersForPlugin(&names, &values, &url, &type);
    ASSERT_EQ(names.size(), values.size());
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
      joined += (i == 0 ? "" : " ") + names[i] + "=" + values[i];
    }
    EXPECT_EQ(joined, c.parameters);
    EXPECT_EQ(url.IsNull() ? "" : " " + RefStringToUtf8(url), c.url);
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(ObjectElementTest, NestedObjectsAreNotExposed) {
  ShowTextPage(
      "<object id=outer><object id=inner></object></object>"
      "<object id=alone></object>"
      "<object id=holder><embed></object>"
      "<object id=top><span><object id=deep></object></span></object>");
  struct Case {
    const char* id;
    bool exposed;
  } cases[] = {{"outer", false}, {"inner", true},  {"alone", true},
               {"holder", false}, {"top", false}, {"deep", true}};
  // An object is hidden by an exposed ancestor only: "inner" and "deep" sit in objects that hold
  // objects, which are not exposed themselves.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(Object(c.id), nullptr);
    EXPECT_EQ(Object(c.id)->IsExposed(), c.exposed);
  }
  // Deep nesting answers without recursing through the ancestors.
  Run("let o = document.body; for (let i = 0; i < 20000; ++i) {"
      "  const n = document.createElement('object'); o.appendChild(n); o = n; }"
      "o.id = 'innermost'; document.body.firstElementChild.id = 'outermost'");
  EXPECT_TRUE(Object("innermost")->IsExposed());
  EXPECT_FALSE(Object("outermost")->IsExposed());
}

TEST_F(ObjectElementTest, UnsupportedTypesFireErrorAndShowTheFallback) {
  ShowTextPage(
      "<object id=o data=a.nothing type=application/x-nothing onerror='window.errors = (window.errors|0) + 1'>"
      "<span id=f>ab</span></object>"
      "<object id=p type=application/x-nothing><param name=a value=b> </object>");
  Settle();
  EXPECT_TRUE(Object("o")->UseFallbackContent());
  const std::string fallback = Rect("f");
  EXPECT_EQ(fallback.substr(fallback.find(' ') + 1), "20x10");
  EXPECT_EQ(Run("window.errors"), "1");
  // Params and white space are no fallback: the element keeps its object box.
  EXPECT_FALSE(Object("p")->HasFallbackContent());
  EXPECT_FALSE(Object("p")->UseFallbackContent());
}

TEST_F(ObjectElementTest, FormOwnerFollowsTheFormAttribute) {
  ShowTextPage(
      "<form id=f1><object id=o form=f2></object><object id=n></object></form>"
      "<form id=f2></form>");
  EXPECT_EQ(Run("document.getElementById('o').form.id"), "f2");
  EXPECT_EQ(Run("document.getElementById('n').form.id"), "f1");
  // The form lists the objects it owns among its elements.
  EXPECT_EQ(Run("[...document.getElementById('f1').elements].map((e) => e.id).join()"), "n");
  EXPECT_EQ(Run("[...document.getElementById('f2').elements].map((e) => e.id).join()"), "o");
  Run("document.getElementById('o').removeAttribute('form')");
  EXPECT_EQ(Run("document.getElementById('o').form.id"), "f1");
}

// A form's listed elements hold its objects among its controls: asking the list for the default
// button and for the form's validity passes over the object.
TEST_F(ObjectElementTest, AFormsObjectIsNeitherItsDefaultButtonNorAValidatedControl) {
  ShowTextPage("<form id=f><object id=o></object><input id=req required><button id=b>Go</button>"
               "</form>");
  auto* form = static_cast<FormElement*>(ById("f"));
  ASSERT_EQ(form->AssociatedElements().size(), 3u);
  EXPECT_EQ(form->DefaultButton(), ById("b"));
  EXPECT_EQ(form->ValidityPseudoClassState(), kInvalidPseudoClass);
  Run("document.getElementById('req').value = 'x'");
  EXPECT_EQ(form->ValidityPseudoClassState(), kValidPseudoClass);
}

}  // namespace
}  // namespace engine
