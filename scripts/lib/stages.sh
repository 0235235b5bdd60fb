# shellcheck shell=bash
# Sourced by scripts/test: stages that each run to their end whatever the others did, one line
# each of at most 160 characters, the skips with their reasons, and the verdict over the stages.
# A stage's output goes to build/test-logs/NAME.log and is shown only when it fails. A stage may
# write to $STAGE_NOTE a line that says what it checked, to $STAGE_SKIPS a line
# "TEST<TAB>REASON" for each test it skipped, and to $STAGE_DETAIL what to show when it fails.
# While stages run, a line names those that have run for a while: on a terminal one line that
# stays below the stage lines and changes in place, elsewhere (a CI log) a line every 30 s.

stage_logs=build/test-logs
# shellcheck disable=SC2154  # root: scripts/common.sh, sourced before
stage_temp=$root/build/test-temp
declare -A stage_result=()
stage_order=()
background=()   # NAME:PID of the stages running side by side
current_pid=""  # the stage running in the foreground
alive_pid=""    # what shows the running stages
stage_width=160  # a stage line's characters at most; the whole note is in the stage's log

# The temporary files of every program of the run go to one folder of the build, removed at
# the end, so that nothing a crashed or interrupted program leaves stays behind.
start_stages() {
    rm -rf "$stage_logs" "$stage_temp"
    mkdir -p "$stage_logs" "$stage_temp"
    export TMPDIR=$stage_temp
    run_started=${EPOCHREALTIME/./}
    # Each stage in a process group of its own, so that an interruption can end it whole.
    set -m
    trap 'interrupted' INT TERM
    trap 'clean_up_stages' EXIT
    show_running_stages &
    alive_pid=$!
}

# The lines on the terminal, the stage lines and the running stages' line, one writer at a time.
output_lock=$stage_logs/output.lock
stop_showing_running_stages() {
    [ -n "$alive_pid" ] || return 0
    kill -TERM -- "-$alive_pid" 2>/dev/null || true
    wait "$alive_pid" 2>/dev/null || true
    alive_pid=""
    [ ! -t 1 ] || printf '\r\033[K'
}

# The stages that started (NAME.start) and have not ended (no NAME.end), after a few seconds,
# with their time so far: on a terminal every 2 s in one line, rewritten in place; otherwise a
# line every 30 s.
show_running_stages() {
    local every=30 prefix="" suffix=$'\n' width=$stage_width start name now line
    if [ -t 1 ]; then
        # One line, or the carriage return would rewrite only its last part.
        every=2 prefix=$'\r\033[K' suffix="" width=$(($(tput cols 2>/dev/null || echo 80) - 1))
    fi
    exec 9>"$output_lock"
    while sleep "$every"; do
        now=${EPOCHREALTIME/./}
        line=""
        for start in "$stage_logs"/*.start; do
            name=${start##*/}
            name=${name%.start}
            [ -f "$start" ] || continue
            [ ! -f "$stage_logs/$name.end" ] || continue
            start=$(cat "$start" 2>/dev/null) || continue
            [ $(((now - start) / 1000000)) -ge 5 ] || continue
            line+="${line:+, }$name $(((now - start) / 1000000)) s"
        done
        [ -n "$line" ] || continue
        line="... running: $line ($(((now - run_started) / 1000000)) s into the run)"
        flock 9
        printf '%s%s%s' "$prefix" "${line:0:width}" "$suffix"
        flock -u 9
    done
}

interrupted() {
    trap - INT TERM
    stop_showing_running_stages
    echo
    echo "interrupted: ending the running stages and cleaning up" >&2
    local job pids=()
    [ -z "$current_pid" ] || pids+=("$current_pid")
    for job in "${background[@]}"; do
        job=${job#*:}
        pids+=("${job%%:*}")
    done
    for job in "${pids[@]}"; do
        kill -TERM -- "-$job" 2>/dev/null || true
    done
    wait 2>/dev/null
    exit 130
}

clean_up_stages() {
    stop_showing_running_stages
    stop_wine_servers
    remove_leftovers
    rm -rf "$stage_temp"
}

# launch_stage NAME COMMAND...: starts it in a process group of its own (set -e inside: a
# failing step ends the stage), its output in the stage's log; its PID in $launched_pid.
launch_stage() {
    local name=$1
    shift
    rm -f "$stage_logs/$name".{note,skips,detail,end}
    echo "${EPOCHREALTIME/./}" >"$stage_logs/$name.start"
    (
        set -e
        export STAGE_NOTE=$stage_logs/$name.note STAGE_SKIPS=$stage_logs/$name.skips \
            STAGE_DETAIL=$stage_logs/$name.detail
        # on_exit's list: the parent's actions are not the stage's.
        # shellcheck disable=SC2034
        exit_actions=()
        on_exit "echo \"\${EPOCHREALTIME/./}\" >'$stage_logs/$name.end'"
        "$@"
    ) </dev/null >"$stage_logs/$name.log" 2>&1 &
    launched_pid=$!
}

# report NAME STATUS STARTED_US: the stage's line, and its detail when it failed.
report() {
    local name=$1 status=$2 started=$3 note skipped line ended
    ended=$(cat "$stage_logs/$name.end" 2>/dev/null || echo "${EPOCHREALTIME/./}")
    local seconds=$(( (ended - started) / 100000 ))
    seconds="$((seconds / 10)).$((seconds % 10)) s"
    note=$(head -1 "$stage_logs/$name.note" 2>/dev/null || true)
    skipped=$(grep -c . "$stage_logs/$name.skips" 2>/dev/null || true)
    [ "${skipped:-0}" = 0 ] || note+="${note:+; }$skipped skipped"
    if [ "$status" = 0 ]; then
        stage_result[$name]=passed
    else
        stage_result[$name]=FAILED
    fi
    stage_order+=("$name")
    rm -f "$stage_logs/$name.start"  # also when the stage was killed before it wrote its end
    line=$(printf '%-7s %-16s %8s  %s' "${stage_result[$name]}" "$name" "$seconds" "$note")
    if [ "${#line}" -gt "$stage_width" ]; then
        # Cut after the last whole part ("; ") that fits, or else the last whole word.
        line=${line:0:$((stage_width - 3))}
        local parts=${line%; *}
        if [ "$parts" != "$line" ] && [ "${#parts}" -ge $((stage_width / 2)) ]; then
            line=$parts
        else
            line=${line% *}
        fi
        line+=" ..."
        echo "the stage's note, whole: $note" >>"$stage_logs/$name.log"
    fi
    # Below the running stages' line on a terminal, which takes its place, and is shown again.
    exec 9>"$output_lock"
    flock 9
    [ ! -t 1 ] || printf '\r\033[K'
    printf '%s\n' "$line"
    if [ "${stage_result[$name]}" = FAILED ]; then
        if [ -s "$stage_logs/$name.detail" ]; then
            sed 's/^/    /' "$stage_logs/$name.detail"
        else
            tail -40 "$stage_logs/$name.log" | sed 's/^/    /'
        fi
        [ ! -s "$stage_logs/$name.log" ] || echo "    (the whole output: $stage_logs/$name.log)"
    fi
    exec 9>&-
}

# stage NAME COMMAND...: runs it now.
stage() {
    local name=$1 started=${EPOCHREALTIME/./} status=0
    shift
    launch_stage "$name" "$@"
    current_pid=$launched_pid
    wait "$current_pid" || status=$?
    current_pid=""
    report "$name" "$status" "$started"
}

# unmet DEPENDENCIES: the first of the comma-separated stages that did not pass.
unmet() {
    local dependency
    for dependency in ${1//,/ }; do
        [ "${stage_result[$dependency]:-}" = passed ] || { echo "$dependency"; return; }
    done
}

not_run() {
    rm -f "$stage_logs/$1".{skips,detail,end}
    echo "not run: $2 failed" >"$stage_logs/$1.note"
    : >"$stage_logs/$1.log"
    report "$1" 1 "${EPOCHREALTIME/./}"
}

# stage_after DEPENDENCIES NAME COMMAND...: runs it when those stages passed.
stage_after() {
    local missing
    missing=$(unmet "$1")
    shift
    if [ -n "$missing" ]; then
        not_run "$1" "$missing"
    else
        stage "$@"
    fi
}

# background_stage_after DEPENDENCIES NAME COMMAND...: starts it beside what follows; its line
# comes with wait_background_stages.
background_stage_after() {
    local missing
    missing=$(unmet "$1")
    shift
    if [ -n "$missing" ]; then
        not_run "$1" "$missing"
        return
    fi
    launch_stage "$@"
    background+=("$1:$launched_pid:${EPOCHREALTIME/./}")
}

wait_background_stages() {
    local job name rest status
    for job in "${background[@]}"; do
        name=${job%%:*}
        rest=${job#*:}
        status=0
        wait "${rest%%:*}" || status=$?
        report "$name" "$status" "${rest#*:}"
    done
    background=()
}

# The skips of every stage with their reasons, then the verdict over the stages, in the form
# that ctest closes with (a stage counts as one test); the exit code follows it.
finish_stages() {
    local failed_stages=() name percent
    stop_showing_running_stages
    for name in "${stage_order[@]}"; do
        [ "${stage_result[$name]}" = passed ] || failed_stages+=("$name")
    done
    # Each reason once, with the stages that skipped for it and how many tests each.
    for name in "${stage_order[@]}"; do
        [ ! -s "$stage_logs/$name.skips" ] || cut -f2- "$stage_logs/$name.skips" | sed "s/^/$name\t/"
    done | awk -F '\t' '
        !($2 in count) { reasons[++n] = $2 }
        !(($2, $1) in count) { stages[$2] = stages[$2] ", " $1 }
        { count[$2]++; count[$2, $1]++ }
        END {
            if (n) print "skipped, by reason (which tests: the stage'"'"'s log):"
            for (i = 1; i <= n; i++) {
                r = reasons[i]; line = ""; split(substr(stages[r], 3), where, ", ")
                for (j = 1; j in where; j++) line = line (j > 1 ? ", " : "") where[j] " " count[r, where[j]]
                # Within 160 columns: a long reason has its stages on a line of their own.
                if (length("    " r ": " line) <= 160) print "    " r ": " line
                else { print "    " r ":"; print "        " line }
            }
        }'
    local seconds=$(( (${EPOCHREALTIME/./} - run_started) / 1000000 ))
    echo "${#stage_order[@]} stages in ${seconds} s; failed: ${failed_stages[*]:-none}; the logs are in $stage_logs/"
    local total=${#stage_order[@]} failed=${#failed_stages[@]}
    percent=$(( total > 0 ? (total - failed) * 100 / total : 0 ))
    [ "$failed" = 0 ] || [ "$percent" -lt 100 ] || percent=99
    echo "verdict over the stages: $percent% tests passed, $failed tests failed out of $total"
    [ "$failed" = 0 ]
}
