// What the record codecs cost over the message reader's primitives: a 10,000-entry text-triple
// list and a view reply, each read once through the named readers and once field by field with
// MessageReadIterator alone (the same checks a hand-written reader needs: counts against the
// bytes left, the mode's range), side by side.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/page/host_payload_codecs.h"

namespace {

using app::HostMessage;
using app::MessageReadIterator;

// Used both to build the message and to report items, so the two list benchmarks give a rate per
// entry, not per list.
constexpr int kEntries = 10000;

std::unique_ptr<HostMessage> TripleListMessage() {
  std::vector<app::TextTripleEntry> list;
  for (int i = 0; i < kEntries; ++i) {
    // Varies the entries so that empty and filled texts and both flag values occur. Entry 6 gets
    // an empty third text (6 % 3 is 0), a true first flag and a false second one; entry 10 has a
    // third text and both flags true.
    list.push_back({"entry " + std::to_string(i), "label", i % 3 ? "detail text" : "", i % 2 == 0,
                    i % 5 == 0});
  }
  auto message = std::make_unique<HostMessage>(1, 0x3a002d);
  app::WriteTextTripleList(message.get(), list);
  return message;
}

// Fields not set here keep the record's defaults. The scaling option has to stay within 0 to 2, or
// both readers below would refuse the record.
app::ViewReplyRecord SampleReply() {
  app::ViewReplyRecord record;
  record.page_size = {850, 1100};
  record.content_size = {800, 1000};
  record.printable_area = {10, 20, 780, 960};
  record.resolution = 300;
  record.scaling_option = 1;
  record.first_text = u"Printer on the third floor";
  record.second_text = u"A4";
  return record;
}

std::unique_ptr<HostMessage> ViewReplyMessage() {
  auto message = std::make_unique<HostMessage>(1, 0x200116);
  app::WriteViewReplyRecord(message.get(), SampleReply());
  return message;
}

void BM_TripleListThroughRecords(benchmark::State& state) {
  // Built outside the timed loop, so only reading is measured.
  std::unique_ptr<HostMessage> message = TripleListMessage();
  for (auto _ : state) {
    // The list is made inside the loop, so its allocations count. The primitive version does the
    // same, which keeps the comparison fair.
    std::vector<app::TextTripleEntry> list;
    MessageReadIterator it(*message);
    // A failed read would stop early and look fast, so it is reported as an error and not as a
    // time.
    if (!app::ReadTextTripleList(&it, *message, &list)) state.SkipWithError("unread");
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_TripleListThroughRecords);

void BM_TripleListThroughPrimitives(benchmark::State& state) {
  std::unique_ptr<HostMessage> message = TripleListMessage();
  for (auto _ : state) {
    std::vector<app::TextTripleEntry> list;
    MessageReadIterator it(*message);
    int32_t count;
    bool ok = it.NextInt32(&count) && count >= 0 && count / 20 <= int64_t(it.remaining());
    // The resize waits for ok because a negative count converted to size_t would ask for an
    // enormous list.
    if (ok) list.resize(count);
    // Having ok in the condition ends the loop at the first entry that does not read, leaving the
    // later entries empty.
    for (int32_t i = 0; ok && i < count; ++i) {
      app::TextTripleEntry& e = list[i];
      ok = it.NextString8(&e.first_text) && it.NextString8(&e.second_text) &&
           it.NextString8(&e.third_text) && it.NextBool(&e.first_flag) &&
           it.NextBool(&e.second_flag);
    }
    if (!ok) state.SkipWithError("unread");
    // Makes the result count as used, so the compiler cannot drop the reading.
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_TripleListThroughPrimitives);

// Sets no item count, so the result is simply the time per reply, with the record's construction
// included.
void BM_ViewReplyThroughRecords(benchmark::State& state) {
  std::unique_ptr<HostMessage> message = ViewReplyMessage();
  for (auto _ : state) {
    app::ViewReplyRecord record;
    if (!app::ReadViewReply(*message, &record)) state.SkipWithError("unread");
    benchmark::DoNotOptimize(record.first_text.data());
  }
}
BENCHMARK(BM_ViewReplyThroughRecords);

void BM_ViewReplyThroughPrimitives(benchmark::State& state) {
  std::unique_ptr<HostMessage> message = ViewReplyMessage();
  for (auto _ : state) {
    app::ViewReplyRecord r;
    MessageReadIterator it(*message);
    // Spells out the wire order of the view reply by hand. When the record's codec gains, loses or
    // moves a field, this chain has to follow, or the benchmark reads the wrong bytes.
    bool ok = it.NextInt32(&r.page_size.width) && it.NextInt32(&r.page_size.height) &&
              it.NextInt32(&r.content_size.width) && it.NextInt32(&r.content_size.height) &&
              it.NextInt32(&r.printable_area.x) && it.NextInt32(&r.printable_area.y) &&
              it.NextInt32(&r.printable_area.width) && it.NextInt32(&r.printable_area.height) &&
              it.NextInt32(&r.top_margin) && it.NextInt32(&r.left_margin) &&
              it.NextFloat64(&r.resolution) && it.NextFloat64(&r.scale_factor) &&
              it.NextInt32(&r.cookie) && it.NextBool(&r.selection_only) &&
              it.NextBool(&r.second_flag) && it.NextInt32(&r.first_number) &&
              it.NextInt32(&r.request_number) && it.NextBool(&r.third_flag);
    // Starts at 0 because it is copied into the record below even when an earlier field failed and
    // it was not read.
    int32_t mode = 0;
    ok = ok && it.NextInt32(&mode) && mode >= 0 && mode <= 2;
    r.scaling_option = mode;
    ok = ok && it.NextBool(&r.document_flag) && it.NextBool(&r.fourth_flag) &&
         it.NextString16(&r.first_text) && it.NextString16(&r.second_text) &&
         it.NextBool(&r.view_flag);
    if (!ok) state.SkipWithError("unread");
    benchmark::DoNotOptimize(r.first_text.data());
  }
}
BENCHMARK(BM_ViewReplyThroughPrimitives);

}  // namespace

BENCHMARK_MAIN();
