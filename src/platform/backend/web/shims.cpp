// The C library's missing calls (shim/web_shims.h). The page has one thread, so a look and a
// rename cannot be raced.
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <link.h>
#include <sys/stat.h>

extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
    if (flags & ~static_cast<unsigned>(RENAME_NOREPLACE)) {
        errno = EINVAL;
        return -1;
    }
    struct stat st;
    if ((flags & RENAME_NOREPLACE) && ::fstatat(newdirfd, newpath, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(olddirfd, oldpath, newdirfd, newpath);
}

// A page starts no programs: links open through the device (window.open).
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}

// A page has no program headers to walk (the clip cache's build id): nothing is visited.
extern "C" int dl_iterate_phdr(int (*)(struct dl_phdr_info*, size_t, void*), void*) { return 0; }
