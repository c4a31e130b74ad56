# The include scopes of the layers. kavetta_layer_scope(<layer> <entry>...) makes the directory
# <build>/layers/<layer>/src, which holds a link for each entry to the same place under src/: a folder
# ("policy", "platform/desktop") or the files a pattern matches ("platform/*.h", so that platform/'s own
# interfaces are there without the backends in its subfolders). KAVETTA_SCOPE_<layer> names the directory.
# A library puts on its include path the scopes of exactly the layers it may use; a header of any other
# layer is then not found. The directory's path holds "/src/" so that clang-tidy's header filter, which
# selects the project's own headers by that part of their path, still reads the headers found through it.
set(KAVETTA_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

function(kavetta_layer_scope layer)
  set(root ${KAVETTA_LAYERS_DIR}/${layer}/src)
  # Made anew at each configure, so that an entry taken out of a scope does not linger in it. Removing
  # the directory removes the links, not what they point to; the build reads a header's time through
  # its link, so new links rebuild nothing.
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS ARGN)
    if(entry MATCHES "[*]")
      file(GLOB paths RELATIVE ${PROJECT_SOURCE_DIR}/src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${entry})
    else()
      set(paths ${entry})
    endif()
    foreach(path IN LISTS paths)
      get_filename_component(parent ${root}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
    endforeach()
  endforeach()
  set(KAVETTA_SCOPE_${layer} ${root} PARENT_SCOPE)
endfunction()
