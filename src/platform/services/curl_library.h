#pragma once
// libcurl, loaded the first time the web is used rather than with the program: a launch that
// fetches nothing (the web only serves the cross-promotion panel) never maps it, nor the two
// dozen libraries it brings along (TLS, Kerberos, LDAP, SSH, IDN, ...), and starts that much
// sooner and smaller. Only the calls the web client makes are here.
#include <curl/curl.h>

#include <string>

namespace plat {

struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_free) free;

    // The library, loaded and initialised once per process (from any thread); nullptr when it
    // cannot be had, and then `why` says why.
    static const CurlLibrary* get(std::string* why = nullptr);
    // Whether it has been loaded in this process so far.
    static bool loaded();
};

}  // namespace plat
