#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

packages=(cmake g++ make libgtest-dev pkg-config libspng-dev rapidjson-dev)
# Further stages list their own packages in .ci/packages/*.txt, one a line.
for list in .ci/packages/*.txt; do
  [ -f "$list" ] || continue
  while read -r name; do
    [ -n "$name" ] && packages+=("$name")
  done < <(grep -v '^#' "$list")
done

missing=()
for name in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' || missing+=("$name")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
