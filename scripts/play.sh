#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and starts the desktop build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -x build/game/tvn-pc ]; then
  exec build/game/tvn-pc "$@"
fi
echo "The desktop game tvn-pc is not built yet: the engine, its stand-in and their tests are what exists."
echo "Run scripts/test.sh to see them work."
