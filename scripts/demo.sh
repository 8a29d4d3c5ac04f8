#!/usr/bin/env bash
# Sets up, builds and runs the headless host on the built plug-in libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/bin/kelohost "$@"
