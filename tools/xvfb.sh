#!/bin/sh
# Runs a command on an X server of its own: tools/xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGS...].
# The server picks a free display number itself (-displayfd) and says it once it takes clients, so
# runs started side by side, here or by another program on this machine, never meet on one display
# the way guessed numbers (xvfb-run -a) can. -noreset: an X server resets once its last client
# leaves and refuses connections meanwhile, so a window opened right after another closed (the
# error box after the game's window) would find no display. Exits with the command's status.
set -u
screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/nb-xvfb.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
cleanup() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap 'cleanup; exit 143' TERM INT HUP
# The number is written with a newline once the server listens.
tries=0
until grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 300 ]; then
        echo "xvfb.sh: the X server did not start:" >&2
        cat "$dir/log" >&2
        cleanup
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done
DISPLAY=:$(cat "$dir/display") "$@"
status=$?
cleanup
exit "$status"
