# Password: bob, whose password has expired with grace logins left, logs in
# from the tray, is asked to change the password, says yes and changes it.
# After a logout the old password fails and the new one works.
source "$(dirname "$0")/driver.sh"

j_not_logged_in() {
    ! j_simnet_has logins $'\tbob\\.Sales\\.Acme$'
}

j_start
j_start_tray
j_tray_login bob bob12345 ACME Sales.Acme ask

question="$(j_activate "Tarvex Password Expired:" 20)"
j_shot grace-question
j_key alt+y
j_gone "Tarvex Password Expired:"

change="$(j_activate "Change Password" 20)"
j_shot change-password
j_type bob12345
j_key Tab
j_type Bob-2026-new
j_key Tab
j_type Bob-2026-new
j_shot new-password
j_key alt+k
j_gone "Change Password" 20
j_shot changed
j_wait_simnet logins $'^ACME\tbob\\.Sales\\.Acme$'

# Logout (the second enabled entry), then the old password again.
j_menu logout Down Down Return
j_activate "Tarvex Logout" > /dev/null
j_key alt+l
j_gone "Tarvex Logout"
j_until 10 j_not_logged_in || j_fail "bob is still logged in: $(j_simnet show logins)"

j_tray_login bob bob12345 ACME Sales.Acme ask
refusal="$(j_activate "Tarvex Security Message" 20)"
j_shot old-password-refused
j_key alt+o
j_gone "Tarvex Security Message"
j_expect_no_simnet logins $'\tbob\\.Sales\\.Acme$'

# The login dialog stays open for another try: the new password.
j_activate "Tarvex Login" > /dev/null
j_key alt+p ctrl+a
j_type Bob-2026-new
j_shot new-password-login
j_key alt+k
j_gone "Tarvex Login" 20
j_wait_simnet logins $'^ACME\tbob\\.Sales\\.Acme$'
j_not_shown "Tarvex Password Expired:" || j_fail "the new password is taken for an expired one"
j_pass
