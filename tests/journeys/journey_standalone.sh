# The stand-alone programs: gbrlogin -x answers on standard output when the
# login is cancelled, made in its dialog, or already there; gbrconnections
# lists the logins; gbrteproperty, gbrpurge and gbrsalvage open on the path
# given. Each ends with status 0 when its dialog closes.
source "$(dirname "$0")/driver.sh"

j_start

expect_status() {
    j_wait_program "$1"
    [ "$J_STATUS" = 0 ] || j_fail "$2 ended with status $J_STATUS"
}

expect_output() {
    [ "$(cat "$1")" = "$(printf "$2")" ] || j_fail "$3 wrote \"$(cat "$1")\", not \"$(printf "$2")\""
}

# No login yet: the dialog opens; Cancel.
j_launch gbrlogin -x -t acme
login="$(j_activate "Tarvex Login")"
j_shot gbrlogin-cancel
j_key alt+l
expect_status "$J_LAST_PID" "gbrlogin cancelled"
expect_output "$J_LAST_OUT" '\n[X]Login Canceled' "gbrlogin cancelled"

# The dialog with the user and context given; the password typed; Ok.
j_launch gbrlogin -x -t acme -u alice -c Sales.Acme
j_activate "Tarvex Login" > /dev/null
j_key alt+p
j_type alice123
j_shot gbrlogin-ok
j_key alt+k
expect_status "$J_LAST_PID" "gbrlogin with a login"
j_expect_simnet logins $'^ACME\talice\\.Sales\\.Acme$'
expect_output "$J_LAST_OUT" '\n[X]Login Ok\n[X]\n[X]ACME' "gbrlogin after the login"

# Logged in already: no dialog, the answer at once.
j_launch gbrlogin -x -t ACME
expect_status "$J_LAST_PID" "gbrlogin when logged in"
expect_output "$J_LAST_OUT" '\n[X]Login Ok\n[X]\n[X]ACME' "gbrlogin when logged in"
j_launch gbrlogin -x -s ACME-FS1
expect_status "$J_LAST_PID" "gbrlogin -s when logged in"
expect_output "$J_LAST_OUT" '\n[X]Login Ok\n[X]ACME-FS1\n[X]ACME' "gbrlogin -s when logged in"

# The connections: the tree login and the server's connection are its two
# rows (the first one selected, in white on the selection's colour, until Down).
j_launch gbrconnections
connections="$(j_activate "Tarvex Connections")"
j_shot gbrconnections
row_text() {
    [ "$(j_dark "$connections" 60 "$1" 200 12)" -gt 80 ]
}
row_text 139 || j_fail "gbrconnections lists no second row"
! row_text 158 || j_fail "gbrconnections lists a third row"
j_key Down
j_shot gbrconnections-down
row_text 119 || j_fail "gbrconnections lists no first row"
j_key alt+c
expect_status "$J_LAST_PID" "gbrconnections"

# The properties of alice's home folder.
j_launch gbrteproperty -s ACME-FS1 -d USERS:home/alice
j_activate "alice Properties" > /dev/null
j_shot gbrteproperty
j_key Escape
expect_status "$J_LAST_PID" "gbrteproperty"

# Salvage on alice's home folder: its one deleted file comes back there.
home="$J_ROOT/var/opt/tarvex/simnet/volumes/ACME-FS1/USERS/home/alice"
j_launch gbrsalvage -s ACME-FS1 -d USERS:home/alice
salvage="$(j_activate "Salvage Tarvex Directory Files")"
j_shot gbrsalvage
j_key alt+f
j_until 10 test -f "$home/old-notes.txt" || j_fail "gbrsalvage did not salvage into alice's home folder"
j_focus "$salvage"
j_key alt+c
expect_status "$J_LAST_PID" "gbrsalvage"

# Purge on the sales folder of DATA: old-report.txt, first of its deleted files, purged.
deleted="SELECT d.name FROM deleted_files d JOIN volumes v ON v.id = d.volume_id JOIN servers s ON s.id = v.server_id WHERE s.name = 'ACME-FS1' AND v.name = 'DATA' AND d.directory = 'sales' ORDER BY d.name"
j_launch gbrpurge -s ACME-FS1 -d DATA:sales
purge="$(j_activate "Purge Tarvex Directory Files")"
j_type old-report
j_shot gbrpurge
j_key alt+f
j_activate "Tarvex Services" > /dev/null
j_key alt+y
j_until 10 test "$(j_store "$deleted" | tr '\n' ' ')" = "budget.txt budget.txt " ||
    j_fail "gbrpurge left these deleted files in DATA:sales: $(j_store "$deleted")"
j_focus "$purge"
j_key alt+c
expect_status "$J_LAST_PID" "gbrpurge"
j_pass
