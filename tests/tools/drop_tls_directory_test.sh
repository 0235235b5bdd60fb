#!/usr/bin/env bash
# The TLS directory step on small DLLs linked here: it clears the directory of a DLL whose
# only TLS part is the runtime's, and refuses each way in which code can rely on it.
set -euo pipefail
cxx=$1
objdump=$2
step=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "drop_tls_directory_test: $*" >&2; exit 1; }

cat >entry.cpp <<'C'
extern "C" int __stdcall DllMain(void *, unsigned, void *) { return 1; }
C
# One way each of relying on the TLS directory.
cat >index.s <<'S'
    .text
    .globl read_tls_slot
read_tls_slot:
    movl _tls_index(%rip), %eax
    ret
S
cat >template.s <<'S'
    .section .tls$, "w"
    .globl counter
counter:
    .long 42
S
# A name too long for its column, which the map carries on to the next line.
cat >wrapped.s <<'S'
    .section .tls$with_a_long_name, "w"
    .long 42
S
cat >callback.s <<'S'
    .text
on_thread_start:
    movl $1, %eax
    ret
    .section .CRT$XLB, "dr"
    .quad on_thread_start
S
cat >thread_local.cpp <<'C'
#include <string>
thread_local std::string name;
extern "C" void name_thread() { name = "thread"; }
C
cat >initialiser.s <<'S'
    .text
init_thread_local:
    ret
    .section .CRT$XDC, "dr"
    .quad init_thread_local
S

link() { "$cxx" -shared -static -o "$1.dll" "${@:2}" -Wl,-Map="$1.map",--cref; }

link plain entry.cpp
grep -q "^Entry 9 0000000000000000 00000000" <<<"$("$objdump" -p plain.dll)" &&
    fail "the runtime brought no TLS directory, so the clean case proves nothing"
python3 "$step" plain.dll plain.map || fail "refused a DLL whose only TLS part is the runtime's"
grep -q "^Entry 9 0000000000000000 00000000" <<<"$("$objdump" -p plain.dll)" ||
    fail "the TLS directory is still there"
grep -q " \.tls " <<<"$("$objdump" -h plain.dll)" && fail "a section is still named .tls"

# A map from another link: here the TLS template lies two pages further on.
printf '    .text\n    .fill 8192, 1, 0x90\n' >padding.s
link padded entry.cpp padding.s
python3 "$step" padded.dll plain.map 2>padded.err && fail "took the map of another DLL"
grep -qF "does not describe" padded.err || fail "the stale map refusal says: $(cat padded.err)"

# Each case and what its refusal must name.
for case in "index:references _tls_index" "template:4 bytes into .tls\$" \
    "wrapped:4 bytes into .tls\$with_a_long_name" \
    "callback:8 bytes into .CRT\$XLB" "initialiser:8 bytes into .CRT\$XDC" \
    "thread_local:references __gthr_win32_key_create"; do
    name=${case%%:*}
    expected=${case#*:}
    link "$name" entry.cpp "$name".[sc]*
    if python3 "$step" "$name.dll" "$name.map" 2>"$name.err"; then
        fail "$name: the step dropped a TLS directory that the code needs"
    fi
    grep -qF "$expected" "$name.err" || fail "$name: the refusal does not say '$expected': $(cat "$name.err")"
    grep -q "^Entry 9 0000000000000000 00000000" <<<"$("$objdump" -p "$name.dll")" &&
        fail "$name: the DLL was changed although the step refused"
done
echo "drop_tls_directory_test: cleared the runtime's directory; refused a stale map, _tls_index, template, wrapped template name, callback, initialiser, thread key"
