#!/usr/bin/env bash
# Runs one command against a private Xvfb server that lives as long as the command.
set -u
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
xpid=$!
for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
num=$(head -1 "$fdfile"); rm -f "$fdfile"
if [ -z "$num" ]; then echo "Xvfb did not start" >&2; kill $xpid 2>/dev/null; exit 1; fi
export DISPLAY=":$num"
"$@"
rc=$?
kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
exit $rc
