#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it; arguments go to `housecat`
# (for example: scripts/run.sh --headless --scene dum1 --seconds 5).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target housecat
exec build/release/app/housecat "$@"
