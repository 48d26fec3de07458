#pragma once

#include "bcpException.h"
#include "frmException.h"

// The error dialog: shows one exception, its description in large and all six
// fields behind the details button.
class frmExceptionImpl : public frmException {
    Q_OBJECT
public:
    explicit frmExceptionImpl(QWidget* parent = nullptr);
    ~frmExceptionImpl() override;

    void setException(const bcpException& exception);
    bcpException getException() const;

    bool isDetailsShown() const { return m_detailsShown; }
    void showDetails(bool shown);

    // Showing fills the dialog from the exception first.
    void setVisible(bool visible) override;

    // The rich text of the details view; every value is escaped, since
    // descriptions carry tool output and names that come from the network.
    static QString detailsText(const bcpException& exception);
    // The code as the details show it: upper-case hexadecimal, a minus sign when negative.
    static QString codeText(int code);

public slots:
    void PushButton_Advanced_clicked() override;
    void PushButton_Ok_clicked() override;

private:
    void fill();

    bcpException m_exception;
    bool m_detailsShown = false;
};
