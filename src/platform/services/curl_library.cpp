/*
 * Opens libcurl at run time and fills a table of its functions, which get() hands out. The first
 * get() does all the work and its outcome, good or bad, is kept for the process: a failure is not
 * tried again. g_loaded stands apart from that result so that loaded() can answer without setting
 * off the load.
 */
#include "platform/services/curl_library.h"

#include <dlfcn.h>

#include <atomic>

namespace plat {
namespace {

std::atomic<bool> g_loaded{false};

struct Loaded {
    CurlLibrary lib{};
    std::string error;  // empty when lib is whole
};

Loaded load() {
    Loaded out;
    // RTLD_NOW makes unresolved functions fail here and not at a later call; RTLD_LOCAL keeps
    // curl's symbols from serving libraries loaded afterwards.
    void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = ::dlerror();
        out.error = std::string("libcurl cannot be loaded (") + (e ? e : "libcurl.so.4 not found") +
                    "); the Debian package is libcurl4";
        return out;
    }
    bool whole = true;
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
        // Only the first missing function is named in the error, though the remaining ones are
        // still looked up.
        if (!fn && whole) {
            whole = false;
            out.error = std::string("libcurl has no ") + name;
        }
    };
    CurlLibrary& l = out.lib;
    bind(l.easy_init, "curl_easy_init");
    bind(l.easy_reset, "curl_easy_reset");
    bind(l.easy_setopt, "curl_easy_setopt");
    bind(l.easy_perform, "curl_easy_perform");
    bind(l.easy_getinfo, "curl_easy_getinfo");
    bind(l.easy_strerror, "curl_easy_strerror");
    bind(l.easy_cleanup, "curl_easy_cleanup");
    bind(l.multi_init, "curl_multi_init");
    bind(l.multi_add_handle, "curl_multi_add_handle");
    bind(l.multi_perform, "curl_multi_perform");
    bind(l.multi_poll, "curl_multi_poll");
    bind(l.multi_info_read, "curl_multi_info_read");
    bind(l.multi_remove_handle, "curl_multi_remove_handle");
    bind(l.multi_cleanup, "curl_multi_cleanup");
    bind(l.url, "curl_url");
    bind(l.url_set, "curl_url_set");
    bind(l.url_get, "curl_url_get");
    bind(l.url_cleanup, "curl_url_cleanup");
    bind(l.free, "curl_free");
    decltype(&::curl_global_init) globalInit = nullptr;
    bind(globalInit, "curl_global_init");
    // whole is tested first because globalInit may be null otherwise.
    if (whole && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) out.error = "libcurl did not start";
    // Kept loaded for the rest of the process either way: libcurl cannot be unloaded cleanly.
    g_loaded = true;
    return out;
}

}  // namespace

const CurlLibrary* CurlLibrary::get(std::string* why) {
    // Threads that arrive during the first load wait for it and share its result.
    static const Loaded loaded = load();
    if (!loaded.error.empty()) {
        if (why) *why = loaded.error;
        return nullptr;
    }
    return &loaded.lib;
}

// Also true when a function was missing or curl did not start, since the library stays mapped;
// false when it could not be opened.
bool CurlLibrary::loaded() { return g_loaded; }

}  // namespace plat
