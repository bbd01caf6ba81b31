#!/usr/bin/env bash
# Fetches and unpacks a Debian source package into a folder, without root and without deb-src
# entries in the machine's APT sources: a private APT state (its own source list, lists and cache
# under the folder) names the machine's Debian archives as deb-src, and apt-get source reads only
# that. Prints the unpacked source folder.
#
#   scripts/debian-source.sh PACKAGE FOLDER
set -euo pipefail
package=$1
folder=$(mkdir -p "$2" && cd "$2" && pwd)

found=$(ls -d "$folder/$package"-*/ 2>/dev/null | head -n 1 || true)
if [ -n "$found" ]; then
  echo "${found%/}"
  exit 0
fi

apt="$folder/apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
list="$apt/sources.list"
: >"$list"
# The machine's own Debian archives (one-line and deb822 forms), as source archives.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n -E 's/^[[:space:]]*deb[[:space:]]+(.*debian.*)$/deb-src \1/p' "$f" >>"$list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk -v out="$list" '
    function flush() {
      if (types ~ /deb/ && uris ~ /debian/) {
        n = split(suites, s, " ")
        for (i = 1; i <= n; i++) {
          printf "deb-src %s%s %s %s\n", (signed != "" ? "[signed-by=" signed "] " : ""), uris, s[i], components >>out
        }
      }
      types = uris = suites = components = signed = ""
    }
    /^[[:space:]]*$/ { flush(); next }
    /^Types:/ { types = $0; sub(/^Types:[[:space:]]*/, "", types) }
    /^URIs:/ { uris = $0; sub(/^URIs:[[:space:]]*/, "", uris) }
    /^Suites:/ { suites = $0; sub(/^Suites:[[:space:]]*/, "", suites) }
    /^Components:/ { components = $0; sub(/^Components:[[:space:]]*/, "", components) }
    /^Signed-By:/ { signed = $0; sub(/^Signed-By:[[:space:]]*/, "", signed) }
    END { flush() }
  ' "$f"
done
if [ ! -s "$list" ]; then
  echo "debian-source: no Debian archive among the machine's APT sources" >&2
  exit 1
fi

options=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=$(id -un)")
apt-get "${options[@]}" -qq update >&2
(cd "$folder" && apt-get "${options[@]}" -qq source "$package" >&2)
found=$(ls -d "$folder/$package"-*/ 2>/dev/null | head -n 1 || true)
[ -n "$found" ] || { echo "debian-source: $package did not unpack in $folder" >&2; exit 1; }
echo "${found%/}"
