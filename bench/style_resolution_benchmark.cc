// Style resolution's matching side beside the well-known libraries for the same jobs:
// - selector matching: 1,000 selectors against every element of a 10,000-element tree, with our
//   right-to-left matcher over our node tree, and with modest's selector finder over its own tree
//   of the same markup (each selector list parsed once, outside the timing);
// - a styled document: parsing the markup, the default sheet and an author sheet, then collecting
//   every element's matched declarations in cascade order and resolving its computed style,
//   beside litehtml's document creation (parse and style) with the same default and author sheets.
// Items are elements; times per 1,000 elements follow from the items-per-second counter.

#include <benchmark/benchmark.h>
#include <litehtml/litehtml.h>
#include <modest/finder/finder.h>
#include <mycss/mycss.h>
#include <mycss/selectors/init.h>
#include <mycss/selectors/list.h>
#include <myhtml/myhtml.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "bench/page_resource_packs.h"
#include "engine/css/parser/selector_parser.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/selectors/ancestor_filter.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/selectors/selector_matcher.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

// Builds one large document and one list of selectors by fixed rules, then times matching and
// styling them with the engine and with other libraries. The matching pair parses the tree and the
// selectors before its loop and times only the search. The styling pair parses the markup, with
// the author sheet embedded in it, in every iteration. The engine's styling walks elements in tree
// order and keeps an ancestor filter and a stack of computed styles in step, so each element finds
// its parent's style on top. KilnSide must be set up before any engine document is parsed.
constexpr int kElementCount = 10000;
constexpr int kSelectorCount = 1000;

// A deterministic document of kElementCount elements: nested sections of divs, paragraphs,
// spans and links with classes, some ids and attributes.
const std::string& GeneratedMarkup() {
  static const std::string* const markup = [] {
    std::string body;
    uint32_t seed = 12345;
    auto next = [&seed] {
      // A linear congruential generator that relies on unsigned wrap-around modulo 2^32. The low
      // bits of such a generator repeat quickly, so the lowest 8 are dropped. The first call
      // leaves the seed at 87628868 and returns 342300; 342300 % 8 is 4, so the first element is a
      // section.
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    static const char* const kTags[] = {"div", "p", "span", "a", "section", "ul", "li", "em"};
    // Counts elements opened, not closed, and doubles as the id number, so no id occurs twice in
    // the markup: the first element made could be i2 and the last i9999.
    int made = 2;  // html and body
    int depth = 0;
    std::vector<std::string> open;
    while (made < kElementCount) {
      // An open element closes with a chance of about one in three, and always once 13 are open,
      // which bounds the nesting. Testing depth first keeps back() and pop_back() off an empty
      // vector.
      if (depth > 0 && (next() % 3 == 0 || depth > 12)) {
        body += "</" + open.back() + ">";
        open.pop_back();
        --depth;
        continue;
      }
      std::string tag = kTags[next() % 8];
      body += "<" + tag + " class=\"c" + std::to_string(next() % 20) + " k" +
              std::to_string(next() % 7) + "\"";
      if (next() % 10 == 0) body += " id=\"i" + std::to_string(made) + "\"";
      if (next() % 4 == 0) body += " data-x=\"" + std::to_string(next() % 5) + "\"";
      if (tag == "a") body += " href=\"#\"";
      // Every element also gets a text node, so a walk over the tree meets nodes that are not
      // elements.
      body += ">t";
      open.push_back(tag);
      ++depth;
      ++made;
    }
    // Closes whatever is still open when the count is reached, innermost first, so the end tags
    // balance.
    while (!open.empty()) {
      body += "</" + open.back() + ">";
      open.pop_back();
    }
    return new std::string("<!DOCTYPE html><html><head></head><body>" + body + "</body></html>");
  }();
  return *markup;
}

// kSelectorCount selectors of the common shapes: type, class, id, attribute, compound,
// descendant, child and sibling combinators.
const std::vector<std::string>& Selectors() {
  static const std::vector<std::string>* const selectors = [] {
    auto* list = new std::vector<std::string>();
    static const char* const kTags[] = {"div", "p", "span", "a", "section", "ul", "li", "em"};
    // Each pass adds exactly one selector, so i is also its index. The tag, the two classes and
    // the shape cycle with periods 8, 20, 7 and 10, which varies the combinations: i = 13 takes
    // shape 3, tag ul and class k6 and gives "ul > .k6".
    for (int i = 0; list->size() < kSelectorCount; ++i) {
      std::string tag = kTags[i % 8];
      std::string c = "c" + std::to_string(i % 20);
      std::string k = "k" + std::to_string(i % 7);
      switch (i % 10) {
        case 0:
          list->push_back(tag + "." + c);
          break;
        case 1:
          list->push_back("." + c + " " + tag);
          break;
        case 2:
          // For i = 12 this is "#i84". Only about one element in ten carries an id, so many of
          // these selectors match nothing.
          list->push_back("#i" + std::to_string(i * 7 % kElementCount));
          break;
        case 3:
          list->push_back(tag + " > ." + k);
          break;
        case 4:
          list->push_back("[data-x=\"" + std::to_string(i % 5) + "\"]");
          break;
        case 5:
          list->push_back("." + c + " + " + tag);
          break;
        case 6:
          list->push_back(tag + "." + c + "." + k);
          break;
        case 7:
          list->push_back("section ." + k + " > " + tag);
          break;
        case 8:
          list->push_back("." + k + " ~ ." + c);
          break;
        case 9:
          list->push_back("ul li." + c + " a");
          break;
      }
    }
    return list;
  }();
  return *selectors;
}

std::string AuthorSheet() {
  std::string sheet;
  const std::vector<std::string>& selectors = Selectors();
  // Taking every fourth selector gives 250 rules. Their indexes are all even, so only the even
  // cases of Selectors appear: type with class, id, attribute, two classes, and general sibling.
  // The child, descendant and adjacent-sibling shapes are absent from the sheet.
  for (size_t i = 0; i < selectors.size(); i += 4) {
    // The colour number stays between 100 and 899, so it always has three digits and reads as a
    // short hex colour. Index 996 gives "section.c16.k2 { color: #296; margin-top: 6px }".
    sheet += selectors[i] + " { color: #" + std::to_string(100 + i % 800) +
             "; margin-top: " + std::to_string(i % 9) + "px }\n";
  }
  return sheet;
}

std::string DefaultSheetText() {
  // The path is fixed at build time and points into the source tree, which must therefore be
  // present when the benchmark runs.
  std::ifstream file(std::string(KILN_BENCH_SOURCE_DIR) +
                     "/../app/startup/resources/html_default_style.css");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Our side: the engine heap, the style hooks and a parsed document.
struct KilnSide {
  // The loop member is initialised before this body runs, so the thread already has its task loop
  // when the hooks are installed.
  KilnSide() {
    runtime_base::SetUpEngineHeap();
    engine::InstallMutationObserverDomHooks();
    engine::InstallCustomElementDomHooks();
    engine::InstallHtmlElementClasses();
    engine::InstallStyleDomHooks();
    LoadPageResourcePacks();
    // The result is dropped; the call is made for what it sets up on first use, which then falls
    // outside the timed loops.
    engine::DefaultStyleSheets::Get();
  }
  // The thread's loop, as every frame's thread has one: the parser's resumption after a sheet
  // completes is posted to it.
  base::TaskLoop loop{base::TaskLoop::kTypeDefault};
};

// Returns a raw pointer to a garbage-collected document, so callers put it in a GcRootHandle at
// once.
engine::Document* ParseDocument(const std::string& markup) {
  engine::Document* document =
      engine::HtmlDocument::Create(engine::DocumentInit::Create("https://bench.test/", nullptr));
  engine::MarkupDocumentParser* parser = document->ImplicitOpen();
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(markup.data()), markup.size());
  parser->Finish();
  base::LoopRun run;
  // The parser can still have a resumption posted to the loop after Finish, for instance once a
  // style element's sheet completes. Running until idle lets that happen before the parser is
  // detached.
  run.StopWhenIdle();
  run.Run();
  document->DetachParser();
  return document;
}

// Elements come out in tree order, each parent before its children, which BM_KilnStyledDocument
// depends on. The pointers do not keep anything alive, so the document must stay rooted while they
// are used.
std::vector<engine::Element*> ElementsOf(engine::Document* document) {
  std::vector<engine::Element*> elements;
  for (engine::Node* node = document; node != nullptr;
       node = engine::TreeTraversal::NextWithin(node, document)) {
    if (node->IsElementNode()) elements.push_back(static_cast<engine::Element*>(node));
  }
  return elements;
}

void BM_KilnSelectorMatching(benchmark::State& state) {
  static KilnSide side;
  // The root handle keeps the document, and with it the raw element pointers collected below,
  // alive for the whole benchmark.
  engine::GcRootHandle<engine::Document> document(ParseDocument(GeneratedMarkup()));
  std::vector<engine::Element*> elements = ElementsOf(document.Get());
  const engine::StyleParserContext* context =
      engine::StyleParserContext::Create(engine::kStandardParserMode, 0, nullptr);
  std::vector<engine::SelectorList> lists;
  for (const std::string& text : Selectors()) {
    engine::RefString source;
    engine::MakeRefString(&source, text.c_str());
    lists.push_back(engine::SelectorParser::ParseSelector(source, *context, nullptr));
  }
  for (auto _ : state) {
    size_t matched = 0;
    for (const engine::SelectorList& list : lists) {
      for (engine::Element* element : elements) {
        // The comparison adds 0 or 1. First() is enough because no generated selector contains a
        // comma, so each list holds a single selector.
        matched +=
            engine::SelectorMatcher::Match(list.First(), *element) == engine::kSelectorMatches;
      }
    }
    benchmark::DoNotOptimize(matched);
  }
  // One item is one element tried against all 1,000 selectors. The count comes from the parsed
  // tree, since HTML tree building may arrange elements differently from the tags as written.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(elements.size()));
  state.counters["elements"] = static_cast<double>(elements.size());
}

void BM_ModestSelectorFinder(benchmark::State& state) {
  const std::string& markup = GeneratedMarkup();
  myhtml_t* myhtml = myhtml_create();
  // Single mode makes myhtml parse on the calling thread instead of starting worker threads.
  myhtml_init(myhtml, MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0);
  myhtml_tree_t* tree = myhtml_tree_create();
  myhtml_tree_init(tree, myhtml);
  myhtml_parse(tree, MyENCODING_UTF_8, markup.data(), markup.size());
  mycss_t* mycss = mycss_create();
  mycss_init(mycss);
  mycss_entry_t* entry = mycss_entry_create();
  mycss_entry_init(mycss, entry);
  std::vector<mycss_selectors_list_t*> lists;
  for (const std::string& text : Selectors()) {
    mystatus_t status;
    lists.push_back(mycss_selectors_parse(mycss_entry_selectors(entry), MyENCODING_UTF_8,
                                          text.data(), text.size(), &status));
  }
  modest_finder_t* finder = modest_finder_create_simple();
  myhtml_tree_node_t* root = myhtml_tree_get_document(tree);
  for (auto _ : state) {
    size_t matched = 0;
    for (mycss_selectors_list_t* list : lists) {
      // Starting from null for each list makes the finder allocate a new result, so length counts
      // that list's matches alone. It is still null afterwards if nothing was allocated, hence the
      // check.
      myhtml_collection_t* collection = nullptr;
      modest_finder_by_selectors_list(finder, root, list, &collection);
      if (collection != nullptr) {
        matched += collection->length;
        myhtml_collection_destroy(collection);
      }
    }
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(state.iterations() * kElementCount);
  // Teardown runs from the dependent objects to their owners: the lists are destroyed through the
  // entry's selectors object, so the entry has to outlive them, and the tree goes before the
  // myhtml instance it was initialised with.
  for (mycss_selectors_list_t* list : lists) {
    mycss_selectors_list_destroy(mycss_entry_selectors(entry), list, true);
  }
  modest_finder_destroy(finder, true);
  mycss_entry_destroy(entry, true);
  mycss_destroy(mycss, true);
  myhtml_tree_destroy(tree);
  myhtml_destroy(myhtml);
}

// The markup with its author sheet in a style element.
const std::string& StyledMarkup() {
  static const std::string* const markup = [] {
    std::string text = GeneratedMarkup();
    // The generated head is empty and "</head>" occurs once, so the style element becomes the
    // head's only content and the body stays as in the unstyled markup.
    size_t head = text.find("</head>");
    return new std::string(text.substr(0, head) + "<style>" + AuthorSheet() + "</style>" +
                           text.substr(head));
  }();
  return *markup;
}

void BM_KilnStyledDocument(benchmark::State& state) {
  static KilnSide side;
  size_t count = 0;
  for (auto _ : state) {
    {
      // The handle lives in an inner block so that the document is no longer rooted when the
      // collection after the block runs.
      engine::GcRootHandle<engine::Document> document(ParseDocument(StyledMarkup()));
      engine::StyleEngineState* styles = document->style_engine();
      // The declarations below are collected through this same object, so its active sheets are
      // brought up to date first.
      styles->UpdateActiveStyle();
      // Every element's matched declarations, in tree order with the ancestor filter kept.
      std::vector<engine::Element*> elements = ElementsOf(document.Get());
      count = elements.size();
      engine::AncestorFilter filter;
      engine::StyleResolutionEngine resolver(document.Get());
      // The styles of the filter's path, innermost last.
      std::vector<engine::ComputedStyle*> path;
      size_t entries = 0;
      for (engine::Element* element : elements) {
        // Drops ancestors until the innermost one is this element's parent. With html, body, div
        // and p on the path, a section directly under body pops p and div and stops at body. The
        // root element finds the filter empty and pops nothing.
        while (!filter.IsEmpty() &&
               filter.InnermostParent() != element->ParentElementOrShadowHost()) {
          filter.PopParent();
          // The path owns one reference to each style. Filter and path are always popped together,
          // so path.back() belongs to the filter's innermost element.
          engine::ComputedStyle::Release(path.back());
          path.pop_back();
        }
        engine::MatchedDeclarationList list;
        // The filter must hold exactly the element's ancestors at this point, so the popping above
        // comes first and the element itself is pushed only after its style is resolved.
        engine::DeclarationCollector collector(*element, &filter, &list);
        engine::CollectAllDeclarations(styles, nullptr, &collector);
        entries += list.size();
        // The parent's style is passed in for inheritance; the root element has none and gets
        // null.
        engine::ComputedStyle* style =
            resolver.ResolveElementStyle(element, list, path.empty() ? nullptr : path.back(), {});
        filter.PushParent(element);
        path.push_back(style);
      }
      while (!filter.IsEmpty()) filter.PopParent();
      // The last element's branch is still on the path when the walk ends, so its styles are
      // released here.
      for (engine::ComputedStyle* style : path) engine::ComputedStyle::Release(style);
      benchmark::DoNotOptimize(entries);
    }
    // Collecting the dropped document is kept out of the timing, and it stops documents from
    // piling up over the iterations.
    state.PauseTiming();
    engine::CollectGarbageNow();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

// The least container litehtml needs to build and style a document: fixed fonts and metrics,
// nothing drawn or loaded.
class QuietContainer final : public litehtml::document_container {
 public:
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style,
                                 unsigned int, litehtml::font_metrics* fm) override {
    if (fm != nullptr) {
      // Metrics follow from the size alone, in integer arithmetic: size 16 gives height 16, ascent
      // 12, descent 3 and x-height 8.
      fm->height = size;
      fm->ascent = size * 4 / 5;
      fm->descent = size / 5;
      fm->x_height = size / 2;
    }
    // All fonts share one handle, which works because neither delete_font nor text_width looks at
    // it.
    return 1;
  }
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override {
    // Every byte counts as 8 pixels whatever the font, so "abc" is 24 wide.
    return static_cast<int>(strlen(text)) * 8;
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr,
                 litehtml::web_color, const litehtml::position&) override {}
  // Multiplying first keeps the precision: 12 pt gives 1152 / 72 = 16 px, while 96 / 72 on its own
  // would truncate to 1.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*,
                      litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&,
                    bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  // Leaves the text untouched, so an imported sheet would count as empty and nothing is read from
  // disk or network.
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override {
    client.x = 0;
    client.y = 0;
    client.width = 800;
    client.height = 600;
  }
  std::shared_ptr<litehtml::element> create_element(
      const litehtml::tchar_t*, const litehtml::string_map&,
      const std::shared_ptr<litehtml::document>&) override {
    // Null tells litehtml to create its own built-in element for the tag.
    return nullptr;
  }
  // The screen matches the 800 by 600 client area above, so media queries and layout sizes see the
  // same viewport.
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = 800;
    media.height = 600;
    media.device_width = 800;
    media.device_height = 600;
    media.color = 8;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture = "";
  }
};

void BM_LitehtmlDocumentCreation(benchmark::State& state) {
  // Documents receive pointers to the container and the context, so both are declared outside the
  // loop and outlive every document.
  QuietContainer container;
  litehtml::context context;
  std::string master = DefaultSheetText();
  // The default sheet is loaded into the context once, before timing starts, and each document
  // then uses it from there.
  context.load_master_stylesheet(master.c_str());
  const std::string& markup = StyledMarkup();
  for (auto _ : state) {
    // Creation parses the markup and applies the styles; render is not called, so layout is not
    // measured. The pointer goes out of scope with the iteration, so freeing the document is timed
    // as well.
    litehtml::document::ptr document =
        litehtml::document::createFromUTF8(markup.c_str(), &container, &context);
    benchmark::DoNotOptimize(document.get());
  }
  state.SetItemsProcessed(state.iterations() * kElementCount);
}

BENCHMARK(BM_KilnSelectorMatching)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModestSelectorFinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KilnStyledDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitehtmlDocumentCreation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
