/*
 * Hands out numbers from a wrapping counter and keeps those still registered in a set. One lock
 * covers both, so picking a free number and recording it is a single step.
 */
#include "runtime_base/process/handle_numbers.h"

#include <unordered_set>

#include "base/check/check.h"
#include "base/sync/held_lock.h"
#include "base/sync/lock_word.h"

namespace runtime_base {

namespace {

struct HandleNumberTable {
  base::LockWord lock;
  uint32_t last = 0;
  std::unordered_set<uint32_t> registered;
};

HandleNumberTable& Table() {
  // Never destroyed: registrations may be returned by exit-time destructors.
  static HandleNumberTable* table = new HandleNumberTable;
  return *table;
}

}  // namespace

uint32_t RegisterHandleNumber() {
  HandleNumberTable& table = Table();
  base::HeldLock held(&table.lock);
  // Guarantees that the search below ends: with all 4294967295 non-zero values registered it would
  // loop forever.
  KILN_CHECK(table.registered.size() < UINT32_MAX, "every handle number is registered");
  uint32_t number = table.last;
  // With `last` at 4294967295 and 1 still registered, the search passes over 0 and 1 and tries 2.
  do {
    ++number;  // wraps past UINT32_MAX to 0, which is skipped
  } while (number == 0 || table.registered.count(number) != 0);
  table.last = number;
  table.registered.insert(number);
  return number;
}

void ReturnHandleNumber(uint32_t number) {
  HandleNumberTable& table = Table();
  base::HeldLock held(&table.lock);
  // The erase reports how many entries it removed, so 0 means the number was not registered.
  KILN_CHECK(table.registered.erase(number) == 1,
             "a handle number returned that is not registered");
}

bool IsHandleNumberRegistered(uint32_t number) {
  HandleNumberTable& table = Table();
  base::HeldLock held(&table.lock);
  return table.registered.count(number) != 0;
}

size_t RegisteredHandleNumberCount() {
  HandleNumberTable& table = Table();
  base::HeldLock held(&table.lock);
  return table.registered.size();
}

}  // namespace runtime_base
