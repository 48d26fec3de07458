#!/bin/sh
# with-keyring.sh CMD [ARGS...]
# Runs CMD inside a private D-Bus session bus with an unlocked gnome-keyring
# (secrets component only), so the Secret Service is real but throw-away.
# Keyring files, HOME and the daemon's control socket live in a temporary
# folder that is removed afterwards. The exit status is CMD's.
set -eu
tmp=$(mktemp -d "${TMPDIR:-/tmp}/keyring-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/data" "$tmp/run" "$tmp/home"
HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" \
  dbus-run-session -- sh -c '
    # The keyring is unlocked with a fixed text: it only ever holds test data.
    printf "%s" "${KEYRING_TEST_PASSWORD:-test}" |
      gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 99
    # Wait until the daemon owns the Secret Service name: a command that ends at
    # once would otherwise leave the daemon running after the bus is gone.
    gdbus wait --session --timeout 10 org.freedesktop.secrets || exit 98
    exec "$@"' sh "$@"
