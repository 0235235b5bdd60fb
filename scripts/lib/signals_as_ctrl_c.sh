#!/usr/bin/env bash
# Runs a Windows program under wine so that a signal ends it as Ctrl-C does: wine ends a
# program at SIGTERM or SIGHUP at once (the runner's game folder left behind, its last lines
# lost), but passes SIGINT on as the console's Ctrl-C, which the runner takes between frames.
# Every SIGINT, SIGTERM, SIGHUP (and SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM) that this script gets
# reaches the program as SIGINT; where this script is not the terminal's foreground (under
# `timeout`, in a pipeline's background), the program runs in a process group of its own, so
# that a signal to this script's group (`timeout` sends one) reaches it only so. Exits with the
# program's exit code.
#   scripts/lib/signals_as_ctrl_c.sh COMMAND [ARGS...]
# Copyright (c) OffHandHolster contributors. MIT licence.
set -uo pipefail
# This script's process group and the terminal's foreground group (fields 5 and 8 of its
# stat, after the name in parentheses).
read -r -a stat <<<"$(sed 's/^.*) //' /proc/$$/stat)"
foreground=0
if [ "${stat[2]}" = "${stat[5]}" ]; then
    foreground=1 # Ctrl-C at the terminal reaches the program itself, as it always did
fi
[ "$foreground" = 1 ] || set -m
"$@" <&0 &
pid=$!
trap 'kill -INT "$pid" 2>/dev/null' INT TERM HUP QUIT USR1 USR2 ALRM
while kill -0 "$pid" 2>/dev/null; do
    wait "$pid"
done
wait "$pid"
