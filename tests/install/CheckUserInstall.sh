#!/usr/bin/env bash
# Installs the build for a throw-away user (private HOME and XDG folders) into a folder whose
# path needs quoting of every kind, and checks that the desktop sees the result: the entry is
# valid, .quorvant files have their own type, Quorvant is the application for that type, and
# launching the entry with a file runs the bundle's program with exactly that file.
# Arguments: the source folder and the build folder.
set -euo pipefail
source_dir=$1
build_dir=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home
export XDG_DATA_HOME=$scratch/data
export XDG_CONFIG_HOME=$scratch/config
export XDG_DATA_DIRS=/usr/local/share:/usr/share
export XDG_CURRENT_DESKTOP=X-Generic
mkdir -p "$HOME"

# A "%" in the program's path makes GLib refuse the entry: such a path is refused up front.
if QUORVANT_BUILD_DIR=$build_dir "$source_dir/scripts/install" --no-build "$scratch/100%/Quorvant.app" \
    >/dev/null 2>&1; then
    fail "a bundle path with \"%\" was accepted"
fi
[ ! -e "$scratch/100%" ] || fail "a refused install left files behind"

# Whatever the umask, the bundle and the folders made for it are 0755: an update replaces the
# bundle only where no one else may write.
for mask in 002 077; do
    apps=$scratch/umask-$mask/Applications
    (umask $mask && QUORVANT_BUILD_DIR=$build_dir "$source_dir/scripts/install" --no-build "$apps/Quorvant.app" >/dev/null)
    for folder in "$apps" "$apps/Quorvant.app" "$apps/Quorvant.app/bin"; do
        mode=$(stat -c %a "$folder")
        [ "$mode" = 755 ] || fail "installed under umask $mask, $folder is $mode"
    done
done

bundle="$scratch/My Apps \"q\" \$HOME \`x\` back\\slash; 'it's' #~/Quorvant.app"
QUORVANT_BUILD_DIR=$build_dir "$source_dir/scripts/install" --no-build "$bundle" >/dev/null

entry=$XDG_DATA_HOME/applications/quorvant.desktop
[ -f "$entry" ] || fail "no desktop entry at $entry"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
[ -f "$XDG_DATA_HOME/mime/packages/quorvant.xml" ] || fail "the MIME type is not installed"

file=$scratch/some.quorvant
printf '{"format":"quorvant-modes","version":1,"modes":[]}\n' >"$file"

type=$(xdg-mime query filetype "$file")
[ "$type" = application/x-quorvant ] || fail "xdg-mime query filetype gives \"$type\""
# GNOME-family desktops ask GIO, which reads the same database.
type=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$file")
[ "$type" = application/x-quorvant ] || fail "on GNOME xdg-mime query filetype gives \"$type\""

handler=$(xdg-mime query default application/x-quorvant)
[ "$handler" = quorvant.desktop ] || fail "xdg-mime query default gives \"$handler\""

# The Exec line survives the desktop's own parsing: a stand-in program records what it gets.
record=$scratch/launched
cat >"$bundle/bin/quorvant" <<EOF
#!/bin/sh
printf '%s\n' "\$0" "\$@" >"$record.part" && mv "$record.part" "$record"
EOF
chmod +x "$bundle/bin/quorvant"
gio launch "$entry" "$file" 2>/dev/null || fail "gio launch failed"
for _ in $(seq 100); do
    [ -f "$record" ] && break
    sleep 0.1
done
[ -f "$record" ] || fail "launching the entry did not run the bundle's program"
expected=$(printf '%s\n' "$bundle/bin/quorvant" "$file")
[ "$(cat "$record")" = "$expected" ] || fail "the entry ran: $(cat "$record")"
echo "user install: ok"
