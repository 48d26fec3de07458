#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmTreeProperties;
}

// The generated form of a tree's directory-server properties: the search
// scope and the ordered list of contexts to search.
class frmTreeProperties : public QDialog {
    Q_OBJECT
public:
    explicit frmTreeProperties(QWidget* parent = nullptr);
    ~frmTreeProperties() override;

public slots:
    virtual void lineEdit_Context_textChanged(const QString& text) = 0;
    virtual void pushButton_AddContext_clicked() = 0;
    virtual void pushButton_DeleteContext_clicked() = 0;
    virtual void pushButton_DeleteContext_SelectionChanged() = 0;
    virtual void listBox_Contexts_SelectionChanged() = 0;
    virtual void pushButton_ReplaceContext_clicked() = 0;
    virtual void pushButton_UpContext_clicked() = 0;
    virtual void pushButton_DownContext_clicked() = 0;
    virtual void pushButton_OK_clicked() = 0;

protected slots:
    virtual void languageChange();

protected:
    // A translator installed or removed while the dialog exists sets its texts again.
    void changeEvent(QEvent* event) override;

    std::unique_ptr<Ui::frmTreeProperties> ui;
};
