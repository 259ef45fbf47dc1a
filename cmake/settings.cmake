# Build settings: the hosts and origins the program is built for. They end up in one
# generated header, build_settings.h, which every layer that needs them includes.
set(ORVEK_MAKER_DOMAIN "orvek.ir" CACHE STRING "The maker's domain")
set(ORVEK_PANEL_HOST "app.orvek.ir" CACHE STRING "The maker's web application host (panel host)")
set(ORVEK_SECOND_HOST "id.orvek.ir" CACHE STRING "The second maker host")
set(ORVEK_SIGNIN_ORIGIN "https://app.orvek.ir" CACHE STRING "Origin of the sign-in service")

set(ORVEK_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in ${ORVEK_GENERATED_DIR}/build_settings.h @ONLY)
add_library(build_settings INTERFACE)
target_include_directories(build_settings INTERFACE ${ORVEK_GENERATED_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/update_keys.cmake)
