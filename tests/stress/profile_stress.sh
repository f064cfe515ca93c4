#!/usr/bin/env bash
# The long kill and race runs of the profile store: 1,000 kills of writers, 1,000 kills at a level
# end, 500 racing writer pairs and two games on one profile. Prints the figures; exits non-zero when
# anything was lost. Extra arguments go to the program (e.g. --writer-kills 100 --seed 7).
#   tests/stress/profile_stress.sh [--preset debug] [ARGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=debug
if [[ "${1:-}" == "--preset" ]]; then
    preset=$2
    shift 2
fi
cmake --build --preset "$preset" --target profile_stress -j 4 >/dev/null
exec nice "build/$preset/tests/stress/profile_stress" "$@"
