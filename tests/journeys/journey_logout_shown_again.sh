# Logout shown again: alice logged in from the tray; "Tarvex Logout", Tab (to
# Cancel), Return closes it. "Tarvex Logout" again: the dialog starts on Logout
# as the first time did, and Return logs alice out.
source "$(dirname "$0")/driver.sh"

j_no_local_connection() {
    ! j_simnet_has connections $'\tlocal$'
}

j_start
j_start_tray
j_tray_login alice alice123 ACME Sales.Acme
j_wait_simnet logins $'^ACME\talice\\.Sales\\.Acme$'

# Logout is the second enabled entry.
j_menu logout-first Down Down Return
j_activate "Tarvex Logout" > /dev/null
j_key Tab
j_shot logout-cancel-focused
j_key Return
j_gone "Tarvex Logout"
j_expect_simnet logins $'^ACME\talice\\.Sales\\.Acme$'

j_menu logout-again Down Down Return
j_activate "Tarvex Logout" > /dev/null
j_shot logout-again
j_key Return
j_gone "Tarvex Logout" 20
j_until 10 j_no_local_connection || j_fail "connections are left after Return in the logout shown again:
$(j_simnet show connections)"
j_expect_no_simnet logins $'^[A-Z]+\t'
j_pass
