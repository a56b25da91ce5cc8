#!/usr/bin/env bash
# Runs one command against a private Xvfb server that lives as long as the command.
# With QV_TEST_WM=openbox a window manager runs on it too (for tests of stacking, focus and placement).
set -u
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
xpid=$!
for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
num=$(head -1 "$fdfile"); rm -f "$fdfile"
if [ -z "$num" ]; then echo "Xvfb did not start" >&2; kill $xpid 2>/dev/null; exit 1; fi
export DISPLAY=":$num"
wmpid=""
if [ "${QV_TEST_WM:-}" = "openbox" ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  wmpid=$!
  # The manager is ready once it has set its check window on the root.
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
fi
"$@"
rc=$?
[ -n "$wmpid" ] && { kill $wmpid 2>/dev/null; wait $wmpid 2>/dev/null; }
kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
exit $rc
