# The protections Debian's dpkg-buildflags gives with hardening=+all, for a plain
# "cmake -DCMAKE_BUILD_TYPE=Release" as well: a stack protector, fortified libc
# calls, a position-independent executable, read-only relocations bound at start.
# Each is added only where the builder's own flags (CXXFLAGS, LDFLAGS, or a
# packager's dpkg-buildflags) say nothing of it, so theirs always win.
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

string(TOUPPER "${CMAKE_BUILD_TYPE}" velorin_build_type)
set(velorin_compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${velorin_build_type}}")
set(velorin_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${velorin_build_type}}")

if(NOT velorin_compile_flags MATCHES "-f(no-)?stack-protector")
  add_compile_options(-fstack-protector-strong)
endif()

# _FORTIFY_SOURCE works only on optimised code (glibc warns without it) and is at
# odds with AddressSanitizer, which checks the same calls its own way. A compiler
# that defines it already (some distributions' do) keeps its level.
if(NOT VELORIN_SANITIZE AND NOT velorin_compile_flags MATCHES "_FORTIFY_SOURCE" AND
   velorin_compile_flags MATCHES "(^| )-O([1-9sgz]|fast)?( |$)" AND
   NOT velorin_compile_flags MATCHES "(^| )-O0( |$)")
  set(CMAKE_REQUIRED_FLAGS "${velorin_compile_flags}")
  check_cxx_source_compiles("
    #include <cstdio>
    #ifdef _FORTIFY_SOURCE
    #error fortified already
    #endif
    int main() { return 0; }" VELORIN_FORTIFY_UNSET)
  unset(CMAKE_REQUIRED_FLAGS)
  if(VELORIN_FORTIFY_UNSET)
    add_compile_definitions(_FORTIFY_SOURCE=2)
  endif()
endif()

if(NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE AND
   NOT "${velorin_compile_flags} ${velorin_link_flags}" MATCHES "-no-pie|-fno-pie|-fno-PIE")
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

if(NOT velorin_link_flags MATCHES "-z,?(no)?relro|-z (no)?relro")
  add_link_options(LINKER:-z,relro)
endif()
if(NOT velorin_link_flags MATCHES "-z,?(now|lazy)|-z (now|lazy)")
  add_link_options(LINKER:-z,now)
endif()
