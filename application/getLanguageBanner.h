#pragma once

#include <QPixmap>

// The banner picture for the user's LANG, as the about box and the login,
// logout and change-password dialogs show it at their top. LANG is matched
// exactly, in its "xx_YY.utf8" and "xx_YY.UTF-8" spellings; anything else,
// and no LANG at all, gives the en_US banner.
QPixmap getLanguageBanner();
