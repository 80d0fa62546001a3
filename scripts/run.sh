#!/bin/sh
# The main job on the default simulated PC: create it when there is none, list its bus through
# the ASPI manager, then start the SCSI tools program Probix on it when there is a display.
set -e
build=${1:-build}
"$build/pctool/tavikpc" init
"$build/pctool/tavikpc" list
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec "$build/tools/frame/probix"
fi
echo "No display: start $build/tools/frame/probix, $build/backup/ui/frame/stowby or $build/cdplayer/vinyra where there is one."
