#pragma once

#include "guiExceptionProcessor.h"
#include "tvcConventions.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <string>

class QApplication;
class QWidget;
class vkBusyWait;

// The program object of every program: owns the process's one toolkit
// application, sets up the message handler, locale, translations and desktop
// font, runs the event loop and, for the tray, refuses a second instance on the
// same display. It is also the last stop of an exception: it shows it in the
// error dialog.
class qtTVCApplication2 : public guiExceptionProcessor {
public:
    TVC_EXCEPTION;

    // No single-instance check (the stand-alone programs).
    qtTVCApplication2();
    // With the check on, the process-information files live in $HOME/.tarvex/tvc,
    // named after the instance.
    qtTVCApplication2(bool singleInstance, std::string instanceName);
    ~qtTVCApplication2() override;

    void ProcessException(bcpException exception) override;
    // Must run before any widget is made; argc must outlive the program object.
    // With the check on and another instance alive, it writes "One instance is
    // already started." to standard error and ends the process at once with
    // status 0, before the toolkit starts.
    virtual void Initialize(int& argc, char** argv);
    // The widget Run shows; its closing ends the event loop.
    void setMainWidget(QWidget* widget);
    // Runs the event loop and returns its result; with the check on, the
    // process-information files name this instance while it runs.
    virtual int Run(bool showMainWidget);

    static QApplication* getQApplication() { return m_pQApplication; }

    // Where the toolkit's own translations are looked for: $QTDIR/translations
    // when QTDIR is set, else the toolkit's installed translations.
    static QString translationDirectory();
    // The point size the GNOME desktop's font setting asks for, 0 when there is none.
    static int desktopFontSize();

private:
    // Takes the instance's lock for the rest of the process's life, in the user's runtime
    // folder and in the settings folder; false when another process holds it in either. When
    // it cannot be had in either, or the settings folder stays locked, it says so on standard
    // error and answers true.
    bool ClaimInstance();
    bool CheckAnotherInstance();
    void SaveProcessInformation();
    void EraseProcessInformation();
    std::string processFile(const char* suffix) const;
    // The name alone, without the folder.
    std::string processFileName(const char* suffix) const;
    void applyDesktopFont();

    static QApplication* m_pQApplication; // owned; made by Initialize, deleted by the destructor

    bool m_singleInstance = false;
    std::string m_instanceName;
    std::string m_directory;
    int m_instanceLock = -1;        // the descriptor that holds the instance's lock, never closed
    int m_runtimeInstanceLock = -1; // the same in the user's runtime folder
    QPointer<QWidget> m_mainWidget;
    // Shows the waits for a network another program keeps busy; made with the application.
    std::unique_ptr<vkBusyWait> m_busyWait;
};

// The toolkit's message handler: a fatal message is written to standard error
// and aborts the process; everything else is dropped.
void tvcMessageHandler2(QtMsgType type, const QMessageLogContext& context, const QString& message);
