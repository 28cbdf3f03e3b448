#!/usr/bin/env bash
# Runs scripts/check-layers on small trees of one source file each: clean files pass, and each
# kind of breach fails, naming exactly the offending file:line.
# Argument: the source folder (default: the repository holding this test).
set -euo pipefail
source_dir=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# shellcheck disable=SC2016 # the backquotes are Markdown
table='<!-- layers -->
| Layer | Folder | May include |
|---|---|---|
| platform | `src/platform` | platform |
| x11 | `src/platform/x11` | platform, x11 |
| sim | `src/platform/sim` | platform, sim |
| modes | `src/modes` | platform, modes |
| app | `src/main.cpp` | everything |'

# check EXPECTED FILE CONTENT: EXPECTED is "pass" or the file:line places that must be reported.
check() {
    local expected=$1 file=$2 content=$3 tree output status=0 place
    tree=$(mktemp -d "$scratch/tree.XXXX")
    mkdir -p "$tree/docs" "$tree/$(dirname "$file")"
    printf '# Architecture\n\n%s\n\nMore text.\n' "$table" >"$tree/docs/ARCHITECTURE.md"
    printf '%s\n' "$content" >"$tree/$file"
    output=$("$source_dir/scripts/check-layers" "$tree" 2>&1) || status=$?
    if [ "$expected" = pass ]; then
        [ "$status" -eq 0 ] && return
    else
        local places ok=1
        read -ra places <<<"$expected"
        [ "$status" -eq 1 ] || ok=0
        for place in "${places[@]}"; do grep -qF "$place: " <<<"$output" || ok=0; done
        [ "$(grep -c '^src/' <<<"$output")" -eq ${#places[@]} ] || ok=0
        [ "$ok" -eq 1 ] && return
    fi
    echo "FAIL: $file, expected $expected, got exit $status:" >&2
    echo "$output" >&2
    failures=$((failures + 1))
}

# Includes: allowed layers and unknown folders pass; others, and X11 headers outside x11, fail.
check pass src/modes/Layout.cpp $'#include "modes/Mode.h"\n#include "platform/Clock.h"\n#include "app/Unknown.h"\n#include <QString>'
check 'src/main.cpp:2' src/main.cpp $'#include "modes/Mode.h"\n#include "platform/x11/X11Desktop.h"'
check pass src/platform/sim/SimClock.cpp $'#include "platform/sim/SimClock.h"\n#include "platform/Clock.h"'
check 'src/platform/Clock.cpp:2 src/platform/Clock.cpp:3 src/platform/Clock.cpp:4' src/platform/Clock.cpp $'#include "platform/Clock.h"\n#include "modes/Mode.h"\n#include "platform/sim/SimClock.h"\n  #  include "platform/x11/Atoms.h"'
check 'src/modes/Snap.cpp:3 src/modes/Snap.cpp:4' src/modes/Snap.cpp $'#include <QRect>\n\n#include <xcb/xcb.h>\n#include <X11/Xlib.h>'
# Names: X11 classes and xcb_ calls outside x11 fail; Qt's names, comments and strings pass.
check 'src/modes/Snap.cpp:2' src/modes/Snap.cpp $'void snap()\n{ X11Connection connection; }'
check 'src/platform/Focus.cpp:3' src/platform/Focus.cpp $'void focus(void* c)\n{\n    xcb_flush(c);\n}'
check pass src/platform/x11/Atoms.cpp $'#include "platform/x11/X11Connection.h"\n#include <xcb/xcb.h>\nvoid f(X11Connection& c) { xcb_flush(c.raw()); }'
check pass src/modes/Hud.cpp $'auto flags = Qt::Tool | Qt::X11BypassWindowManagerHint;\npanel->setAttribute(Qt::WA_X11NetWmWindowTypeNotification);'
check pass src/modes/Note.cpp $'// an X11 (Xorg) session: X11Connection, xcb_flush\nconst char* a = "an X11 session: X11Connection xcb_flush";\nchar q = \'"\'; int n = 1\'000; /* X11Desktop\n   xcb_connect */ QString s = u"\\"X11Desktop\\"";'
check 'src/modes/Note.cpp:2' src/modes/Note.cpp $'/* X11Desktop\n   */ X11Desktop* desktop; // X11Desktop'

[ "$failures" -eq 0 ] || exit 1
echo "check-layers: all cases pass"
