#include "vkApplication.h"

#include "tvcConventions.h"
#include "tvcPictures.h"

#include <optional>

vkApplication::vkApplication(int& argc, char** argv, Reporter reporter)
    : QApplication(argc, argv), m_reporter(std::move(reporter)) {
    // Every window of the system wears the product's icon unless it sets one of its own.
    setWindowIcon(tvcPictures::windowIcon());
}

bool vkApplication::notify(QObject* receiver, QEvent* event) {
    std::optional<bcpException> escaped;
    try {
        return QApplication::notify(receiver, event);
    } catch (const bcpException& e) {
        escaped = e;
    } catch (const std::exception& e) {
        // Not one of ours, but it must not take the program down either.
        escaped = bcpException(e.what(), 0, __FILE__, __LINE__, TVC_REVISION);
    }
    // Reported outside the handler: the error dialog runs a loop of its own.
    if (m_reporter)
        m_reporter(*escaped);
    else
        tvcTraceException(*escaped);
    return false;
}
