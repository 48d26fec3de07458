# Map and disconnect: the map dialog from the tray menu, ACME-FS1's DATA volume
# chosen in the remote chooser, a free name chosen with the mouse from the
# name field's drop-down list, Map: the link exists and leads into the volume.
# Then the disconnect dialog, that mapping picked: the link is gone.
source "$(dirname "$0")/driver.sh"

j_start
j_start_tray
j_tray_login alice alice123 ACME Sales.Acme
j_wait_simnet mappings $'\tUSERS:home/alice\t'

# Enabled now: Login, Logout, Connections, Change Password, Map Directory.
j_menu map Down Down Down Down Down Return
map="$(j_activate "Tarvex Map Directory")"

# The remote chooser is the second "..." button: location, its button, name, remote path, its button.
j_key Tab Tab Tab Tab
j_key space
j_remote_choose "Select Tarvex Directory" ACME-FS1 DATA

# The name field: its list opens with a click on its arrow (at the dialog's
# right edge, in the second row of the upper frame); the second entry is a free
# letter (F, the first network drive, then G), chosen with a click.
j_focus "$map"
j_click "$map" 1.0 0 -77 206
j_until 5 j_popup || j_fail "the name field's list did not open"
j_shot name-list
j_click "$J_POPUP" 0.333 0.15
sleep 0.5
j_shot name-chosen
j_focus "$map"
j_key alt+m

# The map dialog reports the new mapping.
created="$(j_window "Tarvex Map Directory" 10)"
[ "$created" != "$map" ] || j_fail "Map did not report a new mapping"
j_focus "$created"
j_shot mapped
j_key alt+o
j_gone "Tarvex Map Directory"

uid="$(j_as id -u)"
j_expect_simnet mappings "^$HOME/G"$'\tACME-FS1\tDATA:\t'"$uid"$'\t'
[ "$(readlink -f "$HOME/G")" = "$(readlink -f "$J_ROOT/var/opt/tarvex/simnet/volumes/ACME-FS1/DATA")" ] ||
    j_fail "G does not lead into the DATA volume: $(ls -l "$HOME")"
[ -d "$HOME/G/sales" ] || j_fail "the DATA volume's folders are not seen through G"

# Disconnect: the new mapping is the last in the list.
j_menu disconnect Down Down Down Down Down Down Return
j_activate "Disconnect Tarvex Mapped Directory" > /dev/null
j_key End
j_shot disconnect-picked
j_key alt+d
j_until 10 test ! -L "$HOME/G" || j_fail "the link G is still there"
j_expect_no_simnet mappings "^$HOME/G"$'\t'
j_expect_simnet mappings "^$HOME/H"$'\t'
j_shot disconnected
j_key alt+c
j_gone "Disconnect Tarvex Mapped Directory"
j_pass
