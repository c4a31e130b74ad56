# A loadable module exports its entry points and nothing else: its own code is compiled with hidden
# visibility, and a version script hides what the C++ library's headers declare visible (template
# instances, type information), so that no symbol of one module can stand in for another's.
function(kavetta_module_exports target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  list(JOIN ARGN "; " symbols)
  file(CONFIGURE OUTPUT ${script} CONTENT "{ global: ${symbols}; local: *; };\n")
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                             LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE LINKER:--version-script=${script})
endfunction()
