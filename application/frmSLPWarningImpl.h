#pragma once

#include "frmSLPWarning.h"
#include "guiExceptionProcessor.h"
#include "tvcConventions.h"

#include <string>
#include <vector>

// The service-location warning. Each time it is shown it asks whether service
// location is enabled and lists the two likely causes for that state; its
// buttons start the system configuration tool with administrator rights and
// leave the dialog open. Its own error dialogs open over it.
class frmSLPWarningImpl : public frmSLPWarning, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmSLPWarningImpl(QWidget* parent = nullptr);
    ~frmSLPWarningImpl() override;

    // Showing picks the frame that matches the workstation's state first.
    void setVisible(bool visible) override;

    void showSlpEnableFrame();
    void showSlpDisableFrame();

    // Starts the command with administrator rights; a failure shows the error dialog.
    void CommandExecute(const std::vector<std::string>& command);

    // The system configuration tool on one of its modules.
    static std::vector<std::string> configurationCommand(const std::vector<std::string>& arguments);

public slots:
    void pushButton_Close_clicked() override;
    void pushButton_Install_SLP_clicked() override;
    void pushButton_Enable_SLP_clicked() override;
    void pushButton_SLP_Conf_clicked() override;
    void pushButton_Firewall_Conf_clicked() override;
};
