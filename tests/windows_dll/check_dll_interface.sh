#!/usr/bin/env bash
# Fails when the plug-in DLL exports anything, has a TLS directory (whose callbacks would run
# on every thread of the game), imports a DLL other than the host, KERNEL32.dll and the C
# runtime, imports other names from the host than its six operations, imports a way to hook
# the process's exceptions, or has no version. The host's six decorated names are written out
# here on purpose, apart from src/host/: they guard what the built DLL imports.
set -euo pipefail
objdump=$1
dll=$2
dump=$("$objdump" -p "$dll")
fail() { echo "check_dll_interface: $*" >&2; exit 1; }

grep -q "There is an export table" <<<"$dump" && fail "the DLL has an export table"
grep -q "^Entry 9 0000000000000000 00000000 " <<<"$dump" || fail "the DLL has a TLS directory"

dlls=$(awk '/DLL Name:/ {print $3}' <<<"$dump" | sort)
for name in $dlls; do
    case "$name" in
        ScriptHookRDR2.dll|KERNEL32.dll|msvcrt.dll) ;;
        *) fail "unexpected import from $name" ;;
    esac
done
grep -qx "ScriptHookRDR2.dll" <<<"$dlls" || fail "no import from ScriptHookRDR2.dll"

# Every imported name, after the DLL it comes from.
imports=$(awk '/DLL Name:/ {dll = $3; next}
               dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]/ {print dll, $NF}' <<<"$dump")
hooks=$(awk '$2 ~ /^(AddVectoredExceptionHandler|AddVectoredContinueHandler|SetUnhandledExceptionFilter)$/' \
    <<<"$imports")
[ -z "$hooks" ] || fail "imports an exception hook: ${hooks//$'\n'/ }"

host_names=$(awk '$1 == "ScriptHookRDR2.dll" {print $2}' <<<"$imports" | sort)
expected=$(printf '%s\n' \
    '?nativeCall@@YAPEA_KXZ' '?nativeInit@@YAX_K@Z' '?nativePush64@@YAX_K@Z' \
    '?scriptRegister@@YAXPEAUHINSTANCE__@@P6AXXZ@Z' '?scriptUnregister@@YAXPEAUHINSTANCE__@@@Z' \
    '?scriptWait@@YAXK@Z' | sort)
[ "$host_names" = "$expected" ] || fail "host imports differ: ${host_names//$'\n'/ }"

# Resource type 16 is RT_VERSION.
grep -q "Entry: ID: 0x000010" <<<"$(sed -n '/The .rsrc Resource Directory section/,/^$/p' <<<"$dump")" ||
    fail "no version resource"
echo "check_dll_interface: no exports, no TLS directory; imports: ${dlls//$'\n'/ }; host names: 6;" \
    "no exception hook; version resource present"
