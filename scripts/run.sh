#!/bin/sh
# The main job on the default simulated PC.
set -e
build=${1:-build}
echo "TavikSCSI: nothing to run yet"
