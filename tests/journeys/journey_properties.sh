# Properties: the tray's Object Properties on alice's home folder, bob added
# as a trustee with Read, Write and File Scan, OK. Opened again: bob and his
# rights are there, and the effective rights shown for bob are his own.
source "$(dirname "$0")/driver.sh"

j_start
j_start_tray
j_tray_login alice alice123 ACME Sales.Acme
j_wait_simnet logins $'^ACME\talice\\.Sales\\.Acme$'

# Utilities (seventh enabled entry), then "Object Properties" (third); the
# Rights page is the second.
open_properties() {
    j_menu "properties-$1" Down Down Down Down Down Down Down Right Down Down Return
    j_remote_choose "Select object to view properties" ACME-FS1 USERS home alice
    properties="$(j_activate "alice Properties")"
    j_key ctrl+Tab
    j_shot "rights-$1"
}

# The dialog has a fixed size; these are points of its Rights page.
row_y=(82 96)                                      # first and second trustee
box_x=(318 332 346 360 374 388 402 416)            # left edges of the S R W E C M F A boxes of a row

open_properties first
# The directory tree under the lists: eVantry, ACME, Acme, Sales, bob.
j_click "$properties" 0 0 100 224
j_key Right
sleep 0.5
j_key Down Right
sleep 0.5
j_key Down Right
sleep 0.5
j_type Sales
j_key Right
sleep 0.5
j_type bob
j_key alt+d
j_shot trustee-added
# A new trustee gets Read and File Scan; Write is added with a click on its box.
j_click "$properties" 0 0 $((box_x[2] + 4)) "${row_y[1]}"
j_shot write-added
j_key alt+o
j_gone "alice Properties"

rights="$(j_store "SELECT t.rights FROM trustees t JOIN volumes v ON v.id = t.volume_id JOIN objects o ON o.id = t.object_id WHERE v.name = 'USERS' AND t.path = 'home/alice' AND o.full_name = 'bob.Sales.Acme'")"
[ "$rights" = 67 ] || j_fail "bob's rights on the folder are \"$rights\", not Read, Write and File Scan (67)"

open_properties again
shown=""
for x in "${box_x[@]}"; do
    if [ "$(j_dark "$properties" $((x + 4)) $((row_y[1] - 1)) 6 6)" -gt 3 ]; then shown+=1; else shown+=0; fi
done
[ "$shown" = 01100010 ] || j_fail "bob's row shows the rights $shown (S R W E C M F A), not R W F"

# The trustee's effective rights: "Inherited Rights and filters...", a
# right-click on bob's row (the second, below admin's at the volume root),
# "Current Effective Rights".
j_key alt+i
filters="$(j_activate "Inherited Rights and Filters")"
xdotool mousemove --window "$filters" 120 96 click 3
sleep 0.5
j_shot context-menu
j_key Down Return
effective="$(j_activate "Current Effective Rights")"
j_shot effective-rights
# Read-only boxes of a fixed-size dialog, in two columns; their marks are grey.
boxes=("52 135" "52 161" "52 187" "52 213" "143 135" "143 161" "143 187" "143 213")
box_names=(Read Write Erase Create Modify "File Scan" "Access Control" Supervisor)
held=""
for i in "${!boxes[@]}"; do
    read -r x y <<< "${boxes[$i]}"
    if [ "$(j_dark "$effective" $((x - 3)) $((y - 3)) 6 6 75)" -gt 3 ]; then held+="${box_names[$i]}, "; fi
done
[ "$held" = "Read, Write, File Scan, " ] || j_fail "the effective rights shown for bob are: ${held:-none}"
j_key alt+c
j_gone "Current Effective Rights"
j_focus "$filters"
j_key Escape
j_gone "Inherited Rights and Filters"
j_focus "$properties"
j_key Escape
j_gone "alice Properties"
j_pass
