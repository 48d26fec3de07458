# The keyboard stays with the dialog the user types in, wherever the pointer
# is: passing over the tray icon, or resting on it while a list or a box of the
# dialog opens and closes, takes no key from it; nor does a button that greys
# itself when pressed from the keyboard. Run without and under a window
# manager (JOURNEY_WM=openbox), which hands the keyboard back when a box closes;
# without one the user gives it back by hand (j_focus), as a click would.
source "$(dirname "$0")/driver.sh"

j_start
j_start_tray

# Hands the keyboard to the window, unless a window manager does: then waits
# until it has (the X server's focus, which the tray icon does not change).
j_by_hand() {
    if [ -z "$J_WM" ]; then
        j_focus "$1"
    else
        j_until 5 j_has_keyboard "$1" || j_fail "the window manager did not give the keyboard to window $1"
    fi
}

j_has_keyboard() {
    [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ]
}

# Fails unless the focused field, copied as a person would, holds the text.
j_expect_field() {
    j_key ctrl+a ctrl+c
    local text
    text="$(j_clipboard)" || true
    [ "$text" = "$1" ] || j_fail "$2: the field holds \"$text\", not \"$1\""
}

# Waits until the open drop-down list has closed.
j_no_popup() {
    ! j_popup
}

j_pointer_away() {
    xdotool mousemove 100 900
    sleep 0.3
}

# The login dialog: the user name is typed in two parts, the pointer passing
# over the icon and away between them, then Tab, the password and Return: a
# login to the server, which the server list remembers.
j_menu login l
login="$(j_activate "Tarvex Login")"
j_advanced "$login"
j_pointer_away
j_key alt+t ctrl+a BackSpace
j_key alt+v ctrl+a
j_type ACME-FS1
j_key alt+c ctrl+a
j_type Sales.Acme
j_key alt+u ctrl+a
j_type ali
xdotool mousemove --window "$J_DOCK" 12 12
sleep 0.5
j_pointer_away
j_type ce
j_key Tab
j_type alice123
j_shot typed-past-the-icon
j_key Return
j_gone "Tarvex Login" 20
j_wait_simnet connections $'\tACME-FS1\t[0-9]+\t[0-9]+\talice\\.Sales\\.Acme\t'

# The login dialog again, opened with a click on the icon, where the pointer
# stays: the server list opened with F4 and closed with Return or Escape, then
# Ok without a user name, whose box closes with Return, leave the keys with the
# dialog; the login to the tree that follows is typed in it.
j_menu login-again l
login="$(j_activate "Tarvex Login")"
j_advanced "$login"
for closing in Return Escape; do
    j_key alt+v F4
    j_until 5 j_popup || j_fail "F4 did not open the list of servers"
    j_key "$closing"
    j_until 5 j_no_popup || j_fail "$closing did not close the list of servers"
    j_key ctrl+a
    j_type "FS-$closing"
    j_expect_field "FS-$closing" "after the list of servers closed with $closing"
done
j_key ctrl+a BackSpace
for round in 1 2 3; do
    j_key alt+u ctrl+a BackSpace alt+k
    box="$(j_window "Tarvex Security Message")"
    j_by_hand "$box"
    j_shot "box-$round"
    j_key Return
    j_gone "Tarvex Security Message"
    j_by_hand "$login"
    j_key alt+u ctrl+a
    j_type "after-box-$round"
    j_expect_field "after-box-$round" "after the box closed"
done
j_key alt+t ctrl+a
j_type ACME
j_key alt+u ctrl+a
j_type alice
j_key alt+p ctrl+a
j_type alice123
j_key Return
j_gone "Tarvex Login" 20
j_wait_simnet logins $'^ACME\talice\\.Sales\\.Acme$'

# The map dialog, the pointer again on the icon: the list of names opened with
# F4 and closed with Return or Escape leaves the keys with the dialog; the name
# typed last is the link that Map makes.
j_menu map Down Down Down Down Down Return
map="$(j_activate "Tarvex Map Directory")"
j_key Tab Tab
for closing in Return Escape Return Escape; do
    j_key F4
    j_until 5 j_popup || j_fail "F4 did not open the list of names"
    j_key "$closing"
    j_until 5 j_no_popup || j_fail "$closing did not close the list of names"
    j_key ctrl+a
    j_type "Docs$closing"
    j_expect_field "Docs$closing" "after the list of names closed with $closing"
done
j_key Tab
j_type '\\ACME-FS1\DATA:sales'
j_shot map-name-typed
j_key alt+m
j_until 10 test -L "$HOME/DocsEscape" || j_fail "Map made no link DocsEscape: $(ls "$HOME")"
j_activate "Tarvex Map Directory" > /dev/null
j_key alt+o
j_gone "Tarvex Map Directory"

# The client configuration: contextless login turned on with its key, then server names
# typed into the clicked name box, each added from the keyboard (Tab and Return, Add's own
# key, Tab and Space). Add greys itself as its box empties, and the keys stay with the box:
# no name goes to the list's search, and no Tab, Return meant for Add reaches Delete. Return
# in the empty box is OK, which stores every name.
j_menu client-properties Up Up Up Up Up Return
conf="$(j_activate "Tarvex Client Configuration")"
j_key alt+c
j_click "$conf" 0.4 0.632
for name in SRVONE SRVTWO; do
    j_type "$name"
    j_key Tab Return
done
j_type SRVTHREE
j_key alt+d
j_type SRVFOUR
j_expect_field SRVFOUR "after Add's own key"
j_key Tab space
j_shot configuration-servers-added
j_key Return
j_gone "Tarvex Client Configuration"
servers="$(grep '^Servers=' "$HOME/.tarvex/tvc/LdapConf.ini" || true)"
[ "$servers" = "Servers=SRVONE;SRVTWO;SRVTHREE;SRVFOUR;" ] || j_fail "the configuration stored \"$servers\""
j_pass
