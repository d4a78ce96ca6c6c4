// The switch that names a child's end of its channel to the parent: "--channel=<n>", the
// descriptor of the socket-pair end the child inherits. The child-process host writes it
// (runtime_base/process/), the child's channel reads it (runtime_base/ipc/parent_channel.h).
//
//   line.AddSwitchAscii(runtime_base::kChannelSwitch, std::to_string(child_end));
//
// Plain data, any thread.

#ifndef RUNTIME_BASE_IPC_CHANNEL_SWITCH_H_
#define RUNTIME_BASE_IPC_CHANNEL_SWITCH_H_

namespace runtime_base {

// The descriptor of the child's channel end.
inline constexpr char kChannelSwitch[] = "channel";

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_CHANNEL_SWITCH_H_
