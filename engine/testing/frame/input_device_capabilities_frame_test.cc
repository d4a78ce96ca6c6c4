// InputDeviceCapabilities as a page's scripts see it: made from a dictionary, read back, and the
// arguments its constructor refuses.

#include <gtest/gtest.h>

#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Evaluates scripts in a shown page and compares their joined results as one string, first for
// values read back and then for the names of thrown errors.
class InputDeviceCapabilitiesTest : public RenderedFrameTest {};

TEST_F(InputDeviceCapabilitiesTest, ScriptsMakeAndReadCapabilities) {
  ShowPage("<!doctype html><body>");
  // A missing dictionary or member reads as false, and 'yes' converts to true. No own property
  // names means the member is not stored on the object itself.
  EXPECT_EQ(Run("var touch = new InputDeviceCapabilities({firesTouchEvents: true});"
                "[touch.firesTouchEvents, new InputDeviceCapabilities().firesTouchEvents,"
                " new InputDeviceCapabilities({}).firesTouchEvents,"
                " new InputDeviceCapabilities({firesTouchEvents: 'yes'}).firesTouchEvents,"
                " touch instanceof InputDeviceCapabilities,"
                " Object.getOwnPropertyNames(touch).length].join()"),
            "true,false,false,true,true,0");
  // A number is no dictionary and a call needs new, so both give TypeError; the getter's own
  // RangeError comes through unchanged.
  EXPECT_EQ(Run("function error(f) { try { f(); return 'none'; } catch (e) { return e.name; } }"
                "[error(() => new InputDeviceCapabilities(5)),"
                " error(() => InputDeviceCapabilities()),"
                " error(() => new InputDeviceCapabilities({get firesTouchEvents() { throw new"
                "     RangeError(); }}))].join()"),
            "TypeError,TypeError,RangeError");
}

}  // namespace
}  // namespace engine
