#!/usr/bin/env bash
# Builds Quorlen (after installing what is missing) and starts it; a file path may follow.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" >&2
build=${QUORLEN_BUILD_DIR:-$here/build}
exec "$build/app/quorlen" "$@"
