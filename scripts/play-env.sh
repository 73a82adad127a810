# Sourced by ./play and by the test that runs ./play's command line: the preset ./play builds
# and the program it then starts, in one place. Sets QUILLIX_PLAY_PRESET (the environment's
# value, default "release") and QUILLIX_PLAY_PROGRAM (an absolute path).
# The program lies at the root of the preset's build folder (binaryDir in CMakePresets.json),
# beside the generated resources/ it reads.
QUILLIX_PLAY_PRESET=${QUILLIX_PLAY_PRESET:-release}
QUILLIX_PLAY_PROGRAM="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/$QUILLIX_PLAY_PRESET/quillix"
