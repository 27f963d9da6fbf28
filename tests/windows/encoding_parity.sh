#!/usr/bin/env bash
# Holds the Windows conversions against iconv's (the Linux build's kiro_convert)
# on every Shift_JIS byte pair, every character of the Basic Multilingual Plane
# (and a sample of the others, none of which CP932 holds), and stray bytes.
#   encoding_parity.sh LINUX_KIRO_CONVERT WINE_RUN WINDOWS_KIRO_CONVERT
set -euo pipefail
linux=$(realpath "$1") wine_run=$(realpath "$2") windows=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One unit a line, so a difference points at its input line.
perl -e 'binmode STDOUT; for $l (0..255) { print chr($l), "\n"; print chr($l), chr($_), "\n" for 0..255 }' > pairs.cp932
perl -e 'binmode STDOUT, ":utf8"; no warnings;
  for (0 .. 0xFFFF, map({ 0x10000 + 97 * $_ } 0 .. 10000), 0x10FFFF) {
    print chr($_), "\n" unless $_ >= 0xD800 && $_ <= 0xDFFF }' > chars.utf8
perl -e 'binmode STDOUT; srand(6);
  for (1 .. 30000) { print map({ chr(11 + int(rand(245))) } 1 .. 1 + int(rand(8))), "\n" }' > stray.bin

status=0
check() {
  local direction=$1 input=$2
  # The C locale keeps the Linux console from converting the result once more.
  LC_ALL=C "$linux" "$direction" "$input" > "$input.linux"
  "$wine_run" "$windows" "$direction" "$input" > "$input.windows"
  if cmp -s "$input.linux" "$input.windows"; then
    echo "same: $direction $input"
  else
    echo "DIFFERENT: $direction $input (input, iconv, Windows, by line)"
    # Every output line ends where its input line does, LF converting to LF.
    perl -e 'sub lines { open my $f, "<:raw", $_[0] or die; local $/; [split /\n/, <$f>, -1] }
      sub tohex { join " ", map { sprintf "%02x", ord } split //, $_[0] }
      my ($in, $x, $y) = map { lines($_) } @ARGV; my $shown = 0;
      for my $i (0 .. $#$in) {
        next if $x->[$i] eq $y->[$i];
        print "  ", tohex($in->[$i]), "\t", tohex($x->[$i]), "\t", tohex($y->[$i]), "\n";
        last if ++$shown == 40;
      }' "$input" "$input.linux" "$input.windows"
    status=1
  fi
}
check to-utf8 pairs.cp932
check to-cp932 chars.utf8
check to-utf8 stray.bin
check to-cp932 stray.bin
exit $status
