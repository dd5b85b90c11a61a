#!/usr/bin/env bash
# Runs a command under a virtual X server of its own. ctest starts many of these side by
# side; `xvfb-run -a` alone lets two of them pick the same display number at once, so each
# starts its search at a number of its own (from its process id) and takes its own
# authority file.
set -euo pipefail
start=$((100 + $$ % 3000))
auth="$(mktemp "${TMPDIR:-/tmp}/busline_xauth.XXXXXX")"
trap 'rm -f "$auth"' EXIT
xvfb-run -a -n "$start" -f "$auth" -s "-screen 0 1920x1080x24" "$@"
