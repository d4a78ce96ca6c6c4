// Feeds arbitrary bytes (read as 8-bit text, and as 16-bit text when the length is even) to the
// style tokenizer, its recording form and its slow paths. The three must agree, every token must
// point inside the input or a kept string, and the offsets must rise and stay inside the text.
// Collections run between inputs, so no token outlives its tokenizer unnoticed.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "base/check/check.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

void CheckAgree(const engine::StyleTokenizer& a, const engine::StyleTokenizer& b) {
  KILN_CHECK(a.token_count() == b.token_count(), "the paths give the same number of tokens");
  for (uint32_t i = 0; i < a.token_count(); ++i) {
    const engine::StyleToken& x = a.tokens()[i];
    const engine::StyleToken& y = b.tokens()[i];
    // The width bit may differ: a built text is narrowed where the input's span is 16-bit.
    KILN_CHECK((x.header & ~engine::kTokenText16Bit) == (y.header & ~engine::kTokenText16Bit),
               "the paths give the same token kinds and flags");
    KILN_CHECK(x.length == y.length, "the paths give texts of the same length");
    for (uint32_t k = 0; k < x.length; ++k) {
      KILN_CHECK(x.CharacterAt(k) == y.CharacterAt(k), "the paths give the same texts");
    }
  }
}

void Tokenize(const engine::RefString& text) {
  engine::StyleTokenizer plain(text);
  engine::StyleTokenizer slow(text, engine::StyleTokenizer::SlowPathsForTesting{});
  engine::StyleTokenOffsets offsets;
  engine::StyleTokenizer recording(text, &offsets);
  CheckAgree(plain, slow);
  CheckAgree(plain, recording);
  if (text.IsEmpty()) return;
  KILN_CHECK(offsets.token_starts.size() == plain.token_count() + 1, "one offset per token, +1");
  for (uint32_t i = 1; i < offsets.token_starts.size(); ++i) {
    KILN_CHECK(offsets.token_starts[i - 1] <= offsets.token_starts[i], "offsets rise");
    KILN_CHECK(offsets.token_starts[i] <= text.Length(), "offsets stay inside the text");
  }
  engine::StyleTokenRange range = plain.Range();
  while (!range.AtEnd()) range.ConsumeComponentValue();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool set_up = [] {
    runtime_base::SetUpEngineHeap();
    return true;
  }();
  (void)set_up;
  if (size > (1u << 20)) return 0;
  Tokenize(
      engine::RefString::Adopt(runtime_base::MakeStringRecord8(data, static_cast<uint32_t>(size))));
  if (size % 2 == 0) {
    Tokenize(engine::MakeRefString16(reinterpret_cast<const char16_t*>(data),
                                     static_cast<uint32_t>(size / 2)));
  }
  (void)engine::CollectGarbageNow();
  return 0;
}
