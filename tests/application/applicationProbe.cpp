// A program built on the program object, run by the tests as a real process.
// What it does is chosen by TVC_PROBE_MODE, so that two copies can share one
// command line:
//   instance    single-instance checking on, instance "TVC_TRAY" + $DISPLAY; prints
//               "running" once the event loop runs and ends when $TVC_PROBE_STOP exists
//   standalone  the same with checking off
//   rerun       as instance, but first leaves process-information files naming
//               this very process, as a run that ended without clean-up would
//   fatal       a toolkit warning, then a fatal message
//   font        prints the application font's point size after Initialize
//   texts       prints form and run-time texts as the user would read them
//   busy        reads the network's "slp_enabled" setting on the GUI thread once the event
//               loop runs, printing the title and texts of every window that shows
//               meanwhile, then "read <value>", and ends
#include "frmExceptionImpl.h"
#include "qtTVCApplication2.h"
#include "simnetStore.h"
#include "tvcTr.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

int runUntilStopped(qtTVCApplication2& program) {
    QTimer::singleShot(0, [] { std::cout << "running" << std::endl; });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (QFile::exists(QString::fromStdString(env("TVC_PROBE_STOP"))))
            QCoreApplication::exit(7);
    });
    poll.start(10);
    return program.Run(false);
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = env("TVC_PROBE_MODE");
    if (mode == "instance" || mode == "rerun") {
        qtTVCApplication2 program(true, "TVC_TRAY" + env("DISPLAY"));
        // Files naming this very process are there before the check runs.
        if (mode == "rerun") {
            const std::string stem = env("HOME") + "/.tarvex/tvc/TVC_TRAY" + env("DISPLAY");
            const auto writeTo = [&stem](const char* suffix, const QByteArray& content) {
                QFile file(QString::fromStdString(stem + suffix));
                return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
            };
            QFile self(QStringLiteral("/proc/self/cmdline"));
            if (!self.open(QIODevice::ReadOnly) || !writeTo(".cml", self.readAll()) ||
                !writeTo(".pid", QByteArray::number(QCoreApplication::applicationPid())))
                return 3;
        }
        program.Initialize(argc, argv);
        return runUntilStopped(program);
    }
    if (mode == "standalone") {
        qtTVCApplication2 program;
        program.Initialize(argc, argv);
        return runUntilStopped(program);
    }
    qtTVCApplication2 program;
    program.Initialize(argc, argv);
    if (mode == "busy") {
        // What a user sees: each window's title and texts, once, when it first shows.
        QSet<QWidget*> seen;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&seen] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isVisible() || seen.contains(window))
                    continue;
                seen.insert(window);
                std::cout << "window " << window->windowTitle().toStdString() << "\n";
                for (const QLabel* label : window->findChildren<QLabel*>())
                    std::cout << "text " << label->text().toStdString() << "\n";
                std::cout << std::flush;
            }
        });
        look.start(20);
        QTimer::singleShot(0, [] {
            const std::string value = simnet::Store::current().setting("slp_enabled", "none");
            std::cout << "read " << value << std::endl;
            QCoreApplication::exit(0);
        });
        return program.Run(false);
    }
    if (mode == "fatal") {
        qWarning("a warning nobody sees");
        qDebug("a debug line nobody sees");
        qFatal("boom %d", 42);
    }
    if (mode == "font") {
        std::cout << QApplication::font().pointSize() << std::endl;
        return 0;
    }
    if (mode == "texts") {
        frmExceptionImpl dialog;
        std::cout << dialog.windowTitle().toStdString() << "\n"
                  << dialog.findChild<QPushButton*>("PushButton_Ok")->text().toStdString() << "\n"
                  << dialog.findChild<QPushButton*>("PushButton_Advanced")->text().toStdString() << "\n"
                  << tvcTrUtf8("One instance is already started.\n");
        return 0;
    }
    std::cerr << "unknown TVC_PROBE_MODE " << mode << std::endl;
    return 2;
}
