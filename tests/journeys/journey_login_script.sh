# Login script: alice edits her own login script in the editor of the tray's
# "User Administration for ACME", adds a MAP line and saves it; after a logout
# and a new login the new mapping exists.
source "$(dirname "$0")/driver.sh"

j_logged_out() {
    ! j_simnet_has logins $'\talice\\.Sales\\.Acme$'
}

j_start
j_start_tray
j_tray_login alice alice123 ACME Sales.Acme
j_wait_simnet mappings "^$HOME/H"$'\t'
j_expect_no_simnet mappings "^$HOME/K"$'\t'

# From the bottom: Quit, About, Documentation, System Settings, Client
# Properties, then the administration of the connected tree; its first entry.
j_menu user-administration Up Up Up Up Up Up Right Return
editor="$(j_activate "Edit Login Script")"
# The script is the editor's only text field; the new line goes at its end.
j_click "$editor" 0.5 0.5
j_key ctrl+End Return
j_type "MAP ROOT K:=ACME-FS1/DATA:public"
j_shot script-edited
j_key alt+o
j_activate "Tarvex Services" > /dev/null
j_shot save-question
j_key alt+y
j_gone "Edit Login Script"

# Logout (the second enabled entry) and a new login.
j_menu logout Down Down Return
j_activate "Tarvex Logout" > /dev/null
j_key alt+l
j_gone "Tarvex Logout"
j_until 10 j_logged_out || j_fail "alice is still logged in: $(j_simnet show logins)"

j_tray_login alice alice123 ACME Sales.Acme
uid="$(j_as id -u)"
j_wait_simnet mappings "^$HOME/K"$'\tACME-FS1\tDATA:public\t'"$uid"$'\t' 20
[ "$(readlink -f "$HOME/K")" = "$(readlink -f "$J_ROOT/var/opt/tarvex/simnet/volumes/ACME-FS1/DATA/public")" ] ||
    j_fail "K does not lead into DATA:public: $(ls -l "$HOME")"
j_expect_simnet mappings "^$HOME/H"$'\tACME-FS1\tUSERS:home/alice\t'
j_pass
