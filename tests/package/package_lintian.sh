#!/usr/bin/env bash
# lintian on the Debian package: no error, and no warning beyond the one kept.
#   tests/package/package_lintian.sh DEB
# Kept: wrong-name-for-changelog-of-native-package. The package's version is the
# program's own, with no Debian revision, so lintian takes it for a native
# package, whose change log it would name changelog.gz; the package follows the
# usual name for a packaged program's Debian change log, changelog.Debian.gz.
set -euo pipefail
command -v lintian >/dev/null || { echo "lintian is missing: install it (tests/packages)" >&2; exit 1; }
lintian --fail-on error,warning --suppress-tags wrong-name-for-changelog-of-native-package \
  --no-tag-display-limit "$1"
echo "ok: lintian $1"
