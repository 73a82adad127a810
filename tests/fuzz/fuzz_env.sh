# Sourced by the fuzz scripts (with $here set to this folder): the environment every target
# runs in. The readers that build a play field need a build's generated resources.
if [ -z "${QUILLIX_RESOURCES:-}" ]; then
  for preset in asan debug release; do
    if [ -d "$here/../../build/$preset/resources/fonts" ]; then
      export QUILLIX_RESOURCES=$(cd "$here/../../build/$preset/resources" && pwd)
      break
    fi
  done
fi
export LSAN_OPTIONS="suppressions=$here/../lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp"
