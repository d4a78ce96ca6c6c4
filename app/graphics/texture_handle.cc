/*
 * Fills mailbox names with random bytes and recognises the all-zero name that a
 * default-constructed mailbox has.
 */
#include "app/graphics/texture_handle.h"

#include "base/process/random_bytes.h"

namespace app {

Mailbox Mailbox::Generate() {
  Mailbox mailbox;
  base::FillRandomBytes(mailbox.name, sizeof(mailbox.name));
  return mailbox;
}

bool Mailbox::IsZero() const {
  for (uint8_t b : name) {
    if (b) return false;
  }
  return true;
}

}  // namespace app
