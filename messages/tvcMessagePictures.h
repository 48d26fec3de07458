#pragma once

#include <QPixmap>

// The pictures of the messaging dialogs, drawn when first asked for.
class tvcMessagePictures {
public:
    // 16 by 12: a received message the user has read (an open envelope).
    static QPixmap readMessage();
    // 16 by 15: a received message not yet read (a closed envelope with a dot).
    static QPixmap unreadMessage();
    // 13 by 16 and 14 by 13: a recipient the message reached, and one it did not.
    static QPixmap sent();
    static QPixmap notSent();
    // 16 by 16 icons of the recipient list.
    static QPixmap user();
    static QPixmap group();
};
