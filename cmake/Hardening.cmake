# The protections a distribution builds its programs with, for every build: position-
# independent executables, the stack protector, stack clash probes, branch protection where
# the target has it, the checked libc calls of _FORTIFY_SOURCE and read-only relocations
# bound at start. Each flag is taken only when the compiler or linker accepts it without a
# warning, so that another compiler or target builds as before, just with fewer of them.
# The checked calls need optimisation, and they would hide faults from AddressSanitizer and
# the fuzzers, so those builds go without them; flags that already name a level (the
# distribution's own CPPFLAGS) keep it.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Debian 12's own start files carry no branch-protection note, so its linker leaves the note
# out of every program there; the flag still marks our code for a system whose files have it.
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "FUR_HAS${flag}" has)
  check_cxx_compiler_flag("${flag} -Werror" ${has})
  if(${has})
    add_compile_options(${flag})
  endif()
endforeach()

# FUR_FORTIFIED says whether a build of the configuration given has the checked calls.
set(FUR_FORTIFIED OFF)
if("${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE=[1-9]")
  set(FUR_FORTIFIED ON)
elseif(NOT FUR_SANITIZE AND NOT FUR_FUZZ)
  set(optimised $<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>)
  add_compile_options($<${optimised}:-D_FORTIFY_SOURCE=2>)
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(FUR_FORTIFIED ON)
  endif()
endif()

set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,relro -Wl,-z,now)
check_cxx_source_compiles("int main() { return 0; }" FUR_HAS_BIND_NOW)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(FUR_HAS_BIND_NOW)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
