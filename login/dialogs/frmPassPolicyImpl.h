#pragma once

#include "frmPassPolicy.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"

#include <QString>

#include <string>

class guiLoginEngine;

// Shows, as read-only text, the password rules the directory applies to the
// user logged in to one tree. An attribute that cannot be read counts as 0.
class frmPassPolicyImpl : public frmPassPolicy, public guiLoginEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmPassPolicyImpl(guiLoginEngine* engine);
    ~frmPassPolicyImpl() override;

    void buildPolicyText(const QString& treeName);
    int readUserIntAttribute(const std::string& attributeName, const std::string& treeName);

public slots:
    void PushButton_Ok_Clicked() override;

private:
    void appendLine(const std::string& line);
};
