# orvanth_embed_text(<target> <symbol> <file>...)
# Joins the files in the given order into one NUL-terminated constant string `<symbol>` (namespace orvanth::shaders),
# records the files' names as given here in `<symbol>Files`, and adds the generated source to <target>. Editing a
# file re-embeds it at the next build.
function(orvanth_embed_text target symbol)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  set(inputs)
  foreach(f IN LISTS ARGN)
    get_filename_component(abs ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND inputs ${abs})
  endforeach()
  string(REPLACE ";" "|" joined "${inputs}")
  string(REPLACE ";" "|" names "${ARGN}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DSYMBOL=${symbol} "-DINPUTS=${joined}" "-DNAMES=${names}" -DOUTPUT=${out}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedTextScript.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/EmbedTextScript.cmake
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
