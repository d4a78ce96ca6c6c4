// LayoutBenchSide: the engine side of the benchmarks that lay pages out in a frame of their own:
// the engine heap, the DOM, style and layout hooks, the page's resource packs (its default style
// sheets among them), a frame layer of recording frames, a manual-clock task runner made current,
// and the fixed-metric test font; LetGo ends a document's use. AddElement appends an element with
// an optional class.
//
//   LayoutBenchSide& side = TheLayoutBenchSide();
//   engine::TestFrame* frame = side.frames.NewFrame("bench");
//
// One side per process, made on first use and kept to its end; main thread only.

#ifndef BENCH_LAYOUT_BENCH_SIDE_H_
#define BENCH_LAYOUT_BENCH_SIDE_H_

#include <optional>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "bench/page_resource_packs.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/layout_dom_hooks.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/layout/test/test_font_families.h"

struct LayoutBenchSide {
  LayoutBenchSide() : frames(&log) {
    runtime_base::SetUpEngineHeap();
    engine::InstallMutationObserverDomHooks();
    engine::InstallCustomElementDomHooks();
    engine::InstallHtmlElementClasses();
    engine::InstallStyleDomHooks();
    LoadPageResourcePacks();
    engine::DefaultStyleSheets::Get();
    engine::SetSheetOwnerQuery(&engine::StyleElement::SheetOfOwner);
    engine::InstallStyleResolutionEngineHooks();
    services.emplace(engine::DomServices{.style = engine::GetStyleDomHooks(),
                                         .layout = engine::GetLayoutDomHooks(),
                                         .frame = &frames,
                                         .html = engine::GetHtmlElementFactoryHooks()});
    handle.Install(runner);
    fonts_installed = fonts.Install();
  }

  // Lets a laid-out document go as a page's would go: tears it down, drops the frames, runs the
  // tasks it and its frame posted (never run otherwise on the manual clock, they pile up across
  // iterations and cases, holding what they hold), and collects.
  void LetGo(engine::Document* document) {
    document->TearDown();
    frames.Clear();
    runner->RunUntilIdle();
    engine::CollectGarbageNow();
  }

  engine::DomLog log;
  engine::TestFrameHooks frames;
  std::optional<engine::ScopedDomServices> services;
  base::RefPtr<base::ManualClockTaskRunner> runner =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle;
  runtime_base::TestFontFamilies fonts;
  // False when the test font could not be installed: the benchmarks then skip.
  bool fonts_installed = false;
};

inline LayoutBenchSide& TheLayoutBenchSide() {
  static LayoutBenchSide side;
  return side;
}

// Appends an HTML element named `tag` to `parent`, with the class `class_name` unless it is null.
inline engine::Element* AddElement(engine::Document* document, engine::Node* parent,
                                   const char* tag, const char* class_name,
                                   engine::BindingErrorState* errors) {
  engine::Element* element =
      document->CreateElement(engine::QualifiedNameRef::Adopt(engine::HtmlTagName(tag)).get());
  if (class_name != nullptr) {
    element->SetAttributeByName(engine::StyleText("class"), engine::StyleText(class_name), errors);
  }
  parent->AppendChild(element, errors);
  return element;
}

#endif  // BENCH_LAYOUT_BENCH_SIDE_H_
