# Tray login with the pickers: the tray menu's login, Advanced, the tree picker
# (ACME), the context picker (Acme opened, Sales chosen), alice and her
# password, Ok. Then the connection and the login script's mappings exist, and
# the next menu openings reach Logout, Connections, Change Password and the
# user administration of ACME.
source "$(dirname "$0")/driver.sh"

j_start
j_start_tray

j_menu login l
login="$(j_activate "Tarvex Login")"
j_key alt+a
j_shot advanced

# The tree picker: ACME is the first of the sorted list.
j_key alt+r
trees="$(j_activate eVantry)"
j_key Home
j_shot trees
j_key alt+s
j_gone eVantry

# The context picker: ACME, open it, Acme, open it, Engineering, Sales.
j_focus "$login"
j_key alt+e
j_activate eVantry > /dev/null
j_key Down Right
sleep 0.5
j_key Down Right
sleep 0.5
j_key Down Down
j_shot contexts
j_key alt+s
j_gone eVantry

j_focus "$login"
j_key alt+u
j_type alice
j_key alt+p
j_type alice123
j_shot credentials
j_key alt+k
j_gone "Tarvex Login" 20

# The login and its script's mappings (the container's S: and alice's own H:).
uid="$(j_as id -u)"
j_wait_simnet logins $'^ACME\talice\\.Sales\\.Acme$'
j_expect_simnet connections $'\tACME-FS1\t[0-9]+\t[0-9]+\talice\\.Sales\\.Acme\tACME\t1\tlocal$'
j_wait_simnet mappings "^$HOME/H"$'\tACME-FS1\tUSERS:home/alice\t'"$uid"$'\t'
j_wait_simnet mappings "^$HOME/S"$'\tACME-FS1\tDATA:sales\t'"$uid"$'\t'
[ "$(readlink -f "$HOME/H")" = "$(readlink -f "$J_ROOT/var/opt/tarvex/simnet/volumes/ACME-FS1/USERS/home/alice")" ] ||
    j_fail "H does not lead into alice's home folder: $(ls -l "$HOME")"
j_shot logged-in

# The next menu openings: Logout is the second enabled entry now.
j_menu logout Down Down Return
logout="$(j_activate "Tarvex Logout")"
j_shot logout-dialog
j_key alt+c
j_gone "Tarvex Logout"

j_menu connections c
j_activate "Tarvex Connections" > /dev/null
j_shot connections
j_key alt+c
j_gone "Tarvex Connections"

j_menu change-password p
j_activate "Change Password" > /dev/null
j_shot change-password
j_key Escape
j_gone "Change Password"

# From the bottom: Quit, About, Documentation, System Settings, Client
# Properties, then the user administration of the connected tree.
j_menu user-administration Up Up Up Up Up Up Right Return
j_activate "Edit Login Script" > /dev/null
j_shot script-editor
j_key Escape
j_gone "Edit Login Script"

# Nothing of the journey logged anybody out.
j_expect_simnet logins $'^ACME\talice\\.Sales\\.Acme$'
j_pass
