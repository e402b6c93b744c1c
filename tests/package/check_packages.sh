#!/usr/bin/env bash
# Makes the Debian packages with cpack in the build folder $1, unpacks them into a scratch root and
# checks what they install: the layout, the desktop entry, the metainfo, the manual pages, the
# executables' --version (no display needed), the package metadata and lintian.
# Usage: check_packages.sh BUILD_DIR VERSION PACKAGE... (tovalin, and tovalin-service when it is built)
set -uo pipefail
build=$1
version=$2
shift 2
names=("$@")
has_service=false
for name in "${names[@]}"; do [ "$name" = tovalin-service ] && has_service=true; done
cd "$build" || exit 1

rm -rf packages
if ! cpack -G DEB >cpack.log 2>&1; then
  cat cpack.log
  exit 1
fi

status=0
fail() { echo "FAIL: $*"; status=1; }

debs=()
for name in "${names[@]}"; do
  deb=$(ls packages/"${name}"_"${version}"_*.deb 2>/dev/null | head -n1)
  if [ -z "$deb" ]; then
    fail "no package $name"
    continue
  fi
  debs+=("$deb")
done
[ ${#debs[@]} -eq ${#names[@]} ] || { ls -l packages; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done

app=org.tovalin.Tovalin
expected=(
  usr/bin/tovalin
  usr/share/applications/$app.desktop
  usr/share/metainfo/$app.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/$app.svg
  usr/share/man/man1/tovalin.1.gz
  usr/share/doc/tovalin/copyright
  usr/share/doc/tovalin/changelog.gz
  usr/share/doc/tovalin/user-guide.md
)
if $has_service; then
  expected+=(
    usr/bin/tovalin-service
    usr/share/man/man1/tovalin-service.1.gz
    usr/share/doc/tovalin-service/copyright
    usr/share/doc/tovalin-service/changelog.gz
    usr/share/doc/tovalin-service/service.md
    lib/systemd/system/tovalin-service.service
    etc/tovalin-service/tovalin-service.conf
  )
fi
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
done
for f in "${expected[@]}"; do
  [ -e "$root/$f" ] || fail "missing /$f"
done
[ -x "$root/usr/bin/tovalin" ] || fail "/usr/bin/tovalin is not executable"
[ ! -e "$root/usr/local" ] || fail "files under /usr/local"
[ ! -e "$root/usr/bin/Tovalin" ] || fail "the executable keeps its build name"

# Every PNG holds the size its folder names.
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ -f "$png" ] || continue
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
  [ "$got" = "${size}x${size}" ] || fail "$png is $got"
done

desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
grep -qx "Exec=tovalin" "$root/usr/share/applications/$app.desktop" || fail "the desktop entry does not run tovalin"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"

# --version and --help answer without a display.
got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/tovalin" --version 2>&1)
[ "$got" = "tovalin $version" ] || fail "tovalin --version printed '$got'"
env -u DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/tovalin" --help | grep -q -- "--service URL" || fail "tovalin --help"
for page in "${names[@]}"; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
dpkg-deb -f "${debs[0]}" Depends | grep -q 'libqt6widgets6' || fail "tovalin does not depend on Qt"

if $has_service; then
  got=$("$root/usr/bin/tovalin-service" --version 2>&1)
  [ "$got" = "tovalin-service $version" ] || fail "tovalin-service --version printed '$got'"
  "$root/usr/bin/tovalin-service" --help | grep -q -- "--config FILE" || fail "tovalin-service --help"

  # The unit runs the installed binary with the installed configuration.
  unit="$root/lib/systemd/system/tovalin-service.service"
  grep -q '^ExecStart=/usr/bin/tovalin-service --config /etc/tovalin-service/tovalin-service.conf ' "$unit" \
    || fail "the unit's ExecStart"
  for key in DynamicUser=yes StateDirectory=tovalin-service ProtectSystem=strict PrivateTmp=yes; do
    grep -qx "$key" "$unit" || fail "the unit lacks $key"
  done
  # The packaged configuration is read as it stands.
  (cd "$root" && "$root/usr/bin/tovalin-service" --config etc/tovalin-service/tovalin-service.conf --help >/dev/null) \
    || fail "tovalin-service does not take its packaged configuration"
  # Dependencies come from the shared libraries; the configuration is a conffile.
  dpkg-deb -f "${debs[1]}" Depends | grep -q 'libc6' || fail "tovalin-service has no shared-library dependencies"
  dpkg-deb --ctrl-tarfile "${debs[1]}" | tar -xO ./conffiles | grep -qx /etc/tovalin-service/tovalin-service.conf \
    || fail "the configuration is no conffile"
fi

if command -v lintian >/dev/null; then
  lintian --fail-on error "${debs[@]}" || fail "lintian"
fi

[ $status -eq 0 ] && echo "packages: ${debs[*]} install and check clean"
exit $status
