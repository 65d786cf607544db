#!/usr/bin/env bash
# Sets everything up and starts Quillet on the embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
exec build/bin/quillet "$@"
