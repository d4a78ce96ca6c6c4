// Directional runs: the inline content of a block cut into runs of one layout node and one bidi
// embedding level, the unit that line layout shapes and orders. DirectionalRunResolver walks the
// block's inline nodes (InlinePosition, NextInlineNode), follows the embeddings and overrides that
// inline boxes open with unicode-bidi (EmbeddingContext), and appends runs for a node's text,
// skipping the ranges between midpoints and never making a run longer than 65535 units.
//
//   runtime_base::DirectionalRunResolver resolver(&block);
//   for (LayoutNodeBase* n = InlineWalkerInit(&block, &resolver); n;
//        n = NextInlineNode(&block, n, &resolver, false, nullptr)) {
//     if (n->IsTextNode()) resolver.AppendRunsForNode(n, 0, length_of(n));
//   }
//   for (DirectionalRun* run = resolver.first_run(); run; run = run->next) ...
//
// Direction classes are ICU's UCharDirection codes. Main thread.

#ifndef RUNTIME_BASE_LAYOUT_DIRECTIONAL_RUN_H_
#define RUNTIME_BASE_LAYOUT_DIRECTIONAL_RUN_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "runtime_base/layout/layout_node_base.h"

namespace runtime_base {

// Direction classes (ICU's UCharDirection).
inline constexpr uint8_t kDirectionL = 0;
inline constexpr uint8_t kDirectionR = 1;
inline constexpr uint8_t kDirectionEN = 2;
inline constexpr uint8_t kDirectionAN = 5;
inline constexpr uint8_t kDirectionON = 10;
inline constexpr uint8_t kDirectionLRE = 11;
inline constexpr uint8_t kDirectionLRO = 12;
inline constexpr uint8_t kDirectionRLE = 14;
inline constexpr uint8_t kDirectionRLO = 15;
inline constexpr uint8_t kDirectionPDF = 16;

// The deepest embedding level a context may have.
inline constexpr uint32_t kMaxEmbeddingLevel = 124;
// The longest run: text boxes keep 16-bit lengths.
inline constexpr int32_t kMaxRunLength = 65535;

// One level of explicit embedding: its level, direction class and override flag, and the context
// it was opened in. Counted; the last Release frees it and drops its parent.
class EmbeddingContext {
 public:
  // Count 1; takes a reference to `parent`.
  static EmbeddingContext* Create(uint32_t level, uint8_t direction, bool override,
                                  EmbeddingContext* parent);
  void Retain() { ++count_; }
  static void Release(EmbeddingContext* context);

  uint32_t level() const { return word_ & 0x7f; }
  uint8_t direction() const { return static_cast<uint8_t>((word_ >> 7) & 0x1f); }
  bool override() const { return (word_ >> 12) & 1; }
  EmbeddingContext* parent() const { return parent_; }
  int32_t count() const { return count_; }

 private:
  EmbeddingContext() = default;
  int32_t count_ = 1;
  uint32_t word_ = 0;
  EmbeddingContext* parent_ = nullptr;
};

struct DirectionalRun {
  static constexpr uint8_t kOverride = 1;
  static constexpr uint8_t kHasHyphen = 2;
  uint8_t flags = 0;
  uint8_t level = 0;
  DirectionalRun* next = nullptr;
  int32_t start = 0;
  int32_t stop = 0;
  LayoutNodeBase* node = nullptr;
  // The box line layout builds for the run (null until then).
  void* box = nullptr;
};

// A place in a block's inline content.
struct InlinePosition {
  LayoutNodeBase* root = nullptr;
  LayoutNodeBase* node = nullptr;
  int32_t next_breakable = -1;
  uint32_t offset = 0;
};

class DirectionalRunResolver {
 public:
  // `root` is the block whose inline content is walked; its style gives the base direction.
  explicit DirectionalRunResolver(LayoutNodeBase* root);
  ~DirectionalRunResolver();
  DirectionalRunResolver(const DirectionalRunResolver&) = delete;
  DirectionalRunResolver& operator=(const DirectionalRunResolver&) = delete;

  EmbeddingContext* context() const { return context_; }
  // The class the next run is created with; ON takes the context's.
  uint8_t current_direction() const { return current_direction_; }
  void set_current_direction(uint8_t direction) { current_direction_ = direction; }
  uint32_t isolate_count() const { return isolate_count_; }

  // Midpoints: pairs of positions between which a node's text makes no run.
  void AddMidpoint(LayoutNodeBase* node, uint32_t offset);

  // Inline boxes opening and closing embeddings, overrides and isolates.
  void EnterInline(LayoutNodeBase* node);
  void ExitInline(LayoutNodeBase* node);
  void AddEmbedding(uint8_t code);
  // Applies the pending embedding codes; returns whether the level changed.
  bool CommitExplicitEmbedding();

  // A run of `node` from `start` to `stop` with the context's level, raised by the implicit
  // rules for the current class.
  DirectionalRun* CreateRun(int32_t start, int32_t stop, LayoutNodeBase* node);
  // Runs for [start, end) of `node` at most 65535 units long (one empty run when start = end).
  void AppendRunForNodeIfNeeded(LayoutNodeBase* node, int32_t start, int32_t end);
  // The same, leaving out the ranges between midpoints; nothing for floating or out-of-flow
  // nodes.
  void AppendRunsForNode(LayoutNodeBase* node, int32_t start, int32_t end);

  DirectionalRun* first_run() const { return first_run_; }
  DirectionalRun* last_run() const { return last_run_; }
  int32_t run_count() const { return run_count_; }
  // Frees the runs.
  void ClearRuns();

  // Whether `node` is an inline box whose unicode-bidi isolates its content.
  static bool IsIsolatedInline(const LayoutNodeBase* node);

 private:
  LayoutNodeBase* root_;
  EmbeddingContext* context_ = nullptr;
  uint8_t current_direction_ = kDirectionON;
  uint32_t isolate_count_ = 0;
  std::vector<uint8_t> embedding_sequence_;
  std::vector<InlinePosition> midpoints_;
  size_t current_midpoint_ = 0;
  bool between_midpoints_ = false;
  DirectionalRun* first_run_ = nullptr;
  DirectionalRun* last_run_ = nullptr;
  int32_t run_count_ = 0;
};

// Whether the inline walk stops at `node`: text, floating, out-of-flow and atomic inline nodes,
// and block-level boxes inside inline boxes (the walk does not enter them).
bool IsInlineWalkTarget(const LayoutNodeBase* node);
// Whether `node` is an inline box (an inline-level node holding inline content).
bool IsInlineBoxNode(const LayoutNodeBase* node);

// The first node of `root`'s inline content, inline boxes included; entering inline boxes is
// reported to `resolver` (may be null).
LayoutNodeBase* InlineWalkerInit(LayoutNodeBase* root, DirectionalRunResolver* resolver);
// The node after `current` in the walk: walk targets, and inline boxes too when
// `include_empty_inlines` (reported once more when left, with `*end_of_inline` set).
LayoutNodeBase* NextInlineNode(LayoutNodeBase* root, LayoutNodeBase* current,
                               DirectionalRunResolver* resolver, bool include_empty_inlines,
                               bool* end_of_inline);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_DIRECTIONAL_RUN_H_
