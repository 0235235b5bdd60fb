#!/usr/bin/env bash
# dll_figures.sh DLL...: each DLL's size, its sections' sizes and how many functions it imports
# from each library, as objdump reads them; for the dated results that docs/dll.md points to.
set -euo pipefail
objdump=x86_64-w64-mingw32-objdump
for dll in "$@"; do
    echo "$(basename "$dll"): $(stat -c %s "$dll") bytes"
    echo "  sections (bytes):"
    "$objdump" -h "$dll" | awk '
        function hex(text,    i, value) {
            value = 0
            for (i = 1; i <= length(text); i++) {
                value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
            }
            return value
        }
        $1 ~ /^[0-9]+$/ && NF == 7 {printf "    %-8s %9d\n", $2, hex($3)}'
    echo "  imports (functions):"
    "$objdump" -p "$dll" | awk '
        /^\tDLL Name: / {name = $3; count[name] = 0; order[++n] = name; inside = 1; next}
        inside && /^\tvma:/ {next}
        inside && /^\t[0-9a-f]+\t/ {count[name]++; next}
        inside && /^$/ {inside = 0}
        END {for (i = 1; i <= n; i++) printf "    %-20s %4d\n", order[i], count[order[i]]}'
done
