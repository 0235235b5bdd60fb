#!/usr/bin/env bash
# Fails when the plug-in DLL exports anything, imports a DLL other than the host and Windows
# system DLLs, imports other names from the host than its six operations, or has no version.
set -euo pipefail
objdump=$1
dll=$2
dump=$("$objdump" -p "$dll")
fail() { echo "check_dll_interface: $*" >&2; exit 1; }

grep -q "There is an export table" <<<"$dump" && fail "the DLL has an export table"

dlls=$(awk '/DLL Name:/ {print $3}' <<<"$dump" | sort)
for name in $dlls; do
    case "$name" in
        ScriptHookRDR2.dll|KERNEL32.dll|msvcrt.dll) ;;
        *) fail "unexpected import from $name" ;;
    esac
done
grep -qx "ScriptHookRDR2.dll" <<<"$dlls" || fail "no import from ScriptHookRDR2.dll"

host_names=$(awk '/DLL Name:/ {in_host = ($3 == "ScriptHookRDR2.dll"); next}
                  in_host && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]/ {print $NF}' <<<"$dump" | sort)
expected=$(printf '%s\n' \
    '?nativeCall@@YAPEA_KXZ' '?nativeInit@@YAX_K@Z' '?nativePush64@@YAX_K@Z' \
    '?scriptRegister@@YAXPEAUHINSTANCE__@@P6AXXZ@Z' '?scriptUnregister@@YAXPEAUHINSTANCE__@@@Z' \
    '?scriptWait@@YAXK@Z' | sort)
[ "$host_names" = "$expected" ] || fail "host imports differ: $(echo $host_names)"

# Resource type 16 is RT_VERSION.
sed -n '/The .rsrc Resource Directory section/,/^$/p' <<<"$dump" | grep -q "Entry: ID: 0x000010" ||
    fail "no version resource"
echo "check_dll_interface: no exports; imports: $(echo $dlls); host names: 6; version resource present"
