#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the desktop game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tvn-pc
exec build/game/tvn-pc "$@"
