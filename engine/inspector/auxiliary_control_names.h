// The names of the auxiliary-control domain that other domains' redirects lead to: a domain served
// outside the engine, whose dispatcher the outside backend installs under kAuxiliaryControlDomain
// when it attaches. The frame-tree domain's old overlay-message command leads to its flag-with-text
// command. The engine generates no bindings for this domain, so its two texts are kept here; tests
// install a recording dispatcher under the domain's name.

#ifndef ENGINE_INSPECTOR_AUXILIARY_CONTROL_NAMES_H_
#define ENGINE_INSPECTOR_AUXILIARY_CONTROL_NAMES_H_

namespace engine {

inline constexpr char kAuxiliaryControlDomain[] = "AuxiliaryControl";
// Takes a required boolean `flag` and an optional string `text`.
inline constexpr char kAuxiliaryControlSetFlagWithOptionalText[] =
    "AuxiliaryControl.setFlagWithOptionalText";

}  // namespace engine

#endif  // ENGINE_INSPECTOR_AUXILIARY_CONTROL_NAMES_H_
