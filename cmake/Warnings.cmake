# Warnings for our own targets only; third-party headers come in as SYSTEM. The same set for
# GCC (debug, release) and clang (asan): -Woverloaded-virtual is in clang's -Wall but not in
# GCC 12's, so it is named.
function(quillix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Woverloaded-virtual)
endfunction()
