# Every target of ours builds with warnings as errors; third-party headers come in
# through imported targets, whose include folders CMake marks as system folders.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor> -Werror)
