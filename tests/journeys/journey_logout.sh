# Logout: with a tree login (alice on ACME) and a login to a server alone
# (grace on GLOBEX-SRV, no tree), the tray's "Tarvex Logout", then Logout:
# no connection of this workstation is left, and the menu opens as before any login.
source "$(dirname "$0")/driver.sh"

j_no_local_connection() {
    ! j_simnet_has connections $'\tlocal$'
}

j_start
j_start_tray
j_tray_login alice alice123 ACME Sales.Acme
j_wait_simnet logins $'^ACME\talice\\.Sales\\.Acme$'
J_SERVER=GLOBEX-SRV j_tray_login grace grace123 "" Research.Globex
j_wait_simnet connections $'\tGLOBEX-SRV\t[0-9]+\t[0-9]+\tgrace\\.Research\\.Globex\tGLOBEX\t[01]\tlocal$'
j_expect_no_simnet logins $'^GLOBEX\t'
j_expect_simnet connections $'\tACME-FS1\t[0-9]+\t[0-9]+\talice\\.Sales\\.Acme\tACME\t1\tlocal$'

# Logout is the second enabled entry.
j_menu logout Down Down Return
j_activate "Tarvex Logout" > /dev/null
j_shot logout-question
j_key alt+l
j_gone "Tarvex Logout" 20
j_until 10 j_no_local_connection || j_fail "connections are left after the logout:
$(j_simnet show connections)"
j_expect_no_simnet logins $'^[A-Z]+\t'

# The next menu opening: nothing to log out from, so the second enabled entry
# is the map dialog (Logout, Connections and Change Password are off).
j_menu after-logout Down Down Return
j_activate "Tarvex Map Directory" > /dev/null
j_shot map-after-logout
j_key alt+c
j_gone "Tarvex Map Directory"
j_pass
