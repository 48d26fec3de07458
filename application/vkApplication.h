#pragma once

#include "bcpException.h"

#include <QApplication>

#include <functional>

// The toolkit application of every program. An exception that a slot or an
// event handler lets through stops here, before it could unwind through the
// toolkit's event loop: it goes to the reporter (the program object's error
// dialog) and the event loop goes on with the next event.
class vkApplication : public QApplication {
    Q_OBJECT
public:
    using Reporter = std::function<void(const bcpException&)>;

    vkApplication(int& argc, char** argv, Reporter reporter);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Reporter m_reporter;
};
