#!/usr/bin/env bash
# The programs need no C++ runtime: starting one loads neither libstdc++ nor
# libgcc_s, which is most of what a small conversion would cost. Checked
# twice: no symbol the programs import comes from those libraries (a C++
# mangled name, or a GLIBCXX_, CXXABI_ or GCC_ version), and neither library
# is among the programs' NEEDED entries nor loaded through another library.
# A sanitizer build links every library of its link line (its runtimes want
# libstdc++ anyway), so there only the imported symbols are checked.
# Exits 77 (skipped) without readelf.
# Usage: no_cxx_runtime_test.sh READELF SANITIZE(ON|OFF) PROGRAM...
set -euo pipefail
readelf=$1
sanitize=$2
shift 2
if ! command -v "$readelf" > /dev/null 2>&1; then
  echo "skipped: no readelf ('$readelf')"
  exit 77
fi
runtime='^(libstdc\+\+|libgcc_s)\.so'
status=0
for program in "$@"; do
  imports=$("$readelf" --dyn-syms --wide "$program" | awk '$7 == "UND" { print $8 }')
  cxx_imports=$(grep -E '^_Z|@(GLIBCXX|CXXABI|GCC)_' <<< "$imports" || true)
  if [ -n "$cxx_imports" ]; then
    echo "FAIL: $program imports from the C++ runtime:" $cxx_imports
    status=1
  fi
  case "$sanitize" in
    ON | on | TRUE | true | 1)
      echo "$program: imports checked; NEEDED not checked in a sanitizer build"
      continue
      ;;
  esac
  needed=$("$readelf" --dynamic --wide "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
  [ -n "$needed" ] || { echo "FAIL: $program: no NEEDED entries found"; status=1; continue; }
  if grep -Eq "$runtime" <<< "$needed"; then
    echo "FAIL: $program needs:" $needed
    status=1
  fi
  # What the loader would map, libraries of libraries too (ldd's own way).
  loaded=$(LD_TRACE_LOADED_OBJECTS=1 "$program" | awk '{ print $1 }')
  if grep -Eq "$runtime" <<< "$loaded"; then
    echo "FAIL: starting $program loads:" $loaded
    status=1
  fi
  echo "$program needs:" $needed
done
exit $status
