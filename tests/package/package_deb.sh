#!/usr/bin/env bash
# Builds the Debian package with CPack and checks what it holds: every program,
# its gzipped man page in English and in Japanese, the documents and the
# examples, and nothing else; the control fields; dependencies from
# dpkg-shlibdeps; the version everywhere.
#   tests/package/package_deb.sh BUILD_DIR SOURCE_DIR VERSION PROGRAMS MAN_PAGES OUT_DIR MAN_PAGES_JA
# PROGRAMS, MAN_PAGES and MAN_PAGES_JA are comma-separated lists.
set -euo pipefail
build=$1 source=$2 version=$3 out_dir=$6
IFS=, read -ra programs <<<"$4"
IFS=, read -ra man_pages <<<"$5"
IFS=, read -ra man_pages_ja <<<"${7:-}"
. "$source/tests/package/package_programs.sh"

command -v dpkg-deb >/dev/null || fail "dpkg-deb is missing: install dpkg-dev (tests/packages)"
command -v dpkg-shlibdeps >/dev/null || fail "dpkg-shlibdeps is missing: install dpkg-dev (tests/packages)"
rm -rf "$out_dir"
mkdir -p "$out_dir"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out_dir" >"$out_dir/cpack.log" 2>&1 || {
  cat "$out_dir/cpack.log" >&2
  fail "cpack -G DEB failed"
}
deb=$out_dir/kiro_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb; cpack wrote: $(ls "$out_dir")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kiro ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program's is $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
case $(field Section) in misc | utils) ;; *) fail "Section: $(field Section)" ;; esac
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
summary=$(head -n 1 <<<"$description")
[ -n "$summary" ] && [ ${#summary} -le 80 ] || fail "the one-line description: \"$summary\""
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description: $description"
grep -q '&apos;\|&quot;\|&amp;' <<<"$description" && fail "escaped text in the description"
# dpkg-shlibdeps finds these from the binaries, with the versions they need (the
# programs link libstdc++ in, so the C library is the one every package needs).
depends=$(field Depends)
[[ ", $depends" == *", libc6 (>= "[0-9]* ]] || fail "Depends lacks a versioned libc6: $depends"

# Contents: exactly these files.
expected=(usr/share/doc/kiro/README.md usr/share/doc/kiro/copyright
  usr/share/doc/kiro/changelog.Debian.gz
  usr/share/doc/kiro/examples/kiro.chn usr/share/doc/kiro/examples/kiro.prg)
for program in "${programs[@]}"; do
  expected+=("usr/bin/$program")
  # Every program has its page.
  printf '%s\n' "${man_pages[@]}" | grep -qx "\(.*/\)\?$program\.1" ||
    fail "$program has no man page in the list of man pages: ${man_pages[*]}"
  printf '%s\n' "${man_pages_ja[@]}" | grep -qx "ja/$program\.1" ||
    fail "$program has no Japanese man page in the list of them: ${man_pages_ja[*]}"
done
for page in "${man_pages[@]}"; do
  expected+=("usr/share/man/man1/$(basename "$page").gz")
done
for page in "${man_pages_ja[@]}"; do
  expected+=("usr/share/man/ja/man1/$(basename "$page").gz")
done
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$out_dir/files"
printf '%s\n' "${expected[@]}" | sort >"$out_dir/expected"
diff -u "$out_dir/expected" "$out_dir/files" >&2 || fail "the package's files are not the expected ones"
dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$2 != "root/root" { bad = 1; print } END { exit bad }' ||
  fail "files not owned by root"

contents=$out_dir/contents
dpkg-deb -x "$deb" "$contents"
for pair in "README.md=README.md" "copyright=packaging/copyright" "examples/kiro.chn=data/kiro.chn" \
  "examples/kiro.prg=data/kiro.prg"; do
  cmp "$contents/usr/share/doc/kiro/${pair%%=*}" "$source/${pair#*=}" ||
    fail "usr/share/doc/kiro/${pair%%=*} is not ${pair#*=}"
done
for page in "${man_pages[@]}"; do
  name=$(basename "$page")
  gz=$contents/usr/share/man/man1/$name.gz
  gzip -dc "$gz" | cmp - "$build/$name" || fail "$name.gz is not the built $name"
  grep -q "^\.TH [^ ]* 1 [^ ]* \"[^ ]* $version\"" <(gzip -dc "$gz") || fail "$name lacks version $version"
done
for page in "${man_pages_ja[@]}"; do
  name=$(basename "$page")
  gz=$contents/usr/share/man/ja/man1/$name.gz
  gzip -dc "$gz" | cmp - "$build/ja/$name" || fail "ja/$name.gz is not the built ja/$name"
  grep -q "^\.TH [^ ]* 1 [^ ]* \"[^ ]* $version\"" <(gzip -dc "$gz") || fail "ja/$name lacks version $version"
done
head -n 1 "$contents/usr/share/doc/kiro/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not machine-readable"
grep -qx 'License: Expat' "$contents/usr/share/doc/kiro/copyright" || fail "copyright names no license"
gzip -dc "$contents/usr/share/doc/kiro/changelog.Debian.gz" | head -n 1 |
  grep -q "^kiro ($version) " || fail "the change log's last entry is not version $version"

# The programs are stripped of symbols and debugging data.
for program in "${programs[@]}"; do
  sections=$(readelf -S -W "$contents/usr/bin/$program") || fail "usr/bin/$program is no ELF file"
  ! grep -q ' \.symtab\| \.debug_' <<<"$sections" || fail "usr/bin/$program is not stripped"
done
echo "ok: $deb"
