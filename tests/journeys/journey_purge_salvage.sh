# Purge and salvage: from the tray's Utilities, a deleted file of alice's home
# folder is salvaged back into the folder; another one is purged and is gone
# from the deleted files.
source "$(dirname "$0")/driver.sh"

# The sample network with a second deleted file in alice's home folder.
j_description
sed -i 's|{ "path": "home/alice/old-notes.txt",|{ "path": "home/alice/scratch.txt", "content": "Scratch\\n", "deleted_by": "alice.Sales.Acme", "owner": "alice.Sales.Acme", "deleted": 1704189600 },\n            &|' "$J_DESCRIPTION"
grep -q 'home/alice/scratch.txt' "$J_DESCRIPTION" || j_fail "the sample network has changed: no place for a second deleted file"

j_start
j_start_tray
j_tray_login alice alice123 ACME Sales.Acme
j_wait_simnet logins $'^ACME\talice\\.Sales\\.Acme$'
home="$J_ROOT/var/opt/tarvex/simnet/volumes/ACME-FS1/USERS/home/alice"
deleted="SELECT d.name FROM deleted_files d JOIN volumes v ON v.id = d.volume_id WHERE v.name = 'USERS' AND d.directory = 'home/alice' ORDER BY d.name"
[ "$(j_store "$deleted" | tr '\n' ' ')" = "old-notes.txt scratch.txt " ] || j_fail "unexpected deleted files: $(j_store "$deleted")"

# Utilities (seventh enabled entry), then "Salvage Deleted Files" (fourth).
j_menu salvage Down Down Down Down Down Down Down Right Down Down Down Return
j_remote_choose "Select folder to salvage" ACME-FS1 USERS home alice
salvage="$(j_activate "Salvage Tarvex Directory Files")"
j_type old-notes
j_shot salvage-list
j_key alt+f
j_until 10 test -f "$home/old-notes.txt" || j_fail "old-notes.txt is not back in alice's home folder"
[ "$(cat "$home/old-notes.txt")" = "Last year's notes" ] || j_fail "old-notes.txt came back with other bytes"
[ "$(j_store "$deleted")" = "scratch.txt" ] || j_fail "salvaged, yet deleted: $(j_store "$deleted")"
j_shot salvaged
# The progress window of the operation has come and gone; the focus goes back by hand (no window manager).
j_focus "$salvage"
j_key alt+c
j_gone "Salvage Tarvex Directory Files"

# "Purge Deleted Files" (fifth of Utilities).
j_menu purge Down Down Down Down Down Down Down Right Down Down Down Down Return
j_remote_choose "Select folder to purge" ACME-FS1 USERS home alice
purge="$(j_activate "Purge Tarvex Directory Files")"
j_type scratch
j_shot purge-list
j_key alt+f
confirm="$(j_window "Tarvex Services" 10)"
j_focus "$confirm"
j_shot purge-question
j_key alt+y
j_until 10 test -z "$(j_store "$deleted")" || j_fail "still deleted after the purge: $(j_store "$deleted")"
[ ! -e "$home/scratch.txt" ] || j_fail "the purged file appeared in the folder"
j_focus "$purge"
j_shot purged
j_key alt+c
j_gone "Purge Tarvex Directory Files"
j_pass
