#pragma once

#include "frmPassPolicy.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"

#include <QString>

#include <optional>
#include <string>

class guiLoginEngine;

// Shows, as read-only text, the password rules the directory applies to the
// user logged in to one tree. An attribute without a value counts as 0; one
// that cannot be read is shown as unknown, never as a yes or a no.
class frmPassPolicyImpl : public frmPassPolicy, public guiLoginEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmPassPolicyImpl(guiLoginEngine* engine);
    ~frmPassPolicyImpl() override;

    void buildPolicyText(const QString& treeName);
    // The attribute's value, 0 when it cannot be read.
    int readUserIntAttribute(const std::string& attributeName, const std::string& treeName);

public slots:
    void PushButton_Ok_Clicked() override;

private:
    // The attribute's value; nothing when it cannot be read.
    std::optional<int> readAttribute(const std::string& attributeName, const std::string& treeName);
    void appendLine(const std::string& line);
};
