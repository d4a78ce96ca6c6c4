// Parsing markup to a tree, side by side with the HTML parsers packaged for Debian, on the same
// documents: a generated document of 1 MB (articles with paragraphs, inline formatting, links,
// entities, lists and tables) and the saved pages in bench/pages/ (an article, a table-heavy page
// with misnested markup, an application shell with a template and inline SVG).
// - kiln text tree: our tokenizer and tree builder into the plain text tree (no engine nodes).
// - kiln document: the same through the document parser into real engine nodes, from bytes (the
//   decoder and its meta prescan included), collected after each round.
// - libxml2: htmlReadMemory and xmlFreeDoc (its own HTML 4 style recovery, not the HTML Standard).
// - gumbo: gumbo_parse_with_options and gumbo_destroy_output.
// - myhtml: myhtml_parse into a tree of a single-threaded parser, then myhtml_tree_clean.
// Bytes per second count the document's bytes: MB/s in the output.

#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <myhtml/api.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/markup/markup_text_tree.h"

namespace {

std::string GeneratedDocument() {
  std::string out = "<!DOCTYPE html><html><head><meta charset=utf-8><title>Generated</title>";
  out += "<style>p { margin: 0 } .x > a { color: red }</style></head><body>";
  for (int i = 0; out.size() < (1u << 20); ++i) {
    std::string n = std::to_string(i);
    out += "<article id=a" + n + " class=\"post item-" + n + "\"><h2>Section " + n + "</h2>";
    out += "<p>Lorem ipsum dolor sit amet, <b>consectetur</b> adipiscing elit &amp; sed do ";
    out += "<i>eiusmod tempor</i> incididunt ut <a href=\"/p?id=" + n + "&amp;ref=1\">labore";
    out += "</a> et dolore magna aliqua &mdash; ut enim ad minim veniam.<p>Quis nostrud ";
    out += "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat &#169; " + n;
    out += "<ul><li>first<li>second <span class=tag>tag</span><li>third</ul>";
    out += "<table><tr><td>" + n + "<td>cell<td><b>bold</td></tr></table><!-- note " + n;
    out += " --></article>\n";
  }
  return out + "</body></html>";
}

std::string ReadPage(const char* name) {
  std::ifstream in(std::string(KILN_BENCH_SOURCE_DIR) + "/pages/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string& Document(int index) {
  static const std::vector<std::string>* documents =
      new std::vector<std::string>{GeneratedDocument(), ReadPage("blog-article.html"),
                                   ReadPage("data-table.html"), ReadPage("web-app-shell.html")};
  return (*documents)[index];
}

void SetName(benchmark::State& state, int index) {
  static const char* const kNames[] = {"generated-1MB", "blog-article", "data-table",
                                       "web-app-shell"};
  state.SetLabel(kNames[index]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Document(index).size()));
}

void BM_KilnTextTree(benchmark::State& state) {
  int index = static_cast<int>(state.range(0));
  runtime_base::MarkupParseRequest request;
  request.text = base::ConvertUtf8ToWide(Document(index));
  for (auto _ : state) {
    runtime_base::MarkupTextTree tree;
    runtime_base::MarkupParseErrors errors;
    runtime_base::ParseMarkup(request, &tree, &errors);
    benchmark::DoNotOptimize(tree.node_count());
  }
  SetName(state, index);
}

void BM_KilnDocument(benchmark::State& state) {
  int index = static_cast<int>(state.range(0));
  runtime_base::SetUpEngineHeap();
  engine::InstallMutationObserverDomHooks();
  engine::InstallCustomElementDomHooks();
  const std::string& bytes = Document(index);
  for (auto _ : state) {
    {
      engine::GcRootHandle<engine::Document> document(engine::HtmlDocument::Create(
          engine::DocumentInit::Create("https://bench.test/", nullptr)));
      engine::MarkupDocumentParser* parser = document->ImplicitOpen();
      parser->AppendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      parser->Finish();
      benchmark::DoNotOptimize(document->documentElement());
      document->DetachParser();
    }
    state.PauseTiming();
    engine::CollectGarbageNow();
    state.ResumeTiming();
  }
  SetName(state, index);
}

void BM_Libxml2(benchmark::State& state) {
  int index = static_cast<int>(state.range(0));
  const std::string& bytes = Document(index);
  for (auto _ : state) {
    htmlDocPtr document =
        htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "bench.html", "utf-8",
                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    benchmark::DoNotOptimize(document);
    xmlFreeDoc(document);
  }
  SetName(state, index);
}

void BM_Gumbo(benchmark::State& state) {
  int index = static_cast<int>(state.range(0));
  const std::string& bytes = Document(index);
  for (auto _ : state) {
    GumboOutput* output =
        gumbo_parse_with_options(&kGumboDefaultOptions, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(output->root);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
  SetName(state, index);
}

void BM_Myhtml(benchmark::State& state) {
  int index = static_cast<int>(state.range(0));
  const std::string& bytes = Document(index);
  myhtml_t* myhtml = myhtml_create();
  myhtml_init(myhtml, MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0);
  myhtml_tree_t* tree = myhtml_tree_create();
  myhtml_tree_init(tree, myhtml);
  for (auto _ : state) {
    myhtml_parse(tree, MyENCODING_UTF_8, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(myhtml_tree_get_document(tree));
    myhtml_tree_clean(tree);
  }
  myhtml_tree_destroy(tree);
  myhtml_destroy(myhtml);
  SetName(state, index);
}

void Documents(benchmark::internal::Benchmark* benchmark) {
  for (int i = 0; i < 4; ++i) benchmark->Arg(i);
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_KilnTextTree)->Apply(Documents);
BENCHMARK(BM_KilnDocument)->Apply(Documents);
BENCHMARK(BM_Libxml2)->Apply(Documents);
BENCHMARK(BM_Gumbo)->Apply(Documents);
BENCHMARK(BM_Myhtml)->Apply(Documents);

}  // namespace

BENCHMARK_MAIN();
