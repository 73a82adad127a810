# Warnings for our own targets only; third-party headers come in as SYSTEM. The same set for
# GCC (debug, release) and clang (asan): -Woverloaded-virtual is in clang's -Wall but not in
# GCC 12's, so it is named.
function(quillix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Woverloaded-virtual)
  # GCC 12 optimising reports std::string and std::vector code inlined from libstdc++ (string
  # concatenation and assignment, comparing vectors, copying aggregates holding strings) as
  # overlapping, over-reading or uninitialised: false reports of that version (GCC bug 105329
  # and its kin), none in our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
      $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-stringop-overread -Wno-maybe-uninitialized>)
  endif()
endfunction()
