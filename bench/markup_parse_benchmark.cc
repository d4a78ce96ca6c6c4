// Parsing markup to a tree, side by side with the HTML parsers packaged for Debian, on the same
// documents: a generated document of 1 MB (articles with paragraphs, inline formatting, links,
// entities, lists and tables), the saved pages in bench/pages/ (an article, a table-heavy page
// with misnested markup, an application shell with a template and inline SVG) and a corpus of
// real documents installed by a Debian package: the runtime's API reference pages under
// /usr/share/doc/nodejs/api (from the nodejs package, or nodejs-doc where the runtime package
// lacks them; tools/bootstrap installs it). They are read in place; when they are absent the
// benchmark says so and runs the other documents.
// - kiln text tree: our tokenizer and tree builder into the plain text tree (no engine nodes).
// - kiln document: the same through the document parser into real engine nodes (the HTML element
//   classes, with the insertion steps each runs), from bytes (the decoder and its meta prescan
//   included), collected after each round.
// - libxml2: htmlReadMemory and xmlFreeDoc (its own HTML 4 style recovery, not the HTML Standard).
// - gumbo: gumbo_parse_with_options and gumbo_destroy_output.
// - myhtml: myhtml_parse into a tree of a single-threaded parser, then myhtml_tree_clean.
// Bytes per second count the document's bytes: MB/s in the output.

#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <myhtml/api.h>

#include <cstdio>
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
#include "engine/html/elements/html_element_classes.h"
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folder of the installed API reference pages, and the pages parsed from it: a spread of
// sizes (15 KB to 660 KB) and of shapes (long prose, tables of options, code listings).
constexpr const char* kApiPagesDir = "/usr/share/doc/nodejs/api/";
constexpr const char* kApiPages[] = {"fs",       "crypto",  "stream", "http", "errors",
                                     "events",   "cli",     "url",    "net",  "zlib",
                                     "readline", "modules", "timers", "path"};

struct NamedDocument {
  std::string name;
  std::string bytes;
};

std::vector<NamedDocument> LoadDocuments() {
  std::vector<NamedDocument> documents;
  documents.push_back({"generated-1MB", GeneratedDocument()});
  for (const char* page : {"blog-article", "data-table", "web-app-shell"}) {
    documents.push_back(
        {page, ReadFile(std::string(KILN_BENCH_SOURCE_DIR) + "/pages/" + page + ".html")});
  }
  std::vector<std::string> missing;
  for (const char* page : kApiPages) {
    std::string bytes = ReadFile(std::string(kApiPagesDir) + page + ".html");
    if (bytes.empty()) {
      missing.push_back(page);
      continue;
    }
    documents.push_back({std::string("api-") + page, std::move(bytes)});
  }
  if (!missing.empty()) {
    std::fprintf(stderr,
                 "markup_parse_benchmark: %zu of the API reference pages are not installed in %s "
                 "(the nodejs or nodejs-doc package; tools/bootstrap installs it); running "
                 "without them\n",
                 missing.size(), kApiPagesDir);
  }
  return documents;
}

const std::vector<NamedDocument>& Documents() {
  static const std::vector<NamedDocument>* documents =
      new std::vector<NamedDocument>(LoadDocuments());
  return *documents;
}

const std::string& Document(int index) { return Documents()[index].bytes; }

void SetName(benchmark::State& state, int index) {
  state.SetLabel(Documents()[index].name);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Document(index).size()));
}

void BM_KilnTextTree(benchmark::State& state, int index) {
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

void BM_KilnDocument(benchmark::State& state, int index) {
  runtime_base::SetUpEngineHeap();
  engine::InstallMutationObserverDomHooks();
  engine::InstallCustomElementDomHooks();
  engine::InstallHtmlElementClasses();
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

void BM_Libxml2(benchmark::State& state, int index) {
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

void BM_Gumbo(benchmark::State& state, int index) {
  const std::string& bytes = Document(index);
  for (auto _ : state) {
    GumboOutput* output =
        gumbo_parse_with_options(&kGumboDefaultOptions, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(output->root);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
  SetName(state, index);
}

void BM_Myhtml(benchmark::State& state, int index) {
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

}  // namespace

// Each parser on each document, named by the document: BM_KilnDocument/api-fs and so on.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  struct Parser {
    const char* name;
    void (*run)(benchmark::State&, int);
  };
  const Parser kParsers[] = {{"BM_KilnTextTree", BM_KilnTextTree},
                             {"BM_KilnDocument", BM_KilnDocument},
                             {"BM_Libxml2", BM_Libxml2},
                             {"BM_Gumbo", BM_Gumbo},
                             {"BM_Myhtml", BM_Myhtml}};
  for (const Parser& parser : kParsers) {
    for (int i = 0; i < static_cast<int>(Documents().size()); ++i) {
      std::string name = std::string(parser.name) + "/" + Documents()[i].name;
      benchmark::RegisterBenchmark(name.c_str(), parser.run, i)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
