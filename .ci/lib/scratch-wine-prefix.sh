# Sourced by the Windows stages: a scratch Wine prefix, gone when the stage
# ends, made once before anything else runs under Wine, so that test programs
# do not race to make it. A persistent server and Wine's own services are
# started here too, with no terminal or pipe of ours: whichever Wine program
# starts them hands them its output, and CTest would wait for that test until
# the very end. Leaves the scratch folder in $scratch.
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/wine"
export WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wineboot --init </dev/null >/dev/null 2>&1
