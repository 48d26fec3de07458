# Messages: a broadcast from another user (with markup in it) pops up within
# three seconds and shows as plain text; Reply reaches the sender's queue; the
# Utilities menu's "Send Message to User" reaches the chosen user's queue.
source "$(dirname "$0")/driver.sh"

j_start
j_start_tray
j_tray_login alice alice123 ACME Sales.Acme
j_wait_simnet logins $'^ACME\talice\\.Sales\\.Acme$'

# frank (connection 2 of ACME-FS1, at another station) writes to alice with the
# header the send dialog puts in front of a message.
sent="$(j_now_ms)"
j_simnet broadcast --to alice.Sales.Acme --from frank.Staff.Sales.Acme \
    'From: frank.Staff.Sales.Acme[2] <b>Lunch</b> at <i>noon</i> &amp; later?' > /dev/null
popup="$(j_window "Tarvex Message Popup" 5)"
shown="$(j_now_ms)"
j_shot popup
[ $((shown - sent)) -le 3000 ] || j_fail "the message popped up after $((shown - sent)) ms"

# The message's row (first row of the list), then its full text, copied as a person would.
j_focus "$popup"
j_click "$popup" 0 0 170 86
j_click "$popup" 0 0 400 340
j_key ctrl+a ctrl+c
j_shot message-selected
text="$(j_clipboard)" || j_fail "nothing could be copied from the message"
grep -qxF 'From: frank.Staff.Sales.Acme[2] <b>Lunch</b> at <i>noon</i> &amp; later?' <<< "$text" ||
    j_fail "the message is not shown as the plain text it is: $text"

# Reply: the send dialog opens with frank's connection chosen.
j_key alt+r
send="$(j_activate "Send Message to Users or Groups")"
j_click "$send" 0.5 0 0 100
j_type "See you there"
j_shot reply
j_key alt+s
results="$(j_activate "Send Message Results")"
j_shot reply-sent
j_wait_simnet queues $'^2\tfrank\\.Staff\\.Sales\\.Acme\talice\\.Sales\\.Acme\tFrom: alice\\.Sales\\.Acme\\[[0-9]+\\] See you there$'
j_key Escape
j_gone "Send Message Results"
j_focus "$send"
j_key alt+c
j_gone "Send Message to Users or Groups"
j_focus "$popup"
j_key Escape
j_gone "Tarvex Message Popup"

# Utilities (the seventh enabled entry), then its sixth entry "Send Message to User".
j_menu send-to-user Down Down Down Down Down Down Down Right Down Down Down Down Down Return
send="$(j_activate "Send Message to Users or Groups")"
# The dialog keeps the last text; it is replaced.
j_click "$send" 0.5 0 0 100
j_key ctrl+a
j_type "Build is green"
# The recipient list follows the text field, sorted by name: alice, erin, frank.
j_key Tab Home Down
j_shot send-to-erin
j_key alt+s
j_activate "Send Message Results" > /dev/null
j_shot sent-to-erin
j_wait_simnet queues $'^1\terin\\.Engineering\\.Acme\talice\\.Sales\\.Acme\tFrom: alice\\.Sales\\.Acme\\[[0-9]+\\] Build is green$'
j_expect_no_simnet queues $'^2\t.*Build is green'
j_pass
