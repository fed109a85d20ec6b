#pragma once
// What the web's C library lacks and the game's files use, declared for every file of the web
// build (the build includes this first). Made in shims.cpp.
#ifdef __cplusplus
extern "C" {
#endif

// rename() that refuses to replace: the preferences keep a damaged file beside the new one.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags);

#ifdef __cplusplus
}
#endif
