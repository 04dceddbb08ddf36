#!/bin/bash
# The test command: installs what is missing, builds with warnings as errors,
# runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh -DOSTREL_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=ON
cd build
ctest --output-on-failure --parallel "$(nproc)"
