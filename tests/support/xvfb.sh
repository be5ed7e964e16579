#!/usr/bin/env bash
# Runs a command on a virtual X display of its own; without xvfb-run the test
# is skipped (exit 77), never passed. The server keeps running between
# clients: by default it resets when its last client leaves, and a window
# opened during that reset finds no display.
#   [XVFB_SCREEN=WxHxDEPTH] xvfb.sh COMMAND ARGS...   (1280x1024x24 by default)
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: skipped"; exit 77; }
exec xvfb-run -a -s "-screen 0 ${XVFB_SCREEN:-1280x1024x24} -noreset" "$@"
