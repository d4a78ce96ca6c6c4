#include "engine/css/rules/deferred_property_set.h"

#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

namespace {

// Blocks of this many tokens or fewer are parsed at once: a copy would cost more than the parse.
constexpr uint32_t kMaxImmediateBlockTokens = 2;

// The fractions of the deferred count at which phases 1 to 5 begin.
constexpr double kPhaseFractions[5] = {0.1, 0.25, 0.5, 0.75, 0.9};

void RecordPhase(uint32_t phase) {
  static base::HistogramRoot* const histogram = base::LinearBucketHistogram::GetOrCreate(
      DeferredDeclarationState::kPhaseHistogram, 1, 7, 8, base::kReportingFlag);
  histogram->Add(static_cast<int32_t>(phase));
}

void RecordInitialCount(int32_t count) {
  static base::HistogramRoot* const histogram = base::Histogram::GetOrCreate(
      DeferredDeclarationState::kInitialCountHistogram, 0, 100000, 50, base::kReportingFlag);
  histogram->Add(count);
}

void RecordFinalCount(int32_t count) {
  static base::HistogramRoot* const histogram = base::Histogram::GetOrCreate(
      DeferredDeclarationState::kFinalCountHistogram, 0, 100000, 50, base::kReportingFlag);
  histogram->Add(count);
}

// Whether the subject compound of the complex selector starting at `first` (its records up to
// the first one with a relation to the left) holds a ::before or ::after.
bool SubjectHasGeneratedContentPseudo(const Selector* first) {
  for (const Selector* record = first;; ++record) {
    uint32_t pseudo = record->pseudo_type();
    if (pseudo == kPseudoBefore || pseudo == kPseudoAfter) return true;
    if (record->relation() != 0 || record->IsLastInComplexSelector()) return false;
  }
}

}  // namespace

DeferredDeclarationState* DeferredDeclarationState::Create() {
  return MakeGarbageCollected<DeferredDeclarationState>();
}

void DeferredDeclarationState::Init(const StyleParserContext* context,
                                    BufferVector<RefString>* escaped_strings, const RefString& text,
                                    ParsedStyleSheet* sheet) {
  context_ = context;
  HeapWriteBarrier(this, context_);
  // Note: moving the vector keeps every string record where it is, so the tokens' text
  // pointers into them stay valid after the tokenizer is gone.
  escaped_strings_ = std::move(*escaped_strings);
  escaped_strings->ClearAndFree();
  text_ = text;
  sheet_ = sheet;
  owner_document_ = nullptr;
  parsed_count_ = 0;
  deferred_count_ = 0;
  next_threshold_ = 0;
  phase_ = 0;
  counts_uses_ = context != nullptr && context->owner() != nullptr;
}

bool DeferredDeclarationState::ShouldDefer(const SelectorList& selectors,
                                           StyleTokenRange block) const {
  if (block.size() <= kMaxImmediateBlockTokens) return false;
  for (const Selector* complex = selectors.First(); complex != nullptr;
       complex = SelectorArray::NextComplex(complex)) {
    if (SubjectHasGeneratedContentPseudo(complex)) return false;
  }
  return true;
}

void DeferredDeclarationState::EnterPhase() {
  switch (phase_) {
    case 0:
      RecordInitialCount(deferred_count_);
      next_threshold_ = static_cast<int32_t>(deferred_count_ * kPhaseFractions[0]);
      break;
    case 1:
    case 2:
    case 3:
    case 4:
      next_threshold_ = static_cast<int32_t>(deferred_count_ * kPhaseFractions[phase_]);
      break;
    case 5:
      next_threshold_ = deferred_count_ - 1;
      break;
    case kLastPhase:
      RecordFinalCount(deferred_count_);
      next_threshold_ = deferred_count_;
      break;
    default:
      break;
  }
  RecordPhase(phase_);
}

void DeferredDeclarationState::FinishInitialParse() { EnterPhase(); }

void DeferredDeclarationState::CountParse() {
  ++parsed_count_;
  // The last phase's threshold is the deferred count, which no parse count passes; the bound
  // only guards against a set parsed twice.
  while (parsed_count_ > next_threshold_ && phase_ < kLastPhase) {
    ++phase_;
    EnterPhase();
  }
}

const StyleParserContext* DeferredDeclarationState::ContextForParse() {
  if (!counts_uses_) return context_;
  if (owner_document_ == nullptr) {
    // Note: the sheet is held weakly; a rule kept by a script can outlive it, and then the
    // context stays as it is.
    if (sheet_ == nullptr) return context_;
    owner_document_ = sheet_->SingleOwnerDocument();
    if (owner_document_ == nullptr) return context_;
  }
  if (context_->owner() != owner_document_) {
    context_ = StyleParserContext::Copy(*context_, owner_document_);
    HeapWriteBarrier(this, context_);
  }
  return context_;
}

void DeferredDeclarationState::Trace(GcTracer* tracer) const {
  tracer->TraceMember(context_);
  tracer->TraceWeakMember(&sheet_);
  tracer->TraceWeakMember(&owner_document_);
}

DeferredPropertySet* DeferredPropertySet::Create(DeferredDeclarationState* state,
                                                 StyleTokenRange block) {
  KILN_CHECK(state != nullptr, "a deferred block needs its sheet's state");
  state->NoteDeferredSet();
  DeferredPropertySet* set = MakeGarbageCollected<DeferredPropertySet>();
  set->tokens_.ReserveCapacity(block.size());
  set->tokens_.AppendRange(block.begin(), block.size());
  set->state_ = state;
  HeapWriteBarrier(set, state);
  return set;
}

ImmutablePropertySet* DeferredPropertySet::Parse() {
  state_->CountParse();
  return ParseDeferredDeclarations(tokens(), *state_->ContextForParse());
}

}  // namespace engine
