#!/usr/bin/env bash
# Draws the program's icons and logo into resources/ (run by hand when the artwork changes; the output is committed).
set -euo pipefail
cd "$(dirname "$0")/../resources"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
convert -size 256x256 xc:none -fill '#4a90d9' -draw 'roundrectangle 8,8 247,247 48,48' \
        -fill white -font "$font" -pointsize 170 -gravity center -annotate +0+6 '岚' -depth 8 PNG32:Quorvantis.png
# An ICO file holding the PNG as its one entry (the format allows PNG entries).
python3 - <<'PY'
import struct
png = open("Quorvantis.png", "rb").read()
header = struct.pack("<HHH", 0, 1, 1)
entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 6 + 16)
open("Quorvantis.ico", "wb").write(header + entry + png)
PY
convert -size 96x96 xc:none -fill '#4a90d9' -draw 'circle 48,48 48,4' \
        -fill white -font "$font" -pointsize 60 -gravity center -annotate +0+3 '岚' -depth 8 'PNG32:Quorvantis商标.png'
