// Job objects of our Windows layer: a group of processes that is handled as one.
//
//   win::HANDLE job = win::CreateJobObjectW(nullptr, nullptr);
//   // start the child with win::kCreateSuspended, then:
//   if (!win::AssignProcessToJobObject(job, info.hProcess)) { ...kill the child... }
//   win::ResumeThread(info.hThread);
//   win::CloseHandle(job);
//
// A job is a process group: the first process assigned founds it (its id becomes the group's id)
// and later ones join it. Only a child of the caller that has not yet executed its program can be
// assigned, which is why processes are started suspended for it (win/kernel/processes.h). Ending the job
// handle leaves the processes running. Any thread may call these.

#ifndef WIN_KERNEL_JOBS_H_
#define WIN_KERNEL_JOBS_H_

#include "win/kernel/handles.h"

namespace win {

// A new, empty job (a handle that CloseHandle closes). Named jobs are not supported: with a name,
// 0 with last error kErrorInvalidParameter. Security attributes are ignored.
HANDLE CreateJobObjectW(const void* job_attributes, const char16_t* name);

// Puts the process (a process handle) into the job. False with kErrorInvalidHandle when `job` is
// no job or `process` no process handle, and with the system's error when the process cannot join
// (not a suspended child of the caller, or the job's founder and its group are gone).
BOOL AssignProcessToJobObject(HANDLE job, HANDLE process);

// The id of the job's process group; 0 while no process has been assigned, or for a handle that
// is no job.
int GetJobGroupId(HANDLE job);

}  // namespace win

#endif  // WIN_KERNEL_JOBS_H_
