# shellcheck shell=bash
# Sourced by the stages that make a modder's first change in a copy of this tree: both prompt
# texts and the reach, in the plug-in's headers, where CONTRIBUTING.md's lists for a new prompt
# text and a new reach begin. The old values are read from the headers, so that a tree whose
# texts or reach were changed already is changed again, not refused.
#   make_modders_change COPY   the change, made in the tree COPY
# Sets old_remove_text, old_retrieve_text, old_reach and the new_ ones; returns non-zero, with a
# line that names the header, where a header no longer holds its value.

# header_value FILE DECLARATION: what `inline constexpr DECLARATION = ...;` gives in src/holster/.
header_value() {
    sed -n "s/^inline constexpr $2 = \(.*\);\$/\1/p" "src/holster/$1"
}

read_modders_facts() {
    old_remove_text=$(header_value holster_prompts.h 'const char\* removePromptText')
    old_retrieve_text=$(header_value holster_prompts.h 'const char\* retrievePromptText')
    old_reach=$(header_value holster_controller.h 'float horseReach')
    [ -n "$old_remove_text" ] ||
        { echo "src/holster/holster_prompts.h holds no removePromptText" >&2; return 1; }
    [ -n "$old_retrieve_text" ] ||
        { echo "src/holster/holster_prompts.h holds no retrievePromptText" >&2; return 1; }
    [ -n "$old_reach" ] ||
        { echo "src/holster/holster_controller.h holds no horseReach" >&2; return 1; }
    old_remove_text=${old_remove_text//\"/} old_retrieve_text=${old_retrieve_text//\"/}
    new_remove_text="Take Off Holster"
    new_retrieve_text="Put Holster Back"
    [ "$old_remove_text" != "$new_remove_text" ] || new_remove_text="Take Off The Holster"
    [ "$old_retrieve_text" != "$new_retrieve_text" ] || new_retrieve_text="Put The Holster Back"
    # A reach that no float holds exactly (3.6 from 3.0): one decimal that is neither 0 nor 5,
    # where the plug-in's float stands a little off the number written.
    new_reach=$(awk -v r="${old_reach%f}" 'BEGIN {
        n = sprintf("%.1f", r + 0.6)
        if (n ~ /[05]$/) n = sprintf("%.1f", n + 0.1)
        print n
    }')f
}

# replace_once FILE OLD NEW: OLD must stand in FILE once.
replace_once() {
    [ "$(grep -cF -- "$2" "$1")" = 1 ] ||
        { echo "$1 no longer holds $2 once; the change is made there" >&2; return 1; }
    python3 -c 'import sys; path, old, new = sys.argv[1:]
text = open(path).read()
open(path, "w").write(text.replace(old, new))' "$1" "$2" "$3"
}

make_modders_change() {
    local copy=$1
    replace_once "$copy/src/holster/holster_prompts.h" "\"$old_remove_text\"" \
        "\"$new_remove_text\"" &&
        replace_once "$copy/src/holster/holster_prompts.h" "\"$old_retrieve_text\"" \
            "\"$new_retrieve_text\"" &&
        replace_once "$copy/src/holster/holster_controller.h" "horseReach = $old_reach" \
            "horseReach = $new_reach"
}
