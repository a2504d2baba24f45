# The native Wayland show: its libraries, and the protocol code that
# wayland-scanner makes from the protocols' descriptions (wayland-protocols
# for the standard ones; the layer shell's description, which that package
# lacks, from the Rust protocol crate's copy Debian ships). Without any of
# them the show stays on X11 and the build says so.
set(QV_WAYLAND_PROTOCOLS_DIR "" CACHE PATH "Where wayland-protocols keeps its descriptions")
set(QV_LAYER_SHELL_XML "" CACHE FILEPATH "The wlr layer-shell protocol's description")

function(qv_find_wayland_show result)
  pkg_check_modules(WAYLAND_SHOW IMPORTED_TARGET wayland-client xkbcommon freetype2 fontconfig)
  find_program(WAYLAND_SCANNER wayland-scanner)
  if(NOT QV_WAYLAND_PROTOCOLS_DIR)
    pkg_get_variable(protocols_dir wayland-protocols pkgdatadir)
    set(QV_WAYLAND_PROTOCOLS_DIR "${protocols_dir}" CACHE PATH "" FORCE)
  endif()
  if(NOT QV_LAYER_SHELL_XML)
    file(GLOB layer_shell
      /usr/share/cargo/registry/wayland-protocols-*/wlr-protocols/unstable/wlr-layer-shell-unstable-v1.xml
      /usr/share/wlr-protocols/unstable/wlr-layer-shell-unstable-v1.xml)
    if(layer_shell)
      list(GET layer_shell 0 first)
      set(QV_LAYER_SHELL_XML "${first}" CACHE FILEPATH "" FORCE)
    endif()
  endif()
  set(missing "")
  if(NOT WAYLAND_SHOW_FOUND)
    set(missing "${missing} libwayland-dev/libxkbcommon-dev/libfreetype-dev/libfontconfig-dev")
  endif()
  if(NOT WAYLAND_SCANNER)
    set(missing "${missing} libwayland-bin")
  endif()
  if(NOT EXISTS "${QV_WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml")
    set(missing "${missing} wayland-protocols")
  endif()
  if(NOT EXISTS "${QV_LAYER_SHELL_XML}")
    set(missing "${missing} librust-wayland-protocols-dev")
  endif()
  if(missing)
    message(STATUS "The native Wayland show is left out (missing:${missing}); the show uses X11")
    set(${result} FALSE PARENT_SCOPE)
    return()
  endif()
  message(STATUS "The native Wayland show is built (layer shell: ${QV_LAYER_SHELL_XML})")
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# Adds the protocols' client code to target.
function(qv_add_wayland_protocols target)
  set(dir ${QV_WAYLAND_PROTOCOLS_DIR})
  set(xmls
    ${dir}/stable/xdg-shell/xdg-shell.xml
    ${dir}/stable/viewporter/viewporter.xml
    ${dir}/stable/presentation-time/presentation-time.xml
    ${dir}/staging/fractional-scale/fractional-scale-v1.xml
    ${dir}/unstable/xdg-output/xdg-output-unstable-v1.xml
    ${QV_LAYER_SHELL_XML})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${out})
  foreach(xml ${xmls})
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(OUTPUT ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
      DEPENDS ${xml} VERBATIM)
    target_sources(${target} PRIVATE ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c)
  endforeach()
  target_include_directories(${target} PRIVATE ${out})
endfunction()
