// libcurl, opened at its first use. The program does not link it: these definitions stand
// in for the libcurl calls that the sign-in client makes and forward them to the library,
// which is opened when the first of them is made. A start that sends no request (no
// record, no Secret Service, shared sign-in off) so never maps libcurl, nor OpenSSL,
// LDAP, SSH and the other libraries that libcurl brings along.
#define CURL_DISABLE_TYPECHECK  // plain functions, not the type-checking macros
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kLibrary[] = "libcurl.so.4";

struct Curl {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_duphandle) easy_duphandle;
  decltype(&curl_easy_cleanup) easy_cleanup;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_url) url;
  decltype(&curl_url_cleanup) url_cleanup;
  decltype(&curl_url_set) url_set;
  decltype(&curl_url_get) url_get;
  decltype(&curl_free) free;
};

[[noreturn]] void unusable(const char* what) {
  std::fprintf(stderr, "cannot use %s: %s\n", kLibrary, what);
  std::abort();
}

template <typename Function>
void resolve(void* library, const char* name, Function& slot) {
  void* found = dlsym(library, name);
  if (found == nullptr) unusable(name);
  slot = reinterpret_cast<Function>(found);
}

// Opened once, by whichever thread comes first; it stays open for the process.
const Curl& curl() {
  static const Curl loaded = [] {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) unusable(dlerror());
    Curl c{};
    resolve(library, "curl_easy_init", c.easy_init);
    resolve(library, "curl_easy_duphandle", c.easy_duphandle);
    resolve(library, "curl_easy_cleanup", c.easy_cleanup);
    resolve(library, "curl_easy_setopt", c.easy_setopt);
    resolve(library, "curl_easy_getinfo", c.easy_getinfo);
    resolve(library, "curl_multi_init", c.multi_init);
    resolve(library, "curl_multi_cleanup", c.multi_cleanup);
    resolve(library, "curl_multi_add_handle", c.multi_add_handle);
    resolve(library, "curl_multi_remove_handle", c.multi_remove_handle);
    resolve(library, "curl_multi_perform", c.multi_perform);
    resolve(library, "curl_multi_poll", c.multi_poll);
    resolve(library, "curl_multi_info_read", c.multi_info_read);
    resolve(library, "curl_slist_append", c.slist_append);
    resolve(library, "curl_slist_free_all", c.slist_free_all);
    resolve(library, "curl_url", c.url);
    resolve(library, "curl_url_cleanup", c.url_cleanup);
    resolve(library, "curl_url_set", c.url_set);
    resolve(library, "curl_url_get", c.url_get);
    resolve(library, "curl_free", c.free);
    return c;
  }();
  return loaded;
}

}  // namespace

extern "C" {

CURL* curl_easy_init() { return curl().easy_init(); }
CURL* curl_easy_duphandle(CURL* handle) { return curl().easy_duphandle(handle); }
void curl_easy_cleanup(CURL* handle) { curl().easy_cleanup(handle); }

// The one argument's type follows from the option's number, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = curl().easy_setopt(handle, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = curl().easy_setopt(handle, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    result = curl().easy_setopt(handle, option, va_arg(args, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = curl().easy_setopt(handle, option, va_arg(args, curl_off_t));
  } else {
    result = curl().easy_setopt(handle, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

// Every CURLINFO is read into the place that one pointer names.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  va_list args;
  va_start(args, info);
  void* place = va_arg(args, void*);
  va_end(args);
  return curl().easy_getinfo(handle, info, place);
}

CURLM* curl_multi_init() { return curl().multi_init(); }
CURLMcode curl_multi_cleanup(CURLM* multi) { return curl().multi_cleanup(multi); }
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) { return curl().multi_add_handle(multi, handle); }
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) { return curl().multi_remove_handle(multi, handle); }
CURLMcode curl_multi_perform(CURLM* multi, int* running) { return curl().multi_perform(multi, running); }
CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeout_ms, int* ready) {
  return curl().multi_poll(multi, extra, count, timeout_ms, ready);
}
CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) { return curl().multi_info_read(multi, queued); }

curl_slist* curl_slist_append(curl_slist* list, const char* text) { return curl().slist_append(list, text); }
void curl_slist_free_all(curl_slist* list) { curl().slist_free_all(list); }

CURLU* curl_url() { return curl().url(); }
void curl_url_cleanup(CURLU* url) { curl().url_cleanup(url); }
CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
  return curl().url_set(url, part, text, flags);
}
CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags) {
  return curl().url_get(url, part, text, flags);
}
void curl_free(void* pointer) { curl().free(pointer); }

}  // extern "C"
