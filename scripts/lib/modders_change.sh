# shellcheck shell=bash
# Sourced by the stages that make a modder's first change in a copy of this tree: both prompt
# texts and the reach, in the plug-in's headers, where CONTRIBUTING.md's lists for a new prompt
# text and a new reach begin.
#   make_modders_change COPY   the change, made in the tree COPY

# shellcheck disable=SC2034  # read by the scripts that source this one
new_remove_text="Take Off Holster"
# shellcheck disable=SC2034
new_retrieve_text="Put Holster Back"
new_reach=4.5f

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
    replace_once "$copy/src/holster/holster_prompts.h" '"Remove Off-Hand"' "\"$new_remove_text\"" &&
        replace_once "$copy/src/holster/holster_prompts.h" '"Retrieve Off-Hand"' \
            "\"$new_retrieve_text\"" &&
        replace_once "$copy/src/holster/holster_controller.h" 'horseReach = 3.0f' \
            "horseReach = $new_reach"
}
