# embed_file(<target> NAME <name> INPUT <file> MODE raw|brotli|rgba)
# Generates embedded/<name>.h (declaring embedded::<name>() as a byte span) and adds
# the generated source to <target>. Include it as "embedded/<name>.h".
function(embed_file target)
  cmake_parse_arguments(ARG "" "NAME;INPUT;MODE" "" ${ARGN})
  set(out_dir "${ORVEK_GENERATED_DIR}/embedded")
  file(MAKE_DIRECTORY "${out_dir}")
  add_custom_command(
    OUTPUT "${out_dir}/${ARG_NAME}.h" "${out_dir}/${ARG_NAME}.cpp"
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:embedgen> ${ARG_MODE} "${ARG_INPUT}" "${out_dir}" ${ARG_NAME}
    DEPENDS embedgen "${ARG_INPUT}"
    COMMENT "Embedding ${ARG_INPUT} (${ARG_MODE})"
    VERBATIM)
  target_sources(${target} PRIVATE "${out_dir}/${ARG_NAME}.cpp" "${out_dir}/${ARG_NAME}.h")
  target_include_directories(${target} PUBLIC "${ORVEK_GENERATED_DIR}")
endfunction()
