#!/usr/bin/env bash
# Sets up, builds and runs the main job: the headless host renders its built-in scene through the built plug-in
# libraries into out/demo.exr and out/demo.png. Arguments go to `kelohost render` (scripts/demo.sh --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/bin/kelohost render "$@"
