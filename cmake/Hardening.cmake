# The builder's own flags, and the usual hardening where they do not choose otherwise.
#
# CMake takes CFLAGS, CXXFLAGS and LDFLAGS from the environment of the first configure, but not CPPFLAGS,
# which distributions use for the preprocessor's share (dpkg-buildflags puts _FORTIFY_SOURCE there). It is
# taken the same way here, once, into a cache variable that later configures keep.
set(KAVETTA_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
    "Preprocessor flags for every C and C++ compile (taken from CPPFLAGS at the first configure)")
separate_arguments(kavetta_cppflags UNIX_COMMAND "${KAVETTA_CPPFLAGS}")
add_compile_options(${kavetta_cppflags})

# A build that passes no flags of its own is hardened as Debian hardens its packages. Each measure is left
# to the builder wherever their flags already decide it either way (a distribution's own choice, or a
# -fno-stack-protector on purpose), and added after theirs only where they say nothing of it.
option(KAVETTA_HARDENING "Add stack protection, source fortification, full RELRO and PIE where the build's flags do not decide them" ON)
if(NOT KAVETTA_HARDENING)
  return()
endif()

set(kavetta_compile_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${KAVETTA_CPPFLAGS}")
set(kavetta_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS}")

include(CheckCXXCompilerFlag)
# Each measure with the pattern by which the builder's flags decide it: stack protection, and stack clash
# protection (a large frame probed page by page, so it cannot jump over the guard page) where the
# compiler knows it.
foreach(measure IN ITEMS "-fstack-protector-strong;-f(no-)?stack-protector"
                         "-fstack-clash-protection;-f(no-)?stack-clash-protection")
  list(GET measure 0 flag)
  list(GET measure 1 pattern)
  string(MAKE_C_IDENTIFIER "KAVETTA_COMPILER_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known} AND NOT kavetta_compile_flags MATCHES "${pattern}")
    add_compile_options(${flag})
  endif()
endforeach()

# glibc's fortified functions need the optimiser, and warn without it, so the level is set only where
# the build optimises: by its type, or by an optimisation level in the builder's flags. A compiler that
# fortifies by itself (as Ubuntu's does) or flags that set a level keep theirs, without a redefinition.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-O2 ${KAVETTA_CPPFLAGS}")
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE\n#error fortified already\n#endif\nint main() { return 0; }"
                          KAVETTA_FORTIFY_LEFT_TO_THE_PROJECT)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)
if(KAVETTA_FORTIFY_LEFT_TO_THE_PROJECT AND NOT kavetta_compile_flags MATCHES "_FORTIFY_SOURCE")
  if(kavetta_compile_flags MATCHES "(^|[ \t])-O([1-9gsz]|fast)?([ \t]|$)")
    add_compile_options(-D_FORTIFY_SOURCE=2)
  else()
    add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  endif()
endif()

if(NOT kavetta_link_flags MATCHES "relro")
  add_link_options(LINKER:-z,relro)
endif()
if(NOT kavetta_link_flags MATCHES "-z[ ,]*(now|lazy)")
  add_link_options(LINKER:-z,now)
endif()

# Position-independent code throughout, and PIE for the program, unless the builder said otherwise.
if(NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
include(CheckPIESupported)
check_pie_supported()
