#!/usr/bin/env bash
# Builds the Debian package of the demo (debian/: debhelper, the CMake build, Debian's
# hardening flags) from this checkout's files, tracked and new ones that git does not ignore,
# in build-deb/ with `dpkg-buildpackage -us -uc -b`, and checks it: lintian with no error or
# warning, and the protections of its program as hardening-check reports them.
#   scripts/package.sh              build and check the package
#   scripts/package.sh --install    then install it with apt (as root or through sudo) and run
#                                   the installed program on a private X server from an
#                                   empty folder, and validate the installed desktop entry
#                                   and metainfo (what the fresh-machine check's package step
#                                   does in its root)
set -euo pipefail
source "$(dirname "$0")/common.sh"

install=0
case "${1:-}" in
  "") ;;
  --install) install=1 ;;
  *) fur_log "usage: scripts/package.sh [--install]"; exit 2 ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
fi

fur_install_packages demo
fur_ensure_packages "${FUR_PACKAGE_PACKAGES[@]}"
version=$(dpkg-parsechangelog -l "$FUR_ROOT/debian/changelog" -S Version)
out=${FUR_DEB_BUILD:-$FUR_ROOT/build-deb}
tree="$out/furdemo-$version"
rm -rf "$out"
mkdir -p "$tree"
(cd "$FUR_ROOT" && git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$tree"

# The build dependencies that debian/control names, from the archive when some are missing.
if ! (cd "$tree" && dpkg-checkbuilddeps >/dev/null 2>&1); then
  fur_log "installing the build dependencies of debian/control"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -q --no-install-recommends "$tree"
fi

fur_log "dpkg-buildpackage -us -uc -b in $tree"
(cd "$tree" && dpkg-buildpackage -us -uc -b -j"$FUR_JOBS")
changes="$out/furdemo_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).changes"
deb="$out/furdemo_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb"

fur_log "lintian $changes"
lintian --fail-on error,warning --info "$changes"
fur_log "lintian: no error and no warning"

# hardening-check's own verdicts for five protections, and two read another way:
# - stack clash: hardening-check looks for an older compiler's probe sequence, not the loop of
#   GCC 12 (sub rsp,0x1000; or QWORD PTR [rsp],0x0), which the disassembly is searched for;
# - branch protection: Debian 12's start files (Scrt1.o, crti.o) carry no IBT/SHSTK note, so
#   no program linked there has one; it is reported, not required.
check_program() {
  local program=$1 report
  report=$(hardening-check "$program" || true)
  printf '%s\n' "$report"
  local name
  for name in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
    "Read-only relocations" "Immediate binding"; do
    grep -q "^ $name: yes" <<<"$report" || { fur_log "hardening-check: $name is not yes"; return 1; }
  done
  if ! grep -q "^ Stack clash protection: yes" <<<"$report"; then
    objdump -d --no-show-raw-insn -M intel "$program" | grep -A1 "sub  *rsp,0x1000" |
      grep -q "or  *QWORD PTR \[rsp\],0x0" ||
      { fur_log "no stack clash probes in $program"; return 1; }
    fur_log "stack clash protection: probes found in the disassembly"
  fi
}
check_program "$tree/debian/furdemo/usr/bin/furdemo"
fur_log "built $deb"
[ "$install" -eq 1 ] || exit 0

fur_log "apt-get install $deb"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$deb"
check_program /usr/bin/furdemo
desktop-file-validate /usr/share/applications/furdemo.desktop
appstreamcli validate --no-net /usr/share/metainfo/example.shellfur.furdemo.metainfo.xml
dpkg -L furdemo

# The installed program from an empty folder, on the package build's own private X server: it
# must read its data from /usr/share/furdemo, draw its frames and write the last one.
display=$(find "$tree" -type f -name on_private_display -perm -u+x | head -n 1)
[ -n "$display" ] || { fur_log "no on_private_display in the package build"; exit 1; }
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cd "$run"
args=(--size 640x360 --frames 20 --screenshot "$run/shot.png")
if /usr/bin/furdemo --help | grep -q -- "--report"; then
  args+=(--report -)
fi
fur_log "furdemo ${args[*]}"
"$display" --screen 1024x768 /usr/bin/furdemo "${args[@]}" >"$run/out.txt" 2>"$run/err.txt" ||
  { cat "$run/out.txt" "$run/err.txt" >&2; fur_log "the installed program failed"; exit 1; }
cat "$run/out.txt"
cat "$run/err.txt" >&2
grep -q "reading data files from /usr/share/furdemo" "$run/err.txt" ||
  { fur_log "the installed program did not read /usr/share/furdemo"; exit 1; }
if [[ " ${args[*]} " == *" --report - "* ]]; then
  grep -q '"frames": 20' "$run/out.txt" || { fur_log "no report of 20 frames on standard output"; exit 1; }
fi
[ "$(head -c 8 "$run/shot.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  { fur_log "no PNG screenshot from the installed program"; exit 1; }
if /usr/bin/furdemo --help | grep -q -- "--validate"; then
  fur_log "furdemo --validate"
  "$display" --screen 1024x768 /usr/bin/furdemo --validate
fi
fur_log "the installed package runs"
