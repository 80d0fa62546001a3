#!/bin/sh
# The main job on the default simulated PC: until the programs exist, the PC control tool
# creates the default PC when there is none and lists its bus through the ASPI manager.
set -e
build=${1:-build}
"$build/platform/pc/tool/tavikpc" init
"$build/platform/pc/tool/tavikpc" list
