#pragma once

#include "frmVariables.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"

#include <QString>

class guiLoginEngine;

// Edits the login-script variables %2 to %5 that travel with the login
// dialog's next login request. The values live only in the four fields until
// Ok writes them into the login dialog's login object; Cancel drops them.
class frmVariablesImpl : public frmVariables, public guiLoginEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmVariablesImpl(guiLoginEngine* engine);
    ~frmVariablesImpl() override;

    void setVariable2(const QString& value);
    void setVariable3(const QString& value);
    void setVariable4(const QString& value);
    void setVariable5(const QString& value);
    QString getVariable2();
    QString getVariable3();
    QString getVariable4();
    QString getVariable5();

    void setVisible(bool visible) override;

public slots:
    void PushButton_Ok_Clicked() override;
    void PushButton_Cancel_Clicked() override;
};
