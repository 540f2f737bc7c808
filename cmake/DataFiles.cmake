# The demo's two data files, by the names it opens them under in its working folder. The names are written here
# and nowhere else; the build hands them on in a generated file for each language that needs them:
#   generated/data_files.h  the C++ constants (the target orvanth_data_files; orvanth_core passes it on)
#   run/data-files.sh       for the scripts, beside the files it names: a run folder says what its data files are
#   run/data-files.json     for the web page
set(ORVANTH_STRIP_NAME "Texture_ShoutOut_Orvanth demo.png")
set(ORVANTH_SOUNDTRACK_NAME "soundtrack.wav")
# The web site carries the soundtrack as browsers decode it, under this name; the page hands it to the demo under
# the soundtrack's name above.
set(ORVANTH_BROWSER_SOUNDTRACK_NAME "soundtrack.opus")

# Each name goes into a C++ string, a shell string in single quotes and a JSON string as it stands, and names a
# file in the run folder: no quotes, backslashes, slashes or line breaks.
foreach(name IN ITEMS "${ORVANTH_STRIP_NAME}" "${ORVANTH_SOUNDTRACK_NAME}" "${ORVANTH_BROWSER_SOUNDTRACK_NAME}")
  if(name STREQUAL "" OR name MATCHES "[\"'\\\\/\n\r\t]")
    message(FATAL_ERROR "The data file name '${name}' cannot be written into every generated file as it stands")
  endif()
endforeach()

add_library(orvanth_data_files INTERFACE)
target_include_directories(orvanth_data_files INTERFACE ${PROJECT_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/data_files.h CONTENT [[
#pragma once
// Made by the build from cmake/DataFiles.cmake: the demo's data files, by the names it opens them under in its
// working folder.
namespace orvanth {

inline constexpr const char* kShoutOutStripFile = "@ORVANTH_STRIP_NAME@";
inline constexpr const char* kSoundtrackFile = "@ORVANTH_SOUNDTRACK_NAME@";

}  // namespace orvanth
]] @ONLY)

file(CONFIGURE OUTPUT ${ORVANTH_RUN_DIR}/data-files.sh CONTENT [[
# Made by the build from cmake/DataFiles.cmake: the demo's data files in this folder, by name. Scripts source it.
strip_file='@ORVANTH_STRIP_NAME@'
soundtrack_file='@ORVANTH_SOUNDTRACK_NAME@'
browser_soundtrack_file='@ORVANTH_BROWSER_SOUNDTRACK_NAME@'
]] @ONLY)

file(CONFIGURE OUTPUT ${ORVANTH_RUN_DIR}/data-files.json CONTENT [[
{"strip": "@ORVANTH_STRIP_NAME@", "soundtrack": "@ORVANTH_SOUNDTRACK_NAME@", "browser_soundtrack": "@ORVANTH_BROWSER_SOUNDTRACK_NAME@"}
]] @ONLY)
