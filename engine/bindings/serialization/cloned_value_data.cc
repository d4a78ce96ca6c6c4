/*
 * Holds the bytes of a cloned value and converts them between three forms: the stored block, a
 * string of 16-bit units, and wire bytes in which the two bytes of each unit are swapped. Incoming
 * wire bytes are swapped into a string first and then stored through CreateFromWireString;
 * ToWireBytes swaps them back. Whichever way a block arrives, SetData takes ownership of it. Once
 * RegisterExternalMemory has reported the size to an isolate, the data must not change until it is
 * unregistered.
 */
#include "engine/bindings/serialization/cloned_value_data.h"

#include <string.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/check/check.h"
#include "engine/bindings/support/external_memory.h"
#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

namespace {

using runtime_base::PartitionedAllocator;

uint8_t* AllocateWireBlock(size_t size) {
  return static_cast<uint8_t*>(PartitionedAllocator::AllocateBuffer(size, "ClonedValueData"));
}

// Swaps the two bytes of every 16-bit unit of `source` into `destination` (`units` units).
void SwapUnitsPlain(const uint8_t* source, uint8_t* destination, size_t units) {
  for (size_t i = 0; i < units; ++i) {
    destination[2 * i] = source[2 * i + 1];
    destination[2 * i + 1] = source[2 * i];
  }
}

#if defined(__x86_64__)
// Optimization: 16 units per step with byte shuffles; the tail goes unit by unit. Only reached
// when the processor has the shuffle instructions and the ranges do not overlap.
__attribute__((target("ssse3"))) void SwapUnitsShuffled(const uint8_t* source, uint8_t* destination,
                                                        size_t units) {
  // Each entry names the source byte for that position, so 1, 0, 3, 2 exchanges the neighbours
  // within each pair.
  const __m128i order = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  size_t i = 0;
  // With 20 units, one step handles 16 (32 bytes, two registers) and the plain loop below does the
  // other 4.
  for (; i + 16 <= units; i += 16) {
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * i), _mm_shuffle_epi8(low, order));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * i + 16),
                     _mm_shuffle_epi8(high, order));
  }
  SwapUnitsPlain(source + 2 * i, destination + 2 * i, units - i);
}
#endif

void SwapUnits(const uint8_t* source, uint8_t* destination, size_t units) {
#if defined(__x86_64__)
  bool apart = source + 2 * units <= destination || destination + 2 * units <= source;
  // 32 bytes is one full step of the shuffled loop; anything shorter would go straight to its
  // tail. The processor is asked at run time because only that function is built for the
  // instruction set.
  if (units * 2 >= 32 && apart && __builtin_cpu_supports("ssse3")) {
    SwapUnitsShuffled(source, destination, units);
    return;
  }
#endif
  SwapUnitsPlain(source, destination, units);
}

}  // namespace

PlainRefPointer<ClonedValueData> ClonedValueData::CreateEmpty() {
  return PlainRefPointer<ClonedValueData>::Adopt(new ClonedValueData());
}

// Takes over the block, which must come from PartitionedAllocator because it is later given to
// FreeBuffer.
PlainRefPointer<ClonedValueData> ClonedValueData::Adopt(uint8_t* bytes, size_t size) {
  PlainRefPointer<ClonedValueData> data = CreateEmpty();
  data->SetData(bytes, size);
  return data;
}

PlainRefPointer<ClonedValueData> ClonedValueData::CreateFromWireString(const RefString& wire) {
  PlainRefPointer<ClonedValueData> data = CreateEmpty();
  size_t size = 2 * static_cast<size_t>(wire.Length());
  if (size == 0) return data;
  uint8_t* bytes = AllocateWireBlock(size);
  if (wire.Is8Bit()) {
    // An 8-bit record holds the same units with their high bytes left out.
    const uint8_t* characters = wire.record()->Characters8();
    for (uint32_t i = 0; i < wire.Length(); ++i) {
      // Widening supplies the zero high byte: character 0x41 becomes unit 0x0041, stored as 41 00
      // on a little-endian machine.
      char16_t unit = characters[i];
      memcpy(bytes + 2 * i, &unit, 2);
    }
  } else {
    memcpy(bytes, wire.record()->Characters16(), size);
  }
  data->SetData(bytes, size);
  return data;
}

PlainRefPointer<ClonedValueData> ClonedValueData::CreateFromBytes(const uint8_t* bytes,
                                                                  size_t length) {
  // Less than one whole unit counts as no data. Above that an odd last byte is dropped: 5 bytes
  // give 2 units.
  if (bytes == nullptr || length < 2) return CreateEmpty();
  size_t units = length / 2;
  KILN_CHECK(units <= UINT32_MAX, "wire bytes longer than a string can hold");
  std::vector<char16_t> swapped(units);
  SwapUnits(bytes, reinterpret_cast<uint8_t*>(swapped.data()), units);
  return CreateFromWireString(MakeRefString16(swapped.data(), static_cast<uint32_t>(units)));
}

ClonedValueData::~ClonedValueData() {
  // Has to come before the block is freed and the record is gone, so that the isolate gets back
  // the amount it was charged.
  UnregisterExternalMemory();
  PartitionedAllocator::FreeBuffer(data_);
}

void ClonedValueData::Release() {
  // The release half publishes this thread's writes and the acquire half lets the last owner see
  // them all before it deletes.
  if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void ClonedValueData::SetData(uint8_t* bytes, size_t size) {
  // Unregistering subtracts the current data_size_, so a size changed while registered would leave
  // the isolate's total wrong.
  KILN_CHECK(registered_isolate_ == nullptr, "the data of a counted record changes");
  PartitionedAllocator::FreeBuffer(data_);
  data_ = bytes;
  data_size_ = bytes == nullptr ? 0 : size;
}

RefString ClonedValueData::ToWireString() const {
  // Rounds up so that an odd last byte is kept: 5 bytes give 3 units, and the zero-filled vector
  // supplies the missing high byte.
  size_t units = (data_size_ + 1) / 2;
  KILN_CHECK(units <= UINT32_MAX, "wire data longer than a string can hold");
  std::vector<char16_t> text(units, 0);
  if (data_size_ > 0) memcpy(text.data(), data_, data_size_);
  return MakeRefString16(text.data(), static_cast<uint32_t>(units));
}

void ClonedValueData::ToWireBytes(std::vector<uint8_t>* out) const {
  // Rounds up to an even count: 5 becomes 6, and 6 stays 6.
  size_t even = (data_size_ + 1) & ~size_t{1};
  out->assign(even, 0);
  if (data_size_ == 0) return;
  SwapUnits(data_, out->data(), data_size_ / 2);
  // The odd byte is the low half of a unit whose high half is zero, so after swapping it comes
  // second. With 5 bytes, out[4] stays 0 and out[5] gets data_[4].
  if (data_size_ % 2 == 1) (*out)[even - 1] = data_[data_size_ - 1];
}

void ClonedValueData::RegisterExternalMemory(v8::Isolate* isolate) {
  // Registering again does nothing, even for another isolate, so the size is charged only once.
  if (registered_isolate_ != nullptr || isolate == nullptr) return;
  registered_isolate_ = isolate;
  if (isolate == runtime_base::CurrentScriptIsolateIfAny()) {
    // Past the instance's limit the engine is told that memory is short.
    AdjustExternalMemory(static_cast<int64_t>(data_size_));
  } else {
    isolate->AdjustAmountOfExternalAllocatedMemory(static_cast<int64_t>(data_size_));
  }
  // Note: the engine's backing stores account for themselves, so the transferred contents need
  // no registration of their own.
}

void ClonedValueData::UnregisterExternalMemory() {
  if (registered_isolate_ == nullptr) return;
  // The cast comes before the minus sign, because negating the unsigned size would wrap to a huge
  // value.
  registered_isolate_->AdjustAmountOfExternalAllocatedMemory(-static_cast<int64_t>(data_size_));
  registered_isolate_ = nullptr;
}

}  // namespace engine
