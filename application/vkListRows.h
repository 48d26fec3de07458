#pragma once

class QListWidget;

// The ordered lists of the dialogs (servers, contexts) move an entry up or down
// by exchanging it with its neighbour.
class vkListRows {
public:
    // Exchanges the texts of the current row and otherRow. The moved entry becomes
    // the current, selected one, so the list's selection signals set the dialog's
    // buttons again. Nothing happens without a current row or with otherRow outside the list.
    static void exchangeCurrentWith(QListWidget& list, int otherRow);
};
