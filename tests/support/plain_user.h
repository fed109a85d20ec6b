#pragma once
// Permissions as an ordinary user meets them, for tests that need a dir the game may not
// write. Root passes every permission check; this process (call it in a forked child) gives
// up that power for good, for itself and for any program it starts, while staying root, so
// it still reaches every file root owns. Not root: nothing to give up.
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

inline bool becomePlainUser() {
    if (::geteuid() != 0) return true;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;  // nor regained by a program it starts
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &head, data) != 0) return false;
    const unsigned gone = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    data[0].effective &= ~gone;
    data[0].permitted &= ~gone;
    data[0].inheritable &= ~gone;
    return ::syscall(SYS_capset, &head, data) == 0;
}

}  // namespace testing_support
