#!/usr/bin/env bash
# What a user and a packager get, from a scratch build configured without
# the tests, as on a machine without GoogleTest or Google Benchmark:
# make install with PREFIX and DESTDIR gives exactly the expected tree,
# make uninstall removes exactly it, make deb gives a package whose files
# and control fields are the expected ones and whose tal runs.
# Usage: package_test.sh SOURCE_DIR SCRATCH_DIR VERSION
set -u
src=$1
scratch=$2
version=$3
build=$scratch/build
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
run() {
  "$@" >"$scratch/last.log" 2>&1 || {
    fail "$* exits $?"
    cat "$scratch/last.log"
    exit 1
  }
}
rm -rf "$scratch"
mkdir -p "$scratch"

# Configuring may not look for the test libraries: they are made unfindable.
run cmake -S "$src" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
run make -C "$src" --no-print-directory BUILD="$build" build
ninja -C "$build" -t targets all | grep -qE '^(tal_tests|tal_bench):' && fail "test targets configured"

grep -q "^## \[$version\] - " "$src/CHANGELOG.md" || fail "CHANGELOG.md has no section for $version"

# The tree, as a table: path and mode.
tree() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P %m\n' | LC_ALL=C sort)
}
root=$scratch/root
run make -C "$src" --no-print-directory BUILD="$build" PREFIX=/opt/tal DESTDIR="$root" install
want_tree='opt/tal/bin/tal 755
opt/tal/share/bash-completion/completions/tal 644
opt/tal/share/doc/tal/CHANGELOG.md 644
opt/tal/share/doc/tal/LICENSE 644
opt/tal/share/doc/tal/README.md 644
opt/tal/share/doc/tal/SAMPLE.26 644
opt/tal/share/man/man1/tal.1 644'
got=$(tree "$root")
[ "$got" = "$want_tree" ] || fail "installed tree:"$'\n'"$got"$'\n'"not:"$'\n'"$want_tree"
for f in README.md CHANGELOG.md LICENSE; do
  cmp -s "$src/$f" "$root/opt/tal/share/doc/tal/$f" || fail "installed $f differs"
done
cmp -s "$src/examples/SAMPLE.26" "$root/opt/tal/share/doc/tal/SAMPLE.26" || fail "SAMPLE.26 differs"
[ "$("$root/opt/tal/bin/tal" --version | head -n 1)" = "tal $version" ] || fail "installed tal --version"
file "$root/opt/tal/bin/tal" | grep -q ', stripped' || fail "installed tal is not stripped"
grep -q "^\.TH TAL 1 .* \"tal $version\"" "$root/opt/tal/share/man/man1/tal.1" ||
  fail "installed man page is not of $version"
manifest=$(LC_ALL=C sort "$build/install_manifest.txt")
want_manifest=$(sed "s|^\([^ ]*\) .*|/\1|" <<<"$want_tree")
[ "$manifest" = "$want_manifest" ] || fail "manifest:"$'\n'"$manifest"

# Uninstall removes those files and tal's own folder, nothing else.
mkdir -p "$root/opt/tal/share/man/man1" && touch "$root/opt/tal/share/man/man1/other.1"
run make -C "$src" --no-print-directory BUILD="$build" DESTDIR="$root" uninstall
got=$(tree "$root")
[ "$got" = "opt/tal/share/man/man1/other.1 644" ] || fail "after uninstall: $got"
[ -e "$root/opt/tal/share/doc/tal" ] && fail "share/doc/tal left after uninstall"

# The Debian package. Its staging install leaves the manifest of the real
# install as it was, and none where there was none.
run make -C "$src" --no-print-directory BUILD="$build" PREFIX=/opt/tal DESTDIR="$root" install
run make -C "$src" --no-print-directory BUILD="$build" deb
manifest=$(LC_ALL=C sort "$build/install_manifest.txt")
[ "$manifest" = "$want_manifest" ] || fail "manifest after make deb:"$'\n'"$manifest"
run make -C "$src" --no-print-directory BUILD="$build" DESTDIR="$root" uninstall
rm "$build/install_manifest.txt"
run make -C "$src" --no-print-directory BUILD="$build" deb
[ -e "$build/install_manifest.txt" ] && fail "make deb leaves an install manifest"
arch=$(dpkg --print-architecture)
deb=$build/package/tal_${version}_$arch.deb
[ -f "$deb" ] || {
  fail "no $deb"
  ls "$build/package"
  exit 1
}
# Its files as a table: mode, owner and path (folders left out).
got=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | LC_ALL=C sort -k3)
want='-rwxr-xr-x root/root ./usr/bin/tal
-rw-r--r-- root/root ./usr/share/bash-completion/completions/tal
-rw-r--r-- root/root ./usr/share/doc/tal/README.md
-rw-r--r-- root/root ./usr/share/doc/tal/SAMPLE.26
-rw-r--r-- root/root ./usr/share/doc/tal/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/tal/copyright
-rw-r--r-- root/root ./usr/share/man/man1/tal.1.gz'
[ "$got" = "$want" ] || fail "package files:"$'\n'"$got"$'\n'"not:"$'\n'"$want"
# Its control fields: field and the pattern its value matches.
while IFS='|' read -r field pattern; do
  value=$(dpkg-deb --field "$deb" "$field")
  [[ $value =~ ^($pattern)$ ]] || fail "field $field is '$value', not /$pattern/"
done <<TABLE
Package|tal
Version|$version
Architecture|$arch
Section|utils
Priority|optional
Maintainer|the tal authors <tal@tal\.invalid>
Depends|(.*, )?libc6 \(>= [^)]*\)(, .*)?
Depends|(.*, )?libncursesw6 \(>= [^)]*\)(, .*)?
Depends|(.*, )?libtinfo6 \(>= [^)]*\)(, .*)?
Recommends|libasound2, libhpdf-2.3.0, libcups2, libexpat1, libcsv3
TABLE
# tal carries its C++ runtime (linked statically for a light start).
[[ $(dpkg-deb --field "$deb" Depends) != *libstdc++* ]] || fail "the package depends on libstdc++"
# The statement readers need no SGML library,
! dpkg-deb --field "$deb" Depends | grep -qiE 'libofx|libosp|opensp' ||
  fail "Depends names an OFX or SGML library: $(dpkg-deb --field "$deb" Depends)"
# Nor the readers' own: expat and libcsv are opened at the first statement.
! dpkg-deb --field "$deb" Depends | grep -qiE 'libexpat|libcsv' ||
  fail "Depends names expat or libcsv: $(dpkg-deb --field "$deb" Depends)"
# The short description, then a long one of several lines that names what
# tal does: each pattern below is found in it.
description=$(dpkg-deb --field "$deb" Description)
[ "$(head -n 1 <<<"$description")" = "full-screen terminal checkbook: checks, bank statement import and reconcile" ] ||
  fail "short description: $(head -n 1 <<<"$description")"
[ "$(grep -c '^ [^ ]' <<<"$description")" -ge 5 ] || fail "long description: $description"
long=$(tail -n +2 <<<"$description" | tr '\n' ' ' | tr -s ' ')
for pattern in 'check register' 'prints checks' 'imports the bank.s statement' 'OFX, QFX, QIF or CSV' \
  'reconciles' "next year's register" 'CSV or as a journal for hledger and ledger'; do
  grep -q -- "$pattern" <<<"$long" || fail "the long description does not say: $pattern"
done
# Lintian finds nothing but the tags known here, each with its reason.
if command -v lintian >/dev/null; then
  known='syntax-error-in-debian-changelog|binary-has-unneeded-section|hardening-no-bindnow|hardening-no-fortify-functions|spelling-error-in-binary'
  # syntax-error-in-debian-changelog: the package's changelog is CHANGELOG.md
  #   itself, not a Debian changelog; the section and hardening tags: the
  #   build's own compiler and linker flags; spelling-error-in-binary: "mor"
  #   read out of the text "1 or more" where the compiler split it.
  tags=$(lintian --tag-display-limit 0 -I "$deb" 2>/dev/null | grep -E '^[EWIPX]: ')
  new_tags=$(grep -vE "^[EWIPX]: tal[^:]*: ($known)( |$)" <<<"$tags")
  [ -z "$new_tags" ] || fail "lintian:"$'\n'"$new_tags"
fi
# Unpacked in a throwaway root: the program runs and is stripped.
x=$scratch/unpacked
dpkg -x "$deb" "$x"
[ "$("$x/usr/bin/tal" --version | head -n 1)" = "tal $version" ] || fail "packaged tal --version"
file "$x/usr/bin/tal" | grep -q ', stripped' || fail "packaged tal is not stripped"
# The compressed files as Debian ships them: gzip -9n (no name, time 0),
# the manual page of this version, the changelog CHANGELOG.md itself.
for f in usr/share/man/man1/tal.1.gz usr/share/doc/tal/changelog.gz; do
  [ "$(od -An -tx1 -j2 -N8 "$x/$f" | tr -d ' ')" = "0800000000000203" ] ||
    fail "$f is not gzip -9n: $(od -An -tx1 -N10 "$x/$f")"
done
zcat "$x/usr/share/doc/tal/changelog.gz" | cmp -s - "$src/CHANGELOG.md" || fail "changelog.gz is not CHANGELOG.md"
zcat "$x/usr/share/man/man1/tal.1.gz" | grep -q "^\.TH TAL 1 .* \"tal $version\"" ||
  fail "packaged man page is not of $version"
# The copyright file: DEP-5, the copyright line and permission text of LICENSE.
copyright=$x/usr/share/doc/tal/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright is not machine-readable: $(head -n 1 "$copyright")"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$src/LICENSE")" "$copyright" ||
  fail "copyright lacks the copyright line of LICENSE"
grep -qx "License: Expat" "$copyright" || fail "copyright names no Expat licence"
diff <(awk '/^License: Expat$/ {n = NR} {l[NR] = $0} END {for (i = n + 1; i <= NR; i++) print l[i]}' "$copyright" |
  sed 's/^ //; s/^\.$//') \
  <(sed -n '/^Permission is hereby/,$p' "$src/LICENSE") >/dev/null ||
  fail "copyright's licence text is not that of LICENSE"
"$x/usr/bin/tal" CHECKS.26 --bogus 2>/dev/null
[ $? -eq 2 ] || fail "packaged tal: an unknown option does not exit 2"

[ "$failures" -eq 0 ] && echo "install tree, uninstall and package: all checks pass ($deb)"
exit "$failures"
