#!/usr/bin/env bash
# Installs every Debian 12 package the build, the programs and the tests need.
# Never upgrades what is already installed (the system's C library stays as it is).
set -euo pipefail

packages=(
    # build
    cmake g++ ninja-build pkg-config gettext locales
    qt6-base-dev libtclap-dev libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # the simulated network
    libsqlite3-dev sqlite3 nlohmann-json3-dev libcrypt-dev libsecret-1-dev
    # tests and the run command: X server, tray host, window manager, screenshots, Secret Service
    xvfb xauth x11-utils x11-apps xdotool imagemagick trayer openbox psmisc procps
    # holds a program in the middle of a system call, as a busy machine may
    strace
    dbus-daemon gnome-keyring libsecret-tools libglib2.0-bin
    # the directory-server lookup and its throw-away test server
    libldap-dev slapd ldap-utils
    # the parsers' fuzz targets (scripts/fuzz.sh): libFuzzer comes with clang
    clang
    # the layout check (scripts/check-format.sh), pinned to this version
    clang-format-14
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
# slapd is only started by the tests on a private port; the package must not set up a system directory.
echo "slapd slapd/no_configuration boolean true" | { [ "$(id -u)" -eq 0 ] && debconf-set-selections || sudo debconf-set-selections; }
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends --no-upgrade "${missing[@]}"
