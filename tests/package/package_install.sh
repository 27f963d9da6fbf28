#!/usr/bin/env bash
# Installs the Debian package, sets up a user's timetable as the README says (a
# link per program in ~/.local/bin, the examples copied beside the links), runs
# every program there by its bare name, then purges the package and checks that
# none of its files is left and the user's are untouched. It changes the machine,
# so it runs only as root on Debian when asked, and purges on the way out whatever happens.
#   tests/package/package_install.sh DEB BUILD_DIR VERSION PROGRAMS [FAKETIME_LIB]
set -euo pipefail
deb=$(realpath "$1") build=$2 version=$3 faketime_lib=${5:-}
IFS=, read -ra programs <<<"$4"
. "$(dirname "$0")/package_programs.sh"

# Whether dpkg knows kiro in any state but gone (installed, half-installed,
# config files left...).
kiro_present() {
  case $(dpkg-query -W -f '${db:Status-Status}' kiro 2>/dev/null || true) in
    "" | not-installed) return 1 ;;
  esac
}

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ -r /etc/debian_version ] && command -v apt-get >/dev/null ||
  skip "not a Debian system: the package is built and checked, not installed"
[ "$(id -u)" = 0 ] || skip "not root: the package is built and checked, not installed"
# Other suites on the same machine would find the installed programs on PATH
# while it runs, so it waits to be asked: CI asks.
[ "${CI:-}" = true ] || [ "${KIRO_TEST_INSTALL:-}" = 1 ] ||
  skip "it installs into the system: CI=true or KIRO_TEST_INSTALL=1 runs it"
if kiro_present; then
  skip "kiro is installed on this machine already; this test would remove it"
fi
[ -n "$faketime_lib" ] || fail "libfaketime.so.1 is missing: install faketime (tests/packages)"

work=$(mktemp -d "${TMPDIR:-/tmp}/kiro-install-XXXXXX")
chmod 755 "$work"  # the user passes through to a home inside it
purge() {
  if kiro_present; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kiro >/dev/null || true
  fi
  rm -rf "$work"
}
trap purge EXIT
trap 'exit 1' HUP INT TERM

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install $deb"; }
dpkg-query -L kiro >"$work/package-paths"
for program in "${programs[@]}"; do
  [ -x "/usr/bin/$program" ] || fail "the package installed no /usr/bin/$program"
done
[ ! -e /usr/bin/kiro.chn ] && [ ! -e /usr/bin/kiro.prg ] || fail "the package put a timetable in /usr/bin"

# A user who may not write /usr/bin, in a home of their own.
user=nobody
home=$work/home
mkdir -p "$home"
chown "$user:" "$home"
as_user() {
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env -i HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin" LC_ALL=C TZ=UTC "$@"
}
# The README's commands as written: the per-user setup, the locale of a fresh
# login, and the uninstall's lines a user runs (the purge below is root's).
readme_block() {  # the first sh block after the line that holds $1
  awk -v marker="$1" 'index($0, marker) { found = 1 }
    found && /^```sh$/ { block = 1; next }
    block && /^```$/ { exit }
    block { print }' "$(dirname "$0")/../../README.md"
}
setup=$(readme_block "Each user then keeps")
set_locale=$(readme_block "Set a UTF-8 locale")
uninstall=$(readme_block "## Uninstall" | grep -v '^sudo \|^su ')
[ -n "$setup" ] && [ -n "$set_locale" ] && [ -n "$uninstall" ] ||
  fail "the README lacks its setup, locale or uninstall commands"
as_user sh -c "$setup" || fail "the README's setup failed: $setup"
for program in "${programs[@]}"; do
  [ "$(readlink "$home/.local/bin/$program")" = "/usr/bin/$program" ] ||
    fail "the README's setup makes no link ~/.local/bin/$program"
done
sha256sum "$home/.local/bin/kiro.chn" "$home/.local/bin/kiro.prg" >"$work/user-files"

# What the build's own kiro writes for the same files at the same frozen time.
mkdir "$work/reference"
cp "$build/kiro" /usr/share/doc/kiro/examples/kiro.* "$work/reference/"
clock=(LD_PRELOAD="$faketime_lib" FAKETIME="2026-12-18 19:30:00")
LC_ALL=C TZ=UTC env "${clock[@]}" "$work/reference/kiro" >"$work/reference/listing" </dev/null
export KIRO_EXPECTED_LISTING=$work/reference/listing

for program in "${programs[@]}"; do
  check_program "$program" "$version" as_user env "${clock[@]}" "$program"
done

# Each program's manual: English by default, Japanese for a Japanese user.
command -v man >/dev/null || fail "man is missing: install man-db (tests/packages)"
for program in "${programs[@]}"; do
  page=$(as_user man -w "$program") || fail "man -w $program"
  [ "$page" = "/usr/share/man/man1/$program.1.gz" ] || fail "man $program shows $page"
  page=$(as_user man -L ja -w "$program") || fail "man -L ja -w $program"
  [ "$page" = "/usr/share/man/ja/man1/$program.1.gz" ] || fail "man -L ja $program shows $page"
done
# The language comes from the locale where the Japanese one is installed.
if locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  page=$(as_user env LC_ALL=ja_JP.UTF-8 man -w kiro) || fail "man -w kiro under ja_JP.UTF-8"
  [ "$page" = /usr/share/man/ja/man1/kiro.1.gz ] || fail "man kiro under ja_JP.UTF-8 shows $page"
fi
as_user env LC_ALL=C.UTF-8 man -L ja -P cat kiro >"$work/man-ja" 2>&1 || fail "man -L ja kiro"
grep -q '^名前' "$work/man-ja" || fail "man -L ja kiro is not the Japanese page: $(head -5 "$work/man-ja")"
as_user env LC_ALL=C.UTF-8 man -P cat kiro >"$work/man-en" 2>&1 || fail "man kiro"
grep -q '^NAME' "$work/man-en" || fail "man kiro is not the English page: $(head -5 "$work/man-en")"

# A fresh login has no locale: the listing is Shift_JIS, until the README's line
# sets one for the next login.
login() {
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env -i HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin" TZ=UTC "${clock[@]}" sh -lc "$1"
}
login "$home/.local/bin/kiro" >"$work/fresh" </dev/null || fail "kiro on a fresh login"
! iconv -f UTF-8 -t UTF-8 "$work/fresh" >/dev/null 2>&1 ||
  fail "a fresh login without a locale got UTF-8: the README's locale step is not needed"
login "$set_locale" || fail "the README's locale line failed: $set_locale"
login "$home/.local/bin/kiro" >"$work/login" </dev/null || fail "kiro after the README's locale line"
grep -q '^現在：26/12/18(金) 19:30:00$' "$work/login" ||
  fail "after the README's locale line, kiro's listing is not readable UTF-8: $(head -c 300 "$work/login")"

# Purge: no file of the package is left, and the user's files are as they were.
apt-get purge -y -qq kiro >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get purge kiro"; }
! kiro_present || fail "dpkg still knows kiro after the purge"
while read -r path; do
  [ -d "$path" ] && continue
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "the purge left $path"
done <"$work/package-paths"
[ ! -e /usr/share/doc/kiro ] || fail "the purge left /usr/share/doc/kiro"
sha256sum -c --quiet "$work/user-files" || fail "the purge changed the user's timetable"
for program in "${programs[@]}"; do
  [ "$(readlink "$home/.local/bin/$program")" = "/usr/bin/$program" ] ||
    fail "the purge changed the user's link ~/.local/bin/$program"
done
# The README's uninstall takes every link its setup made, and leaves the timetable.
as_user sh -c "$uninstall" || fail "the README's uninstall failed: $uninstall"
left=$(find "$home/.local/bin" -type l)
[ -z "$left" ] || fail "the README's uninstall left links: $left"
sha256sum -c --quiet "$work/user-files" || fail "the README's uninstall changed the timetable"
echo "ok: installed as the README says, used from ~/.local/bin, purged and uninstalled"
