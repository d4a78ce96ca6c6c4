/*
 * Cuts the inline content under a root into runs with bidi levels, and walks that content in tree
 * order. While walking, NextInlineNode tells the resolver which nodes it enters and leaves; the
 * resolver queues embedding codes for them, and CommitExplicitEmbedding turns the queue into the
 * current context. AppendRunsForNode then cuts a node's range at the recorded midpoints and links
 * the runs into a list, each taking its level from the context at that moment. Pending codes must
 * therefore be committed before the runs they affect are created.
 */
#include "runtime_base/layout/directional_run.h"

namespace runtime_base {
namespace {

// The unicode-bidi field of a style (word 2 bits 3-5): 0 normal, 1 embed, 2 bidi-override,
// 3 isolate, 4 isolate-override, 5 plaintext.
uint32_t UnicodeBidiOf(const ComputedStyle& style) { return style.Bits(2, 3, 3); }
// Word 3 bit 20: the style asks for visual ordering.
bool UsesVisualOrdering(const ComputedStyle& style) { return style.Bits(3, 20, 1) != 0; }

// Floats and out-of-flow positioned nodes get no runs.
bool RunsAllowedFor(const LayoutNodeBase* node) {
  return !node->IsFloating() && !node->IsOutOfFlowPositioned();
}

}  // namespace

// Packs the level into bits 0-6 of the word, the direction into bits 7-11 and the override flag
// into bit 12. The new context holds a reference to its parent, so the parent lives at least as
// long as its children; Release gives that reference back.
EmbeddingContext* EmbeddingContext::Create(uint32_t level, uint8_t direction, bool override,
                                           EmbeddingContext* parent) {
  auto* context = new EmbeddingContext();
  context->word_ = (level & 0x7f) | (static_cast<uint32_t>(direction & 0x1f) << 7) |
                   (override ? 1u << 12 : 0u);
  context->parent_ = parent;
  if (parent != nullptr) parent->Retain();
  return context;
}

// Deleting a context drops the reference it held on its parent, so the loop goes on upwards until
// it meets a context that is still in use or runs out of parents. Null is accepted.
void EmbeddingContext::Release(EmbeddingContext* context) {
  // Iterative, so that a deep chain of embeddings does not recurse.
  while (context != nullptr && --context->count_ == 0) {
    EmbeddingContext* parent = context->parent_;
    delete context;
    context = parent;
  }
}

// These are the nodes at which the walk stops without going into their children. A box that is not
// inline-level is among them, so its content is left out of this walk.
bool IsInlineWalkTarget(const LayoutNodeBase* node) {
  return node->IsTextNode() || node->IsFloating() || node->IsOutOfFlowPositioned() ||
         node->HasFlagA(LayoutNodeBase::kAtomicInlineLevel) ||
         (node->IsBox() && !node->IsInlineLevel());
}

bool IsInlineBoxNode(const LayoutNodeBase* node) {
  return node->IsInlineLevel() && !IsInlineWalkTarget(node);
}

// The base context has level 1 for a right-to-left root and level 0 otherwise, also when the root
// or its style is null. It has no parent, so no closing code can pop it.
DirectionalRunResolver::DirectionalRunResolver(LayoutNodeBase* root) : root_(root) {
  const bool rtl = root != nullptr && root->style() != nullptr && root->style()->IsRightToLeft();
  context_ = EmbeddingContext::Create(rtl ? 1 : 0, rtl ? kDirectionR : kDirectionL, false, nullptr);
}

// The resolver owns its runs, so run pointers taken from it do not outlive it.
DirectionalRunResolver::~DirectionalRunResolver() {
  ClearRuns();
  EmbeddingContext::Release(context_);
}

bool DirectionalRunResolver::IsIsolatedInline(const LayoutNodeBase* node) {
  if (node == nullptr || !IsInlineBoxNode(node) || node->style() == nullptr) return false;
  const uint32_t code = UnicodeBidiOf(*node->style());
  return code >= 3 && code <= 5 && !UsesVisualOrdering(*node->style());
}

// Midpoints work in pairs: the first names the last unit kept, the second the first unit kept
// again. They must be added in the order the text is appended, because AppendRunsForNode moves
// through them only forwards.
void DirectionalRunResolver::AddMidpoint(LayoutNodeBase* node, uint32_t offset) {
  midpoints_.push_back({root_, node, -1, offset});
}

void DirectionalRunResolver::EnterInline(LayoutNodeBase* node) {
  if (node == nullptr || !IsInlineBoxNode(node) || node->style() == nullptr) return;
  const uint32_t code = UnicodeBidiOf(*node->style());
  if (code == 0) return;
  if (IsIsolatedInline(node)) {
    // Codes queued before the isolate belong to the text outside it, so they are applied before
    // the count goes up.
    CommitExplicitEmbedding();
    ++isolate_count_;
    return;
  }
  // Inside an isolate no codes are queued for nested embeddings. Codes above 2 arrive here only
  // under visual ordering, and add nothing either.
  if (isolate_count_ > 0 || code > 2) return;
  const bool rtl = node->style()->IsRightToLeft();
  if (rtl) {
    AddEmbedding(code == 2 ? kDirectionRLO : kDirectionRLE);
  } else {
    AddEmbedding(code == 2 ? kDirectionLRO : kDirectionLRE);
  }
}

// Repeats the tests of EnterInline, so that a closing code is queued just where an opening one
// was. Both must be changed together, and the node's style and the isolate count must match at
// both ends, or the nesting goes out of step.
void DirectionalRunResolver::ExitInline(LayoutNodeBase* node) {
  if (node == nullptr || !IsInlineBoxNode(node) || node->style() == nullptr) return;
  const uint32_t code = UnicodeBidiOf(*node->style());
  if (code == 0) return;
  if (IsIsolatedInline(node)) {
    // The test keeps the count from going below zero when an exit has no matching entry.
    if (isolate_count_ > 0) --isolate_count_;
    return;
  }
  if (isolate_count_ > 0 || code > 2) return;
  AddEmbedding(kDirectionPDF);
}

void DirectionalRunResolver::AddEmbedding(uint8_t code) { embedding_sequence_.push_back(code); }

// Applies the queued codes in order and empties the queue. The result tells whether the level
// changed, not whether the context did: closing one embedding and opening another of the same
// direction gives a new context at the same level, and returns false.
bool DirectionalRunResolver::CommitExplicitEmbedding() {
  const uint32_t from = context_->level();
  EmbeddingContext* context = context_;
  context->Retain();
  for (uint8_t code : embedding_sequence_) {
    if (code == kDirectionPDF) {
      if (EmbeddingContext* parent = context->parent()) {
        // The parent is retained first, because releasing the child may delete it and with it the
        // reference that kept the parent alive. A closing code at the outermost context has no
        // parent to go to and is ignored.
        parent->Retain();
        EmbeddingContext::Release(context);
        context = parent;
      }
      continue;
    }
    const bool rtl = code == kDirectionRLE || code == kDirectionRLO;
    const bool override = code == kDirectionLRO || code == kDirectionRLO;
    // Right-to-left goes to the next odd level and left-to-right to the next even one: from 0 they
    // give 1 and 2, from 1 they give 3 and 2.
    const uint32_t level = rtl ? ((context->level() + 1) | 1u) : ((context->level() + 2) & ~1u);
    // Levels past the deepest are ignored; their closing codes then pop an outer level, as the
    // bidi algorithm's overflow counting would not, but the nesting needed for that is absurd.
    if (level > kMaxEmbeddingLevel) continue;
    EmbeddingContext* child =
        EmbeddingContext::Create(level, rtl ? kDirectionR : kDirectionL, override, context);
    // The child now holds its own reference to this context, so the local one can go.
    EmbeddingContext::Release(context);
    context = child;
  }
  const uint32_t to = context->level();
  EmbeddingContext::Release(context_);
  // The local reference passes to the member, so no further Retain is needed.
  context_ = context;
  embedding_sequence_.clear();
  embedding_sequence_.shrink_to_fit();
  return from != to;
}

DirectionalRun* DirectionalRunResolver::CreateRun(int32_t start, int32_t stop,
                                                  LayoutNodeBase* node) {
  auto* run = new DirectionalRun();
  run->start = start;
  run->stop = stop;
  run->node = node;
  if (context_->override()) run->flags |= DirectionalRun::kOverride;
  uint32_t level = context_->level();
  // kDirectionON stands for no direction of its own here, and the run then takes the context's.
  const uint8_t direction =
      current_direction_ == kDirectionON ? context_->direction() : current_direction_;
  // The implicit levels: right-to-left text and numbers rise above an even level, left-to-right
  // text and numbers above an odd one.
  if ((level & 1) == 0) {
    if (direction == kDirectionR) {
      level += 1;
    } else if (direction == kDirectionEN || direction == kDirectionAN) {
      level += 2;
    }
  } else if (direction == kDirectionL || direction == kDirectionEN ||
             direction == kDirectionAN) {
    level += 1;
  }
  run->level = static_cast<uint8_t>(level);
  return run;
}

void DirectionalRunResolver::AppendRunForNodeIfNeeded(LayoutNodeBase* node, int32_t start,
                                                      int32_t end) {
  // The body runs before the test, so an empty range still yields one empty run. A range one unit
  // longer than twice kMaxRunLength yields three runs, all with the same level.
  do {
    const int32_t limited = end - start <= kMaxRunLength ? end : start + kMaxRunLength;
    DirectionalRun* run = CreateRun(start, limited, node);
    if (last_run_ != nullptr) {
      last_run_->next = run;
    } else {
      first_run_ = run;
    }
    last_run_ = run;
    ++run_count_;
    start = limited;
  } while (start < end);
}

// For a range of 0 to 10 with midpoints at 3 and 6 in this node, the first call to
// AppendRunForNodeIfNeeded gets 0 to 4, units 4 and 5 are dropped, and the second gets 6 to 10.
// The position in the midpoint list and the between state carry over to the next node.
void DirectionalRunResolver::AppendRunsForNode(LayoutNodeBase* node, int32_t start, int32_t end) {
  if (start > end || !RunsAllowedFor(node)) return;
  while (true) {
    const InlinePosition* next =
        current_midpoint_ < midpoints_.size() ? &midpoints_[current_midpoint_] : nullptr;
    if (between_midpoints_) {
      // If the skipped stretch does not end in this node, the whole range is dropped and the state
      // stays as it is for the next node.
      if (next == nullptr || next->node != node) return;
      between_midpoints_ = false;
      ++current_midpoint_;
      start = static_cast<int32_t>(next->offset);
      if (start >= end) return;
      continue;
    }
    // The offset after the midpoint, in 32-bit unsigned arithmetic: the largest offset (a
    // midpoint that ends the node before its first unit) wraps to 0.
    const uint32_t after = next != nullptr ? next->offset + 1u : 0u;
    // A midpoint in another node or past the end is not used up; it waits for a later call. The
    // comparison is made in 64 bits because `after` is unsigned and `end` signed.
    if (next == nullptr || next->node != node || static_cast<int64_t>(after) > end) {
      AppendRunForNodeIfNeeded(node, start, end);
      return;
    }
    between_midpoints_ = true;
    ++current_midpoint_;
    // The wrapped offset 0 is never past the end, so such a midpoint is used up above and the node
    // leaves without a run, with the skipped stretch now open.
    if (next->offset == UINT32_MAX) return;
    if (start < static_cast<int32_t>(after)) {
      AppendRunForNodeIfNeeded(node, start, static_cast<int32_t>(after));
    }
    start = static_cast<int32_t>(after);
  }
}

// Frees the runs only; the midpoints, the context and the queued codes stay.
void DirectionalRunResolver::ClearRuns() {
  for (DirectionalRun* run = first_run_; run != nullptr;) {
    DirectionalRun* next = run->next;
    delete run;
    run = next;
  }
  first_run_ = last_run_ = nullptr;
  run_count_ = 0;
}

LayoutNodeBase* InlineWalkerInit(LayoutNodeBase* root, DirectionalRunResolver* resolver) {
  LayoutNodeBase* current = root->first_child();
  if (current == nullptr) return nullptr;
  // The first child is entered here because NextInlineNode enters only the nodes it moves on to.
  if (resolver != nullptr) resolver->EnterInline(current);
  if (IsInlineBoxNode(current) || IsInlineWalkTarget(current)) return current;
  bool end_of_inline = false;
  return NextInlineNode(root, current, resolver, true, &end_of_inline);
}

// Walks depth first. `*end_of_inline` is read as well as written: true on entry means `current`
// was just reported as ended, so its children are not visited again. For an inline box holding one
// text, with include_empty_inlines, the calls give the box, the text, the box again with the flag
// set, and then what follows it.
LayoutNodeBase* NextInlineNode(LayoutNodeBase* root, LayoutNodeBase* current,
                               DirectionalRunResolver* resolver, bool include_empty_inlines,
                               bool* end_of_inline) {
  bool was_end_of_inline = end_of_inline != nullptr && *end_of_inline;
  if (end_of_inline != nullptr) *end_of_inline = false;
  LayoutNodeBase* next = nullptr;
  while (current != nullptr) {
    next = nullptr;
    if (!was_end_of_inline && !IsInlineWalkTarget(current)) {
      next = current->first_child();
      if (next != nullptr && resolver != nullptr) resolver->EnterInline(next);
    }
    if (next == nullptr) {
      if (include_empty_inlines && !was_end_of_inline && current != root &&
          IsInlineBoxNode(current)) {
        // An inline box without children: reported once, as its own end.
        if (end_of_inline != nullptr) *end_of_inline = true;
        return current;
      }
      // Climbs until a sibling turns up. Stopping at the root means the root is never exited and
      // its own siblings are never reached.
      while (current != nullptr && current != root) {
        if (resolver != nullptr) resolver->ExitInline(current);
        next = current->next_sibling();
        if (next != nullptr) {
          if (resolver != nullptr) resolver->EnterInline(next);
          break;
        }
        current = current->parent();
        if (include_empty_inlines && current != nullptr && current != root &&
            IsInlineBoxNode(current)) {
          if (end_of_inline != nullptr) *end_of_inline = true;
          // ExitInline has not run for this box yet; the next call does it, when it starts from
          // the box with the flag set.
          return current;
        }
      }
    }
    if (next == nullptr) return nullptr;
    if (IsInlineWalkTarget(next)) return next;
    // Without include_empty_inlines a box that has children is passed over and the walk goes on
    // into it, but a childless one is still returned.
    if (IsInlineBoxNode(next) && (include_empty_inlines || next->first_child() == nullptr)) {
      return next;
    }
    current = next;
    was_end_of_inline = false;
  }
  return nullptr;
}

}  // namespace runtime_base
