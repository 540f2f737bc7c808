# The demo's display mode, its exit statuses and the virtual screen the tests run it on, written here and nowhere
# else; the build hands them on in a generated file for each language that needs them:
#   generated/demo_facts.h  the C++ constants (through the target orvanth_data_files, as the data files' names)
#   run/demo-facts.sh       for the scripts, which source it
#   run/demo-facts.json     the exit statuses, for the web page
set(ORVANTH_DISPLAY_MODE_WIDTH 1280)  # the mode the demo switches the display to, and its window's size
set(ORVANTH_DISPLAY_MODE_HEIGHT 720)
set(ORVANTH_ESCAPE_STATUS 0)        # Escape ended the demo
set(ORVANTH_QUIT_STATUS 18)         # its window went, or its music ended
set(ORVANTH_CANNOT_START_STATUS 1)  # no display, no window or no suitable GL: nothing could be shown
# The tests' virtual screen: the demo's own display mode, in 24-bit colour.
set(ORVANTH_VIRTUAL_SCREEN_WIDTH ${ORVANTH_DISPLAY_MODE_WIDTH})
set(ORVANTH_VIRTUAL_SCREEN_HEIGHT ${ORVANTH_DISPLAY_MODE_HEIGHT})
set(ORVANTH_VIRTUAL_SCREEN_DEPTH 24)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/demo_facts.h CONTENT [[
#pragma once
// Made by the build from cmake/DemoFacts.cmake: the demo's display mode and exit statuses, and the tests' virtual
// screen.
namespace orvanth {

inline constexpr int kDisplayModeWidth = @ORVANTH_DISPLAY_MODE_WIDTH@;
inline constexpr int kDisplayModeHeight = @ORVANTH_DISPLAY_MODE_HEIGHT@;

inline constexpr int kEscapeStatus = @ORVANTH_ESCAPE_STATUS@;
inline constexpr int kQuitStatus = @ORVANTH_QUIT_STATUS@;
inline constexpr int kCannotStartStatus = @ORVANTH_CANNOT_START_STATUS@;

inline constexpr int kVirtualScreenWidth = @ORVANTH_VIRTUAL_SCREEN_WIDTH@;
inline constexpr int kVirtualScreenHeight = @ORVANTH_VIRTUAL_SCREEN_HEIGHT@;
inline constexpr int kVirtualScreenDepth = @ORVANTH_VIRTUAL_SCREEN_DEPTH@;

}  // namespace orvanth
]] @ONLY)

file(CONFIGURE OUTPUT ${ORVANTH_RUN_DIR}/demo-facts.sh CONTENT [[
# Made by the build from cmake/DemoFacts.cmake: the demo's exit statuses and the tests' virtual screen (as Xvfb's
# -screen takes it). Scripts source it.
escape_status=@ORVANTH_ESCAPE_STATUS@
quit_status=@ORVANTH_QUIT_STATUS@
cannot_start_status=@ORVANTH_CANNOT_START_STATUS@
virtual_screen=@ORVANTH_VIRTUAL_SCREEN_WIDTH@x@ORVANTH_VIRTUAL_SCREEN_HEIGHT@x@ORVANTH_VIRTUAL_SCREEN_DEPTH@
]] @ONLY)

file(CONFIGURE OUTPUT ${ORVANTH_RUN_DIR}/demo-facts.json CONTENT [[
{"escape_status": @ORVANTH_ESCAPE_STATUS@, "quit_status": @ORVANTH_QUIT_STATUS@, "cannot_start_status": @ORVANTH_CANNOT_START_STATUS@}
]] @ONLY)
