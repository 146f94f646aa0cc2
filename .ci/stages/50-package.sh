#!/usr/bin/env bash
# The Debian package: built with Debian's own compiler and hardening flags,
# unpacked with dpkg-deb into a scratch root (never installed on this
# machine), its programs run on the packaged sample with every output's bytes
# checked, its manual pages rendered, its completions tried, and lintian.
set -euo pipefail

rm -rf build-deb
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DTILVEX_BUILD_TESTS=OFF
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB)
debs=(build-deb/tilvex_*.deb)
deb=${debs[0]}
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

fail() { echo "FAIL: $*"; exit 1; }

# Exactly these files.
expected_files="usr/bin/tilvex
usr/bin/tilvex-pack
usr/bin/tilvex-view
usr/share/bash-completion/completions/tilvex
usr/share/bash-completion/completions/tilvex-pack
usr/share/bash-completion/completions/tilvex-view
usr/share/doc/tilvex/CONTRIBUTING.md
usr/share/doc/tilvex/README.md
usr/share/doc/tilvex/changelog.gz
usr/share/doc/tilvex/copyright
usr/share/doc/tilvex/docs/ARCHITECTURE.md
usr/share/doc/tilvex/docs/FORMATS.md
usr/share/doc/tilvex/docs/INSTALL.md
usr/share/doc/tilvex/docs/OUTPUTS.md
usr/share/doc/tilvex/docs/PERFORMANCE.md
usr/share/doc/tilvex/docs/TESTING.md
usr/share/doc/tilvex/docs/WINDOWS.md
usr/share/doc/tilvex/examples/Makefile
usr/share/doc/tilvex/examples/cave.png
usr/share/doc/tilvex/examples/font.gfx
usr/share/doc/tilvex/examples/hall.bmp
usr/share/doc/tilvex/examples/sample.bmp
usr/share/fish/vendor_completions.d/tilvex-pack.fish
usr/share/fish/vendor_completions.d/tilvex-view.fish
usr/share/fish/vendor_completions.d/tilvex.fish
usr/share/man/man1/tilvex-pack.1.gz
usr/share/man/man1/tilvex-view.1.gz
usr/share/man/man1/tilvex.1.gz
usr/share/zsh/vendor-completions/_tilvex
usr/share/zsh/vendor-completions/_tilvex-pack
usr/share/zsh/vendor-completions/_tilvex-view"
files=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$files" = "$(LC_ALL=C sort <<< "$expected_files")" ] \
  || { diff <(LC_ALL=C sort <<< "$expected_files") <(echo "$files") || true; fail "the package holds other files than expected"; }

# The control data: the project's version, dependencies that dpkg-shlibdeps
# found (the C library at least), and the licence.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-deb/CMakeCache.txt)
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), project $version"
dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>= ' || fail "Depends lacks the C library: $(dpkg-deb -f "$deb" Depends)"
# The description names every program the package holds.
for program in "$root"/usr/bin/*; do
  dpkg-deb -f "$deb" Description | grep -qw "$(basename "$program")" \
    || fail "the description does not name $(basename "$program"): $(dpkg-deb -f "$deb" Description)"
done
grep -q '^License: Expat$' "$root/usr/share/doc/tilvex/copyright" || fail "copyright names no licence"
grep -qF ' Permission is hereby granted, free of charge,' "$root/usr/share/doc/tilvex/copyright" || fail "copyright lacks the licence text"

bash .ci/check-sample.sh "$root/usr/bin/tilvex" "$root/usr/bin/tilvex-view" "$root/usr/share/doc/tilvex/examples/sample.bmp"
bash .ci/check-pack-sample.sh "$root/usr/bin/tilvex" "$root/usr/bin/tilvex-pack" "$root/usr/share/doc/tilvex/examples/sample.bmp"

# The manual pages as man shows them: no warning, and the page's name line.
for page in tilvex tilvex-view tilvex-pack; do
  rendered=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$scratch/warnings") \
    || fail "man could not render $page.1.gz"
  [ ! -s "$scratch/warnings" ] || { cat "$scratch/warnings"; fail "$page.1.gz renders with warnings"; }
  grep -q "^ *$page - " <<< "$rendered" || fail "$page.1.gz renders without its name line"
done

# The completions as packaged.
completions="$root/usr/share"
bash tests/completion/bash_completion_test.sh "$completions/bash-completion/completions" /usr/share/bash-completion/bash_completion
bash tests/completion/fish_completion_test.sh "$completions/fish/vendor_completions.d"
for file in "$completions"/zsh/vendor-completions/*; do zsh -n "$file"; done

# No error and no warning; informational tags are shown.
lintian --fail-on error,warning --display-info "$deb"
echo "package checked: $deb"
