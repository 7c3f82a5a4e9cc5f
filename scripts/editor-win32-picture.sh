#!/usr/bin/env bash
# Draws docs/editor-win32.png: the editor as the 32-bit DLL draws it in a
# real Win32 window under Wine, read back from the virtual screen after a
# few seconds of drum-like hits. Build build/win32 first (scripts/build.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build/win32
out=${1:-$root/docs/editor-win32.png}
source "$root/scripts/wine-env.sh"
cd "$dir"
timeout 300 "$root/scripts/with-display.sh" \
  sh -c 'wine win32_window_tests.exe --picture editor-win32.bmp; status=$?; wineserver -w; exit $status'
# The 32-bit top-down .bmp as an RGB PNG.
python3 - "$dir/editor-win32.bmp" "$out" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
offset = struct.unpack_from('<I', data, 10)[0]
width, height = struct.unpack_from('<ii', data, 18)
top_down = height < 0
height = abs(height)
raw = bytearray()
for y in range(height):
    row = y if top_down else height - 1 - y
    raw.append(0)
    for x in range(width):
        b, g, r = data[offset + 4 * (row * width + x):offset + 4 * (row * width + x) + 3]
        raw += bytes((r, g, b))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
PY
echo "wrote $out"
