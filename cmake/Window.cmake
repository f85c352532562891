# The window side of the engine: SDL2 (window, input, audio), OpenGL through libepoxy,
# stb (PNG and TrueType) and Dear ImGui with its SDL2 and OpenGL3 back ends. Debian ships
# the back ends only as example sources, so they are compiled from there into an object
# library that tess_platform links directly.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

set(TESS_IMGUI_BACKEND_DIR /usr/share/doc/libimgui-dev/examples/backends
  CACHE PATH "Folder with the Dear ImGui back-end sources (libimgui-dev)")
foreach(source imgui_impl_sdl.cpp imgui_impl_opengl3.cpp)
  if(NOT EXISTS ${TESS_IMGUI_BACKEND_DIR}/${source})
    message(FATAL_ERROR "Dear ImGui back end ${source} not found in ${TESS_IMGUI_BACKEND_DIR} "
      "(install libimgui-dev)")
  endif()
endforeach()

add_library(tess_imgui_backends OBJECT
  ${TESS_IMGUI_BACKEND_DIR}/imgui_impl_sdl.cpp
  ${TESS_IMGUI_BACKEND_DIR}/imgui_impl_opengl3.cpp)
# One GL loader for the whole program: the OpenGL3 back end uses libepoxy's declarations
# instead of its own bundled loader.
set_source_files_properties(${TESS_IMGUI_BACKEND_DIR}/imgui_impl_opengl3.cpp PROPERTIES
  COMPILE_OPTIONS "-include;epoxy/gl.h")
target_compile_definitions(tess_imgui_backends PRIVATE IMGUI_IMPL_OPENGL_LOADER_CUSTOM)
target_include_directories(tess_imgui_backends PUBLIC /usr/include/imgui/backends)
target_link_libraries(tess_imgui_backends PUBLIC
  PkgConfig::IMGUI PkgConfig::STB PkgConfig::SDL2 PkgConfig::EPOXY)
set_target_properties(tess_imgui_backends PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Registers a test that runs `target` under a virtual X display (cmake/run_under_xvfb.sh), so
# the windowed tests really open a window in CI. Where Xvfb cannot start, the test runs without
# a display and reports itself skipped.
function(tess_add_xvfb_test name target filter)
  add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run_under_xvfb.sh
    $<TARGET_FILE:${target}> --gtest_filter=${filter})
  # A skipped gtest prints "[  SKIPPED ]"; ctest shows it as skipped, not passed. GL drivers
  # keep allocations past their own unloading, which the leak checker would report against
  # us: windowed tests keep every other sanitizer check.
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;TESS_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"
    TIMEOUT 240)
endfunction()
