# Writes OUTPUT: a C++ source defining `extern const char* const SYMBOL` as the concatenation of INPUTS ('|'-separated),
# and `SYMBOLFiles`, the NAMES of those files ('|'-separated) in the same order.
string(REPLACE "|" ";" files "${INPUTS}")
set(text "")
foreach(f IN LISTS files)
  file(READ ${f} part)
  string(APPEND text "${part}")
endforeach()
string(FIND "${text}" ")glsl\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SYMBOL}: text contains the raw-string delimiter )glsl\"")
endif()
string(REPLACE "|" "\", \"" quotedNames "${NAMES}")
file(WRITE ${OUTPUT}.tmp
"// Generated at build time from ${INPUTS}; edit the .glsl files instead.\n"
"#include <span>\n"
"namespace orvanth::shaders {\n"
"extern const char* const ${SYMBOL};\n"
"const char* const ${SYMBOL} = R\"glsl(${text})glsl\";\n"
"namespace { const char* const ${SYMBOL}FileNames[] = {\"${quotedNames}\"}; }\n"
"extern const std::span<const char* const> ${SYMBOL}Files;\n"
"const std::span<const char* const> ${SYMBOL}Files{${SYMBOL}FileNames};\n"
"}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
