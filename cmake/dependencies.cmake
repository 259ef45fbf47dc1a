# Debian's packages, found through pkg-config; tools/install-deps installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(BROTLI_DEC REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(BROTLI_ENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0 gio-2.0)
pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 javascriptcoregtk-4.1 libsoup-3.0)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# libcurl 7.85.0 is the oldest with every option the sign-in client sets (the protocol lists
# CURLOPT_PROTOCOLS_STR and CURLOPT_REDIR_PROTOCOLS_STR; the others are older); it must
# speak https over TLS, and its set-up must be safe beside other threads ("threadsafe"), as
# the first request sets it up. The library checks the same again at run time.
set(ORVEK_LIBCURL_MIN_VERSION 7.85.0)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl>=${ORVEK_LIBCURL_MIN_VERSION})
pkg_get_variable(curl_protocols libcurl supported_protocols)
pkg_get_variable(curl_features libcurl supported_features)
string(REPLACE "\"" "" curl_protocols "${curl_protocols}")
string(REPLACE "\"" "" curl_features "${curl_features}")
separate_arguments(curl_protocols)
separate_arguments(curl_features)
if(NOT "HTTPS" IN_LIST curl_protocols OR NOT "SSL" IN_LIST curl_features)
  message(FATAL_ERROR "libcurl ${CURL_VERSION} has no https (protocols: ${curl_protocols}; features: ${curl_features})")
endif()
if(NOT "threadsafe" IN_LIST curl_features)
  message(FATAL_ERROR "libcurl ${CURL_VERSION} cannot be set up beside other threads (features: ${curl_features})")
endif()
# In libcurl's own form (0xXXYYZZ, as LIBCURL_VERSION_NUM), for that check.
string(REPLACE "." ";" curl_version_parts ${ORVEK_LIBCURL_MIN_VERSION})
list(GET curl_version_parts 0 curl_major)
list(GET curl_version_parts 1 curl_minor)
list(GET curl_version_parts 2 curl_patch)
math(EXPR ORVEK_LIBCURL_MIN_VERSION_NUM "(${curl_major} << 16) | (${curl_minor} << 8) | ${curl_patch}"
     OUTPUT_FORMAT HEXADECIMAL)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

# gmodule's flags (here through WebKit's libsoup) carry -Wl,--export-dynamic, for programs
# whose plug-ins or GtkBuilder files look the program's own functions up by name. Ours do
# neither, and each name a program exports takes the calls of any library to that name.
get_directory_property(imported_targets IMPORTED_TARGETS)
foreach(target IN LISTS imported_targets)
  get_target_property(link_options ${target} INTERFACE_LINK_OPTIONS)
  if(link_options MATCHES "-Wl,--export-dynamic")
    list(REMOVE_ITEM link_options "-Wl,--export-dynamic")
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_OPTIONS "${link_options}")
  endif()
endforeach()
