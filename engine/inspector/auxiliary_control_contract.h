// The auxiliary-control domain as other domains' redirects name it: a domain served outside the
// engine, whose dispatcher the outside backend installs under kAuxiliaryControlDomain when it
// attaches. The frame-tree domain's old overlay-message command leads to its flag-with-text
// command. Until the domain's generated bindings exist, this header names the two texts and tests
// stand in for the dispatcher with a recording one; the bindings replace the header.

#ifndef ENGINE_INSPECTOR_AUXILIARY_CONTROL_CONTRACT_H_
#define ENGINE_INSPECTOR_AUXILIARY_CONTROL_CONTRACT_H_

namespace engine {

inline constexpr char kAuxiliaryControlDomain[] = "AuxiliaryControl";
// Takes a required boolean `flag` and an optional string `text`.
inline constexpr char kAuxiliaryControlSetFlagWithOptionalText[] =
    "AuxiliaryControl.setFlagWithOptionalText";

}  // namespace engine

#endif  // ENGINE_INSPECTOR_AUXILIARY_CONTROL_CONTRACT_H_
