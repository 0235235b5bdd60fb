#!/usr/bin/env bash
# The recorder's buffers (some 5 MiB of frames and text) are all zero at load, so they belong in
# .bss, which takes no room in the DLL's file; a nonzero member beside them would put them all
# in .data. Fails when the recorder DLL's .data outgrows the plain DLL's by more than 16 KiB.
#   check_recorder_sections.sh OBJDUMP RECORDER_DLL PLAIN_DLL
set -euo pipefail
objdump=$1
data_size() {  # the first .data section's size, in bytes
    local hex
    hex=$("$objdump" -h "$1" | awk '$2 == ".data" {print $3; exit}')
    [ -n "$hex" ] && echo $((16#$hex))
}
recorder=$(data_size "$2")
plain=$(data_size "$3")
if [ -z "$recorder" ] || [ -z "$plain" ]; then
    echo "check_recorder_sections: no .data section found" >&2
    exit 1
fi
if [ "$recorder" -gt $((plain + 16384)) ]; then
    echo "check_recorder_sections: the recorder's .data is $recorder bytes, the plain DLL's $plain" >&2
    exit 1
fi
echo "check_recorder_sections: .data $recorder bytes (plain DLL: $plain); the buffers are in .bss"
